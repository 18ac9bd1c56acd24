/*
 * Generates picture files in memory and puts them into the fuzz install: sprite sheets through the
 * PXF encoder, hit maps as bitmaps assembled byte by byte. A failed encode or write traps, so a
 * target never runs with a picture lacking.
 */
#include "support/Pictures.h"

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/PxfReader.h"
#include "support/FuzzSupport.h"
#include "tools/PxfEncode.h"

namespace fuzz {

namespace {

// Overwrites bytes in place, lowest first: 800 in four bytes becomes 20 03 00 00. The string must
// already reach at + bytes.
void PutLE(std::string& b, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutSheet(const char* name, int width, int height, const std::vector<SprtInfo>& cells)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // The multiplier scatters the colours, and the set top bit keeps every alpha at 128 or more.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    std::string bytes, error;
    if (!PxfEncode(pixels.data(), width, height, CPxfReader::kEncodingRaw, cells, 4, bytes, error) ||
        !Install::Get().Put("PXF", std::string(name) + ".PXF", bytes)) {
        __builtin_trap();
    }
}

// An 800x600 8-bit bitmap in columns of regions 0, 1, 2, ... 15 wide.
void PutHitMap(const char* name)
{
    // Headers and palette take 1078 bytes. Rows of 800 bytes are a multiple of four, so they need
    // no padding.
    constexpr size_t kPixelOffset = 14 + 40 + 256 * 4;
    std::string b(kPixelOffset + 800 * 600, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLE(b, 2, static_cast<uint32_t>(b.size()), 4);
    PutLE(b, 10, kPixelOffset, 4);
    PutLE(b, 14, 40, 4);
    PutLE(b, 18, 800, 4);
    PutLE(b, 22, 600, 4);
    PutLE(b, 26, 1, 2);
    PutLE(b, 28, 8, 2);
    PutLE(b, 46, 256, 4);
    // The last column gives 799 / 15 = 53, which fits a byte. All rows are alike, so the bitmap's
    // bottom-up order does not matter.
    for (int row = 0; row < 600; ++row)
        for (int x = 0; x < 800; ++x) b[kPixelOffset + row * 800 + x] = static_cast<char>(x / 15);
    if (!Install::Get().Put("DATA", name, b)) __builtin_trap();
}

}  // namespace

void PutPictures()
{
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : {"CONF01_B", "CONF02_B", "CONF03_B", "CONF04_B", "CONF05_B"})
        PutSheet(name, 32, 24, {SprtInfo{0, 0, 32, 24, 0, 0}});
    std::vector<SprtInfo> cells;
    // The last cell starts at 23 * 12 = 276 and ends at the sheet's width, 288.
    for (int i = 0; i < kPartsCells; ++i)
        cells.push_back(SprtInfo{static_cast<int16_t>(i * kCellW), 0, kCellW, kCellH, 0, 0});
    PutSheet("CONF_P", kPartsCells * kCellW, kCellH, cells);
    PutSheet("PARTS", kPartsCells * kCellW, kCellH, cells);
    PutHitMap("CONF_C.BMP");
    PutHitMap("HITS.DAT");
}

}  // namespace fuzz
