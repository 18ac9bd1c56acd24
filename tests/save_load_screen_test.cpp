// The save/load screen over its opener, driven by scripted input: the captions of empty, valid and
// damaged slots in both modes, page turns, a save and then a load through the confirmation (the
// load ends in a stand-in scenario kind that resumes the slot), the cancel keys, the SAVELOAD setup
// file and the caption of a save time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/ScreenKinds.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/Overlap.h"
#include "platform/headless/scripted_input.h"
#include "scenario/SaveData.h"
#include "screens/DIBButtonCtrl.h"
#include "screens/DIBSaveLoadScreen.h"
#include "screens/RootFlow.h"
#include "screens/SaveLoadScreenSetup.h"
#include "screens/ScreenFactory.h"
#include "support/ControlFixture.h"

namespace {

using ctrl_fixture::Held;

constexpr int kSmallW = 30, kSmallH = 20, kSlotW = 380, kSlotH = 44;
constexpr uint32_t kSlotPixel = 0xFF404040u;
constexpr int kOkX = 240, kOkY = 280, kConfW = 100, kConfH = 40;

// Where control id stands by default.
void Place(int id, int& x, int& y)
{
    const int pageX[5] = {313, 348, 383, 416, 449};
    if (id == 0) {
        x = 319;
        y = 5;
    } else if (id <= 5) {
        x = pageX[id - 1];
        y = 54;
    } else {
        x = id < 16 ? 18 : 414;
        y = 99 + 46 * ((id - 6) % 10);
    }
}

// The background (transparent), the parts sheet (cells 0..39 small buttons in row 0, the slot
// cells 40..44 of 380 x 44 in row 1, one flat grey) and the hit map of the 26 controls; the
// question's pictures.
void PutPictures(const GameInstall& install)
{
    ctrl_fixture::PutSheet(install, "SL_B", 8, 8, {SprtInfo{0, 0, 8, 8, 0, 0}}, [](int, int) { return 0u; });
    std::vector<SprtInfo> cells;
    for (int c = 0; c < 40; ++c)
        cells.push_back(SprtInfo{static_cast<int16_t>(c * kSmallW), 0, kSmallW, kSmallH, 0, 0});
    for (int c = 0; c < 5; ++c)
        cells.push_back(SprtInfo{static_cast<int16_t>(c * kSlotW), kSmallH, kSlotW, kSlotH, 0, 0});
    ctrl_fixture::PutSheet(install, "SL_P", 5 * kSlotW, kSmallH + kSlotH, cells, [](int x, int y) {
        return y >= kSmallH ? kSlotPixel : 0xFF000000u | static_cast<uint32_t>(x);
    });
    ctrl_fixture::PutHitMapFile(install, "SL_C.BMP", [](int x, int y) -> uint8_t {
        for (int id = 0; id < 26; ++id) {
            int px = 0, py = 0;
            Place(id, px, py);
            const int w = id < 6 ? kSmallW : kSlotW, h = id < 6 ? kSmallH : kSlotH;
            if (x >= px && x < px + w && y >= py && y < py + h) return static_cast<uint8_t>(id);
        }
        return 255;
    });

    for (const char* name : {"CONF01_B", "CONF02_B", "CONF03_B", "CONF04_B", "CONF05_B"}) {
        ctrl_fixture::PutSheet(install, name, 800, 600, {SprtInfo{0, 0, 800, 600, 0, 0}},
                               [](int, int) { return 0x80FFFFFFu; });
    }
    std::vector<SprtInfo> conf;
    for (int i = 0; i <= 10; ++i) conf.push_back(SprtInfo{static_cast<int16_t>(i * kConfW), 0, kConfW, kConfH, 0, 0});
    ctrl_fixture::PutSheet(install, "CONF_P", 11 * kConfW, kConfH, conf,
                           [](int x, int) { return 0xFF000000u | static_cast<uint32_t>(x); });
    ctrl_fixture::PutHitMapFile(install, "CONF_C.BMP", [](int x, int y) -> uint8_t {
        return y >= kOkY && y < kOkY + kConfH && x >= kOkX && x < kOkX + kConfW ? 0 : 255;
    });
}

using Below = ctrl_fixture::BelowScreen;

// What the stand-in scenario kind was asked, and whether its resume of the slot worked.
struct Resumed {
    int made = 0;
    SnrScreenParam param;
    bool loaded = false;
};
Resumed gResumed;

// The scenario kind as far as a load needs it: it resumes the slot it is given.
std::unique_ptr<CDIBBaseScreen> MakeResumingScenario(ScreenServices& services, CBaseGame*, const ScreenParam& param)
{
    const SnrScreenParam* start = std::get_if<SnrScreenParam>(&param);
    if (!start) return nullptr;
    ++gResumed.made;
    gResumed.param = *start;
    gResumed.loaded = start->loadFlag == 1 && services.game->LoadGame(start->slot);
    auto screen = std::make_unique<Below>(services);
    if (!screen->Initialize()) return nullptr;
    return screen;
}

class SaveLoadScreenTest : public ctrl_fixture::ControlTest {
protected:
    void SetUp() override
    {
        ctrl_fixture::ControlTest::SetUp();
        PutPictures(mInstall);
        mFake.game.SetSaveFolder(mInstall.engine());
        RegisterScreenKinds(mFake.factory);
        mFake.factory.Register(ScreenKind::Scenario, MakeResumingScenario);
        gResumed = Resumed{};
        ASSERT_TRUE(mFake.flow.Initialize());
    }
    void TearDown() override { mFake.flow.Release(); }

