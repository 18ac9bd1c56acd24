/*
 * Draws the title screen's pictures from pixel functions and writes them into an install folder.
 * The hit map takes its rectangles from ButtonPlace, as a test's mouse positions can, so both
 * agree on where a button lies.
 */
#include "support/TitleFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ArchiveFixture.h"
#include "support/PictureFiles.h"

namespace title_fixture {

Place ButtonPlace(int id)
{
    static const Place kPlaces[7] = {{621, 373}, {621, 418}, {621, 463}, {621, 508},
                                     {621, 553}, {630, 445}, {630, 495}};
    // An id outside 0..6 gets a place far off the screen instead of a read past the table.
    return id >= 0 && id < 7 ? kPlaces[id] : Place{-1000, -1000};
}

void PutTitle(const std::string& folder, bool withHitMap)
{
    const int s = kPictureSide;
    const std::vector<SprtInfo> whole = {SprtInfo{0, 0, static_cast<int16_t>(s), static_cast<int16_t>(s), 0, 0}};
    picture_files::PutSheet(folder, "TITLE01", s, s, whole, [](int, int) { return kLogo1Colour; });
    picture_files::PutSheet(folder, "TITLE02", s, s, whole, [](int, int) { return kLogo2Colour; });
    picture_files::PutSheet(folder, "TITLE", s, s, whole, [](int, int) { return kMenuColour; });
    // Cell 0 the name, white: opaque left of x = 60, half transparent right of it; cell c (1..35) at
    // (40 (c - 1), 40) in grey c.
    std::vector<SprtInfo> cells = {SprtInfo{0, 0, kNameW, kNameH, 0, 0}};
    for (int c = 1; c <= 35; ++c) {
        cells.push_back(SprtInfo{static_cast<int16_t>(kButtonW * (c - 1)), kNameH, kButtonW, kButtonH, 0, 0});
    }
    // The sheet is 1400 x 52. From y = 40 down, x alone gives the cell: x = 85 gives 85 / 40 + 1 =
    // 3, so the pixel is 0xFF030303.
    picture_files::PutSheet(folder, "TITLE_P", kButtonW * 35, kNameH + kButtonH, cells, [](int x, int y) -> uint32_t {
        if (y < kNameH) return x < 60 ? 0xFFFFFFFFu : (x < kNameW ? 0x80FFFFFFu : 0u);
        const uint32_t c = static_cast<uint32_t>(x / kButtonW + 1);
        return 0xFF000000u | c << 16 | c << 8 | c;
    });
    if (!withHitMap) return;
    // The hit map named as the title names it; region id under button id, 255 elsewhere.
    const std::string b = picture_files::HitMapBitmap([](int x, int y) {
        uint8_t region = 255;
        for (int id = 0; id < 7; ++id) {
            const Place p = ButtonPlace(id);
            // The seven rectangles do not overlap, so at most one id matches a pixel and the
            // loop's order does not matter.
            if (x >= p.x && x < p.x + kButtonW && y >= p.y && y < p.y + kButtonH) region = static_cast<uint8_t>(id);
        }
        return region;
    });
    // A failure here returns from this function only; the caller runs on with the failure
    // recorded.
    ASSERT_TRUE(archive_fixture::WriteBytes(folder + "/DATA/TITLE_C.BMP", b));
}

}  // namespace title_fixture
