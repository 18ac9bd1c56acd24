// The screen and window framework with controls of the test's own: the control list, focus
// requests, the timers, the window's opening and closing, and the dirty-rectangle pipeline of a
// screen (what is erased, what is redrawn, what reaches the back buffer).
//
// The screens get the fake screen services: the back buffer is the real one, the frame tick 30 ms.
// No frame function runs: the tests call the screens themselves in the order the screen manager
// does (Move, UpdateForcus, Update).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "graphics/ScreenSurface.h"
#include "platform/Geometry.h"
#include "screens/BaseGame.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBBaseScreen.h"
#include "screens/DIBBaseWnd.h"
#include "screens/SprtMotion.h"
#include "support/FakeScreenServices.h"

namespace {

using platform::Rect;

// Colours are 0xAARRGGBB with full alpha. Averaging two of them leaves alpha at 0xFF, so a blended
// pixel differs from its sources only in red, green and blue.
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Who was moved and deleted, in order.
std::vector<int> gMoved;
// Filled from the control's destructor. It is global so that the order of deletion can still be
// read after the owning screen is gone.
std::vector<int> gDeleted;

// A rectangle control. Opaque controls set their pixels; blending ones average each channel with
// what lies beneath ((d + s) / 2), so a control drawn twice over itself shows.
class FakeCtrl : public CDIBBaseCtrl {
public:
    // A new control starts shown, open to input and marked as changed, so the first frame after it
    // is linked draws it and marks its box.
    FakeCtrl(CBaseGame* owner, int id, Rect box, uint32_t color, bool blend = false)
        : CDIBBaseCtrl(owner), mBox(box), mColor(color), mBlend(blend)
    {
        mID = id;
        mShow = 1;
        mInputEnable = 1;
        mUpdate = 1;
    }
    ~FakeCtrl() override { gDeleted.push_back(mID); }

    void Move() override { gMoved.push_back(mID); }
    // Has to run before Draw, which clears mUpdate. A changed control reports the box it was last
    // drawn in as well as its present one, so that the old place is erased too. Moved from
    // (140,110) to (300,300) it adds both boxes; hidden, it adds just the old one.
    void UpdateRGN(CDIBImage* image) override
    {
        if (!mUpdate) return;
        if (mDrawn) image->AddRGN(&mDrawnBox);
        if (mShow) image->AddRGN(&mBox);
    }
    // The force flag makes a clean control paint again when something beneath or around it was
    // erased. A changed control that is hidden paints nothing and forgets its drawn box, so a
    // later UpdateRGN does not report a place that is already clear.
    void Draw(CDIBImage* target, bool force) override
    {
        if ((mUpdate || force) && mShow) {
            Paint(target);
            mDrawn = true;
            mDrawnBox = mBox;
            ++mDraws;
        } else if (mUpdate) {
            mDrawn = false;
        }
        mUpdate = 0;
    }
    // Paints without clearing mUpdate, recording the drawn box or counting a draw. A control
    // painted this way still counts as changed and is drawn and marked in the next frame.
    void Blt(CDIBImage* target) override { Paint(target); }
    // Gives the present box whether or not the control is shown.
    bool GetDrawRect(Rect* rect) override
    {
        *rect = mBox;
        return true;
    }

    void SetColor(uint32_t color)
    {
        mColor = color;
        mUpdate = 1;
    }
    // mDrawnBox is left alone on purpose: it still holds the old place, which the next UpdateRGN
    // reports for erasing. The size is read from the old box before the assignment replaces it.
    void MoveTo(int32_t x, int32_t y)
    {
        mBox = Rect{x, y, x + mBox.Width(), y + mBox.Height()};
        mUpdate = 1;
    }
    // Without mUpdate the old pixels would stay on the picture, because UpdateRGN reports nothing
    // for a control that is not marked as changed.
    void Hide()
    {
        mShow = 0;
        mUpdate = 1;
    }
    // Sets the flag directly, with no request and no change mark, so a test can start from a state
    // such as two controls holding the focus at once.
    void GiveFocus() { mForcus = 1; }
    void SetFocusColor(uint32_t color) { mFocusColor = color; }
    bool InputEnabled() const { return mInputEnable != 0; }
    int Draws() const { return mDraws; }

private:
    // Clips the box to the target before writing. A box of (-10,590,20,610) on an 800x600 picture
    // writes columns 0 to 19 and rows 590 to 599, and a box wholly outside writes nothing.
    void Paint(CDIBImage* target)
    {
        uint32_t color = (mForcus && mFocusColor) ? mFocusColor : mColor;
        for (int32_t y = std::max(mBox.top, 0); y < std::min(mBox.bottom, target->GetHeight()); ++y) {
            for (int32_t x = std::max(mBox.left, 0); x < std::min(mBox.right, target->GetWidth()); ++x) {
                uint32_t& p = target->GetPixels()[y * target->GetWidth() + x];
                p = mBlend ? Average(p, color) : color;
            }
        }
    }
    // Averages the four channels separately and rounds down. White over red gives 0xFF for alpha
    // and red and (0 + 255) / 2 = 127 = 0x7F for green and blue, that is 0xFFFF7F7F.
    static uint32_t Average(uint32_t d, uint32_t s)
    {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            out |= ((((d >> shift) & 0xFF) + ((s >> shift) & 0xFF)) / 2) << shift;
        }
        return out;
    }

