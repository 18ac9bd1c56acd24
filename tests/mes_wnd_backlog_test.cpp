// The message window's backlog, its pictures, its choices and its buttons: 100 stored pages show
// 99, a short page in a reused slot draws only itself, backlog text is darker, the live page comes
// back as it was; glyph cells cut to the text image, picture glyphs without their sheet or cell
// draw nothing; choices fly in, are decided by a click and refuse what they cannot hold; the
// buttons reach the voice player, the scenario screen's side and the confirmation screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/DIBImage.h"
#include "scenario/SaveData.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBBlankScreen.h"
#include "screens/MesWndSetup.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "support/MesWndFixture.h"

namespace {

using meswnd_fixture::C;
using meswnd_fixture::Item;
using meswnd_fixture::Keys;
using meswnd_fixture::ProbeWnd;
using meswnd_fixture::Raw;
using meswnd_fixture::Sj;
using meswnd_fixture::T;

// A page as the backlog keeps it: capture on, a new page, the text, a click wait.
std::vector<Item> Page(const std::string& sjis) { return {C(MESCODE_CAPTUREON), C(MESCODE_NEWPAGE), Raw(sjis), C(3)}; }

std::string Number(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

std::string PageText(const CDIBMesWnd::BackLogPage& page)
{
    std::string s;
    for (int i = 0; i < page.count; ++i) s += static_cast<char>(page.records[i].code[0]);
    return s;
}

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 2) return false;
    }
    return true;
}

class MesWndBackLogTest : public meswnd_fixture::MesWndTest {
protected:
    void SetUp() override
    {
        MesWndTest::SetUp();
        mFake.game.ConfigData.textSpeed = 255;
    }
};

TEST_F(MesWndBackLogTest, HundredStoresShowNinetyNinePages)
{
    auto wnd = Make();
    for (int n = 0; n <= 100; ++n) {
        Start(*wnd, Page(Number(n)), -1);
        ASSERT_TRUE(RunThrough(*wnd));
    }
    // The live message's clear stored page 100, the 101st store: slots 2 to 99 and 0 hold the 99
    // pages that can be seen, 2 to 100.
    Start(*wnd, Page("live"), -1);
    Frame(*wnd);
    EXPECT_EQ(wnd->GetBackLogWrite(), 1);
    EXPECT_EQ(wnd->GetBackLogOldest(), 2);

    Keys wheel;
    wheel.wheel = 120;
    Frame(*wnd, wheel);
    ASSERT_TRUE(wnd->IsInBackLog());
    EXPECT_EQ(PageText(wnd->GetBackLogPage(wnd->GetBackLogView())), "100");
    for (int i = 0; i < 98; ++i) wnd->OnClickBLPREVBTN();
    EXPECT_EQ(PageText(wnd->GetBackLogPage(wnd->GetBackLogView())), "002");
    wnd->OnClickBLPREVBTN();
    EXPECT_EQ(PageText(wnd->GetBackLogPage(wnd->GetBackLogView())), "002") << "99 pages and no more";
    EXPECT_FALSE(wnd->GetCtrl(CDIBMesWnd::kBLPrevId)->IsEnable());
    EXPECT_TRUE(wnd->GetCtrl(CDIBMesWnd::kBLNextId)->IsEnable());
    for (int i = 0; i < 98; ++i) wnd->OnClickBLNEXTBTN();
    EXPECT_TRUE(wnd->IsInBackLog());
    wnd->OnClickBLNEXTBTN();
    EXPECT_FALSE(wnd->IsInBackLog());
    EXPECT_FALSE(wnd->GetCtrl(CDIBMesWnd::kBLNextId)->IsEnable());
}

