// Buttons, check boxes and image controls on a test screen over the fake screen services, driven by
// scripted input one frame at a time: the per-frame protocol of focus, lock, decision and clicked
// flag as tables of input snapshots; hit tests through the quad and through hit maps; records
// whose cells do not fit their sprite; captions; drawing modes; the save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/SystemTexts.h"
#include "frame/App.h"
#include "frame/MainWindow.h"
#include "graphics/DIBFont.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/SpriteCache.h"
#include "platform/Fonts.h"
#include "platform/KeyCodes.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBButtonCtrl.h"
#include "screens/DIBCheckCtrl.h"
#include "screens/DIBCtrlInfo.h"
#include "screens/DIBImageCtrl.h"
#include "screens/DIBScrollCtrl.h"
#include "screens/RootFlow.h"
#include "support/ControlFixture.h"

namespace {

using ctrl_fixture::Held;
using ctrl_fixture::PanelScreen;

// Every pixel of a sheet tells where it lies: 0xFF, x, y, 0.
// The read-error box's text (Shift-JIS).
std::string ReadError(const char* object, const char* file)
{
    char text[512];
    std::snprintf(text, sizeof text, kErrorReadFormat, object, file);
    return text;
}

uint32_t Where(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8; }

// The parts sheet "PARTS", 200 x 120: cells 0-4 the button states (50 x 20, one below the other
// at x 0), cells 5-9 the checked states beside them at x 50, cell 10 a 30 x 30 picture at
// (100, 0), cell 11 empty.
const std::vector<SprtInfo> kPartsCells = {
    {0, 0, 50, 20, 0, 0},   {0, 20, 50, 20, 0, 0},  {0, 40, 50, 20, 0, 0},  {0, 60, 50, 20, 0, 0},
    {0, 80, 50, 20, 0, 0},  {50, 0, 50, 20, 0, 0},  {50, 20, 50, 20, 0, 0}, {50, 40, 50, 20, 0, 0},
    {50, 60, 50, 20, 0, 0}, {50, 80, 50, 20, 0, 0}, {100, 0, 30, 30, 0, 0}, {0, 0, 0, 0, 0, 0},
};

class ControlsTest : public ctrl_fixture::ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        if (HasFatalFailure()) return;
        PutSheet("PARTS", 200, 120, kPartsCells, Where);
        ASSERT_TRUE(mScreen.Initialize());
    }
    void TearDown() override
    {
        mScreen.Release();
        ControlTest::TearDown();
    }

    CDIBButtonCtrl* AddButton(int32_t id, int32_t x, int32_t y, DIBCTRLINFO r)
    {
        DIBCTRLINFO info = Record(r, "PARTS", id, x, y);
        for (int k = 0; k < 5; ++k) info.button.cells[k] = k;
        return static_cast<CDIBButtonCtrl*>(mScreen.MakeControl(DIBCTRL_BUTTON, &info));
    }
    CDIBButtonCtrl* AddButton(int32_t id, int32_t x, int32_t y) { return AddButton(id, x, y, gButtonCtrlInfo); }
    // A button at (0, 0) on the five cells of the caption sheet "CAPSHEET".
    CDIBButtonCtrl* CaptionButton()
    {
        DIBCTRLINFO r = Record(gButtonCtrlInfo, "CAPSHEET", 0, 0, 0);
        for (int k = 0; k < 5; ++k) r.button.cells[k] = k;
        return static_cast<CDIBButtonCtrl*>(mScreen.MakeControl(DIBCTRL_BUTTON, &r));
    }
    CDIBCheckCtrl* AddCheck(int32_t id, int32_t x, int32_t y, bool checked)
    {
        DIBCTRLINFO info = Record(gCheckCtrlInfo, "PARTS", id, x, y);
        for (int k = 0; k < 10; ++k) info.check.cells[k] = k;
        info.check.check = checked;
        return static_cast<CDIBCheckCtrl*>(mScreen.MakeControl(DIBCTRL_CHECK, &info));
    }

    // References the cache holds out for name; -1 when it holds no such image.
    int RefCount(const char* name)
    {
        CSpriteCache* cache = &mFake.images;
        for (int i = 0; i < CSpriteCache::kEntryCount; ++i) {
            const CSpriteCache::Entry& e = cache->GetEntry(i);
            if (e.image && e.name == name) return e.count;
        }
        return -1;
    }
    int CachedImages()
    {
        int n = 0;
        CSpriteCache* cache = &mFake.images;
        for (int i = 0; i < CSpriteCache::kEntryCount; ++i) n += cache->GetEntry(i).image != nullptr;
        return n;
    }

    // What a frame must show after UpdateForcus.
    struct Expect {
        std::vector<int32_t> states;  // of the controls in list order
        int32_t focus;                // id of the control with the focus, -1 none
        bool lock;
        int32_t clicked;  // id of the control whose IsClicked holds, -1 none
        std::vector<int> sounds;
        int32_t request;  // the focus request between Move and UpdateForcus
    };
    struct Step {
        const char* what;
        Held held;
        Expect expect;
        // Runs after the screen's base Move, where a screen acts on what it polled.
        void (*act)(PanelScreen&) = nullptr;
    };

    static int32_t StateOf(CDIBBaseCtrl* c)
    {
        switch (c->GetType()) {
        case DIBCTRL_BUTTON:
            return static_cast<CDIBButtonCtrl*>(c)->GetState();
        case DIBCTRL_CHECK:
            return static_cast<CDIBCheckCtrl*>(c)->GetState();
        case DIBCTRL_SCROLL:
            return static_cast<CDIBScrollCtrl*>(c)->GetState();
        default:
            return -1;
        }
    }

    void Run(const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            int32_t clicked = -1;
            void (*act)(PanelScreen&) = s.act;
            mScreen.afterMove = [&clicked, act](PanelScreen& p) {
                for (CDIBBaseCtrl* c = p.GetTopCtrl(); c; c = c->GetNext())
                    if (c->IsClicked()) clicked = c->GetID();
                if (act) act(p);
            };
            int32_t request = 0;
            Frame(mScreen, s.held, &request);
            std::vector<int32_t> states;
            int32_t focus = -1;
            for (CDIBBaseCtrl* c = mScreen.GetTopCtrl(); c; c = c->GetNext()) {
                states.push_back(StateOf(c));
                if (c->IsForcus()) focus = c->GetID();
            }
            EXPECT_EQ(states, s.expect.states);
            EXPECT_EQ(focus, s.expect.focus);
            EXPECT_EQ(mScreen.IsLockInput(), s.expect.lock);
            EXPECT_EQ(clicked, s.expect.clicked);
            EXPECT_EQ(TakeSounds(), s.expect.sounds);
            EXPECT_EQ(request, s.expect.request);
        }
        mScreen.afterMove = nullptr;
    }

    PanelScreen mScreen{mServices};
};