    Rect mBox;
    // Meaningful only while mDrawn is set.
    Rect mDrawnBox;
    bool mDrawn = false;
    uint32_t mColor;
    // 0 means the control looks the same with and without the focus.
    uint32_t mFocusColor = 0;
    bool mBlend;
    int mDraws = 0;
};

// The controls are appended the way MakeControl appends them.
class TestScreen : public CDIBBaseScreen {
public:
    explicit TestScreen(ScreenServices& services, CBaseGame* parent = nullptr) : CDIBBaseScreen(services, parent) {}

    using CDIBBaseScreen::Initialize;
    // The concrete screens' pattern: base step, controls, background, CopyImage into the draw image.
    bool Initialize(uint32_t background, const std::vector<FakeCtrl*>& controls)
    {
        // The base step comes first because it empties the control list; controls linked before it
        // would be freed by it.
        if (!CDIBBaseScreen::Initialize()) return false;
        // The screen takes ownership here. The tests keep their raw pointers just to look at the
        // controls, and these are valid as long as the control stays linked.
        for (FakeCtrl* c : controls) LinkControl(std::unique_ptr<CDIBBaseCtrl>(c));
        mpBackImage->FillFull(background);
        // Comes last, so that the draw image starts out holding the background and the shown
        // controls. Later frames touch only marked rectangles, so pixels outside them would
        // otherwise never be filled.
        CopyImage(mpDrawImage.get());
        return true;
    }
    // The returned pointer is a view; the control belongs to the screen and dies with
    // DeleteControl, a new Initialize or the screen itself.
    FakeCtrl* Add(int id, Rect box, uint32_t color, bool blend = false)
    {
        auto* c = new FakeCtrl(this, id, box, color, blend);
        LinkControl(std::unique_ptr<CDIBBaseCtrl>(c));
        return c;
    }
    FakeCtrl* Fake(int id) { return static_cast<FakeCtrl*>(GetCtrl(id)); }
    CDIBImage* DrawImage() { return mpDrawImage.get(); }
    CDIBImage* BackImage() { return mpBackImage.get(); }
    int32_t Process() const { return mProcess; }
    int32_t Step() const { return mStep; }
};

// A window with a chosen opening time in milliseconds. Its controls are 1x1 because the window
// tests look at their input flag and not at their pixels.
class TestWnd : public CDIBBaseWnd {
public:
    TestWnd(ScreenServices& services, int32_t duration) : CDIBBaseWnd(services, nullptr) { mDuration = duration; }
    FakeCtrl* Add(int id)
    {
        auto* c = new FakeCtrl(this, id, Rect{0, 0, 1, 1}, kRed);
        LinkControl(std::unique_ptr<CDIBBaseCtrl>(c));
        return c;
    }
    int32_t Elapsed() const { return mElapsed; }
};

// Follows the links from the head to the null at the end, so it checks the chain itself and not
// just the count.
std::vector<int> Ids(CBaseGame& owner)
{
    std::vector<int> ids;
    for (CDIBBaseCtrl* c = owner.GetTopCtrl(); c; c = c->GetNext()) ids.push_back(c->GetID());
    return ids;
}

// Turns a rectangle list into text so that a failed comparison prints the coordinates. One box
// gives "(100,100,150,120)" and an empty list gives "".
std::string Show(const std::vector<Rect>& rects)
{
    std::string s;
    for (const Rect& r : rects) {
        s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
             std::to_string(r.bottom) + ")";
    }
    return s;
}

class ScreenFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lists are global and outlive a test, so entries from an earlier one have to go.
        gMoved.clear();
        gDeleted.clear();
        // The timer and window tests count in steps of 30 ms, for example 16 calls for 480 ms, so
        // a different tick would make their numbers meaningless.
        ASSERT_EQ(mFake.clock.GetFrameTick(), 30);
        mSurface = &mFake.backBuffer;
        // Start from a frame with no marks, and none in the frame before.
        mSurface->NextFrame(30);
        // The rectangle list joins the marks of two frames, so it takes a second call to push out
        // what the first left as the previous frame.
        mSurface->NextFrame(30);
    }

    // One frame of the current screen, and the rectangle list the back buffer then holds (this
    // frame's marks and the last frame's).
    std::vector<Rect> Frame(CDIBBaseScreen& screen)
    {
        // The order matters. New marks are opened before anything can mark, a focus request is
        // applied between Move and Update so that it is drawn in the same frame, and the list is
        // built once Update has marked its rectangles.
        mSurface->NextFrame(30);
        screen.Move();
        screen.UpdateForcus();
        screen.Update();
        mSurface->BuildRgnData();
        return mSurface->GetRgnData()->rects;
    }
    // Runs frames until neither this nor the last frame marked anything.
    void Settle(CDIBBaseScreen& screen)
    {
        // The first frame draws what changed, the second still lists it as the last frame's marks,
        // and the third has to be empty.
        Frame(screen);
        Frame(screen);
        ASSERT_EQ(Show(Frame(screen)), "");
    }

    fake_services::FakeScreenServices mFake;
    // Bound to a member of mFake, so it has to be declared after it.
    ScreenServices& mServices = mFake.services;
    CScreenSurface* mSurface = nullptr;
};

