#pragma once
// The sound-effect player as screens use it: effects of the SE source, each play in a slot named
// by an id from 1 (0 means failure). The main window implements it over its effect player
// (SEBufferPlayer.h); tests record what is asked of it. Main thread.
#include <cstdint>

class IEffectPlayer {
public:
    virtual ~IEffectPlayer() = default;
    // A slot prepared for the named effect; 0 when it cannot be had.
    virtual int Read(const char* name) = 0;
    // Plays the slot from its start; false for an id that holds nothing.
    virtual bool Play(int id, uint32_t fadeInMs, bool loop) = 0;
    // 0 stops at once; else fades out over fadeOutMs and stops.
    virtual void Stop(int id, uint32_t fadeOutMs) = 0;
    // Silences and empties the slot.
    virtual void Free(int id) = 0;
    virtual void SetMute(bool mute) = 0;
    // Index into the sound device's volume table (0..255 as the options keep it).
    virtual void SetVolume(int index) = 0;
};