// Pages keep their length: a page of one character stored where one of twenty was draws one.
TEST_F(MesWndBackLogTest, AShortPageInAReusedSlotDrawsOnlyItself)
{
    auto wnd = Make();
    Start(*wnd, Page(Sj("あいうえおかきくけこさしすせそたちつてと")), -1);
    ASSERT_TRUE(RunThrough(*wnd));
    for (int n = 0; n < 101; ++n) {
        Start(*wnd, Page(Sj("ん")), -1);
        ASSERT_TRUE(RunThrough(*wnd));
    }
    // The 101st store went into slot 0, where the long page was.
    ASSERT_EQ(wnd->GetBackLogWrite(), 1);
    EXPECT_EQ(wnd->GetBackLogPage(0).count, 1);
    Start(*wnd, Page(Sj("ん")), -1);
    Frame(*wnd);
    wnd->OnClickBLPREVBTN();
    ASSERT_TRUE(wnd->IsInBackLog());
    ASSERT_EQ(wnd->GetBackLogView(), 1);
    wnd->OnClickBLPREVBTN();
    ASSERT_EQ(wnd->GetBackLogView(), 0);
    const platform::Rect box = GlyphBox(wnd->GetShownTextImage());
    EXPECT_EQ(box.left, 0);
    EXPECT_LE(box.right, 26) << "one cell of 24 + 2 pixels";
    EXPECT_LE(box.bottom, 26);
}

// Backlog text and its shadow are 64 darker a channel; the live page comes back exactly as it was,
// mid-typing, and typing goes on.
TEST_F(MesWndBackLogTest, DarkerTextAndTheLivePageComesBack)
{
    auto wnd = Make();
    wnd->GetTextBuffer().colour = 0xFFFFFFFFu;
    wnd->GetTextBuffer().shadowColour = 0xFF010101u;
    Start(*wnd, Page(Sj("あい")), -1);
    ASSERT_TRUE(RunThrough(*wnd));
    wnd->GetTextBuffer().colour = 0x80405060u;
    Start(*wnd, Page(Sj("う")), -1);
    ASSERT_TRUE(RunThrough(*wnd));
    EXPECT_EQ(wnd->GetBackLogPage(0).records[0].colour, 0xFFBFBFBFu);
    EXPECT_EQ(wnd->GetBackLogPage(0).records[0].shadowColour, 0xFF000000u);
    EXPECT_EQ(wnd->GetBackLogPage(0).records[1].colour, 0xFFBFBFBFu);

    mFake.game.ConfigData.textSpeed = 0;
    Start(*wnd, Page(Sj("えおかきくけこ")), -1);
    Frames(*wnd, 12);
    ASSERT_EQ(wnd->GetTypedCount(), 3);
    EXPECT_EQ(wnd->GetBackLogPage(1).records[0].colour, 0x80001020u) << "not below 0, alpha kept";
    CDIBImage* live = wnd->GetShownTextImage();
    const std::vector<uint32_t> before(live->GetPixels(), live->GetPixels() + live->GetWidth() * live->GetHeight());

    Keys up;
    up.wheel = 120;
    Frame(*wnd, up);
    ASSERT_TRUE(wnd->IsInBackLog());
    EXPECT_NE(wnd->GetShownTextImage(), live);
    EXPECT_FALSE(wnd->IsWaitIcon());
    Frames(*wnd, 10);
    EXPECT_EQ(wnd->GetTypedCount(), 3) << "no typing while the backlog is shown";
    Keys down;
    down.wheel = -120;
    Frame(*wnd, down);
    ASSERT_FALSE(wnd->IsInBackLog());
    ASSERT_EQ(wnd->GetShownTextImage(), live);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), live->GetPixels()));
    Frames(*wnd, 3);
    EXPECT_EQ(wnd->GetTypedCount(), 4);
}