// The coordinates have to lie inside the image; the index is row times width plus column.
uint32_t Pixel(CDIBImage* image, int32_t x, int32_t y) { return image->GetPixels()[y * image->GetWidth() + x]; }

// ---- the control list ----

TEST_F(ScreenFrameworkTest, DeleteControlUnlinksByIdAndKeepsTheRest)
{
    TestScreen s(mServices);
    ASSERT_TRUE(s.Initialize());
    // Empty boxes are enough here, since the test looks at the links and deletions and paints
    // nothing.
    s.Add(1, {}, kRed);
    s.Add(2, {}, kRed);
    s.Add(3, {}, kRed);
    ASSERT_EQ(s.GetCtrlCount(), 3);

    // The cases go through the head, an unknown id, the tail and finally the only control left,
    // which has to leave a null head.
    s.DeleteControl(1);
    EXPECT_EQ(Ids(s), (std::vector<int>{2, 3})) << "the second control becomes the head";
    EXPECT_EQ(gDeleted, (std::vector<int>{1}));
    s.DeleteControl(9);
    EXPECT_EQ(Ids(s), (std::vector<int>{2, 3})) << "an id no control has changes nothing";
    s.DeleteControl(3);
    EXPECT_EQ(Ids(s), (std::vector<int>{2})) << "the tail goes, its predecessor ends the list";
    s.DeleteControl(2);
    EXPECT_EQ(s.GetTopCtrl(), nullptr);
    EXPECT_EQ(s.GetCtrlCount(), 0);
}

TEST_F(ScreenFrameworkTest, GetCtrlFindsTheFirstInListOrder)
{
    TestScreen s(mServices);
    ASSERT_TRUE(s.Initialize());
    s.Add(4, {}, kRed);
    FakeCtrl* second = s.Add(7, {}, kRed);
    // Ids need not be unique. The second control with id 7 is linked but cannot be reached through
    // GetCtrl while the first one is there.
    s.Add(7, {}, kRed);
    EXPECT_EQ(s.GetCtrl(7), second);
    EXPECT_EQ(s.GetCtrl(5), nullptr);
}

TEST_F(ScreenFrameworkTest, MakeControlWithoutAControlClassLinksNothing)
{
    TestScreen s(mServices);
    ASSERT_TRUE(s.Initialize());
    // One control is already linked, so the check at the end shows that the failed calls neither
    // added to the list nor disturbed it.
    s.Add(1, {}, kRed);
    // The record is only passed on; no control class exists for type 7 to read it.
    alignas(8) unsigned char record[16] = {};
    EXPECT_EQ(s.MakeControl(7, reinterpret_cast<const DIBCTRLINFO*>(record)), nullptr);
    EXPECT_EQ(s.MakeControl(7, nullptr), nullptr);
    EXPECT_EQ(Ids(s), (std::vector<int>{1}));
}

TEST_F(ScreenFrameworkTest, LifecycleReleasesControlsInListOrder)
{
    {
        // The inner block makes the screen's destructor run before the check that follows it.
        TestScreen s(mServices);
        EXPECT_EQ(s.GetForcusReq(), 0) << "a new object asks for control 0";
        ASSERT_TRUE(s.Initialize());
        EXPECT_EQ(s.GetForcusReq(), -1);
        s.Add(5, {}, kRed);
        s.Add(2, {}, kRed);
        // A second Initialize on a screen in use frees its controls. They go in list order, 5 then
        // 2, which is not the order of their ids.
        ASSERT_TRUE(s.Initialize());
        EXPECT_EQ(gDeleted, (std::vector<int>{5, 2})) << "Initialize starts from an empty list";
        EXPECT_EQ(s.GetCtrlCount(), 0);
        s.Add(8, {}, kRed);
        s.Add(6, {}, kRed);
        // Drops the deletions made by Initialize, so that what is recorded next comes from the
        // destructor alone.
        gDeleted.clear();
    }
    EXPECT_EQ(gDeleted, (std::vector<int>{8, 6})) << "deleting a screen frees its controls";

    CBaseGame parent(mServices, nullptr);
    // Declared after its parent, so it is destroyed before it and its parent pointer stays valid
    // for its whole life.
    CBaseGame game(mServices, &parent);
    EXPECT_EQ(game.GetParent(), &parent);
    EXPECT_FALSE(game.IsBusy());
    game.SetBusy(3);
    EXPECT_TRUE(game.IsBusy());
    EXPECT_EQ(game.Reaction(1, 1), 0);
}

