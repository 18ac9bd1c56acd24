// The message window frame by frame: tables of what the player does in each frame against the
// window's state after it (text speed 0 and 255, a click during typing, skip of read text only,
// Ctrl, Shift, hiding, auto at its minimum and maximum, the page scroll), then read marks, records
// without a handler, the open and close slide, the setup file, name plates and the bounds of a
// message. Expected frame counts follow from the window's rules at a frame tick of 30 ms: typing
// advances speed * tick / 100 tenths of a character a frame (speed = text speed * 100 / 255, at
// least 10), an auto wait is (255 - auto speed) * 100 ms * records / 255 within 2000 to 8000 ms,
// and the page scroll moves the text up by height * elapsed / 1000.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/DIBImage.h"
#include "scenario/SaveData.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/MesWndSetup.h"
#include "support/MesWndFixture.h"

namespace {

using meswnd_fixture::C;
using meswnd_fixture::Item;
using meswnd_fixture::Keys;
using meswnd_fixture::ProbeWnd;
using meswnd_fixture::Raw;
using meswnd_fixture::Sj;
using meswnd_fixture::T;

// The state after a step; -1: not checked.
struct Want {
    int busy = -1;
    int typed = -1;
    int wait = -1;  // the wait icon
    int shown = -1;
    int page = -1;    // page state
    int offset = -1;  // page scroll offset
    int at = -1;      // type of the record the window stands on
    int glyphs = -1;  // the shown text image has glyphs (1) or none (0)
};

struct Step {
    int frames;
    Keys keys;
    Want want;
};

struct MachineCase {
    const char* name;
    int textSpeed = 128;
    int autoSpeed = 128;
    int readOnly = 1;
    bool read = false;
    bool skip = false;
    bool autoOn = false;
    std::vector<Item> message;
    std::vector<Step> steps;
};

const Keys kNone{};
const Keys kEnter{.enter = true};
const Keys kRight{.rbutton = true};
const Keys kCtrl{.ctrl = true};
const Keys kShift{.shift = true};

// A message as MSG makes one: a new page, the text, a click wait.
std::vector<Item> Msg(const std::string& utf8) { return {C(MESCODE_NEWPAGE), T(utf8), C(MESCODE_CLICKWAIT)}; }

const MachineCase kMachine[] = {
    {.name = "text speed 255 shows the run at once and goes on to the wait in the same frame",
     .textSpeed = 255,
     .message = Msg("あいうえお"),
     .steps = {{1, kNone, {.busy = 1, .typed = 5, .wait = 1, .at = MESREC_CLICKWAIT}}, {1, kEnter, {.busy = 0}}}},
    {.name = "at text speed 255 the click that ends a wait does not also end the next one",
     .textSpeed = 255,
     .message = {C(MESCODE_NEWPAGE), T("あ"), C(MESCODE_CLICKWAIT), T("い"), C(MESCODE_CLICKWAIT)},
     .steps = {{1, kNone, {.busy = 1, .wait = 1}},
               {1, kEnter, {.busy = 1, .typed = 1, .wait = 0, .at = MESREC_CLICKWAIT}},
               {1, kNone, {.busy = 1, .wait = 1}},
               {1, kEnter, {.busy = 0}}}},
    {.name = "text speed 0 types ten characters a second",
     .textSpeed = 0,
     .message = Msg("あいうえおかきくけこさし"),
     .steps = {{11, kNone, {.typed = 3}},
               {23, kNone, {.typed = 9}},
               {1, kNone, {.typed = 10}},
               {6, kNone, {.busy = 1, .typed = 12, .wait = 0, .at = MESREC_CLICKWAIT}},
               {1, kNone, {.wait = 1}}}},
    {.name = "a click during typing finishes the run and the same click leaves the wait alone",
     .textSpeed = 0,
     .message = Msg("あいうえお"),
     .steps = {{5, kNone, {.typed = 1}},
               {1, kEnter, {.busy = 1, .typed = 5, .wait = 0, .at = MESREC_CLICKWAIT}},
               {1, kEnter, {.busy = 1, .wait = 1}},
               {3, kNone, {.busy = 1}},
               {1, kEnter, {.busy = 0}}}},
    {.name = "skip of read text only types an unread message at once and stops at its wait",
     .textSpeed = 0,
     .skip = true,
     .message = Msg("あいうえお"),
     .steps = {{1, kNone, {.busy = 1, .typed = 5, .wait = 1}}, {10, kNone, {.busy = 1, .wait = 1}}}},
    {.name = "skip of read text only runs a read message through",
     .textSpeed = 0,
     .read = true,
     .skip = true,
     .message = Msg("あいうえお"),
     .steps = {{1, kNone, {.busy = 0, .typed = 5}}}},
    {.name = "skip of all text runs an unread message through",
     .textSpeed = 0,
     .readOnly = 0,
     .skip = true,
     .message = Msg("あいうえお"),
     .steps = {{1, kNone, {.busy = 0}}}},
    {.name = "Ctrl passes an unread message at once",
     .textSpeed = 0,
     .message = Msg("あいうえお"),
     .steps = {{1, kCtrl, {.busy = 0, .typed = 5}}}},
    {.name = "Shift passes the wait of a read message",
     .textSpeed = 255,
     .read = true,
     .message = Msg("あいうえお"),
     .steps = {{1, kShift, {.busy = 0}}}},
    {.name = "Shift leaves the typing at the text speed",
     .textSpeed = 0,
     .read = true,
     .message = Msg("あいうえお"),
     .steps = {{1, kShift, {.busy = 1, .typed = 0}},
               {16, kShift, {.busy = 1, .typed = 4}},
               {1, kShift, {.busy = 1, .typed = 5, .at = MESREC_CLICKWAIT}},
               {1, kShift, {.busy = 0}}}},
    {.name = "Shift does not pass an unread message",
     .textSpeed = 255,
     .message = Msg("あいうえお"),
     .steps = {{1, kShift, {.busy = 1, .wait = 1}}, {10, kShift, {.busy = 1, .wait = 1}}}},
    {.name = "a hidden window types nothing and takes no click; shown again it goes on",
     .textSpeed = 0,
     .message = Msg("あいうえお"),
     .steps = {{3, kNone, {.typed = 0}},
               {1, kRight, {.shown = 0}},
               {10, kNone, {.typed = 0, .shown = 0}},
               {1, kEnter, {.busy = 1, .typed = 0, .shown = 0}},
               {1, kNone, {}},
               {1, kRight, {.typed = 0, .shown = 1}},
               {1, kNone, {.typed = 1}}}},
    {.name = "auto passes a short message's wait after the 2000 ms minimum",
     .textSpeed = 255,
     .autoSpeed = 128,
     .autoOn = true,
     .message = Msg("あいうえお"),
     .steps = {{67, kNone, {.busy = 1, .wait = 1}}, {1, kNone, {.busy = 0}}}},
    {.name = "auto waits the 8000 ms maximum for a long message at auto speed 0",
     .textSpeed = 255,
     .autoSpeed = 0,
     .autoOn = true,
     .message = {C(MESCODE_NEWPAGE), Raw(std::string(81, 'a')), C(MESCODE_CLICKWAIT)},
     .steps = {{267, kNone, {.busy = 1, .wait = 1}}, {1, kNone, {.busy = 0}}}},
    {.name = "a page wait scrolls the text up over 1000 ms and the next page starts empty",
     .textSpeed = 255,
     .message = {C(MESCODE_NEWPAGE), T("あ"), C(MESCODE_PAGEWAIT), T("い"), C(MESCODE_CLICKWAIT)},
     .steps = {{1, kNone, {.wait = 1, .page = 0, .at = MESREC_PAGEWAIT, .glyphs = 1}},
               {1, kEnter, {.wait = 0, .page = 1, .offset = 0}},
               {1, kNone, {.page = 1, .offset = 3}},
               {16, kNone, {.offset = 55}},
               {16, kNone, {.offset = 107}},
               {1, kNone, {.page = 1, .offset = 109}},
               {1, kNone, {.page = 2, .offset = 0}},
               {1, kNone, {.page = 0, .at = MESREC_GLYPH, .glyphs = 0}},
               {1, kNone, {.busy = 1, .wait = 1, .at = MESREC_CLICKWAIT, .glyphs = 1}}}},
};

class MesWndMachineTest : public meswnd_fixture::MesWndTest {};

TEST_F(MesWndMachineTest, FrameTables)
{
    for (const MachineCase& c : kMachine) {
        SCOPED_TRACE(c.name);
        mFake.game.ConfigData.textSpeed = c.textSpeed;
        mFake.game.ConfigData.autoSpeed = c.autoSpeed;
        mFake.game.ConfigData.skipReadOnly = c.readOnly;
        const int32_t number = 40 + static_cast<int32_t>(&c - kMachine);
        if (c.read) mFake.game.SetKidokuFlag(number);
        auto wnd = Make();
        Frames(*wnd, 2);
        if (c.skip) wnd->SetMesSkip(true);
        if (c.autoOn) wnd->SetMesAuto(true);
        Start(*wnd, c.message, number);
        int frame = 0;
        for (const Step& s : c.steps) {
            for (int i = 0; i < s.frames; ++i) Frame(*wnd, s.keys);
            frame += s.frames;
            SCOPED_TRACE("after frame " + std::to_string(frame));
            const Want& w = s.want;
            if (w.busy >= 0) {
                EXPECT_EQ(wnd->IsBusy(), w.busy != 0);
            }
            if (w.typed >= 0) {
                EXPECT_EQ(wnd->GetTypedCount(), w.typed);
            }
            if (w.wait >= 0) {
                EXPECT_EQ(wnd->IsWaitIcon(), w.wait != 0);
            }
            if (w.shown >= 0) {
                EXPECT_EQ(wnd->IsShown(), w.shown != 0);
            }
            if (w.page >= 0) {
                EXPECT_EQ(wnd->GetPageState(), w.page);
            }
            if (w.offset >= 0) {
                EXPECT_EQ(wnd->GetScrollOffset(), w.offset);
            }
            if (w.at >= 0) {
                EXPECT_EQ(wnd->GetRecords()[wnd->GetRecordIndex()].type, w.at);
            }
            if (w.glyphs >= 0) {
                EXPECT_EQ(!GlyphBox(wnd->GetShownTextImage()).IsEmpty(), w.glyphs != 0);
            }
        }
    }
}

// The page after a page wait starts at the top-left of the text area; the window image shows the
// text through its box and nothing of the glyphs of the page scrolled away.
TEST_F(MesWndMachineTest, TheNextPageStartsAtTheTopLeft)
{
    mFake.game.ConfigData.textSpeed = 255;
    auto wnd = Make();
    Start(*wnd, {C(MESCODE_NEWPAGE), T("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"),
                 C(MESCODE_PAGEWAIT), T("い"), C(MESCODE_CLICKWAIT)});
    Frame(*wnd);
    Frame(*wnd, kEnter);
    Frames(*wnd, 37);
    const MesCharInfo& r = wnd->GetRecords()[wnd->GetRecordIndex()];
    ASSERT_EQ(r.type, MESREC_CLICKWAIT);
    const MesCharInfo& last = wnd->GetRecords()[wnd->GetRecordIndex() - 1];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.code), 2), Sj("い"));
    EXPECT_EQ(last.x, 8);
    EXPECT_EQ(last.y, 8);
    const platform::Rect box = GlyphBox(wnd->GetShownTextImage());
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_LE(box.right, 26) << "only the one character of the new page";
}

