#include "support/Pictures.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/Input.h"
#include "base/LittleEndian.h"
#include "graphics/PxfReader.h"
#include "support/FuzzSupport.h"
#include "tools/PxfEncode.h"

namespace fuzz {

namespace {

void PutSheet(const char* name, int width, int height, const std::vector<SprtInfo>& cells)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    std::string bytes, error;
    if (!PxfEncode(pixels.data(), width, height, CPxfReader::kEncodingRaw, cells, 4, bytes, error) ||
        !Install::Get().Put("PXF", std::string(name) + ".PXF", bytes)) {
        __builtin_trap();
    }
}

// The hit map of the parts sheet, in columns of regions 0, 1, 2, ... 15 wide.
void PutHitMap(const char* name)
{
    const std::string b = HitMapBitmap(CInput::kHitMapHeight, 256,
                                       [](int x, int) { return static_cast<uint8_t>(x / 15); });
    if (!Install::Get().Put("DATA", name, b)) __builtin_trap();
}

}  // namespace

std::string HitMapBitmap(int32_t height, uint32_t coloursUsed, const std::function<uint8_t(int, int)>& region)
{
    constexpr int kWidth = CInput::kHitMapWidth;
    constexpr int kRows = CInput::kHitMapHeight;
    std::string b(CInput::kHitMapPixelOffset + size_t{kWidth} * kRows, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(b.data());
    CLittleEndianWriter header(bytes, CInput::kHitMapPixelOffset);
    header.Bytes("BM", 2);
    header.U32(static_cast<uint32_t>(b.size()));
    header.U32(0);
    header.U32(CInput::kHitMapPixelOffset);
    header.U32(40);  // the information header
    header.I32(kWidth);
    header.I32(height);
    header.U16(1);  // planes
    header.U16(8);  // bits a pixel
    header.U32(0);  // no compression
    header.U32(0);
    header.U32(0);
    header.U32(0);
    header.U32(coloursUsed);
    if (header.Failed()) __builtin_trap();
    for (int row = 0; row < kRows; ++row) {
        const int y = height > 0 ? kRows - 1 - row : row;
        for (int x = 0; x < kWidth; ++x) bytes[CInput::kHitMapPixelOffset + size_t{kWidth} * row + x] = region(x, y);
    }
    return b;
}

void PutPictures()
{
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : {"CONF01_B", "CONF02_B", "CONF03_B", "CONF04_B", "CONF05_B"})
        PutSheet(name, 32, 24, {SprtInfo{0, 0, 32, 24, 0, 0}});
    std::vector<SprtInfo> cells;
    for (int i = 0; i < kPartsCells; ++i)
        cells.push_back(SprtInfo{static_cast<int16_t>(i * kCellW), 0, kCellW, kCellH, 0, 0});
    PutSheet("CONF_P", kPartsCells * kCellW, kCellH, cells);
    PutSheet("PARTS", kPartsCells * kCellW, kCellH, cells);
    PutHitMap("CONF_C.BMP");
    PutHitMap("HITS.DAT");
}

}  // namespace fuzz