TEST_F(ScreenFrameworkTest, SetBusyStartsTheProcessAtStepZero)
{
    TestScreen s(mServices);
    // Works on a screen that was never initialised; setting the process needs neither pictures nor
    // controls.
    s.SetBusy(4);
    EXPECT_TRUE(s.IsBusy());
    EXPECT_EQ(s.Process(), 4);
    EXPECT_EQ(s.Step(), 0);
}

TEST_F(ScreenFrameworkTest, MoveMovesEveryControlInListOrder)
{
    TestScreen s(mServices);
    ASSERT_TRUE(s.Initialize(kBlue, {}));
    // The ids are out of order so that list order cannot be mistaken for id order.
    s.Add(3, {}, kRed);
    s.Add(1, {}, kRed);
    s.Add(2, {}, kRed);
    s.Move();
    EXPECT_EQ(gMoved, (std::vector<int>{3, 1, 2}));
}

// ---- focus ----

struct FocusCase {
    const char* name;
    // The three lists run in parallel by position in the control list and need the same length.
    // Position is used because focus can be on several controls at once.
    std::vector<int> ids;
    std::vector<bool> focusBefore;
    bool lock;
    // An id of 0 or more asks for that control, -1 stands for no request and -2 asks to take the
    // focus away.
    int32_t request;
    std::vector<bool> focusAfter;
};

TEST_F(ScreenFrameworkTest, UpdateForcusAppliesTheRequest)
{
    const FocusCase cases[] = {
        {"an id takes the focus; the old holder is not touched",
         {1, 2, 3},
         {true, false, false},
         false,
         3,
         {true, false, true}},
        {"an unknown id is dropped", {1, 2, 3}, {false, true, false}, false, 9, {false, true, false}},
        {"no request changes nothing", {1, 2, 3}, {true, false, true}, false, -1, {true, false, true}},
        {"-2 sweeps from the control with id 0 to the end",
         {3, 0, 5},
         {true, true, true},
         false,
         -2,
         {true, false, false}},
        {"-2 without a control 0 sweeps nothing", {3, 4}, {true, true}, false, -2, {true, true}},
        {"the input lock refuses the new focus", {1, 2}, {true, false}, true, 2, {true, false}},
        {"the input lock refuses the sweep", {0, 1}, {true, true}, true, -2, {true, true}},
    };
    for (const FocusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own screen, so focus, lock and request do not carry over to the next
        // one.
        TestScreen s(mServices);
        ASSERT_TRUE(s.Initialize());
        for (size_t i = 0; i < c.ids.size(); ++i) {
            FakeCtrl* f = s.Add(c.ids[i], {}, kRed);
            if (c.focusBefore[i]) f->GiveFocus();
        }
        s.SetLockInput(c.lock);
        s.SetForcusReq(c.request);
        s.UpdateForcus();
        // This holds for refused and unknown requests too: a request made under the lock is
        // dropped and does not come into force once the lock is lifted.
        EXPECT_EQ(s.GetForcusReq(), -1) << "every request is used up";
        int i = 0;
        for (CDIBBaseCtrl* ctrl = s.GetTopCtrl(); ctrl; ctrl = ctrl->GetNext(), ++i) {
            EXPECT_EQ(ctrl->IsForcus(), c.focusAfter[i]) << "control " << ctrl->GetID();
        }
    }
}

TEST_F(ScreenFrameworkTest, FocusIsInAllWhileARequestWaits)
{
    TestScreen s(mServices);
    ASSERT_TRUE(s.Initialize());
    s.Add(1, {}, kRed);
    s.Add(2, {}, kRed);
    EXPECT_FALSE(s.IsForcusInAll());
    // Callers can therefore rely on the answer between the request and the UpdateForcus that
    // carries it out.
    s.SetForcusReq(2);
    EXPECT_TRUE(s.IsForcusInAll()) << "a pending request counts before any control has the focus";
    s.UpdateForcus();
    EXPECT_TRUE(s.GetCtrl(2)->IsForcus());
    EXPECT_TRUE(s.IsForcusInAll());
    // No control has id 7, so this request is dropped and control 2 keeps the focus.
    // ResetForcusInAll is then what takes it away.
    s.SetForcusReq(7);
    s.UpdateForcus();
    s.ResetForcusInAll();
    EXPECT_FALSE(s.GetCtrl(2)->IsForcus());
    EXPECT_FALSE(s.IsForcusInAll());
}

TEST_F(ScreenFrameworkTest, SetAllCtrlInputReachesEveryControl)
{
    TestScreen s(mServices);
    ASSERT_TRUE(s.Initialize());
    FakeCtrl* a = s.Add(1, {}, kRed);
    FakeCtrl* b = s.Add(2, {}, kRed);
    // Fake controls start with input enabled, so switching off comes first; switching on first
    // would show nothing.
    s.SetAllCtrlInput(false);
    EXPECT_FALSE(a->InputEnabled());
    EXPECT_FALSE(b->InputEnabled());
    s.SetAllCtrlInput(true);
    EXPECT_TRUE(a->InputEnabled());
    EXPECT_TRUE(b->InputEnabled());
}