// A message's End sets its read mark; a number below 0 never sets one and never counts as read.
TEST_F(MesWndMachineTest, ReadMarksAtTheEnd)
{
    mFake.game.ConfigData.textSpeed = 255;
    auto wnd = Make();
    Start(*wnd, Msg("あ"), 12);
    Frame(*wnd);
    EXPECT_FALSE(mFake.game.CheckKidokuFlag(12)) << "marked before it was shown";
    Frame(*wnd, kEnter);
    EXPECT_FALSE(wnd->IsBusy());
    EXPECT_TRUE(mFake.game.CheckKidokuFlag(12));

    // With skip of read text only, a message without a number stops at its wait every time.
    wnd->SetMesSkip(true);
    for (int pass = 0; pass < 2; ++pass) {
        Start(*wnd, Msg("い"), -1);
        Frames(*wnd, 3);
        EXPECT_TRUE(wnd->IsBusy()) << "pass " << pass;
        EXPECT_TRUE(wnd->IsWaitIcon());
        Frame(*wnd, kEnter);
        EXPECT_FALSE(wnd->IsBusy());
    }
}

// Paragraph records, codes without a handler and negative codes are passed over: the message
// finishes. The backlog capture codes switch what is collected.
TEST_F(MesWndMachineTest, RecordsWithoutAHandlerArePassedOver)
{
    mFake.game.ConfigData.textSpeed = 255;
    auto wnd = Make();
    Start(*wnd, {C(5), C(MESCODE_CAPTUREON), T("あ"), C(42), C(-3), C(99), C(MESCODE_CAPTUREOFF), T("い")});
    Frame(*wnd);
    EXPECT_FALSE(wnd->IsBusy());
    EXPECT_EQ(wnd->GetCollectedPage().count, 1) << "only what was typed with capture on";
}

