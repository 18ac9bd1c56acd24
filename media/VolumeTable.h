#pragma once
// The one table through which every player turns a volume setting into a buffer volume: 500
// attenuations in hundredths of a decibel, index 0 silence (-10000), index 499 full volume (0).
// Every volume setting of the game (options, scenario commands, saves) is an index into it.
// Constant data; any thread.
#include <cstdint>

constexpr int kVolumeTableSize = 500;

extern const int32_t VolumeTable[kVolumeTableSize];

// The attenuation of a volume setting. Settings are kept inside 0..499 by whoever stores them; one
// outside that range reads as the nearest end of the table instead of memory past it.
inline int32_t VolumeOf(int64_t index)
{
    if (index < 0) return VolumeTable[0];
    if (index >= kVolumeTableSize) return VolumeTable[kVolumeTableSize - 1];
    return VolumeTable[index];
}
