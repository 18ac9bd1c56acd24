#include "support/TitleFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ArchiveFixture.h"
#include "tools/PxfEncode.h"

namespace title_fixture {

namespace {

void PutPxf(const std::string& folder, const std::string& name, int width, int height,
            const std::vector<SprtInfo>& cells, uint32_t (*pixel)(int, int))
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
    std::string bytes, error;
    ASSERT_TRUE(PxfEncode(pixels.data(), width, height, 0, cells, 4, bytes, error)) << error;
    ASSERT_TRUE(archive_fixture::WriteBytes(folder + "/PXF/" + name + ".PXF", bytes));
}

void PutLE(std::string& b, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

Place ButtonPlace(int id)
{
    static const Place kPlaces[7] = {{621, 373}, {621, 418}, {621, 463}, {621, 508},
                                     {621, 553}, {630, 445}, {630, 495}};
    return id >= 0 && id < 7 ? kPlaces[id] : Place{-1000, -1000};
}

void PutTitle(const std::string& folder, bool withHitMap)
{
    const int s = kPictureSide;
    const std::vector<SprtInfo> whole = {SprtInfo{0, 0, static_cast<int16_t>(s), static_cast<int16_t>(s), 0, 0}};
    PutPxf(folder, "TITLE01", s, s, whole, [](int, int) { return kLogo1Colour; });
    PutPxf(folder, "TITLE02", s, s, whole, [](int, int) { return kLogo2Colour; });
    PutPxf(folder, "TITLE", s, s, whole, [](int, int) { return kMenuColour; });
    // Cell 0 the name, white: opaque left of x = 60, half transparent right of it; cell c (1..35) at
    // (40 (c - 1), 40) in grey c.
    std::vector<SprtInfo> cells = {SprtInfo{0, 0, kNameW, kNameH, 0, 0}};
    for (int c = 1; c <= 35; ++c) {
        cells.push_back(SprtInfo{static_cast<int16_t>(kButtonW * (c - 1)), kNameH, kButtonW, kButtonH, 0, 0});
    }
    PutPxf(folder, "TITLE_P", kButtonW * 35, kNameH + kButtonH, cells, [](int x, int y) -> uint32_t {
        if (y < kNameH) return x < 60 ? 0xFFFFFFFFu : (x < kNameW ? 0x80FFFFFFu : 0u);
        const uint32_t c = static_cast<uint32_t>(x / kButtonW + 1);
        return 0xFF000000u | c << 16 | c << 8 | c;
    });
    if (!withHitMap) return;
    // An 800x600 8-bit bitmap named as the title names it; region id under button id, 255 elsewhere.
    constexpr size_t kPixelOffset = 14 + 40 + 256 * 4;
    std::string b(kPixelOffset + 800 * 600, '\xFF');
    std::fill(b.begin(), b.begin() + kPixelOffset, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLE(b, 2, static_cast<uint32_t>(b.size()), 4);
    PutLE(b, 10, kPixelOffset, 4);
    PutLE(b, 14, 40, 4);
    PutLE(b, 18, 800, 4);
    PutLE(b, 22, 600, 4);  // bottom row first
    PutLE(b, 26, 1, 2);
    PutLE(b, 28, 8, 2);
    PutLE(b, 46, 256, 4);
    for (int id = 0; id < 7; ++id) {
        const Place p = ButtonPlace(id);
        for (int y = p.y; y < p.y + kButtonH; ++y)
            for (int x = p.x; x < p.x + kButtonW; ++x) b[kPixelOffset + (599 - y) * 800 + x] = static_cast<char>(id);
    }
    ASSERT_TRUE(archive_fixture::WriteBytes(folder + "/DATA/TITLE_C.BMP", b));
}

}  // namespace title_fixture