// The auto wait of a message counts the records up to its first wait.
TEST_F(MesWndMachineTest, AutoTimeTable)
{
    struct Case {
        int autoSpeed;
        std::vector<Item> message;
        int32_t ms;
    };
    const Case cases[] = {
        {128, {T("あいうえ")}, 2000},                                            // 4 records: 199 ms, so the minimum
        {0, {Raw(std::string(60, 'a'))}, 6000},                                  // 60 records: 255 * 100 * 60 / 255
        {100, {Raw(std::string(79, 'a'))}, 4801},                                // 155 * 100 * 79 / 255 = 4801.96
        {0, {Raw(std::string(120, 'a'))}, 8000},                                 // the maximum
        {255, {Raw(std::string(120, 'a'))}, 2000},                               // no time per character
        {0, {T("あ"), C(MESCODE_CLICKWAIT), Raw(std::string(100, 'a'))}, 2000},  // up to the first wait
    };
    for (const Case& c : cases) {
        mFake.game.ConfigData.autoSpeed = c.autoSpeed;
        mFake.game.ConfigData.textSpeed = 255;
        auto wnd = Make(false);
        Start(*wnd, c.message);
        EXPECT_EQ(wnd->GetAutoWait(), c.ms) << c.autoSpeed << " " << c.message.size();
    }
}

