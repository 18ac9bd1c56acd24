#pragma once
// Ogg Vorbis files made at test time with libvorbisenc, and their PCM as Debian's oggdec
// (vorbis-tools) decodes them, the independent reference the players' output is compared with.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ogg_fixture {

// One page of an encoded file.
struct Page {
    size_t offset = 0;
    size_t size = 0;
    int64_t granule = -1;  // sample frames complete at the end of the page; -1 when none ends there
};

// A test signal: a few sines per channel under a slow swell, about half of full scale, the same
// for the same arguments. Interleaved floats in -1..1.
std::vector<float> Signal(uint32_t rate, int channels, uint32_t frames);

// Encodes Signal (rate, channels, frames) at VBR quality 0.3 with a fixed stream serial. When
// pages is given it receives the file's pages in order.
std::string Encode(uint32_t rate, int channels, uint32_t frames, std::vector<Page>* pages = nullptr);

// The file decoded by oggdec: interleaved signed 16-bit samples. Empty, with the reason in error,
// when oggdec cannot be run or fails.
std::vector<int16_t> Oggdec(const std::string& oggBytes, std::string* error = nullptr);

}  // namespace ogg_fixture