// ---- timers ----

TEST_F(ScreenFrameworkTest, SprtMotionAdvancesByTheFrameTick)
{
    CBaseGame game(mServices, nullptr);
    SPRTMOTION m{};
    // The fields start with leftover values to show which ones a new start resets: time and skip
    // are cleared, while user is kept.
    m.user = 77;
    m.skip = 1;
    m.nowTime = 500;
    EXPECT_EQ(game.SetSprtMotion(&m, 4, 1000, false), &m);
    EXPECT_EQ(m.kind, 4);
    EXPECT_EQ(m.endTime, 1000);
    EXPECT_EQ(m.nowTime, 0);
    EXPECT_EQ(m.skip, 0) << "a new start clears the skip flag";

    // 33 calls of 30 ms reach 990, still short of the end at 1000.
    for (int call = 1; call <= 33; ++call) {
        ASSERT_EQ(game.MoveSprtMotion(&m), &m);
        ASSERT_EQ(m.nowTime, 30 * call);
        ASSERT_EQ(m.moving, 1);
    }
    game.MoveSprtMotion(&m);  // 990 + 30 passes the end
    EXPECT_EQ(m.nowTime, 1000);
    EXPECT_EQ(m.moving, 1);
    // The call that reaches the end still reports moving, so the final position is shown for one
    // frame. Only a call that starts at the end clears the flag.
    game.MoveSprtMotion(&m);
    EXPECT_EQ(m.nowTime, 1000);
    EXPECT_EQ(m.moving, 0) << "a timer at its end no longer moves";
    EXPECT_EQ(m.user, 77);
    EXPECT_EQ(m.kind, 4);
}

TEST_F(ScreenFrameworkTest, SprtMotionSkipJumpsUnlessLooping)
{
    CBaseGame game(mServices, nullptr);
    SPRTMOTION m{};
    game.SetSprtMotion(&m, 0, 1000, false);
    game.MoveSprtMotion(&m);
    // The timer stands at 30. With skip set, the next call goes straight to 1000 and, as with a
    // normal arrival, moving drops one call later.
    m.skip = 1;
    game.MoveSprtMotion(&m);
    EXPECT_EQ(m.nowTime, 1000);
    EXPECT_EQ(m.moving, 1);
    game.MoveSprtMotion(&m);
    EXPECT_EQ(m.moving, 0);

    // A looping timer runs at the tick whatever the skip flag, and wraps to 0 at its end.
    game.SetSprtMotion(&m, 0, 1000, true);
    // Set after the start, because SetSprtMotion clears the flag.
    m.skip = 1;
    for (int call = 1; call <= 33; ++call) game.MoveSprtMotion(&m);
    EXPECT_EQ(m.nowTime, 990);
    // 990 + 30 passes 1000 and the time becomes 0, not 20: the overshoot is not carried into the
    // next round.
    game.MoveSprtMotion(&m);
    EXPECT_EQ(m.nowTime, 0);
    EXPECT_EQ(m.moving, 1);
    game.MoveSprtMotion(&m);
    EXPECT_EQ(m.nowTime, 30);
}

TEST(SprtMotion, AdvanceWithOtherTicks)
{
    struct Case {
        int32_t end;
        bool loop;
        int32_t tick;
        std::vector<int32_t> times;  // after each Advance
    };
    // With an end of 100 and a tick of 45 the third step would be 135: it is held at 100 without
    // looping and becomes 0 with it. An end of 90 is met exactly and held, and an end of 0 stays
    // at 0.
    const Case cases[] = {
        {100, false, 45, {45, 90, 100, 100}},
        {100, true, 45, {45, 90, 0, 45}},
        {90, false, 45, {45, 90, 90}},
        {0, false, 30, {0, 0}},
    };
    for (const Case& c : cases) {
        SPRTMOTION m{};
        m.Start(1, c.end, c.loop);
        for (size_t i = 0; i < c.times.size(); ++i) {
            m.Advance(c.tick);
            EXPECT_EQ(m.nowTime, c.times[i]) << "end " << c.end << " loop " << c.loop << " call " << i + 1;
        }
    }
}

// ---- windows ----