// The slide: opening goes up into place over 500 ms and fades in over its second half; closing
// goes down and fades out over its first half. Skip, the finishing keys and the global skip
// setting end it at once; a duration of 0 is no slide.
TEST_F(MesWndMachineTest, OpenAndCloseSlide)
{
    struct Sample {
        int frame;
        int offset;
        int alpha;
        bool moving;
    };
    auto wnd = Make(false);
    ASSERT_TRUE(wnd->GetCtrl(CDIBMesWnd::kVoiceId));
    wnd->Open(true);
    const Sample opening[] = {{1, 188, 0, true},  {8, 104, 0, true},  {9, 92, 20, true},
                              {16, 8, 234, true}, {17, 0, 255, true}, {18, 0, 255, false}};
    int frame = 0;
    for (const Sample& s : opening) {
        while (frame < s.frame) {
            Frame(*wnd);
            ++frame;
        }
        EXPECT_EQ(wnd->GetSlideOffset(), s.offset) << "opening frame " << s.frame;
        EXPECT_EQ(wnd->GetSlideAlpha(), s.alpha) << "opening frame " << s.frame;
        EXPECT_EQ(wnd->IsMoveOpenClose(), s.moving) << "opening frame " << s.frame;
        EXPECT_EQ(wnd->GetCtrl(CDIBMesWnd::kVoiceId)->GetPos()->y, 429 + s.offset);
        EXPECT_EQ(wnd->GetWindowQuad().pos[0].y, 469 + s.offset);
        EXPECT_EQ(wnd->GetWindowQuad().color >> 24, static_cast<uint32_t>(s.alpha));
    }
    wnd->Close(true);
    const Sample closing[] = {
        {1, 12, 225, true}, {8, 96, 11, true}, {9, 108, 0, true}, {17, 200, 0, true}, {18, 200, 0, false}};
    frame = 0;
    for (const Sample& s : closing) {
        while (frame < s.frame) {
            Frame(*wnd);
            ++frame;
        }
        EXPECT_EQ(wnd->GetSlideOffset(), s.offset) << "closing frame " << s.frame;
        EXPECT_EQ(wnd->GetSlideAlpha(), s.alpha) << "closing frame " << s.frame;
        EXPECT_EQ(wnd->IsMoveOpenClose(), s.moving) << "closing frame " << s.frame;
    }

    struct Instant {
        const char* name;
        bool noneEffect;
        bool skip;
        Keys keys;
    };
    const Instant instant[] = {{"global skip setting", true, false, kNone},
                               {"skip", false, true, kNone},
                               {"Enter", false, false, kEnter},
                               {"Ctrl", false, false, kCtrl},
                               {"Shift", false, false, kShift}};
    for (const Instant& i : instant) {
        mFake.options.noneEffect = i.noneEffect;
        auto w = Make(false);
        if (i.skip) w->SetMesSkip(true);
        w->Open(true);
        Frame(*w, i.keys);
        EXPECT_FALSE(w->IsMoveOpenClose()) << i.name;
        EXPECT_EQ(w->GetSlideOffset(), 0) << i.name;
        EXPECT_EQ(w->GetSlideAlpha(), 255) << i.name;
        mFake.options.noneEffect = false;
    }

    mFake.setups.mesWnd.openCloseMs = 0;
    auto zero = Make(false);
    zero->Open(true);
    Frame(*zero);
    EXPECT_FALSE(zero->IsMoveOpenClose());
    EXPECT_EQ(zero->GetSlideAlpha(), 255);
    zero->Close(true);
    Frame(*zero);
    EXPECT_FALSE(zero->IsMoveOpenClose());
    EXPECT_EQ(zero->GetSlideOffset(), 200);
    EXPECT_EQ(zero->GetSlideAlpha(), 0);
}

