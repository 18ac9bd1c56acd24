/*
 * Writes the pictures for a confirmation screen into a test install and implements the screen that
 * receives the answers. Pixels and hit areas are computed from coordinates with the shared button
 * constants, so both keep the same cell size. Reaction records the answer before asking the flow
 * to return.
 */
#include "support/ConfFixture.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "screens/RootFlow.h"
#include "screens/ScreenServices.h"
#include "support/ArchiveFixture.h"
#include "support/PictureFiles.h"

namespace conf_fixture {

void PutConfPictures(const GameInstall& install)
{
    for (const char* name : {"CONF01_B", "CONF02_B", "CONF03_B", "CONF04_B", "CONF05_B"}) {
        picture_files::PutSheet(install.native(), name, 800, 600, {SprtInfo{0, 0, 800, 600, 0, 0}},
                                [](int, int) { return 0x80FFFFFFu; });
    }
    std::vector<SprtInfo> cells;
    for (int i = 0; i <= 10; ++i) cells.push_back(SprtInfo{static_cast<int16_t>(i * kW), 0, kW, kH, 0, 0});
    // The colour identifies cell and column: 0xFF00012C is x = 300, the left edge of cell 3.
    picture_files::PutSheet(install.native(), "CONF_P", 11 * kW, kH, cells,
                            [](int x, int) { return 0xFF000000u | static_cast<uint32_t>(x); });
    // Upper bounds are exclusive: OK covers x 240 to 339 and y 280 to 319, and 255 marks
    // everything outside both buttons.
    const std::string hitMap = picture_files::HitMapBitmap([](int x, int y) -> uint8_t {
        if (y >= kOkY && y < kOkY + kH && x >= kOkX && x < kOkX + kW) return 0;
        if (y >= kCancelY && y < kCancelY + kH && x >= kCancelX && x < kCancelX + kW) return 1;
        return 255;
    });
    ASSERT_TRUE(archive_fixture::WriteBytes(install.native() + "/DATA/CONF_C.BMP", hitMap));
}

void AskingScreen::CopyImage(CDIBImage* target) { target->FillFull(0xFF336699u); }

void AskingScreen::Draw(CDIBImage* target) { target->FillFull(0xFF336699u); }

int32_t AskingScreen::Reaction(int32_t kind, int32_t answer)
{
    answers.push_back({kind, answer});
    OverlapParam fade;
    fade.type = kOverlapFade;
    fade.timed.duration = 90;
    Services().flow->ReturnScreen(&fade, nullptr, nullptr, 1);
    return 0;
}

}  // namespace conf_fixture