// Pointer positions over A at (100, 100) and B at (200, 100), both 50 x 20.
constexpr int kAx = 120, kBx = 220, kRowY = 110;

Held At(int x, int y, bool lbutton = false)
{
    Held h;
    h.x = x;
    h.y = y;
    h.lbutton = lbutton;
    return h;
}

TEST_F(ControlsTest, PressOnAReleasedOverBDecidesNothing)
{
    ASSERT_NE(AddButton(0, 100, 100), nullptr);
    ASSERT_NE(AddButton(1, 200, 100), nullptr);
    Run({
        {"hovering A asks for its focus; it comes in the same frame", At(kAx, kRowY), {{1, 0}, 0, false, -1, {2}, 0}},
        {"the press locks the owner", At(kAx, kRowY, true), {{2, 0}, 0, true, -1, {}, -1}},
        {"dragged onto B: A normal, B untouched", At(kBx, kRowY, true), {{0, 0}, 0, true, -1, {}, -1}},
        {"back on A: pressed again", At(kAx, kRowY, true), {{2, 0}, 0, true, -1, {}, -1}},
        {"and onto B again", At(kBx, kRowY, true), {{0, 0}, 0, true, -1, {}, -1}},
        {"released over B: A unlocks and drops the focus, B asks for it",
         At(kBx, kRowY),
         {{0, 1}, 1, false, -1, {2}, 1}},
        {"nothing was decided", At(kBx, kRowY), {{0, 1}, 1, false, -1, {}, -1}},
    });
}

TEST_F(ControlsTest, ReleaseOnThePressedButtonDecidesItOnce)
{
    ASSERT_NE(AddButton(0, 100, 100), nullptr);
    ASSERT_NE(AddButton(1, 200, 100), nullptr);
    Run({
        {"hover A", At(kAx, kRowY), {{1, 0}, 0, false, -1, {2}, 0}},
        {"press", At(kAx, kRowY, true), {{2, 0}, 0, true, -1, {}, -1}},
        // Dropped and asked back in the frame of the decision: focused again, silently.
        {"release: decide sound, focus back without the cursor sound", At(kAx, kRowY), {{1, 0}, 0, false, -1, {1}, 0}},
        {"the next frame reports it", At(kAx, kRowY), {{1, 0}, 0, false, 0, {}, -1}},
        {"and only that frame", At(kAx, kRowY), {{1, 0}, 0, false, -1, {}, -1}},
    });
}

TEST_F(ControlsTest, PressReleasedOffEveryControlUnlocksAndDropsTheFocus)
{
    ASSERT_NE(AddButton(0, 100, 100), nullptr);
    Run({
        {"hover", At(kAx, kRowY), {{1}, 0, false, -1, {2}, 0}},
        {"press", At(kAx, kRowY, true), {{2}, 0, true, -1, {}, -1}},
        {"drag away", At(400, 400, true), {{0}, 0, true, -1, {}, -1}},
        {"release away", At(400, 400), {{0}, -1, false, -1, {}, -1}},
        {"no report", At(400, 400), {{0}, -1, false, -1, {}, -1}},
    });
}

TEST_F(ControlsTest, EnterHeldKeepsTheFocusAgainstTheArrows)
{
    DIBCTRLINFO a = gButtonCtrlInfo;
    a.jumpTbl[0][DIBJUMP_DOWN] = 1;
    DIBCTRLINFO b = gButtonCtrlInfo;
    b.jumpTbl[0][DIBJUMP_UP] = 0;
    ASSERT_NE(AddButton(0, 100, 100, a), nullptr);
    ASSERT_NE(AddButton(1, 100, 200, b), nullptr);
    mScreen.SetForcusReq(0);
    Held enter;
    enter.enter = true;
    Held enterDown = enter;
    enterDown.down = true;
    Held down;
    down.down = true;
    Run({
        {"the screen's request gives A the focus", {}, {{1, 0}, 0, false, -1, {2}, 0}},
        {"Enter pushed locks", enter, {{2, 0}, 0, true, -1, {}, -1}},
        {"Down while held: asked, refused by the lock", enterDown, {{2, 0}, 0, true, -1, {}, 1}},
        {"Down let go", enter, {{2, 0}, 0, true, -1, {}, -1}},
        {"Enter released decides", {}, {{1, 0}, 0, false, -1, {1}, -1}},
        {"reported", {}, {{1, 0}, 0, false, 0, {}, -1}},
        {"Down now moves the focus", down, {{0, 1}, 1, false, -1, {2}, 1}},
    });
}

TEST_F(ControlsTest, DecideSoundFollowsTheSoundFlags)
{
    struct Case {
        uint8_t enterSE;
        uint8_t cancelSE;
        std::vector<int> sounds;
    };
    const Case cases[] = {{1, 0, {1}}, {1, 1, {0}}, {0, 0, {}}, {0, 1, {}}};
    int32_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "enter " << int(c.enterSE) << " cancel " << int(c.cancelSE));
        DIBCTRLINFO r = gButtonCtrlInfo;
        r.enterSE = c.enterSE;
        r.cancelSE = c.cancelSE;
        r.oncurSE = 0;
        ASSERT_NE(AddButton(id, 100, 100, r), nullptr);
        mScreen.SetForcusReq(id);
        Held enter;
        enter.enter = true;
        Frame(mScreen, {});
        Frame(mScreen, enter);
        TakeSounds();
        Frame(mScreen, {});
        EXPECT_EQ(TakeSounds(), c.sounds);
        Frame(mScreen, {});
        EXPECT_TRUE(mScreen.GetCtrl(id)->IsClicked());
        mScreen.DeleteControl(id++);
    }
}

TEST_F(ControlsTest, AControlHiddenInTheFrameOfItsDecisionStillReportsIt)
{
    ASSERT_NE(AddButton(0, 100, 100), nullptr);
    mScreen.SetForcusReq(0);
    Held enter;
    enter.enter = true;
    Run({
        {"focus", {}, {{1}, 0, false, -1, {2}, 0}},
        {"Enter pushed", enter, {{2}, 0, true, -1, {}, -1}},
        {"Enter released; the screen hides the button at once",
         {},
         {{1}, 0, false, -1, {1}, -1},
         [](PanelScreen& s) { s.GetCtrl(0)->SetShow(false); }},
        {"hidden, it reports the decision", {}, {{1}, 0, false, 0, {}, -1}},
        {"once", {}, {{1}, 0, false, -1, {}, -1}},
    });
}