// Nothing is drawn before the window has first moved its slide, or while hidden.
TEST_F(MesWndMachineTest, DrawsOnlyWhenReadyAndShown)
{
    auto wnd = Make(false);
    mTarget.FillFull(0);
    wnd->Draw(&mTarget);
    EXPECT_EQ(OpaqueCount(&mTarget), 0);
    wnd->Open(true);
    Frames(*wnd, 20);
    mTarget.FillFull(0);
    wnd->Draw(&mTarget);
    // The window picture stands at (15, 469): its background shows there, blended onto black (the
    // blend divides by 256 twice, so a channel may come out two below).
    const uint32_t got = mTarget.GetPixels()[(469 + 20) * 800 + 15 + 100];
    const uint32_t want = meswnd_fixture::BackgroundPixel(100, 20);
    for (int shift = 0; shift < 24; shift += 8) {
        EXPECT_LE(std::abs(static_cast<int>(got >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF)), 2)
            << std::hex << got << " " << want;
    }
    Frame(*wnd, kRight);
    ASSERT_FALSE(wnd->IsShown());
    mTarget.FillFull(0);
    wnd->Draw(&mTarget);
    EXPECT_EQ(OpaqueCount(&mTarget), 0);
}

// The right button or Escape does the first thing it can: show, leave the backlog, switch skip
// off, switch auto off, hide.
TEST_F(MesWndMachineTest, TheCancelKeyDoesOneThingAtATime)
{
    mFake.game.ConfigData.textSpeed = 255;
    auto wnd = Make();
    wnd->SetMesSkip(true);
    EXPECT_TRUE(wnd->IsMesSkip());
    Frame(*wnd, kRight);
    EXPECT_FALSE(wnd->IsMesSkip());
    EXPECT_TRUE(wnd->IsShown());
    Frame(*wnd);
    wnd->SetMesAuto(true);
    Frame(*wnd, kRight);
    EXPECT_FALSE(wnd->IsMesAuto());
    EXPECT_TRUE(wnd->IsShown());
    Frame(*wnd);
    Frame(*wnd, kRight);
    EXPECT_FALSE(wnd->IsShown());
    Frame(*wnd);
    Frame(*wnd, kRight);
    EXPECT_TRUE(wnd->IsShown());
    // Skip and auto exclude each other.
    wnd->SetMesAuto(true);
    wnd->SetMesSkip(true);
    EXPECT_FALSE(wnd->IsMesAuto());
    wnd->SetMesAuto(true);
    EXPECT_FALSE(wnd->IsMesSkip());
}

