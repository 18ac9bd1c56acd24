#pragma once
// Ogg Vorbis files for the seeds of the sound targets, encoded with libvorbisenc: a short swell of
// sines, the same bytes for the same arguments.
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

std::string EncodeOgg(uint32_t rate, int channels, uint32_t frames);

// A handful of small files: mono and stereo, a few rates, one of a single block.
std::vector<std::string> OggSeeds();

}  // namespace fuzz