    // A save in slot with this subtitle and a white thumbnail.
    void SaveSlot(int slot, const char* subTitle)
    {
        std::snprintf(mFake.game.subTitle, sizeof mFake.game.subTitle, "%s", subTitle);
        mFake.game.mpSaveSum->FillFull(0xFFFFFFFFu);
        ASSERT_TRUE(mFake.game.SaveGame(slot));
    }
    std::string SlotPath(int slot) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "/SAVE/GAME%02d.SAV", slot);
        return mInstall.native() + name;
    }

    // The opener, then the save/load screen over it.
    CDIBSaveLoadScreen* Open(uint8_t save)
    {
        mFake.flow.Release();
        EXPECT_TRUE(mFake.flow.Initialize());
        OverlapParam cut;
        cut.type = kOverlapBlt;
        cut.timed.duration = 1;
        auto below = std::make_unique<Below>(mServices);
        mBelow = below.get();
        EXPECT_TRUE(mFake.flow.ChangeScreen(&cut, nullptr, nullptr, std::move(below), false));
        Settle();
        SaveLoadScreenParam param;
        param.save = save;
        std::unique_ptr<CDIBBaseScreen> screen = CDIBSaveLoadScreen::Make(mServices, mBelow, param);
        EXPECT_NE(screen, nullptr);
        auto* opened = static_cast<CDIBSaveLoadScreen*>(screen.get());
        EXPECT_TRUE(mFake.flow.ChangeScreen(&cut, nullptr, nullptr, std::move(screen), true));
        Settle();
        EXPECT_EQ(mFake.flow.GetCurrentScreen(), opened);
        TakeSounds();
        return opened;
    }

    void Step(const Held& held = Held{})
    {
        Poll(held);
        mFake.flow.Move();
        mFake.flow.Draw(mFake.backBuffer.GetImage());
    }
    // Frames until no change is under way, then a few more for the input's dead time.
    void Settle(int extra = 0)
    {
        for (int n = 0; mFake.flow.IsChanging() && n < 1000; ++n) Step();
        for (int n = 0; n < extra; ++n) Step();
    }
    void ClickAt(int x, int y)
    {
        Held h;
        h.x = x;
        h.y = y;
        Step(h);
        h.lbutton = true;
        Step(h);
        h.lbutton = false;
        Step(h);
        Step(h);
    }
    void Click(int id)
    {
        int x = 0, y = 0;
        Place(id, x, y);
        ClickAt(x + 10, y + 10);
    }
    // Answers the question on the screen with OK.
    void AnswerYes()
    {
        Settle(30);
        ClickAt(kOkX + 10, kOkY + 10);
        Settle();
    }

    static CDIBButtonCtrl* Slot(CDIBSaveLoadScreen* s, int index)
    {
        return static_cast<CDIBButtonCtrl*>(s->GetCtrl(CDIBSaveLoadScreen::kFirstSlotId + index));
    }
    // Pixel (x, y) of state's picture in the slot button's caption.
    static uint32_t CaptionPixel(CDIBButtonCtrl* button, int state, int x, int y)
    {
        CDIBSprite* caption = button->GetCaption();
        if (!caption) return 0;
        const SprtInfo* cell = caption->GetSprtInfo(40 + state);
        if (!cell) return 0;
        return caption->GetPixels()[static_cast<size_t>(cell->y + y) * caption->GetWidth() + cell->x + x];
    }
    // Some pixel of the rectangle differs from the plain slot cell.
    static bool Drawn(CDIBButtonCtrl* button, int state, int x0, int y0, int w, int h)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (CaptionPixel(button, state, x, y) != kSlotPixel) return true;
        return false;
    }

    Below* mBelow = nullptr;
};