// Enter and a click page newer in the backlog; the right button leaves it; the name plate shows
// the viewed page's name, greyed.
TEST_F(MesWndBackLogTest, PagingKeysAndTheNamePlate)
{
    auto wnd = Make();
    ASSERT_TRUE(wnd->SetOutNameNo(1));
    Start(*wnd, Page("a"), -1);
    ASSERT_TRUE(RunThrough(*wnd));
    ASSERT_TRUE(wnd->SetOutNameNo(2));
    Start(*wnd, Page("b"), -1);
    ASSERT_TRUE(RunThrough(*wnd));
    Start(*wnd, Page("c"), -1);
    Frame(*wnd);
    wnd->OnClickBLPREVBTN();
    wnd->OnClickBLPREVBTN();
    ASSERT_EQ(wnd->GetBackLogView(), 0);
    EXPECT_EQ(wnd->GetShownName(), 1);
    EXPECT_EQ(wnd->GetNameQuad().color & 0xFFFFFFu, 0xBFBFBFu);
    Keys enter;
    enter.enter = true;
    Frame(*wnd, enter);
    EXPECT_EQ(wnd->GetBackLogView(), 1);
    EXPECT_EQ(wnd->GetShownName(), 2);
    Frame(*wnd);
    Keys right;
    right.rbutton = true;
    Frame(*wnd, right);
    EXPECT_FALSE(wnd->IsInBackLog());
    EXPECT_EQ(wnd->GetShownName(), 2);
    EXPECT_EQ(wnd->GetNameQuad().color & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_TRUE(wnd->IsShown()) << "the key left the backlog and did nothing more";
}

// Glyph cells are cut to the text image, however large the character or wherever it stands.
TEST_F(MesWndBackLogTest, GlyphCellsAreCutToTheTextImage)
{
    auto wnd = Make();
    CDIBImage* image = wnd->GetShownTextImage();
    ASSERT_EQ(image->GetWidth(), 638);
    ASSERT_EQ(image->GetHeight(), 109);
    struct Case {
        int32_t x, y, size;
        platform::Rect box;
    };
    // (x, y) in window-image pixels; the text image's origin is the area's top-left (8, 8), and a
    // cell is size + 2 square.
    const Case cases[] = {
        {640, 100, 24, {632, 92, 638, 109}},
        {0, 0, 24, {0, 0, 18, 18}},
        {300, 8, 200, {292, 0, 494, 109}},
        {700, 8, 24, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        MesCharInfo r{};
        r.type = MESREC_GLYPH;
        r.code[0] = 0x82;
        r.code[1] = 0xA0;  // あ
        r.x = c.x;
        r.y = c.y;
        r.size = c.size;
        r.colour = 0xFFFFFFFFu;
        wnd->UpdateTextImage(image, nullptr, 0, true);
        wnd->UpdateTextImage(image, &r, 1, false);
        const platform::Rect box = GlyphBox(image);
        EXPECT_EQ(box.left, c.box.left) << c.x << "," << c.y;
        EXPECT_EQ(box.top, c.box.top) << c.x << "," << c.y;
        EXPECT_EQ(box.right, c.box.right) << c.x << "," << c.y;
        EXPECT_EQ(box.bottom, c.box.bottom) << c.x << "," << c.y;
    }
    // A size beyond the area types through its page waits without going outside the image.
    wnd->GetTextBuffer().size = 200;
    Start(*wnd, {C(MESCODE_NEWPAGE), T("あいうえ"), C(MESCODE_CLICKWAIT)});
    ASSERT_TRUE(RunThrough(*wnd, 400));
    const platform::Rect box = GlyphBox(wnd->GetShownTextImage());
    EXPECT_LE(box.right, 638);
    EXPECT_LE(box.bottom, 109);
}

// Picture glyphs come from the FONT sheet, modulated by the text colour; without the sheet or
// without the cell nothing is drawn.
TEST_F(MesWndBackLogTest, PictureGlyphs)
{
    struct Case {
        const char* name;
        int sheetCells;  // 0: no sheet
        int32_t code;
        bool drawn;
    };
    const Case cases[] = {
        {"no sheet", 0, 101, false},
        {"a cell the sheet has", 2, 101, true},
        {"a cell the sheet lacks", 2, 150, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((mInstall.native() + "/PXF/FONT.PXF").c_str());
        mFake.images.Release();
        if (c.sheetCells > 0) PutFontSheet(c.sheetCells);
        auto wnd = Make();
        wnd->GetTextBuffer().colour = 0xFF204080u;
        Start(*wnd, {C(MESCODE_NEWPAGE), C(c.code), C(MESCODE_CLICKWAIT)});
        Frame(*wnd);
        CDIBImage* image = wnd->GetShownTextImage();
        EXPECT_EQ(OpaqueCount(image) > 0, c.drawn);
        if (c.drawn) {
            // The 8 x 8 white cell stretched to 24 x 24 at (1, 1) of the character's cell.
            EXPECT_TRUE(Near(image->GetPixels()[5 * image->GetWidth() + 5], 0x204080u))
                << std::hex << image->GetPixels()[5 * image->GetWidth() + 5];
            EXPECT_EQ(image->GetPixels()[0], 0u) << "the cell's edge stays background";
        }
    }
}

// In-window choices over a parts sheet and hit map of their own.
class MesWndChoiceTest : public MesWndBackLogTest {
protected:
    void SetUp() override
    {
        MesWndBackLogTest::SetUp();
        std::vector<SprtInfo> cells;
        for (int i = 0; i < 5; ++i) cells.push_back(SprtInfo{static_cast<int16_t>(i * 60), 0, 60, 30, 0, 0});
        PutSheet("SEL_P", 300, 30, cells, [](int x, int) { return 0xFF800000u | static_cast<uint32_t>(x); });
        PutHitMap("SEL_C", [](int x, int y) -> uint8_t {
            for (int i = 0; i < 3; ++i) {
                if (x >= 100 && x < 160 && y >= 100 + 50 * i && y < 130 + 50 * i) return static_cast<uint8_t>(i);
            }
            return 255;
        });
        std::rename((mInstall.native() + "/DATA/SEL_C.DAT").c_str(), (mInstall.native() + "/DATA/SEL_C.BMP").c_str());
    }

    void Define(ProbeWnd& wnd, bool secondEnabled = true)
    {
        const int32_t cells[5] = {0, 1, 2, 3, 4};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(wnd.MakeSelData(i, i != 1 || secondEnabled, 100, 100 + 50 * i, cells));
    }
};

TEST_F(MesWndChoiceTest, WithSkipTheChoicesStandAtOnceAndAClickDecides)
{
    auto wnd = Make();
    Define(*wnd);
    wnd->SetMesSkip(true);
    ASSERT_TRUE(wnd->SelectStart(10, 3, "SEL_P", "SEL_C.BMP"));
    EXPECT_TRUE(wnd->IsBusy());
    Frame(*wnd);
    EXPECT_EQ(wnd->GetCtrl(14)->GetPos()->y, 200);
    Click(*wnd, 110, 210);
    EXPECT_FALSE(wnd->IsBusy());
    EXPECT_EQ(mFake.game.GetIntVar(10), 2);
    EXPECT_EQ(wnd->GetCtrl(12), nullptr);
    EXPECT_EQ(wnd->GetCtrl(14), nullptr);
    ASSERT_FALSE(mHost.calls.empty());
    EXPECT_EQ(mHost.calls.back(), "value 10 2");
}

TEST_F(MesWndChoiceTest, FlyInAndTheBacklogOverIt)
{
    auto wnd = Make();
    Start(*wnd, Page("a"), -1);
    ASSERT_TRUE(RunThrough(*wnd));
    Start(*wnd, Page("b"), -1);
    ASSERT_TRUE(RunThrough(*wnd));
    Define(*wnd, false);
    ASSERT_TRUE(wnd->SelectStart(3, 3, "SEL_P", "SEL_C.BMP"));
    struct Sample {
        int frame;
        int y1, y2;
    };
    // Choice i goes from choice 0's place to its own over 500 ms and fades in meanwhile.
    const Sample samples[] = {{1, 103, 106}, {9, 127, 154}, {17, 150, 200}};
    int frame = 0;
    for (const Sample& s : samples) {
        while (frame < s.frame) {
            Frame(*wnd);
            ++frame;
        }
        EXPECT_EQ(wnd->GetCtrl(13)->GetPos()->y, s.y1) << s.frame;
        EXPECT_EQ(wnd->GetCtrl(14)->GetPos()->y, s.y2) << s.frame;
        EXPECT_EQ(wnd->GetCtrl(12)->GetPos()->y, 100) << "choice 0 stands still";
    }
    EXPECT_TRUE(wnd->GetCtrl(12)->IsEnable());
    EXPECT_FALSE(wnd->GetCtrl(13)->IsEnable());

    // The wheel forward enters the backlog and disables the choices; back on the live page they
    // regain what they were defined with.
    Keys up;
    up.wheel = 120;
    Frame(*wnd, up);
    ASSERT_TRUE(wnd->IsInBackLog());
    EXPECT_FALSE(wnd->GetCtrl(12)->IsEnable());
    EXPECT_FALSE(wnd->GetCtrl(14)->IsEnable());
    Keys down;
    down.wheel = -120;
    Frame(*wnd, down);
    ASSERT_FALSE(wnd->IsInBackLog());
    Frame(*wnd);
    EXPECT_TRUE(wnd->GetCtrl(12)->IsEnable());
    EXPECT_FALSE(wnd->GetCtrl(13)->IsEnable());
    EXPECT_TRUE(wnd->GetCtrl(14)->IsEnable());
}

TEST_F(MesWndChoiceTest, WhatAChoiceRefuses)
{
    auto wnd = Make();
    const int32_t cells[5] = {0, 1, 2, 3, 4};
    EXPECT_FALSE(wnd->MakeSelData(10, true, 0, 0, cells));
    EXPECT_FALSE(wnd->MakeSelData(-1, true, 0, 0, cells));
    Define(*wnd);
    EXPECT_FALSE(wnd->SelectStart(1, 0, "SEL_P", "SEL_C.BMP"));
    EXPECT_FALSE(wnd->SelectStart(1, 11, "SEL_P", "SEL_C.BMP"));
    EXPECT_FALSE(wnd->SelectStart(CSaveData::kValCount, 3, "SEL_P", "SEL_C.BMP"));
    EXPECT_FALSE(wnd->SelectStart(-1, 3, "SEL_P", "SEL_C.BMP"));
    EXPECT_FALSE(wnd->IsBusy());
    TakeBoxes();
    // Choices 0 and 1 can be made, choice 2 names a cell its sheet lacks: nothing is left.
    const int32_t bad[5] = {0, 1, 2, 3, 9};
    ASSERT_TRUE(wnd->MakeSelData(2, true, 100, 200, bad));
    EXPECT_FALSE(wnd->SelectStart(1, 3, "SEL_P", "SEL_C.BMP"));
    EXPECT_FALSE(TakeBoxes().empty()) << "the read error is shown";
    for (int id = 12; id < 22; ++id) EXPECT_EQ(wnd->GetCtrl(id), nullptr) << id;
    EXPECT_FALSE(wnd->IsBusy());
    EXPECT_EQ(wnd->GetCtrlCount(), CDIBMesWnd::kButtonCount);
}

// The screens the buttons open, through the factory, recorded here.
struct Opened {
    ScreenKind kind;
    ConfScreenParam conf;
    bool hasConf;
    int save;  // the save/load screen's mode; -1 for other blocks
    int skip;  // the title's skipOpening; -1 for other blocks
};
std::vector<Opened> gOpened;

template <ScreenKind K>
std::unique_ptr<CDIBBaseScreen> MakeRecorded(ScreenServices& services, CBaseGame*, const ScreenParam& param)
{
    const ConfScreenParam* conf = std::get_if<ConfScreenParam>(&param);
    const SaveLoadScreenParam* saveLoad = std::get_if<SaveLoadScreenParam>(&param);
    const TitleScreenParam* title = std::get_if<TitleScreenParam>(&param);
    gOpened.push_back(Opened{K, conf ? *conf : ConfScreenParam{}, conf != nullptr, saveLoad ? saveLoad->save : -1,
                             title ? title->skipOpening : -1});
    auto screen = std::make_unique<CDIBBlankScreen>(services);
    if (!screen->Initialize()) return nullptr;
    return screen;
}

class MesWndButtonTest : public MesWndBackLogTest {
protected:
    void SetUp() override
    {
        MesWndBackLogTest::SetUp();
        gOpened.clear();
        mFake.factory.Register(ScreenKind::Confirmation, MakeRecorded<ScreenKind::Confirmation>);
    }
    void TearDown() override
    {
        mFake.flow.Release();
        MesWndBackLogTest::TearDown();
    }

    // The flow with a first screen, its changes run to their end.
    void StartFlow()
    {
        ASSERT_TRUE(mFake.flow.Initialize());
        auto first = std::make_unique<CDIBBlankScreen>(mServices);
        ASSERT_TRUE(first->Initialize());
        ASSERT_TRUE(mFake.flow.ChangeScreen(nullptr, nullptr, nullptr, std::move(first), false));
        FinishChange();
    }
    void FinishChange()
    {
        for (int i = 0; i < 200 && mFake.flow.IsChanging(); ++i) {
            GameInstall::Clock().Advance(30);
            mFake.input.Poll();
            mFake.flow.Move();
        }
    }
    static constexpr int kX = 5, kY = 5;  // inside a control's cell
    void ClickId(ProbeWnd& wnd, int id)
    {
        const MesWndSetup::Control& c = mFake.setups.mesWnd.control[id];
        Click(wnd, c.x + kX, c.y + kY);
    }
};

TEST_F(MesWndButtonTest, VoiceReplaysTheMessagesVoice)
{
    auto wnd = Make();
    Start(*wnd, Page("a"), -1);
    Frame(*wnd);
    EXPECT_FALSE(wnd->GetCtrl(CDIBMesWnd::kVoiceId)->IsEnable()) << "no voice";
    ClickId(*wnd, CDIBMesWnd::kVoiceId);
    EXPECT_TRUE(mVoice.calls.empty());
    Frame(*wnd, Keys{.enter = true});
    wnd->SetOutVFName("V0001");
    Start(*wnd, Page("b"), -1);
    Frame(*wnd);
    EXPECT_TRUE(wnd->GetCtrl(CDIBMesWnd::kVoiceId)->IsEnable());
    ClickId(*wnd, CDIBMesWnd::kVoiceId);
    EXPECT_EQ(mVoice.calls, (std::vector<std::string>{"read V0001", "play 0"}));
    EXPECT_TRUE(wnd->IsBusy()) << "the click on the button is no click on the text";

    // In the backlog the button plays the viewed page's voice.
    Frame(*wnd, Keys{.enter = true});
    wnd->SetOutVFName("");
    Start(*wnd, Page("c"), -1);
    Frame(*wnd);
    EXPECT_FALSE(wnd->GetCtrl(CDIBMesWnd::kVoiceId)->IsEnable());
    wnd->OnClickBLPREVBTN();
    ASSERT_TRUE(wnd->IsInBackLog());
    EXPECT_TRUE(wnd->GetCtrl(CDIBMesWnd::kVoiceId)->IsEnable());
    mVoice.calls.clear();
    ClickId(*wnd, CDIBMesWnd::kVoiceId);
    EXPECT_EQ(mVoice.calls, (std::vector<std::string>{"read V0001", "play 0"}));
}

TEST_F(MesWndButtonTest, SkipAndAutoBoxesExcludeEachOther)
{
    auto wnd = Make();
    ClickId(*wnd, CDIBMesWnd::kSkipId);
    EXPECT_TRUE(wnd->IsMesSkip());
    ClickId(*wnd, CDIBMesWnd::kAutoId);
    EXPECT_TRUE(wnd->IsMesAuto());
    EXPECT_FALSE(wnd->IsMesSkip());
    ClickId(*wnd, CDIBMesWnd::kAutoId);
    EXPECT_FALSE(wnd->IsMesAuto());
}

TEST_F(MesWndButtonTest, QuickSaveAndLoadThroughTheScenarioScreen)
{
    StartFlow();
    auto wnd = Make();
    EXPECT_FALSE(wnd->GetCtrl(CDIBMesWnd::kQLoadId)->IsEnable()) << "slot 0 holds nothing yet";
    ClickId(*wnd, CDIBMesWnd::kQSaveId);
    ASSERT_FALSE(mHost.calls.empty());
    EXPECT_EQ(mHost.calls.back(), "quick save");
    EXPECT_TRUE(wnd->GetCtrl(CDIBMesWnd::kQLoadId)->IsEnable());
    ClickId(*wnd, CDIBMesWnd::kQLoadId);
    EXPECT_EQ(mHost.calls.back(), "quick load screen");
    EXPECT_TRUE(mFake.flow.IsChanging());
    FinishChange();

    // A slot that cannot be read: the box, and the game ends.
    mHost.loadable = false;
    wnd->OnClickQLOADBTN();
    const std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Sj("セーブデータの読み込みに失敗しました。"));
    EXPECT_EQ(mQuit.count, 1);
    // A scenario screen that cannot be made ends the game too, without a box of its own.
    mHost.loadable = true;
    mHost.makesScreen = false;
    wnd->OnClickQLOADBTN();
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(mQuit.count, 2);
}

TEST_F(MesWndButtonTest, SceneReplayDisablesSavingAndLoading)
{
    mFake.game.sceneReplay = 1;
    mHost.loadable = true;
    auto wnd = Make();
    for (int32_t id : {CDIBMesWnd::kQSaveId, CDIBMesWnd::kQLoadId, CDIBMesWnd::kSaveId, CDIBMesWnd::kLoadId}) {
        EXPECT_FALSE(wnd->GetCtrl(id)->IsEnable()) << id;
    }
    EXPECT_TRUE(wnd->GetCtrl(CDIBMesWnd::kSkipId)->IsEnable());
    // Back to the title asks in the mode of a replay's end.
    StartFlow();
    ClickId(*wnd, CDIBMesWnd::kToTitleId);
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0].conf.mode, 4);
    EXPECT_EQ(gOpened[0].conf.answer, wnd.get());
    EXPECT_EQ(gOpened[0].conf.kind, 0);
    mFake.game.sceneReplay = 0;
}