// Up from A with jump rows leading to control 5 (disabled), then 6.
TEST_F(ControlsTest, JumpRowsReachShownTargetsEvenWhenDisabled)
{
    struct Case {
        const char* what;
        int32_t rows;
        bool fiveShown;
        int32_t focus;      // after Up
        int32_t fiveState;  // state of control 5 after Up
        std::vector<int> sounds;
    };
    const Case cases[] = {
        {"row 0 names a disabled control: it takes the focus", 1, true, 5, CDIBButtonCtrl::STATE_DISABLE_FOCUS, {2}},
        {"row 0's target hidden, row 1 is the fallback", 2, false, 6, CDIBButtonCtrl::STATE_DISABLE, {2}},
        {"row 0's target hidden and no further row: the focus stays", 1, false, 0, CDIBButtonCtrl::STATE_DISABLE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mScreen.Release();
        ASSERT_TRUE(mScreen.Initialize());
        DIBCTRLINFO a = gButtonCtrlInfo;
        a.jumpRows = c.rows;
        a.jumpTbl[0][DIBJUMP_UP] = 5;
        a.jumpTbl[1][DIBJUMP_UP] = 6;
        for (int d = 0; d < 5; ++d)
            if (d != DIBJUMP_UP) a.jumpTbl[1][d] = -1;
        DIBCTRLINFO five = gButtonCtrlInfo;
        five.enable = 0;
        five.show = c.fiveShown;
        ASSERT_NE(AddButton(0, 100, 300, a), nullptr);
        ASSERT_NE(AddButton(5, 100, 200, five), nullptr);
        ASSERT_NE(AddButton(6, 100, 100), nullptr);
        mScreen.SetForcusReq(0);
        Frame(mScreen, {});
        TakeSounds();
        Held up;
        up.up = true;
        Frame(mScreen, up);
        EXPECT_EQ(mScreen.GetCtrl(c.focus)->IsForcus(), true);
        EXPECT_EQ(static_cast<CDIBButtonCtrl*>(mScreen.GetCtrl(5))->GetState(), c.fiveState);
        EXPECT_EQ(TakeSounds(), c.sounds);
        int focused = 0;
        for (CDIBBaseCtrl* ctrl = mScreen.GetTopCtrl(); ctrl; ctrl = ctrl->GetNext()) focused += ctrl->IsForcus();
        EXPECT_EQ(focused, 1);
    }
}

TEST_F(ControlsTest, ButtonStatesFollowEnableAndFocus)
{
    DIBCTRLINFO off = gButtonCtrlInfo;
    off.enable = 0;
    CDIBButtonCtrl* b = AddButton(0, 100, 100, off);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetState(), CDIBButtonCtrl::STATE_DISABLE);
    mScreen.SetForcusReq(0);
    mScreen.UpdateForcus();
    EXPECT_EQ(b->GetState(), CDIBButtonCtrl::STATE_DISABLE_FOCUS);
    b->SetEnable(true);
    EXPECT_EQ(b->GetState(), CDIBButtonCtrl::STATE_FOCUS);
    // Unchanged values still set the state and the dirty flag.
    b->SetUpdate(false);
    b->SetEnable(true);
    EXPECT_TRUE(b->IsUpdate());
    EXPECT_TRUE(b->OnKillForcus());
    b->SetEnable(false);
    EXPECT_EQ(b->GetState(), CDIBButtonCtrl::STATE_DISABLE);
    // Input taken away: the focus goes in the next Move, and nothing else happens.
    mScreen.SetForcusReq(0);
    mScreen.UpdateForcus();
    mScreen.SetAllCtrlInput(false);
    Frame(mScreen, {});
    EXPECT_FALSE(b->IsForcus());
}

TEST_F(ControlsTest, DisablingTheFocusedControlReleasesTheLock)
{
    CDIBButtonCtrl* b = AddButton(0, 100, 100);
    ASSERT_NE(b, nullptr);
    mScreen.SetForcusReq(0);
    Held enter;
    enter.enter = true;
    Frame(mScreen, {});
    Frame(mScreen, enter);
    ASSERT_TRUE(mScreen.IsLockInput());
    b->SetEnable(false);
    EXPECT_FALSE(mScreen.IsLockInput());
    EXPECT_EQ(b->GetState(), CDIBButtonCtrl::STATE_DISABLE_FOCUS);
    // A disabled control is not decided by the release.
    Frame(mScreen, {});
    Frame(mScreen, {});
    EXPECT_FALSE(b->IsClicked());
}

TEST_F(ControlsTest, CheckBoxFlipsOnEnter)
{
    CDIBCheckCtrl* c = AddCheck(0, 100, 100, true);
    ASSERT_NE(c, nullptr);
    mScreen.SetForcusReq(0);
    Held enter;
    enter.enter = true;
    Run({
        {"checked and focused", {}, {{6}, 0, false, -1, {2}, 0}},
        {"Enter pushed", enter, {{7}, 0, true, -1, {}, -1}},
        {"Enter released flips it", {}, {{1}, 0, false, -1, {1}, -1}},
        {"reported", {}, {{1}, 0, false, 0, {}, -1}},
    });
    EXPECT_FALSE(c->IsCheck());
}

TEST_F(ControlsTest, CheckBoxFlipsOnlyWhenItDecides)
{
    ASSERT_NE(AddButton(0, 100, 100), nullptr);
    CDIBCheckCtrl* c = AddCheck(1, 200, 100, false);
    ASSERT_NE(c, nullptr);
    Run({
        {"hover the button", At(kAx, kRowY), {{1, 0}, 0, false, -1, {2}, 0}},
        {"press it", At(kAx, kRowY, true), {{2, 0}, 0, true, -1, {}, -1}},
        {"drag onto the box", At(kBx, kRowY, true), {{0, 0}, 0, true, -1, {}, -1}},
        {"released over the box: no decision, so no flip", At(kBx, kRowY), {{0, 1}, 1, false, -1, {2}, 1}},
        {"nothing reported", At(kBx, kRowY), {{0, 1}, 1, false, -1, {}, -1}},
        {"a press on the box itself", At(kBx, kRowY, true), {{0, 2}, 1, true, -1, {}, -1}},
        {"released on it: decided and checked", At(kBx, kRowY), {{0, 6}, 1, false, -1, {1}, 1}},
        {"reported", At(kBx, kRowY), {{0, 6}, 1, false, 1, {}, -1}},
    });
    EXPECT_TRUE(c->IsCheck());
}

TEST_F(ControlsTest, CheckBoxSetters)
{
    CDIBCheckCtrl* c = AddCheck(0, 100, 100, false);
    ASSERT_NE(c, nullptr);
    mScreen.SetForcusReq(0);
    mScreen.UpdateForcus();
    EXPECT_EQ(c->GetState(), 1);
    // SetCheck ignores the focus.
    c->SetCheck(true);
    EXPECT_EQ(c->GetState(), 5);
    // The value it already has changes nothing, not even the dirty flag.
    c->SetUpdate(false);
    c->SetEnable(true);
    EXPECT_FALSE(c->IsUpdate());
    EXPECT_EQ(c->GetState(), 5);
    c->SetEnable(false);
    EXPECT_EQ(c->GetState(), 9);
    c->SetCheck(false);
    EXPECT_EQ(c->GetState(), 3);
}