TEST_F(ScreenFrameworkTest, AnimatedOpenGivesInputBackOneFrameAfterItsDuration)
{
    TestWnd w(mServices, 500);
    ASSERT_TRUE(w.Initialize());
    FakeCtrl* c = w.Add(1);
    // An animated opening switches the controls' input off until the window has stopped moving.
    w.Open(true);
    EXPECT_TRUE(w.IsOpen());
    EXPECT_TRUE(w.IsMoveOpenClose());
    EXPECT_FALSE(c->InputEnabled());
    // 16 calls of 30 ms make 480. The 17th would make 510 and is held at 500 with the window still
    // counted as moving; the 18th finds the time used up, ends the movement and gives input back.
    for (int call = 1; call <= 16; ++call) w.Move();
    EXPECT_EQ(w.Elapsed(), 480);
    w.Move();  // 17th
    EXPECT_EQ(w.Elapsed(), 500);
    EXPECT_TRUE(w.IsMoveOpenClose());
    EXPECT_FALSE(c->InputEnabled());
    w.Move();  // 18th
    EXPECT_FALSE(w.IsMoveOpenClose());
    EXPECT_TRUE(c->InputEnabled());
}

TEST_F(ScreenFrameworkTest, ClosingAndInstantOpeningLeaveInputOff)
{
    TestWnd w(mServices, 100);
    ASSERT_TRUE(w.Initialize());
    FakeCtrl* c = w.Add(1);
    w.Close(true);
    EXPECT_FALSE(w.IsOpen());
    // 100 ms take four ticks and one more call to end the movement, so ten calls are well past it
    // and input is still off.
    for (int call = 0; call < 10; ++call) w.Move();
    EXPECT_FALSE(w.IsMoveOpenClose());
    EXPECT_FALSE(c->InputEnabled());

    // An instant opening puts the elapsed time at the full duration and starts no movement. Input
    // comes back only at the end of an animated opening, so it stays off here until someone calls
    // SetAllCtrlInput.
    w.Open(false);
    EXPECT_TRUE(w.IsOpen());
    EXPECT_FALSE(w.IsMoveOpenClose());
    EXPECT_EQ(w.Elapsed(), 100);
    w.Move();
    EXPECT_FALSE(c->InputEnabled());
}

// ---- the screen's pictures ----

TEST_F(ScreenFrameworkTest, InitializeComposesBackgroundAndShownControls)
{
    TestScreen s(mServices);
    auto* a = new FakeCtrl(&s, 1, {10, 10, 20, 20}, kRed);
    auto* hidden = new FakeCtrl(&s, 2, {30, 10, 40, 20}, kGreen);
    // Hidden before Initialize, so that the first composed picture is already without it.
    hidden->Hide();
    ASSERT_TRUE(s.Initialize(kBlue, {a, hidden}));
    ASSERT_NE(s.BackImage(), nullptr);
    EXPECT_EQ(s.DrawImage()->GetWidth(), 800);
    EXPECT_EQ(s.DrawImage()->GetHeight(), 600);
    EXPECT_EQ(Pixel(s.DrawImage(), 10, 10), kRed);
    // Right and bottom edges are exclusive: a box of (10,10,20,20) covers pixels 10 to 19, and
    // (20,20) is background.
    EXPECT_EQ(Pixel(s.DrawImage(), 19, 19), kRed);
    EXPECT_EQ(Pixel(s.DrawImage(), 20, 20), kBlue);
    EXPECT_EQ(Pixel(s.DrawImage(), 35, 15), kBlue) << "a hidden control is not painted";
    // The back image holds the background without controls. It has to stay that way, as erased
    // places show this colour again.
    EXPECT_EQ(Pixel(s.BackImage(), 10, 10), kBlue);

    CDIBImage target;
    ASSERT_TRUE(target.Create(800, 600));
    s.CopyImage(&target);
    EXPECT_EQ(Pixel(&target, 15, 15), kRed);
    EXPECT_EQ(Pixel(&target, 35, 15), kBlue);
    EXPECT_EQ(Pixel(&target, 799, 599), kBlue);

    OverlapParam p;
    // Filled with values other than zero so that the reset by GetCallEffectParam can be seen.
    p.type = 5;
    p.moded.duration = 700;
    p.moded.mode = 2;
    s.GetCallEffectParam(&p);
    EXPECT_EQ(p.type, 0);
    EXPECT_EQ(p.moded.duration, 0);
    EXPECT_EQ(p.moded.mode, 0);
}

TEST_F(ScreenFrameworkTest, AnIdleFrameMarksNothing)
{
    TestScreen s(mServices);
    auto* a = new FakeCtrl(&s, 1, {100, 100, 150, 120}, kRed);
    ASSERT_TRUE(s.Initialize(kBlue, {a}));
    // The first frame draws the new control; the one after still presents it.
    EXPECT_EQ(Show(Frame(s)), "(100,100,150,120)");
    EXPECT_EQ(Show(Frame(s)), "(100,100,150,120)");
    EXPECT_EQ(Show(Frame(s)), "");
    // The control was painted into the picture by Initialize as well, but through a path that
    // counts no draw, so the one draw is the first frame's.
    EXPECT_EQ(a->Draws(), 1);
}