// The setup file: single keys, lists of jump rows in any order, and rows outside the table
// ignored; without the file the defaults stay.
TEST_F(MesWndMachineTest, SetupFile)
{
    MesWndSetup defaults;
    CDIBMesWnd::SetupStatic(defaults, mFake.sources.GetFileJoin(DS_PXS));
    EXPECT_STREQ(defaults.sheet, "GAME_P.PXF");
    EXPECT_EQ(defaults.area[2], 645);
    EXPECT_EQ(defaults.control[8].cells[9], 51);
    EXPECT_EQ(defaults.control[6].cells[0], 27);
    EXPECT_EQ(defaults.control[4].jump[0][2], -1);

    mInstall.WriteScenario("MESWND",
                           "SETUP 3, 2, \"\"\n"
                           "SETUP 3, 75, 2, 1, 2, 3, 4, 5\n"
                           "SETUP 3, 75, 300, 9, 9, 9, 9, 9\n"
                           "SETUP 3, 75, -1, 9, 9, 9, 9, 9\n"
                           "SETUP 3, 90, 250\n"
                           "SETUP 3, 57, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\n"
                           "SETUP 3, 75, 0, 6, 7, 8, 9, 10\n"
                           "SETUP 3, 92, 50, 1000, 4000\n"
                           "SETUP 3, 110, 10, 20, 300, 100\n"
                           "END\n");
    MesWndSetup s;
    CDIBMesWnd::SetupStatic(s, mFake.sources.GetFileJoin(DS_PXS));
    EXPECT_STREQ(s.nameSheet, "");
    EXPECT_EQ(s.control[5].jump[2][0], 1);
    EXPECT_EQ(s.control[5].jump[2][4], 5);
    EXPECT_EQ(s.control[5].jump[0][0], 6);
    EXPECT_EQ(s.control[5].jump[1][0], -1);
    EXPECT_EQ(s.control[5].jump[255][0], -1);
    EXPECT_EQ(s.openCloseMs, 250);
    EXPECT_EQ(s.control[7].cells[9], 10);
    EXPECT_EQ(s.autoPerCharMs, 50);
    EXPECT_EQ(s.autoMaxMs, 4000);
    EXPECT_EQ(s.area[0], 10);
    EXPECT_EQ(s.area[3], 100);
    EXPECT_EQ(s.slide, 200) << "a missing key keeps its default";
}

// The text images are (right - left + 1) x (bottom - top + 1) of the setup's text area, drawn into
// the 800 x 600 window image: an area of no size, one larger than the window image, and one whose
// size does not fit in 32 bits make no window (and no signed overflow nor gigabytes of images).
TEST_F(MesWndMachineTest, TextAreasOfTheSetupAreBounded)
{
    const struct {
        int32_t left, top, right, bottom;
        bool made;
    } cases[] = {
        {10, 20, 300, 100, true},
        {0, 0, 799, 599, true},
        {-5, -5, 794, 594, true},
        {4, 4, 4, 4, true},
        {5, 5, 4, 100, false},
        {0, 0, 800, 600, true},
        {0, 0, 2047, 10, true},
        {0, 0, 2048, 10, false},
        {0, 0, 10, 2048, false},
        {0, 0, 20000, 20000, false},
        {0, 0, 2147483647, 10, false},
        {-2147483647, 0, 100, 10, false},
        {0, -2147483648, 10, 2147483647, false},
    };
    const MesWndSetup saved = mFake.setups.mesWnd;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom);
        mFake.setups.mesWnd.area[0] = c.left;
        mFake.setups.mesWnd.area[1] = c.top;
        mFake.setups.mesWnd.area[2] = c.right;
        mFake.setups.mesWnd.area[3] = c.bottom;
        meswnd_fixture::ProbeWnd wnd(mServices, nullptr, &mHost);
        EXPECT_EQ(wnd.Initialize(), c.made);
        wnd.Release();
    }
    mFake.setups.mesWnd = saved;
}