TEST_F(ControlsTest, ImageControlIgnoresTheMouseButNotTheKeyboard)
{
    DIBCTRLINFO r = Record(gButtonCtrlInfo, "PARTS", 0, 100, 100);
    r.image = DIBCTRLINFO::ImagePart{10};
    CDIBBaseCtrl* img = mScreen.MakeControl(DIBCTRL_IMAGE, &r);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->GetType(), DIBCTRL_IMAGE);
    Frame(mScreen, At(110, 110));
    Frame(mScreen, At(110, 110, true));
    Frame(mScreen, At(110, 110));
    Frame(mScreen, At(110, 110));
    EXPECT_FALSE(img->IsForcus());
    EXPECT_FALSE(img->IsClicked());
    EXPECT_FALSE(mScreen.IsLockInput());
    Held enter;
    enter.enter = true;
    mScreen.SetForcusReq(0);
    Frame(mScreen, {});
    Frame(mScreen, enter);
    Frame(mScreen, {});
    Frame(mScreen, {});
    EXPECT_TRUE(img->IsClicked());
}

TEST_F(ControlsTest, QuadHitIncludesEdgesAndCorners)
{
    CDIBButtonCtrl* b = AddButton(0, 100, 100);
    ASSERT_NE(b, nullptr);
    const DIBVERTEX& q = b->GetVertex();
    EXPECT_EQ((std::vector<int>{q.pos[0].x, q.pos[0].y, q.pos[1].x, q.pos[1].y, q.pos[2].x, q.pos[2].y, q.pos[3].x,
                                q.pos[3].y}),
              (std::vector<int>{100, 100, 149, 100, 149, 119, 100, 119}));
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {{100, 100, true}, {149, 100, true},  {149, 119, true},  {100, 119, true},  {124, 100, true},
                          {149, 110, true}, {124, 119, true},  {100, 110, true},  {150, 100, false}, {99, 100, false},
                          {100, 99, false}, {100, 120, false}, {150, 120, false}, {124, 110, true}};
    for (const Case& c : cases) {
        Poll(At(c.x, c.y));
        EXPECT_EQ(b->IsHit(), c.hit) << c.x << "," << c.y;
    }
}

TEST_F(ControlsTest, HitMapRegionsDecide)
{
    PutHitMap("HITS", [](int x, int y) -> uint8_t { return x >= 300 && x < 400 && y >= 200 && y < 300 ? 3 : 0; });
    ASSERT_TRUE(archive_fixture::WriteBytes(mInstall.native() + "/DATA/SHORT.DAT", "BM too short"));
    struct Ctrl {
        const char* map;
        int32_t hitNo;
    };
    const Ctrl ctrls[] = {{"HITS", 3}, {"HITS", 4}, {"HITS", 0}, {"NOPE", 0}, {"SHORT", 0}};
    std::vector<CDIBButtonCtrl*> buttons;
    int32_t id = 0;
    for (const Ctrl& c : ctrls) {
        DIBCTRLINFO r = gButtonCtrlInfo;
        std::strcpy(r.hitMap, c.map);
        r.hitNo = c.hitNo;
        // Far from the pointer: with a hit map the quad plays no part.
        buttons.push_back(AddButton(id++, 700, 550, r));
        ASSERT_NE(buttons.back(), nullptr);
    }
    struct Case {
        const char* what;
        int x, y;
        std::vector<bool> hit;
    };
    const Case cases[] = {
        {"in region 3", 350, 250, {true, false, false, false, false}},
        {"region 3's corner", 399, 299, {true, false, false, false, false}},
        {"in region 0", 10, 10, {false, false, true, false, false}},
        {"outside the picture", -5, 10, {false, false, false, false, false}},
        {"below the picture", 10, 600, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Poll(At(c.x, c.y));
        std::vector<bool> hit;
        for (CDIBButtonCtrl* b : buttons) hit.push_back(b->IsHit());
        EXPECT_EQ(hit, c.hit);
    }
    EXPECT_TRUE(buttons[0]->SetHitFName("HITS"));
    EXPECT_FALSE(buttons[3]->SetHitFName("NOPE"));
    // The image control has no quad test: without a hit map it is never hit.
    DIBCTRLINFO r = Record(gButtonCtrlInfo, "PARTS", 9, 0, 0);
    r.image = DIBCTRLINFO::ImagePart{10};
    CDIBBaseCtrl* img = mScreen.MakeControl(DIBCTRL_IMAGE, &r);
    ASSERT_NE(img, nullptr);
    Poll(At(5, 5));
    EXPECT_FALSE(img->IsHit());
    EXPECT_TRUE(img->SetHitFName("HITS"));
    EXPECT_TRUE(img->IsHit());
}

TEST_F(ControlsTest, CellsMissingFromTheirSpriteMakeNoControl)
{
    struct Case {
        const char* what;
        int32_t type;
        const char* parts;
        int bad;  // index into the cells that is set to badCell
        int32_t badCell;
        const char* box;
    };
    const Case cases[] = {
        {"button cell past the table", DIBCTRL_BUTTON, "PARTS", 3, 12, "CDIBButtonCtrl"},
        {"button cell negative", DIBCTRL_BUTTON, "PARTS", 0, -1, "CDIBButtonCtrl"},
        {"check box checked cell past the table", DIBCTRL_CHECK, "PARTS", 9, 400, "CDIBCheckCtrl"},
        {"slider thumb cell past the table", DIBCTRL_SCROLL, "PARTS", 7, 12, "CDIBScrollCtrl"},
        {"image cell past the table", DIBCTRL_IMAGE, "PARTS", 0, 99, "CDIBImageCtrl"},
        {"no such parts sprite", DIBCTRL_BUTTON, "MISSING", 0, 0, "CDIBBaseCtrl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DIBCTRLINFO r = Record(gScrollCtrlInfo, c.parts, 1, 0, 0);
        int32_t* cells = c.type == DIBCTRL_BUTTON   ? r.button.cells
                         : c.type == DIBCTRL_CHECK  ? r.check.cells
                         : c.type == DIBCTRL_SCROLL ? r.scroll.frames
                                                    : &r.image.cell;
        const int count = c.type == DIBCTRL_BUTTON ? 5 : c.type == DIBCTRL_IMAGE ? 1 : 10;
        for (int i = 0; i < count; ++i) cells[i] = 0;
        cells[c.bad] = c.badCell;
        EXPECT_EQ(mScreen.MakeControl(c.type, &r), nullptr);
        EXPECT_EQ(mScreen.GetCtrlCount(), 0);
        EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{ReadError(c.box, c.parts)}));
        // The failed control gave its reference back.
        if (std::strcmp(c.parts, "MISSING") != 0) {
            EXPECT_EQ(RefCount(c.parts), 0);
        }
    }
    // The empty cell 11 lies inside the picture: it is allowed.
    DIBCTRLINFO r = Record(gButtonCtrlInfo, "PARTS", 1, 0, 0);
    r.button.cells[4] = 11;
    EXPECT_NE(mScreen.MakeControl(DIBCTRL_BUTTON, &r), nullptr);
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ControlsTest, ControlsHoldOneSpriteReferenceEach)
{
    ASSERT_NE(AddButton(0, 0, 0), nullptr);
    ASSERT_NE(AddCheck(1, 0, 50, false), nullptr);
    EXPECT_EQ(RefCount("PARTS"), 2);
    CDIBBaseCtrl* b = mScreen.GetCtrl(0);
    EXPECT_FALSE(b->SetParts("MISSING"));
    EXPECT_EQ(RefCount("PARTS"), 1);
    EXPECT_TRUE(b->SetParts("PARTS"));
    EXPECT_EQ(RefCount("PARTS"), 2);
    mScreen.DeleteControl(0);
    EXPECT_EQ(RefCount("PARTS"), 1);
    mScreen.Release();
    EXPECT_EQ(RefCount("PARTS"), 0);
}

