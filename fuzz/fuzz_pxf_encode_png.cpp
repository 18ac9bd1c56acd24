// pxf-encode's PNG reader. A picture it reads is encoded in every encoding and read back as the
// game reads it: the pixels must come back unchanged.
#include <cstring>

#include "graphics/DIBSprite.h"
#include "graphics/PxfReader.h"
#include "support/FuzzSupport.h"
#include "tools/PxfEncode.h"

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (auto [w, h] : {std::pair{1, 1}, std::pair{5, 9}, std::pair{32, 2}}) {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        // Every third pixel has a zero top byte but, past the first, a nonzero colour: pixel 3 is
        // 3 * 77 = 231, or 0x000000E7. A coder that dropped the colour of fully transparent pixels
        // would change it.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 3 ? 0xFF00FF00u : static_cast<uint32_t>(i * 77u);
        std::string png;
        if (PxfEncodePng(pixels.data(), w, h, png)) seeds.push_back(png);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    std::string error;
    if (!PxfReadPng(fuzz::Bytes(data, size), pixels, width, height, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (width < 1 || height < 1 || pixels.size() != static_cast<size_t>(width) * height) __builtin_trap();
    // A picture of exactly 65536 pixels, such as 256 x 256, still goes through the encodings.
    if (pixels.size() > (1u << 16)) return 0;  // large pictures: reading them was the test
    const std::vector<SprtInfo> cells = {{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0}};
    // The file and the sprite are new for each encoding, so pixels left from the one before cannot
    // pass for a good read.
    for (uint16_t encoding : {CPxfReader::kEncodingRaw, CPxfReader::kEncodingRLX, CPxfReader::kEncodingPNG}) {
        std::string pxf;
        if (!PxfEncode(pixels.data(), width, height, encoding, cells, 4, pxf, error)) __builtin_trap();
        CDIBSprite sprite;
        if (!sprite.ReadMemory(pxf.data(), pxf.size())) __builtin_trap();
        // The sizes are compared first, as memcmp takes its length from the source pixels, four
        // bytes each.
        if (sprite.GetWidth() != width || sprite.GetHeight() != height ||
            std::memcmp(sprite.GetPixels(), pixels.data(), pixels.size() * 4) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
