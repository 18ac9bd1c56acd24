#pragma once
// Reading the game's dumped frames and the demo's drawn pictures back: 800x600 PNG files decoded
// to 0xAARRGGBB pixels, and colours compared within a few levels per channel.
#include <cstdint>
#include <string>
#include <vector>

namespace frame_pixels {

using Pixels = std::vector<uint32_t>;

// out holds the 800x600 picture of the PNG file at path; false when it cannot be read or decoded.
bool Decode(const std::string& path, Pixels& out);

// Channel shift (0 blue, 8 green, 16 red) of pixel p.
inline int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// The red, green and blue channels of a and b differ by at most d each.
bool Near(uint32_t a, uint32_t b, int d);

}  // namespace frame_pixels