// The caption sheet of the worked example: five state cells 20 high, the pressed one 110 wide.
const std::vector<SprtInfo> kCaptionCells = {
    {0, 0, 100, 20, 0, 0},  {0, 20, 100, 20, 0, 0}, {0, 40, 110, 20, 0, 0},
    {0, 60, 100, 20, 0, 0}, {0, 80, 100, 20, 0, 0},
};

uint32_t PixelAt(const CDIBImage* img, int x, int y) { return img->GetPixels()[y * img->GetWidth() + x]; }

TEST_F(ControlsTest, CaptionStacksTheStatePictures)
{
    PutSheet("CAPSHEET", 120, 100, kCaptionCells, Where);
    DIBCTRLINFO r = Record(gButtonCtrlInfo, "CAPSHEET", 0, 300, 200);
    // Listed out of order: the caption stacks the states in state order, whatever the cells.
    const int32_t cells[5] = {4, 3, 2, 1, 0};
    std::copy(std::begin(cells), std::end(cells), r.button.cells);
    auto* b = static_cast<CDIBButtonCtrl*>(mScreen.MakeControl(DIBCTRL_BUTTON, &r));
    ASSERT_NE(b, nullptr);
    const int before = CachedImages();
    ASSERT_TRUE(b->InitCaption());
    CDIBSprite* cap = b->GetCaption();
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->GetWidth(), 110);
    EXPECT_EQ(cap->GetHeight(), 100);
    EXPECT_EQ(cap->GetSprtCount(), 5);
    EXPECT_EQ(CachedImages(), before + 1);
    EXPECT_EQ(RefCount(cap->GetName()), 1);
    for (int k = 0; k < 5; ++k) {
        const SprtInfo* c = cap->GetSprtInfo(cells[k]);
        EXPECT_EQ(c->x, 0) << k;
        EXPECT_EQ(c->y, 20 * k) << k;
        EXPECT_EQ(c->w, kCaptionCells[cells[k]].w) << k;
        EXPECT_EQ(c->h, 20) << k;
        // The picture of state k is the parts cell's picture.
        const SprtInfo& src = kCaptionCells[cells[k]];
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < src.w; x += 7)
                ASSERT_EQ(PixelAt(cap, x, 20 * k + y), Where(src.x + x, src.y + y)) << k << " " << x << "," << y;
    }
    // The pressed picture (cell 2, 110 wide) lies at y 40; beside the narrower ones is nothing.
    EXPECT_EQ(PixelAt(cap, 105, 45), Where(105, 45));
    EXPECT_EQ(PixelAt(cap, 105, 5), 0u);
    // The button now draws from the caption: state 0's picture is at the top of it.
    EXPECT_EQ(b->GetVertex().tex[0].v, 0);
    EXPECT_EQ(b->GetVertex().pos[0].x, 300);
}

TEST_F(ControlsTest, RebuiltCaptionGivesTheOldOneBack)
{
    PutSheet("CAPSHEET", 120, 100, kCaptionCells, Where);
    CDIBButtonCtrl* b = CaptionButton();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->InitCaption());
    const std::string first = b->GetCaption()->GetName();
    ASSERT_TRUE(b->InitCaption());
    const std::string second = b->GetCaption()->GetName();
    // The rebuilt caption is laid out afresh: the pressed picture again at y 40.
    const SprtInfo* pressed = b->GetCaption()->GetSprtInfo(2);
    EXPECT_EQ((std::vector<int>{pressed->x, pressed->y, pressed->w, pressed->h}), (std::vector<int>{0, 40, 110, 20}));
    EXPECT_EQ(PixelAt(b->GetCaption(), 105, 45), Where(105, 45));
    // Named by a counter: a rebuilt caption never takes the name of the one before.
    EXPECT_NE(first, second);
    EXPECT_LE(RefCount(first.c_str()), 0);
    EXPECT_EQ(RefCount(second.c_str()), 1);
    mScreen.Release();
    EXPECT_LE(RefCount(second.c_str()), 0);
}

TEST_F(ControlsTest, CaptionRefusedByAFullCacheIsNoCaption)
{
    PutSheet("CAPSHEET", 120, 100, kCaptionCells, Where);
    CDIBButtonCtrl* b = CaptionButton();
    ASSERT_NE(b, nullptr);
    CSpriteCache* cache = &mFake.images;
    while (CachedImages() < CSpriteCache::kEntryCount) {
        auto* filler = new CDIBSprite();
        ASSERT_TRUE(filler->Create(1, 1));
        filler->MakeUniqueName();
        ASSERT_TRUE(cache->AddImage(filler));
    }
    EXPECT_FALSE(b->InitCaption());
    EXPECT_EQ(b->GetCaption(), nullptr);
    // Still drawn from the parts sheet: the normal cell at the top left of it.
    EXPECT_EQ(b->GetVertex().tex[0].u, 0);
    EXPECT_EQ(b->GetVertex().tex[2].u, 99);
}

// Needs an image-cache operation that deletes an image made in memory once its last reference is
// given back; until the cache has one, a given-back caption waits there for eviction.
TEST_F(ControlsTest, RebuiltCaptionLeavesNoCacheEntry)
{
    PutSheet("CAPSHEET", 120, 100, kCaptionCells, Where);
    CDIBButtonCtrl* b = CaptionButton();
    ASSERT_NE(b, nullptr);
    const int before = CachedImages();
    ASSERT_TRUE(b->InitCaption());
    const std::string first = b->GetCaption()->GetName();
    ASSERT_TRUE(b->InitCaption());
    EXPECT_EQ(RefCount(first.c_str()), -1);
    EXPECT_EQ(CachedImages(), before + 1);
    mScreen.Release();
    EXPECT_EQ(CachedImages(), before);
}