bool Near(uint32_t pixel, int r, int g, int b)
{
    const int pr = (pixel >> 16) & 0xFF, pg = (pixel >> 8) & 0xFF, pb = pixel & 0xFF;
    // The blends of the game divide by 256: a little below the exact product.
    return std::abs(pr - r) <= 3 && std::abs(pg - g) <= 3 && std::abs(pb - b) <= 3;
}

// A valid slot shows its number, subtitle, date and thumbnail; an empty and a damaged one only
// their number, and in load mode they cannot be chosen.
TEST_F(SaveLoadScreenTest, CaptionsOfEmptyValidAndDamagedSlots)
{
    SaveSlot(0, "ABC");
    {
        std::ofstream damaged(SlotPath(2), std::ios::binary);
        damaged << "not a slot file at all";
    }
    struct Case {
        int slot;
        bool saved;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}};
    for (uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
        CDIBSaveLoadScreen* screen = Open(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " slot " + std::to_string(c.slot));
            CDIBButtonCtrl* button = Slot(screen, c.slot);
            ASSERT_NE(button, nullptr);
            ASSERT_NE(button->GetCaption(), nullptr);
            EXPECT_EQ(button->IsEnable(), mode == 1 || c.saved);
            // The number at (5, 12), the subtitle at (60, 12), the date at (0, 0) below the number's
            // place, the thumbnail at (300, 2) 80 x 60 (cut by the 44 rows of the cell).
            EXPECT_TRUE(Drawn(button, 0, 5, 12, 50, 20));
            EXPECT_EQ(Drawn(button, 0, 60, 12, 60, 20), c.saved);
            EXPECT_EQ(Drawn(button, 0, 100, 0, 150, 10), c.saved) << "the date's minutes";
            if (c.saved) {
                // White through the thumbnail colours of states 0 and 2.
                EXPECT_TRUE(Near(CaptionPixel(button, 0, 340, 30), 128, 128, 128))
                    << std::hex << CaptionPixel(button, 0, 340, 30);
                EXPECT_TRUE(Near(CaptionPixel(button, 2, 340, 30), 255, 255, 255));
            } else {
                EXPECT_EQ(CaptionPixel(button, 0, 340, 30), kSlotPixel);
            }
        }
    }
}