// A control changes beside a clean neighbour: only its own 50x20 pixels are erased and marked, so
// the neighbour's first column survives without being drawn again.
TEST_F(ScreenFrameworkTest, AChangeBesideANeighbourErasesOnlyItsOwnPixels)
{
    TestScreen s(mServices);
    auto* a = new FakeCtrl(&s, 1, {100, 100, 150, 120}, kRed);
    // The boxes share edges but no pixels: the first ends before column 150 and row 120, where the
    // other two begin. Touching must not count as overlapping.
    auto* b = new FakeCtrl(&s, 2, {150, 100, 200, 120}, kGreen);
    auto* below = new FakeCtrl(&s, 3, {100, 120, 150, 140}, kWhite);
    ASSERT_TRUE(s.Initialize(kBlue, {a, b, below}));
    Settle(s);
    int bDraws = b->Draws();
    int belowDraws = below->Draws();

    a->SetColor(kYellow);
    EXPECT_EQ(Show(Frame(s)), "(100,100,150,120)");
    CDIBImage* img = s.DrawImage();
    EXPECT_EQ(Pixel(img, 100, 100), kYellow);
    EXPECT_EQ(Pixel(img, 149, 119), kYellow);
    EXPECT_EQ(Pixel(img, 150, 100), kGreen);
    EXPECT_EQ(Pixel(img, 150, 119), kGreen);
    EXPECT_EQ(Pixel(img, 100, 120), kWhite);
    EXPECT_EQ(Pixel(img, 149, 120), kWhite);
    EXPECT_EQ(b->Draws(), bDraws);
    EXPECT_EQ(below->Draws(), belowDraws);
    EXPECT_EQ(Show(Frame(s)), "(100,100,150,120)") << "the next frame presents it once more";
    EXPECT_EQ(Show(Frame(s)), "");
}

// A blending control lies over part of an opaque one. When the lower one changes, the upper one is
// drawn again over it, and is erased whole first so that its pixels outside the change are not
// blended twice.
TEST_F(ScreenFrameworkTest, ACleanControlOverAChangeIsRedrawnOnce)
{
    TestScreen s(mServices);
    auto* a = new FakeCtrl(&s, 1, {100, 100, 150, 120}, kRed);
    // Overlaps the red control in columns 140 to 149 and rows 110 to 119; the rest of it lies on
    // the background.
    auto* c = new FakeCtrl(&s, 2, {140, 110, 160, 130}, kWhite, true);
    ASSERT_TRUE(s.Initialize(kBlue, {a, c}));
    Settle(s);
    CDIBImage* img = s.DrawImage();
    ASSERT_EQ(Pixel(img, 145, 115), 0xFFFF7F7Fu);  // white averaged over red
    ASSERT_EQ(Pixel(img, 155, 115), 0xFF7F7FFFu);  // white averaged over blue
    int cDraws = c->Draws();

    a->SetColor(kYellow);
    // The two boxes are joined and cut into bands. Rows 100 to 109 hold just the lower control,
    // rows 110 to 119 span both from column 100 to 160, and rows 120 to 129 hold just the upper
    // one.
    EXPECT_EQ(Show(Frame(s)), "(100,100,150,110)(100,110,160,120)(140,120,160,130)");
    EXPECT_EQ(Pixel(img, 120, 105), kYellow);
    EXPECT_EQ(Pixel(img, 145, 115), 0xFFFFFF7Fu) << "white averaged over yellow";
    // A second blend over the old pixel would give (127 + 255) / 2 = 191, that is 0xFFBFBFFF.
    EXPECT_EQ(Pixel(img, 155, 115), 0xFF7F7FFFu) << "blended once, not over itself";
    EXPECT_EQ(Pixel(img, 145, 125), 0xFF7F7FFFu);
    EXPECT_EQ(c->Draws(), cDraws + 1);
}

// The upper control moves away: the lower one shows again where it was covered.
TEST_F(ScreenFrameworkTest, AControlMovingAwayUncoversTheOneBeneath)
{
    TestScreen s(mServices);
    auto* a = new FakeCtrl(&s, 1, {100, 100, 150, 120}, kRed);
    auto* c = new FakeCtrl(&s, 2, {140, 110, 160, 130}, kWhite, true);
    ASSERT_TRUE(s.Initialize(kBlue, {a, c}));
    Settle(s);
    int aDraws = a->Draws();

    c->MoveTo(300, 300);
    // The first three boxes cover the old place together with the whole lower control, which is
    // drawn again because it overlapped the erased part. The fourth is the new place.
    EXPECT_EQ(Show(Frame(s)), "(100,100,150,110)(100,110,160,120)(140,120,160,130)(300,300,320,320)");
    CDIBImage* img = s.DrawImage();
    EXPECT_EQ(Pixel(img, 145, 115), kRed);
    EXPECT_EQ(Pixel(img, 155, 115), kBlue);
    EXPECT_EQ(Pixel(img, 145, 125), kBlue);
    EXPECT_EQ(Pixel(img, 310, 310), 0xFF7F7FFFu);
    EXPECT_EQ(Pixel(img, 320, 310), kBlue);
    EXPECT_EQ(a->Draws(), aDraws + 1);
}