TEST_F(ControlsTest, CaptionNeedsItsCellsInTheSprite)
{
    PutSheet("CAPSHEET", 120, 100, kCaptionCells, Where);
    DIBCTRLINFO r = Record(gButtonCtrlInfo, "PARTS", 0, 0, 0);
    for (int k = 0; k < 5; ++k) r.button.cells[k] = k + 5;
    auto* b = static_cast<CDIBButtonCtrl*>(mScreen.MakeControl(DIBCTRL_BUTTON, &r));
    ASSERT_NE(b, nullptr);
    // The caption sheet has only five cells: cells 5 to 9 are not in it.
    ASSERT_TRUE(b->SetParts("CAPSHEET"));
    const int before = CachedImages();
    EXPECT_FALSE(b->InitCaption());
    EXPECT_EQ(b->GetCaption(), nullptr);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{ReadError("CDIBButtonCtrl", "CAPSHEET")}));
    EXPECT_EQ(CachedImages(), before);
    // Without a caption the text and picture operations do nothing.
    DIBFONT font{};
    b->SetCaption(&font, 0, 0, 0, 0xFFFFFFFF, "A", true);
    b->ResCaption();
}

TEST_F(ControlsTest, CaptionPicturesAndTextLandOnTheirStateAndResetErases)
{
    PutSheet("CAPSHEET", 120, 100, kCaptionCells, Where);
    CDIBButtonCtrl* b = CaptionButton();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->InitCaption());
    CDIBSprite* cap = b->GetCaption();
    std::vector<uint32_t> reset(cap->GetPixels(), cap->GetPixels() + cap->GetWidth() * cap->GetHeight());

    // A 4 x 4 opaque picture onto state 1's picture at (2, 3).
    CDIBImage stamp;
    ASSERT_TRUE(stamp.Create(4, 4));
    stamp.FillFull(0xFF123456);
    DIBVERTEX q;
    stamp.SetVertex(&q, 2, 3, 0, 0, 4, 4, 0xFFFFFFFF);
    b->SetUpdate(false);
    b->SetCaption(1, &stamp, &q);
    EXPECT_TRUE(b->IsUpdate());
    // A test glyph: 'B' is 4 x 4 of full ink from the top of its cell.
    platform::TestFontData font;
    font.metrics.ascent = 6;
    font.metrics.descent = 2;
    font.metrics.height = 8;
    font.glyphs['B'] = platform::MakeGlyphBitmap(4, 4, std::vector<uint8_t>(16, 64), 0, 6, 4);
    platform::ScopedGlyphSource glyphs(platform::MakeTestGlyphSource(font));
    DIBFONT f{};
    std::strcpy(f.faceName, "MS Gothic");
    f.height = 8;
    f.weight = 400;
    b->SetCaption(&f, 3, 10, 5, 0xFFFFFFFF, "B", true);

    // The picture is blended (by either arithmetic variant), the glyph ink is the colour.
    for (int y = 0; y < cap->GetHeight(); ++y) {
        for (int x = 0; x < cap->GetWidth(); ++x) {
            const uint32_t before = reset[static_cast<size_t>(y * cap->GetWidth() + x)];
            if (x >= 2 && x < 6 && y >= 23 && y < 27) {
                ASSERT_NE(PixelAt(cap, x, y), before) << x << "," << y;
            } else if (x >= 10 && x < 14 && y >= 65 && y < 69) {
                ASSERT_EQ(PixelAt(cap, x, y), 0xFFFFFFFFu) << x << "," << y;
            } else {
                ASSERT_EQ(PixelAt(cap, x, y), before) << x << "," << y;
            }
        }
    }
    b->ResCaption();
    EXPECT_TRUE(std::equal(reset.begin(), reset.end(), cap->GetPixels()));
}

// Parts sheets may have cells that reach outside their picture: the control is made, and drawing
// it draws the part of the cell inside the picture at its place in the cell, nothing of the rest.
TEST_F(ControlsTest, CellsReachingOutsideTheirPictureDrawThePartInside)
{
    // A 40 x 30 sheet, every pixel its own colour; cell 0 lies inside, the others reach out.
    const auto sheetPixel = [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y * 64 + x + 1); };
    const std::vector<SprtInfo> cells = {
        {0, 0, 10, 10, 0, 0}, {30, 0, 20, 10, 0, 0}, {-5, -4, 10, 10, 0, 0}, {35, 25, 10, 10, 0, 0}};
    auto* sheet = new CDIBSprite();
    ASSERT_TRUE(sheet->Create(40, 30));
    ASSERT_TRUE(sheet->InitSprtInfo(static_cast<int16_t>(cells.size()), 4));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) sheet->GetPixels()[y * 40 + x] = sheetPixel(x, y);
    for (size_t i = 0; i < cells.size(); ++i) *sheet->GetSprtInfo(static_cast<int32_t>(i)) = cells[i];
    sheet->MakeUniqueName();
    const std::string sheetName = sheet->GetName();
    ASSERT_TRUE(mFake.images.AddImage(sheet));
    mFake.images.Free(sheet);

    constexpr uint32_t kGround = 0xFF00FF00u;
    constexpr int kX = 10, kY = 12;  // where the control stands
    struct Case {
        int32_t type;
        int32_t cell;
        int ix, iy, w, h;  // the part inside the picture: its offset in the cell and its size
    };
    const Case cases[] = {
        {DIBCTRL_BUTTON, 0, 0, 0, 10, 10},  // wholly inside
        {DIBCTRL_BUTTON, 1, 0, 0, 10, 10},  // past the right edge: columns 30..39
        {DIBCTRL_BUTTON, 2, 5, 4, 5, 6},    // before the left and top edges: columns 0..4, rows 0..5
        {DIBCTRL_BUTTON, 3, 0, 0, 5, 5},    // past the right and bottom edges
        {DIBCTRL_IMAGE, 2, 5, 4, 5, 6},    {DIBCTRL_IMAGE, 3, 0, 0, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell);
        DIBCTRLINFO r = Record(gButtonCtrlInfo, sheetName.c_str(), 1, kX, kY);
        r.button.blend = 0;
        for (int32_t& k : r.button.cells) k = c.cell;
        if (c.type == DIBCTRL_IMAGE) r.image = DIBCTRLINFO::ImagePart{c.cell};
        CDIBBaseCtrl* control = mScreen.MakeControl(c.type, &r);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(TakeBoxes().empty());
        CDIBImage target;
        ASSERT_TRUE(target.Create(64, 64));
        target.FillFull(kGround);
        control->Blt(&target);
        const SprtInfo& cell = cells[static_cast<size_t>(c.cell)];
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const int cx = x - kX - c.ix, cy = y - kY - c.iy;
                const bool inside = cx >= 0 && cx < c.w && cy >= 0 && cy < c.h;
                if (!inside) {
                    ASSERT_EQ(PixelAt(&target, x, y), kGround) << x << "," << y;
                } else if (c.type == DIBCTRL_BUTTON) {
                    // Copied: the sheet's own pixel.
                    ASSERT_EQ(PixelAt(&target, x, y), sheetPixel(cell.x + c.ix + cx, cell.y + c.iy + cy))
                        << x << "," << y;
                } else {
                    // Blended (by either arithmetic variant) over the ground.
                    ASSERT_NE(PixelAt(&target, x, y), kGround) << x << "," << y;
                }
            }
        }
        mScreen.DeleteControl(0);
    }
}

