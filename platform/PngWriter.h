#pragma once
// Writes a picture of 32-bit B,G,R,A pixels (top-down rows, pitch width x 4) as an 8-bit RGBA PNG.
// For frame dumps and tools. Any thread.
#include <cstdint>
#include <string>

namespace platform {

bool WritePng(const std::string& nativePath, const uint32_t* pixels, int width, int height);

}  // namespace platform