TEST_F(MesWndButtonTest, ExitAsksAndTheAnswerEndsOrReturns)
{
    StartFlow();
    auto wnd = Make();
    // Without a title screen in the game, back to the title does not ask.
    ClickId(*wnd, CDIBMesWnd::kToTitleId);
    EXPECT_TRUE(gOpened.empty());

    ClickId(*wnd, CDIBMesWnd::kExitId);
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0].kind, ScreenKind::Confirmation);
    EXPECT_EQ(gOpened[0].conf.mode, 0);
    EXPECT_EQ(gOpened[0].conf.answer, wnd.get());
    EXPECT_EQ(gOpened[0].conf.kind, 1);
    FinishChange();
    EXPECT_EQ(mFake.flow.GetStackDepth(), 1) << "the scenario screen is kept below the question";

    wnd->Reaction(1, 0);
    FinishChange();
    EXPECT_EQ(mFake.flow.GetStackDepth(), 0);
    ASSERT_TRUE(mFake.flow.HasCurrentScreen());

    wnd->Reaction(1, 1);
    EXPECT_TRUE(mFake.flow.IsChanging());
    FinishChange();
    EXPECT_FALSE(mFake.flow.HasCurrentScreen()) << "the game ends";
}

TEST_F(MesWndButtonTest, BackFromTheSaveScreenEnablesQuickLoad)
{
    mFake.factory.Register(ScreenKind::SaveLoad, MakeRecorded<ScreenKind::SaveLoad>);
    StartFlow();
    auto wnd = Make();
    ASSERT_FALSE(wnd->GetCtrl(CDIBMesWnd::kQLoadId)->IsEnable());
    const MesWndSetup::Control& save = mFake.setups.mesWnd.control[CDIBMesWnd::kSaveId];
    Click(*wnd, save.x + kX, save.y + kY, false);
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0].kind, ScreenKind::SaveLoad);
    EXPECT_EQ(gOpened[0].save, 1) << "save mode";
    EXPECT_EQ(mHost.calls, (std::vector<std::string>{"thumbnail"}));
    // The player saved into slot 0 there; back in the window QLOAD is offered.
    mHost.loadable = true;
    Frame(*wnd);
    EXPECT_TRUE(wnd->GetCtrl(CDIBMesWnd::kQLoadId)->IsEnable());
}

// Back to the title, confirmed outside a scene replay: the title is made straight to its menu and
// takes the place of every screen.
TEST_F(MesWndButtonTest, BackToTheTitleMakesTheTitleAtItsMenu)
{
    mFake.factory.Register(ScreenKind::Title, MakeRecorded<ScreenKind::Title>);
    StartFlow();
    auto wnd = Make();
    ClickId(*wnd, CDIBMesWnd::kToTitleId);
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0].conf.mode, 1);
    FinishChange();
    wnd->Reaction(0, 1);
    ASSERT_EQ(gOpened.size(), 2u);
    EXPECT_EQ(gOpened[1].kind, ScreenKind::Title);
    EXPECT_EQ(gOpened[1].skip, 1) << "straight to the menu";
    FinishChange();
    EXPECT_EQ(mFake.flow.GetStackDepth(), 0);
}

}  // namespace