TEST_F(ControlsTest, BlendFlagChoosesBetweenBlendAndCopy)
{
    // One half-transparent red cell.
    PutSheet("GLASS", 10, 10, {{0, 0, 10, 10, 0, 0}}, [](int, int) { return 0x80FF0000u; });
    for (uint8_t blend : {0, 1}) {
        SCOPED_TRACE(int(blend));
        DIBCTRLINFO r = Record(gButtonCtrlInfo, "GLASS", blend, 5, 5);
        r.button.blend = blend;
        auto* b = static_cast<CDIBButtonCtrl*>(mScreen.MakeControl(DIBCTRL_BUTTON, &r));
        ASSERT_NE(b, nullptr);
        CDIBImage target;
        ASSERT_TRUE(target.Create(20, 20));
        target.FillFull(0xFFFFFFFF);
        b->Blt(&target);
        EXPECT_EQ(PixelAt(&target, 0, 0), 0xFFFFFFFFu);
        if (blend) {
            EXPECT_NE(PixelAt(&target, 5, 5), 0x80FF0000u);
            EXPECT_NE(PixelAt(&target, 5, 5), 0xFFFFFFFFu);
        } else {
            EXPECT_EQ(PixelAt(&target, 5, 5), 0x80FF0000u);
        }
        EXPECT_EQ(PixelAt(&target, 14, 14), blend ? PixelAt(&target, 5, 5) : 0x80FF0000u);
        EXPECT_EQ(PixelAt(&target, 15, 15), 0xFFFFFFFFu);
        b->SetShow(false);
        target.FillFull(0xFFFFFFFF);
        b->Blt(&target);
        EXPECT_EQ(PixelAt(&target, 5, 5), 0xFFFFFFFFu);
    }
}

TEST_F(ControlsTest, AStateChangeRedrawsTheNewCell)
{
    // Copied, so that the pixels are the cell's exactly.
    DIBCTRLINFO r = gButtonCtrlInfo;
    r.button.blend = 0;
    CDIBButtonCtrl* b = AddButton(0, 100, 100, r);
    ASSERT_NE(b, nullptr);
    CDIBImage shown;
    ASSERT_TRUE(shown.Create(800, 600));
    mScreen.CopyImage(&shown);
    EXPECT_EQ(PixelAt(&shown, 100, 100), Where(0, 0));
    // Hovered: the focus cell (cell 1, at y 20 of the sheet) is drawn in the same frame.
    Frame(mScreen, At(kAx, kRowY));
    mScreen.Draw(&shown);
    EXPECT_EQ(PixelAt(&shown, 100, 100), Where(0, 20));
    EXPECT_EQ(PixelAt(&shown, 149, 119), Where(49, 39));
}

TEST_F(ControlsTest, SaveWritesTheFieldsInOrderAndLoadRestoresThem)
{
    DIBCTRLINFO r = gButtonCtrlInfo;
    r.hitNo = 7;
    r.jumpTbl[0][DIBJUMP_TAB] = 3;
    std::strcpy(r.hitMap, "HITS");
    CDIBButtonCtrl* b = AddButton(4, 120, 130, r);
    ASSERT_NE(b, nullptr);
    mScreen.SetForcusReq(4);
    mScreen.UpdateForcus();
    std::vector<uint8_t> bytes(CDIBButtonCtrl::kSaveBytes + 8, 0xEE);
    // Written whole or not at all: a capacity one byte short writes nothing.
    EXPECT_EQ(b->Save(bytes.data(), CDIBButtonCtrl::kSaveBytes - 1), nullptr);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0xEE), static_cast<std::ptrdiff_t>(bytes.size()));
    EXPECT_EQ(b->Save(bytes.data(), bytes.size()), bytes.data() + CDIBButtonCtrl::kSaveBytes);
    EXPECT_EQ(bytes[CDIBButtonCtrl::kSaveBytes], 0xEE);
    auto i32 = [&](size_t at) {
        return static_cast<int32_t>(static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                                    static_cast<uint32_t>(bytes[at + 2]) << 16 |
                                    static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[6])), "PARTS");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[262])), "HITS");
    EXPECT_EQ(i32(518), DIBCTRL_BUTTON);
    EXPECT_EQ(i32(522), 4);
    EXPECT_EQ(i32(526), 7);
    EXPECT_EQ(bytes[530], 1);  // focus
    EXPECT_EQ(i32(533), 120);
    EXPECT_EQ(i32(537), 130);
    EXPECT_EQ(i32(547), 1);          // jump rows
    EXPECT_EQ(i32(551 + 4 * 4), 3);  // row 0, Tab
    EXPECT_EQ(i32(CDIBBaseCtrl::kBaseSaveBytes + 20), CDIBButtonCtrl::STATE_FOCUS);

    CDIBBaseCtrl* blank = mScreen.MakeControl(DIBCTRL_BUTTON, nullptr);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->Load(bytes.data(), CDIBButtonCtrl::kSaveBytes - 1), nullptr);
    EXPECT_EQ(blank->GetID(), 0) << "a record cut short changes nothing";
    EXPECT_EQ(blank->Load(bytes.data(), bytes.size()), bytes.data() + CDIBButtonCtrl::kSaveBytes);
    auto* copy = static_cast<CDIBButtonCtrl*>(blank);
    EXPECT_EQ(copy->GetID(), 4);
    EXPECT_EQ(copy->GetHitNo(), 7);
    EXPECT_TRUE(copy->IsForcus());
    EXPECT_EQ(copy->GetState(), CDIBButtonCtrl::STATE_FOCUS);
    EXPECT_EQ(copy->GetJumpID(0, DIBJUMP_TAB), 3);
    EXPECT_EQ(copy->GetVertex().tex[0].v, 20);
    EXPECT_EQ(RefCount("PARTS"), 2);
    // A state no button has is refused, and the control keeps what it had.
    bytes[CDIBBaseCtrl::kBaseSaveBytes + 20] = 9;
    bytes[522] = 5;  // another id
    EXPECT_EQ(blank->Load(bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(copy->GetID(), 4);
    EXPECT_EQ(copy->GetState(), CDIBButtonCtrl::STATE_FOCUS);
}

TEST_F(ControlsTest, TemplatesHoldTheDefaults)
{
    for (const DIBCTRLINFO* t : {&gButtonCtrlInfo, &gCheckCtrlInfo, &gScrollCtrlInfo}) {
        EXPECT_EQ(t->parts[0], '\0');
        EXPECT_EQ(t->hitMap[0], '\0');
        EXPECT_EQ(t->id, 0);
        EXPECT_EQ(t->show, 1);
        EXPECT_EQ(t->enable, 1);
        EXPECT_EQ(t->color, 0xFFFFFFFFu);
        EXPECT_EQ(t->enterSE, 1);
        EXPECT_EQ(t->oncurSE, 1);
        EXPECT_EQ(t->jumpRows, 1);
        for (int d = 0; d < 5; ++d) EXPECT_EQ(t->jumpTbl[0][d], -1);
        EXPECT_EQ(t->jumpTbl[1][0], 0);
        EXPECT_EQ(t->cancelSE, 0);
    }
    EXPECT_EQ(gButtonCtrlInfo.button.blend, 1);
    EXPECT_EQ(gCheckCtrlInfo.check.check, 0);
    EXPECT_EQ(gScrollCtrlInfo.scroll.maximum, 100);
    EXPECT_EQ(gScrollCtrlInfo.scroll.minimum, 0);
}

}  // namespace