// Page buttons: the page shown is disabled, the others enabled; slot button i of page p is slot
// p x 14 + i; every page turn reads its captions and restarts the frame timer.
TEST_F(SaveLoadScreenTest, PageTurns)
{
    SaveSlot(56, "page four");
    SaveSlot(14, "page one");
    CDIBSaveLoadScreen* screen = Open(0);
    EXPECT_NE(screen->GetCtrl(19), nullptr) << "14 slots: ids 6..19";
    EXPECT_EQ(screen->GetCtrl(20), nullptr);
    struct Case {
        int button, page;
        int savedIndex;  // the slot button of the page holding a save
    };
    const Case cases[] = {{5, 4, 0}, {2, 1, 0}, {1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("page button " + std::to_string(c.button));
        const int resets = mFake.clock.resets;
        Click(c.button);
        EXPECT_EQ(screen->GetPage(), c.page);
        EXPECT_GT(mFake.clock.resets, resets);
        for (int b = 1; b <= 5; ++b) EXPECT_EQ(screen->GetCtrl(b)->IsEnable(), b != c.button) << b;
        for (int i = 0; i < 14; ++i) EXPECT_EQ(Slot(screen, i)->IsEnable(), i == c.savedIndex) << i;
    }
    Click(5);
    // Choosing slot button 13 of page 4 asks about slot 69 (No.70).
    Slot(screen, 13)->SetEnable(true);
    Click(CDIBSaveLoadScreen::kFirstSlotId + 13);
    EXPECT_EQ(screen->GetChosenSlot(), 69);
}

// Fewer pages hide the page buttons past them; the slots per page follow key 210.
TEST_F(SaveLoadScreenTest, PagesAndSlotsFromTheSetup)
{
    struct Case {
        const char* record;
        int pages, slots;
    };
    const Case cases[] = {
        {"SETUP 4, 210, 3, 20", 3, 20},
        {"SETUP 4, 210, 0, 0", 0, 0},
        {"SETUP 4, 210, 9, 99", 5, 20},
        {"SETUP 4, 210, -1, -4", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        mFake.setups.saveLoad = SaveLoadScreenSetup{};
        mInstall.WriteScenario("SAVELOAD", std::string(c.record) + "\nEND\n");
        CDIBSaveLoadScreen::SetupStatic(mFake.setups.saveLoad, mFake.sources.GetFileJoin(DS_PXS));
        EXPECT_EQ(mFake.setups.saveLoad.pages, c.pages);
        EXPECT_EQ(mFake.setups.saveLoad.slotsPerPage, c.slots);
        CDIBSaveLoadScreen* screen = Open(1);
        for (int b = 1; b <= 5; ++b) EXPECT_EQ(screen->GetCtrl(b)->IsShow(), b <= c.pages) << b;
        if (c.slots > 0) {
            EXPECT_NE(screen->GetCtrl(5 + c.slots), nullptr);
        }
        EXPECT_EQ(screen->GetCtrl(6 + c.slots), nullptr);
    }
}

// A save through the question writes the slot and shows it; a load through the question empties
// the stack into the scenario kind, which resumes the slot as it was saved.
TEST_F(SaveLoadScreenTest, SaveThenLoadThroughTheQuestion)
{
    std::snprintf(mFake.setups.title.music, sizeof mFake.setups.title.music, "TITLEBGM");
    CDIBSaveLoadScreen* screen = Open(1);
    EXPECT_FALSE(std::ifstream(SlotPath(3)).good());
    mFake.game.valList[5] = 77;
    std::snprintf(mFake.game.subTitle, sizeof mFake.game.subTitle, "saved here");
    Click(CDIBSaveLoadScreen::kFirstSlotId + 3);
    Settle();
    EXPECT_NE(mFake.flow.GetCurrentScreen(), screen) << "the question is asked";
    EXPECT_EQ(mFake.flow.GetStackDepth(), 2);
    AnswerYes();
    EXPECT_EQ(mFake.flow.GetCurrentScreen(), screen) << "after saving the screen stays";
    EXPECT_TRUE(std::ifstream(SlotPath(3)).good());
    EXPECT_TRUE(Drawn(Slot(screen, 3), 0, 60, 12, 60, 20)) << "the new subtitle is shown";

    // Back to the opener, then the load screen.
    TakeSounds();
    GameInstall::Input().SetKey(platform::key::RButton, true);
    Step();
    GameInstall::Input().SetKey(platform::key::RButton, false);
    EXPECT_EQ(TakeSounds(), std::vector<int>{0}) << "the cancel sound, once";
    Settle();
    EXPECT_EQ(mFake.flow.GetCurrentScreen(), mBelow);

    mFake.game.valList[5] = 0;
    mFake.game.sceneReplay = 1;
    screen = Open(0);
    EXPECT_TRUE(Slot(screen, 3)->IsEnable());
    EXPECT_FALSE(Slot(screen, 4)->IsEnable());
    Click(CDIBSaveLoadScreen::kFirstSlotId + 3);
    AnswerYes();
    ASSERT_EQ(gResumed.made, 1);
    EXPECT_EQ(gResumed.param.loadFlag, 1);
    EXPECT_EQ(gResumed.param.slot, 3);
    EXPECT_STREQ(gResumed.param.file, "");
    EXPECT_STREQ(gResumed.param.bgm, "TITLEBGM");
    EXPECT_TRUE(gResumed.loaded);
    EXPECT_EQ(mFake.game.valList[5], 77);
    EXPECT_EQ(mFake.game.sceneReplay, 0);
    EXPECT_EQ(mFake.flow.GetStackDepth(), 0) << "every screen is gone";
}

// No to the question goes back to the screen without writing; Escape returns to the opener.
TEST_F(SaveLoadScreenTest, NoAndEscape)
{
    CDIBSaveLoadScreen* screen = Open(1);
    Click(CDIBSaveLoadScreen::kFirstSlotId + 1);
    Settle(30);
    GameInstall::Input().SetKey(platform::key::Escape, true);
    Step();
    GameInstall::Input().SetKey(platform::key::Escape, false);
    Settle();
    EXPECT_EQ(mFake.flow.GetCurrentScreen(), screen);
    EXPECT_FALSE(std::ifstream(SlotPath(1)).good());
    TakeSounds();
    GameInstall::Input().SetKey(platform::key::Escape, true);
    Step();
    GameInstall::Input().SetKey(platform::key::Escape, false);
    EXPECT_EQ(TakeSounds(), std::vector<int>{0});
    Settle();
    EXPECT_EQ(mFake.flow.GetCurrentScreen(), mBelow);
}

// Keys of SAVELOAD: names, fades, colours, caption fonts and places, and jump rows in any order
// (key 151 before every record of key 150).
TEST_F(SaveLoadScreenTest, TheSetupFileSetsItsKeys)
{
    mInstall.WriteScenario("SAVELOAD",
                           "SETUP 4, 151, 1, 5, 6, 7, 8, 9\n"
                           "SETUP 4, 150, 0, -1, 2, -1, 1, 1\n"
                           "SETUP 4, 0, \"SAVE_B\"\n"
                           "SETUP 4, 203, 700, 800\n"
                           "SETUP 4, 222, 1, 2, 3, 4\n"
                           "SETUP 4, 240, 7, 8, 2, 3, \"FACE\", 24, 700\n"
                           "SETUP 4, 243, 1, 2\n"
                           "SETUP 4, 242, 10, 11, 12, 13\n"
                           "SETUP 4, 75, 600, 550\n"
                           "END\n");
    SaveLoadScreenSetup& s = mFake.setups.saveLoad;
    CDIBSaveLoadScreen::SetupStatic(s, mFake.sources.GetFileJoin(DS_PXS));
    EXPECT_STREQ(s.saveBackground, "SAVE_B");
    EXPECT_STREQ(s.loadBackground, "SL_B.PXF");
    EXPECT_EQ(s.loadOutMs, 700);
    EXPECT_EQ(s.loadInMs, 800);
    EXPECT_EQ(s.textColor[2], 0x01020304u);
    EXPECT_EQ(s.textColor[1], 0xFFFF0000u);
    EXPECT_EQ(s.number.x, 7);
    EXPECT_EQ(s.number.shadowX, 2);
    EXPECT_EQ(s.number.shadowY, 3);
    EXPECT_STREQ(s.number.face, "FACE");
    EXPECT_EQ(s.number.height, 24);
    EXPECT_EQ(s.number.weight, 700);
    EXPECT_EQ(s.date.x, 0) << "a record that breaks off keeps every default";
    EXPECT_EQ(s.date.height, 14);
    EXPECT_EQ(s.thumbW, 12);
    EXPECT_EQ(s.control[25].x, 600);
    const int32_t row0[5] = {-1, 2, -1, 1, 1}, row1[5] = {5, 6, 7, 8, 9};
    for (int d = 0; d < 5; ++d) {
        EXPECT_EQ(s.control[0].jump[0][d], row0[d]);
        EXPECT_EQ(s.control[1].jump[1][d], row1[d]);
        EXPECT_EQ(s.control[1].jump[0][d], -1);
    }
    // The defaults as the screen starts.
    const SaveLoadScreenSetup d;
    EXPECT_EQ(d.control[6].x, 18);
    EXPECT_EQ(d.control[15].y, 99 + 46 * 9);
    EXPECT_EQ(d.control[16].x, 414);
    EXPECT_EQ(d.control[5].cells[4], 39);
    EXPECT_EQ(d.control[25].cells[0], 40);
    EXPECT_STREQ(d.number.face, "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
}

// With shadow offsets (2, 3) the number's shadow lies 2 right of and 3 below the number: the
// shadow-only caption (text colour transparent) has its first drawn column and row moved by them.
TEST_F(SaveLoadScreenTest, TheShadowLiesAtItsOffset)
{
    SaveLoadScreenSetup& s = mFake.setups.saveLoad;
    const auto firstDrawn = [&](CDIBButtonCtrl* b, int& fx, int& fy) {
        fx = fy = 1000;
        for (int y = 0; y < kSlotH; ++y)
            for (int x = 0; x < 120; ++x)
                if (CaptionPixel(b, 0, x, y) != kSlotPixel) {
                    fx = std::min(fx, x);
                    fy = std::min(fy, y);
                }
    };
    s.textColor[0] = 0xFF000000u;
    s.shadowColor[0] = 0;
    int tx = 0, ty = 0;
    firstDrawn(Slot(Open(0), 0), tx, ty);
    s.textColor[0] = kSlotPixel;  // drawn in the cell's own grey: not seen
    s.shadowColor[0] = 0xFF000000u;
    s.number.shadowX = 2;
    s.number.shadowY = 3;
    int sx = 0, sy = 0;
    firstDrawn(Slot(Open(0), 0), sx, sy);
    ASSERT_LT(tx, 1000) << "the number is drawn";
    EXPECT_EQ(sx - tx, 2);
    EXPECT_EQ(sy - ty, 3);
}

// A Windows file time as local "YYYY/MM/DD hh:mm" (the times from python3's calendar.timegm).
TEST(SaveLoadTime, AFileTimeInLocalTime)
{
    const char* oldTz = std::getenv("TZ");
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const struct {
        uint64_t fileTime;
        const char* text;
    } cases[] = {
        {134421496790000000ull, "2026/12/19 10:27"},
        {125597198450000000ull, "1999/01/02 03:04"},
        {137919572480000000ull, "2038/01/19 03:14"},
    };
    for (const auto& c : cases) {
        char out[CDIBSaveLoadScreen::kDateTextSize];
        CDIBSaveLoadScreen::FormatSaveTime(c.fileTime, out);
        EXPECT_STREQ(out, c.text);
    }
    setenv("TZ", "JST-9", 1);
    tzset();
    char out[CDIBSaveLoadScreen::kDateTextSize];
    CDIBSaveLoadScreen::FormatSaveTime(134421496790000000ull, out);
    EXPECT_STREQ(out, "2026/12/19 19:27");
    if (oldTz) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