TEST_F(ScreenFrameworkTest, AHiddenControlLeavesTheBackground)
{
    TestScreen s(mServices);
    auto* a = new FakeCtrl(&s, 1, {100, 100, 150, 120}, kRed);
    auto* b = new FakeCtrl(&s, 2, {150, 100, 200, 120}, kGreen);
    ASSERT_TRUE(s.Initialize(kBlue, {a, b}));
    Settle(s);
    int aDraws = a->Draws();

    b->Hide();
    // The neighbour only touches the erased box at column 150, so it is neither marked nor drawn
    // again.
    EXPECT_EQ(Show(Frame(s)), "(150,100,200,120)");
    EXPECT_EQ(Pixel(s.DrawImage(), 150, 100), kBlue);
    EXPECT_EQ(Pixel(s.DrawImage(), 199, 119), kBlue);
    EXPECT_EQ(Pixel(s.DrawImage(), 149, 100), kRed);
    EXPECT_EQ(a->Draws(), aDraws);
}

// A focus request made during Move is applied in UpdateForcus and drawn by Update in that frame.
TEST_F(ScreenFrameworkTest, AFocusRequestIsDrawnInItsOwnFrame)
{
    TestScreen s(mServices);
    auto* a = new FakeCtrl(&s, 1, {100, 100, 150, 120}, kRed);
    auto* b = new FakeCtrl(&s, 2, {150, 100, 200, 120}, kGreen);
    b->SetFocusColor(kYellow);
    ASSERT_TRUE(s.Initialize(kBlue, {a, b}));
    Settle(s);

    s.SetForcusReq(2);
    // GiveFocus and Paint set no change mark, so this box shows that applying the request marks
    // the control as changed by itself.
    EXPECT_EQ(Show(Frame(s)), "(150,100,200,120)");
    EXPECT_TRUE(b->IsForcus());
    EXPECT_EQ(s.GetForcusReq(), -1);
    EXPECT_EQ(Pixel(s.DrawImage(), 175, 110), kYellow);
}

// The back buffer clamps what it is given, so the parts of a control off the screen are cut away
// first: a control wholly off the screen marks nothing.
TEST_F(ScreenFrameworkTest, OnlyTheOnScreenPartOfAControlIsMarked)
{
    TestScreen s(mServices);
    auto* partly = new FakeCtrl(&s, 1, {-10, 590, 20, 610}, kRed);
    auto* outside = new FakeCtrl(&s, 2, {900, 100, 950, 120}, kRed);
    ASSERT_TRUE(s.Initialize(kBlue, {partly, outside}));
    // The first control's box (-10,590,20,610) is cut to the picture; the second starts at column
    // 900, beyond the width of 800, and adds nothing.
    EXPECT_EQ(Show(Frame(s)), "(0,590,20,600)");
    EXPECT_EQ(Pixel(s.DrawImage(), 0, 599), kRed);
    EXPECT_EQ(Pixel(s.DrawImage(), 20, 599), kBlue);
}

TEST_F(ScreenFrameworkTest, DrawCopiesTheListedRectanglesOrEverything)
{
    // A colour the screen does not paint, so a pixel that still has it was not copied.
    constexpr uint32_t kMagic = 0x12345678;
    TestScreen s(mServices);
    auto* a = new FakeCtrl(&s, 1, {100, 100, 150, 120}, kRed);
    ASSERT_TRUE(s.Initialize(kBlue, {a}));
    CDIBImage target;
    ASSERT_TRUE(target.Create(800, 600));

    // No frame has built a list since SetUp, so there is none at all. That differs from an empty
    // list: none means copy everything, empty means copy nothing.
    ASSERT_EQ(mSurface->GetRgnData(), nullptr);
    target.FillFull(kMagic);
    s.Draw(&target);
    EXPECT_EQ(Pixel(&target, 0, 0), kBlue) << "without a rectangle list the whole picture is copied";
    EXPECT_EQ(Pixel(&target, 799, 599), kBlue);
    EXPECT_EQ(Pixel(&target, 100, 100), kRed);

    Settle(s);
    target.FillFull(kMagic);
    s.Draw(&target);
    EXPECT_EQ(Pixel(&target, 120, 110), kMagic) << "an empty list copies nothing";

    a->SetColor(kYellow);
    // Called for the rectangle list it leaves in the back buffer. Draw takes the rectangles from
    // there and copies into the target it is given.
    Frame(s);
    target.FillFull(kMagic);
    s.Draw(&target);
    EXPECT_EQ(Pixel(&target, 100, 100), kYellow);
    EXPECT_EQ(Pixel(&target, 149, 119), kYellow);
    // The last three pixels lie just beyond the right, bottom and left edges of the listed box
    // (100,100,150,120).
    EXPECT_EQ(Pixel(&target, 150, 100), kMagic);
    EXPECT_EQ(Pixel(&target, 100, 120), kMagic);
    EXPECT_EQ(Pixel(&target, 99, 100), kMagic);
}

}  // namespace