namespace {

// A main window started headless over a test install that has the parts sheet; the tests run its
// frame function.
class ControlsInTheGame : public ctrl_fixture::InGameTest {
protected:
    void Prepare() override { ctrl_fixture::PutSheet(mInstall, "PARTS", 200, 120, kPartsCells, Where); }
};

// A screen of a button (id 0), a check box (1) and a slider (2) in the real frame loop: the screen
// manager moves it, the main window polls a scripted player. The screen logs what it polls after
// its base Move, as screens do: decisions, the box's value, the slider's value, focus moves.
class LoggingPanel : public PanelScreen {
public:
    LoggingPanel(ScreenServices& services, std::vector<std::string>* log) : PanelScreen(services), mLog(log) {}
    void Move() override
    {
        PanelScreen::Move();
        for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) {
            if (c->IsForcus() && c->GetID() != mFocus) mLog->push_back("focus " + std::to_string(c->GetID()));
            if (c->IsForcus()) mFocus = c->GetID();
            if (!c->IsClicked()) continue;
            std::string e = "click " + std::to_string(c->GetID());
            if (c->GetType() == DIBCTRL_CHECK) e += static_cast<CDIBCheckCtrl*>(c)->IsCheck() ? " on" : " off";
            if (c->GetType() == DIBCTRL_SCROLL) {
                e += " " + std::to_string(static_cast<CDIBScrollCtrl*>(c)->GetScrollPos());
            }
            mLog->push_back(e);
        }
    }

private:
    std::vector<std::string>* mLog;
    int32_t mFocus = -1;
};

TEST_F(ControlsInTheGame, APanelDrivenThroughTheFrameLoop)
{
    ctrl_fixture::PutSheet(mInstall, "BAR", 200, 30, {{0, 0, 200, 10, 0, 0}, {0, 10, 20, 16, 0, 0}}, Where);
    std::vector<std::string> log;
    CMainWindow* w = GetMainWindow();
    auto owned = std::make_unique<LoggingPanel>(w->GetScreenServices(), &log);
    LoggingPanel* panel = owned.get();
    ASSERT_TRUE(panel->Initialize());
    using ctrl_fixture::ControlTest;
    DIBCTRLINFO b = ControlTest::Record(gButtonCtrlInfo, "PARTS", 0, 100, 100);
    DIBCTRLINFO c = ControlTest::Record(gCheckCtrlInfo, "PARTS", 1, 100, 150);
    DIBCTRLINFO s = ControlTest::Record(gScrollCtrlInfo, "BAR", 2, 100, 200);
    for (int k = 0; k < 5; ++k) b.button.cells[k] = k;
    for (int k = 0; k < 10; ++k) c.check.cells[k] = k;
    for (int k = 0; k < 10; ++k) s.scroll.frames[k] = k < 5 ? 0 : 1;
    s.scroll.minimum = 0;
    s.scroll.maximum = 255;
    s.scroll.startMargin = 10;
    s.scroll.endMargin = 10;
    b.jumpTbl[0][DIBJUMP_DOWN] = 1;
    c.jumpTbl[0][DIBJUMP_UP] = 0;
    c.jumpTbl[0][DIBJUMP_DOWN] = 2;
    s.jumpTbl[0][DIBJUMP_UP] = 1;
    ASSERT_NE(panel->MakeControl(DIBCTRL_BUTTON, &b), nullptr);
    ASSERT_NE(panel->MakeControl(DIBCTRL_CHECK, &c), nullptr);
    ASSERT_NE(panel->MakeControl(DIBCTRL_SCROLL, &s), nullptr);

    auto frame = [w] {
        const uint32_t before = w->GetFramesRun();
        while (w->GetFramesRun() == before) w->OnIdle();
    };
    // The first screen comes in first; then the panel replaces it.
    for (int i = 0; i < 10 && (w->GetRootFlow()->IsChanging() || !w->GetRootFlow()->HasCurrentScreen()); ++i) frame();
    ASSERT_TRUE(w->GetRootFlow()->ChangeScreen(nullptr, nullptr, nullptr, std::move(owned), false));
    for (int i = 0; i < 10 && w->GetRootFlow()->GetCurrentScreen() != panel; ++i) frame();
    ASSERT_EQ(w->GetRootFlow()->GetCurrentScreen(), panel);
    while (w->GetRootFlow()->IsChanging()) frame();
    panel->SetForcusReq(0);

    using Ev = platform::ScriptedInput::Event;
    namespace key = platform::key;
    const uint32_t f = GameInstall::Input().FramesRead();
    auto down = [f](uint32_t n, uint8_t k) { return Ev{f + n, Ev::Kind::KeyDown, k, 0, 0, 0}; };
    auto up = [f](uint32_t n, uint8_t k) { return Ev{f + n, Ev::Kind::KeyUp, k, 0, 0, 0}; };
    auto to = [f](uint32_t n, int x, int y) { return Ev{f + n, Ev::Kind::Pointer, 0, x, y, 0}; };
    GameInstall::Input().Load({
        down(2, key::Return), up(3, key::Return),      // decide the button
        down(5, key::Down), up(6, key::Down),          // to the check box
        down(7, key::Return), up(8, key::Return),      // check it
        down(10, key::Down), up(11, key::Down),        // to the slider
        down(12, key::Right), up(13, key::Right),      // one step up
        to(15, 210, 205),                              // the mouse: over the slider's track
        down(16, key::LButton),                        // press its middle
        to(17, 290, 205),                              // drag to the end
        up(18, key::LButton),                          // release on it
        to(20, 120, 160),                              // over the check box
        down(21, key::LButton), up(22, key::LButton),  // click it
    });
    for (int i = 0; i < 25; ++i) frame();
    EXPECT_EQ(log, (std::vector<std::string>{"focus 0", "click 0", "focus 1", "click 1 on", "focus 2", "click 2 1",
                                             "click 2 255", "click 2 255", "focus 1", "click 1 off"}));
    EXPECT_TRUE(GameInstall::Dialogs().Records().empty());
}

}  // namespace