// Name plates: numbers the sheet has a cell for, none, and without a sheet none at all.
TEST_F(MesWndMachineTest, NamePlates)
{
    mFake.game.ConfigData.textSpeed = 255;
    auto wnd = Make();
    EXPECT_TRUE(wnd->SetOutNameNo(2));
    EXPECT_FALSE(wnd->SetOutNameNo(3));
    Start(*wnd, Msg("あ"));
    EXPECT_EQ(wnd->GetShownName(), 2) << "a refused number changes nothing";
    Frame(*wnd);
    EXPECT_EQ(wnd->GetNameQuad().pos[0].x, 15);
    EXPECT_EQ(wnd->GetNameQuad().pos[0].y, 427);
    EXPECT_EQ(wnd->GetNameQuad().tex[0].v, 40) << "cell 2 of the plates";
    EXPECT_TRUE(wnd->SetOutNameNo(-5));
    Frame(*wnd, kEnter);
    Start(*wnd, Msg("い"));
    EXPECT_EQ(wnd->GetShownName(), -1);

    mFake.setups.mesWnd.nameSheet[0] = '\0';
    auto plain = Make(false);
    EXPECT_FALSE(plain->SetOutNameNo(0));
    EXPECT_TRUE(plain->SetOutNameNo(-1));
}

// The bounds of a message: at most 256 items; texts and voices cut before a character that no
// longer fits; the longest text a message command can give types whole.
TEST_F(MesWndMachineTest, BoundsOfAMessage)
{
    mFake.game.ConfigData.textSpeed = 255;
    auto wnd = Make();
    for (int i = 0; i < CDIBMesWnd::kOutItemCount; ++i) ASSERT_TRUE(wnd->AddOutFunc(MESCODE_CAPTUREON));
    EXPECT_FALSE(wnd->AddOutFunc(MESCODE_CLICKWAIT));
    EXPECT_FALSE(wnd->AddOutString("a"));
    wnd->OutStart(-1);
    EXPECT_TRUE(RunThrough(*wnd));

    // 510 single bytes and a double-byte character: the character no longer fits 511 bytes.
    std::string text(510, 'a');
    text += Sj("あ");
    wnd->AddOutFunc(MESCODE_NEWPAGE);
    wnd->AddOutString(text.c_str());
    wnd->AddOutFunc(MESCODE_CLICKWAIT);
    wnd->OutStart(-1);
    int glyphs = 0;
    for (int i = 0; wnd->GetRecords()[i].type != MESREC_END; ++i) glyphs += wnd->GetRecords()[i].type == MESREC_GLYPH;
    EXPECT_EQ(glyphs, 510);
    EXPECT_TRUE(RunThrough(*wnd, 200));

    // 255 double-byte characters and the paragraph space: 256 characters over several pages.
    wnd->GetTextBuffer().down = 1;
    std::string wide;
    for (int i = 0; i < 255; ++i) wide += Sj("あ");
    Start(*wnd, {C(MESCODE_NEWPAGE), Raw(wide), C(MESCODE_CLICKWAIT)});
    glyphs = 0;
    int waits = 0;
    for (int i = 0; wnd->GetRecords()[i].type != MESREC_END; ++i) {
        glyphs += wnd->GetRecords()[i].type == MESREC_GLYPH;
        waits += wnd->GetRecords()[i].type == MESREC_PAGEWAIT;
    }
    EXPECT_EQ(glyphs, 256);
    EXPECT_EQ(waits, 3) << "25 characters a line, three lines a page";
    EXPECT_TRUE(RunThrough(*wnd, 300));

    // A voice name is kept in 255 bytes.
    wnd->SetOutVFName(std::string(300, 'v').c_str());
    Start(*wnd, Msg("あ"));
    EXPECT_EQ(std::strlen(wnd->GetVoice()), 255u);
}

// Messages that share a page (no new page between them) go on from where the last one ended,
// however many there are: the records of one message are all the window keeps.
TEST_F(MesWndMachineTest, ManyMessagesOnOnePage)
{
    mFake.game.ConfigData.textSpeed = 255;
    mFake.setups.mesWnd.scrollMs = 0;
    auto wnd = Make();
    for (int i = 0; i < 150; ++i) {
        Start(*wnd, {T("あいうえおかきくけこさしすせそたちつてと"), C(MESCODE_PAGEWAIT)}, -1);
        ASSERT_TRUE(RunThrough(*wnd, 20)) << i;
    }
    Start(*wnd, {T("い")}, -1);
    EXPECT_EQ(wnd->GetRecords()[0].type, MESREC_GLYPH);
    EXPECT_EQ(wnd->GetRecords()[0].x, 8);
    EXPECT_EQ(wnd->GetRecords()[1].type, MESREC_END);
}

}  // namespace
