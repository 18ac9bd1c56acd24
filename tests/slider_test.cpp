// The slider on a test screen over the fake screen services: where the thumb stands for a value and
// which value a cursor position stands for (both orders of the range, an empty range, margins,
// odd thumbs, vertical), the arrow keys along and across the axis, dragging, and SetScrollPos.
// Expected positions are worked out from the geometry by hand (python3 for the truncations).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "screens/DIBBaseCtrl.h"
#include "screens/DIBCtrlInfo.h"
#include "screens/DIBScrollCtrl.h"
#include "support/ControlFixture.h"

namespace {

using ctrl_fixture::Held;
using ctrl_fixture::PanelScreen;

// The sheet "SLIDER": cell 0 a horizontal bar 200 x 10, cell 1 a thumb 20 x 16, cell 2 a thumb
// 21 x 16, cell 3 a vertical bar 10 x 200, cell 4 a vertical thumb 16 x 20.
const std::vector<SprtInfo> kSliderCells = {
    {0, 0, 200, 10, 0, 0},  {0, 10, 20, 16, 0, 0},  {20, 10, 21, 16, 0, 0},
    {0, 30, 10, 200, 0, 0}, {20, 30, 16, 20, 0, 0},
};

// The position is not zero and differs between the axes, so a forgotten offset or a swapped axis
// changes the results.
constexpr int32_t kX = 100;
constexpr int32_t kY = 300;

class SliderTest : public ctrl_fixture::ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before its services are used.
        if (HasFatalFailure()) return;
        PutSheet("SLIDER", 240, 240, kSliderCells, [](int, int) { return 0xFF808080u; });
        ASSERT_TRUE(mScreen.Initialize());
    }
    void TearDown() override
    {
        // The screen works on the services of the base fixture, so it is released before the base
        // is torn down.
        mScreen.Release();
        ControlTest::TearDown();
    }

    // The tests fill this by position: orientation, minimum, maximum, value, start margin, end
    // margin, thumb cell. A new field in the middle would shift every row.
    struct Shape {
        int32_t orientation = CDIBScrollCtrl::HORIZONTAL;
        int32_t minimum = 0;
        int32_t maximum = 255;
        int32_t value = 0;
        int32_t startMargin = 10;
        int32_t endMargin = 10;
        int32_t thumbCell = 1;
    };

    // The base record is copied, so a test can pass one with its own enable flag or jump table and
    // leave the shared default untouched.
    CDIBScrollCtrl* Make(int32_t id, const Shape& s, const DIBCTRLINFO& base = gScrollCtrlInfo)
    {
        DIBCTRLINFO r = Record(base, "SLIDER", id, kX, kY);
        // A vertical slider gets cells 3 and 4 whatever thumbCell says, so the last number of the
        // vertical rows has no effect.
        const int32_t bar = s.orientation == CDIBScrollCtrl::VERTICAL ? 3 : 0;
        const int32_t thumb = s.orientation == CDIBScrollCtrl::VERTICAL ? 4 : s.thumbCell;
        // Frames 0 to 4 are the bar and 5 to 9 the thumb. All five of a part use one cell, so a
        // change of state never changes the geometry.
        for (int k = 0; k < 5; ++k) {
            r.scroll.frames[k] = bar;
            r.scroll.frames[k + 5] = thumb;
        }
        r.scroll.orientation = s.orientation;
        r.scroll.minimum = s.minimum;
        r.scroll.maximum = s.maximum;
        r.scroll.value = s.value;
        r.scroll.startMargin = s.startMargin;
        r.scroll.endMargin = s.endMargin;
        return static_cast<CDIBScrollCtrl*>(mScreen.MakeControl(DIBCTRL_SCROLL, &r));
    }

    PanelScreen mScreen{mServices};
};

Held At(int x, int y, bool lbutton = false)
{
    Held h;
    h.x = x;
    h.y = y;
    h.lbutton = lbutton;
    return h;
}

// The thumb's near edge is the start margin plus trunc(L * (value - minimum) / (maximum -
// minimum)) minus half the thumb, where L is the bar's length without its margins. For 0..7 at 3
// that is 10 + trunc(180 * 3 / 7) - 10 = 77. Across the axis the thumb is centred: (10 - 16) / 2 =
// -3.
TEST_F(SliderTest, ThumbStandsOnTheTrackPointOfTheValue)
{
    struct Case {
        const char* what;
        Shape shape;
        int32_t thumbLeft;  // relative to the slider's x (vertical: its top, relative to y)
        int32_t thumbTop;   // relative to y (vertical: its left, relative to x)
    };
    // The empty range would divide by zero in that formula, so it needs a case of its own. In the
    // reversed ranges both differences are negative and cancel, and the same formula holds.
    const Case cases[] = {
        // L = 180, trunc(180 * 128 / 255) = 90: left edge 10 + 90 - 10.
        {"0..255 at 128", {0, 0, 255, 128, 10, 10, 1}, 90, -3},
        {"10..20 at 15: the middle", {0, 10, 20, 15, 10, 10, 1}, 90, -3},
        {"255..0 at 255: the start", {0, 255, 0, 255, 10, 10, 1}, 0, -3},
        {"255..0 at 0: the end", {0, 255, 0, 0, 10, 10, 1}, 180, -3},
        {"an empty range stands at the start", {0, 50, 50, 50, 10, 10, 1}, 0, -3},
        {"an odd thumb: half its width cut toward zero", {0, 0, 255, 128, 10, 10, 2}, 90, -3},
        {"no margins", {0, 0, 100, 100, 0, 0, 1}, 190, -3},
        {"thirds truncate", {0, 0, 3, 1, 10, 10, 1}, 60, -3},
        {"sevenths truncate", {0, 0, 7, 3, 10, 10, 1}, 77, -3},
        {"a value past the range is taken as it is", {0, 0, 100, 150, 10, 10, 1}, 270, -3},
        {"vertical", {1, 0, 255, 128, 10, 10, 4}, 90, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDIBScrollCtrl* s = Make(0, c.shape);
        ASSERT_NE(s, nullptr);
        const DIBVERTEX& t = s->GetThumbVertex();
        const DIBVERTEX& b = s->GetBarVertex();
        EXPECT_EQ(b.pos[0].x, kX);
        EXPECT_EQ(b.pos[0].y, kY);
        if (c.shape.orientation == CDIBScrollCtrl::HORIZONTAL) {
            EXPECT_EQ(t.pos[0].x, kX + c.thumbLeft);
            EXPECT_EQ(t.pos[0].y, kY + c.thumbTop);
            // The far corner is the last pixel covered, 100 + 199, not the one after it.
            EXPECT_EQ(b.pos[2].x, kX + 199);
        } else {
            EXPECT_EQ(t.pos[0].y, kY + c.thumbLeft);
            EXPECT_EQ(t.pos[0].x, kX + c.thumbTop);
            EXPECT_EQ(b.pos[2].y, kY + 199);
        }
        // A starting value outside the range is kept, so 150 in 0..100 still reads 150.
        // SetScrollPos is what clamps.
        EXPECT_EQ(s->GetScrollPos(), c.shape.value);
        // Every row makes its slider as control 0, so the old one has to go first.
        mScreen.DeleteControl(0);
    }
}

// This is the way back from position to value: the cursor is held to the track, then the value is
// minimum + trunc((maximum - minimum) * offset / L). At 50 the offset is 40, and 255 * 40 / 180 =
// 56.67 gives 56. The two directions are not exact inverses: 128 puts the thumb's centre at 100,
// but a cursor at 100 stands for 127.
TEST_F(SliderTest, CursorPositionsStandForValues)
{
    struct Case {
        const char* what;
        Shape shape;
        int32_t along;  // cursor position along the axis, relative to the slider
        int32_t value;
    };
    // Truncation cuts the distance from the minimum, not the value. Backwards at the middle that
    // is 255 - 127 = 128, where the forward range gives 127. Margins of 100 and 100 leave no track
    // at all, and any division by its length must be avoided.
    const Case cases[] = {
        {"the middle of the track", {0, 0, 255, 0, 10, 10, 1}, 100, 127},
        {"left of the track", {0, 0, 255, 0, 10, 10, 1}, 5, 0},
        {"the track's start", {0, 0, 255, 0, 10, 10, 1}, 10, 0},
        {"a third of the way", {0, 0, 255, 0, 10, 10, 1}, 50, 56},
        {"the track's end", {0, 0, 255, 0, 10, 10, 1}, 190, 255},
        {"beyond the end", {0, 0, 255, 0, 10, 10, 1}, 400, 255},
        {"backwards: the start is the minimum", {0, 255, 0, 0, 10, 10, 1}, 10, 255},
        {"backwards: the end", {0, 255, 0, 0, 10, 10, 1}, 190, 0},
        {"backwards: the middle truncates toward the minimum", {0, 255, 0, 0, 10, 10, 1}, 100, 128},
        {"an empty range", {0, 50, 50, 50, 10, 10, 1}, 150, 50},
        {"a track of length 0", {0, 0, 255, 0, 100, 100, 1}, 150, 0},
        {"vertical", {1, 0, 255, 0, 10, 10, 4}, 100, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDIBScrollCtrl* s = Make(0, c.shape);
        ASSERT_NE(s, nullptr);
        if (c.shape.orientation == CDIBScrollCtrl::HORIZONTAL) {
            // The other coordinate is far off the slider and must not matter.
            EXPECT_EQ(s->CalcScrollPos(kX + c.along, -1000), c.value);
        } else {
            EXPECT_EQ(s->CalcScrollPos(-1000, kY + c.along), c.value);
        }
        mScreen.DeleteControl(0);
    }
}

TEST_F(SliderTest, SetScrollPosClampsIntoEitherOrderOfTheRange)
{
    struct Case {
        int32_t minimum, maximum, set, value;
    };
    // The limits are the smaller and the larger of the two ends, so 300 in 255..0 becomes 255.
    // Clamping with minimum as the lower limit would go wrong in the reversed rows.
    const Case cases[] = {{0, 255, 300, 255}, {255, 0, 300, 255}, {255, 0, -5, 0}, {0, 255, 17, 17}, {50, 50, 7, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " set " << c.set);
        CDIBScrollCtrl* s = Make(0, {0, c.minimum, c.maximum, 0, 10, 10, 1});
        ASSERT_NE(s, nullptr);
        // The flag is cleared first, so finding it set below is the work of SetScrollPos. In the
        // row that sets -5 the value stays 0, and both flags are still raised.
        s->SetUpdate(false);
        EXPECT_TRUE(s->SetScrollPos(c.set));
        EXPECT_EQ(s->GetScrollPos(), c.value);
        EXPECT_TRUE(s->IsUpdate());
        EXPECT_TRUE(s->IsClicked());
        mScreen.DeleteControl(0);
    }
}

TEST_F(SliderTest, ArrowsStepAlongTheAxisAndMoveTheFocusAcrossIt)
{
    enum Key { kUp, kDown, kLeft, kRight };
    struct Case {
        const char* what;
        Shape shape;
        Key key;
        int32_t value;  // after the key
        bool moved;     // the focus went to control 9
    };
    // Right and Down step toward the maximum end of the track, not toward the larger number: in
    // 255..0 Right takes 128 to 127. Left at 255 in that range is already at the start and stays
    // there.
    const Case cases[] = {
        {"Right steps up", {0, 0, 255, 128, 10, 10, 1}, kRight, 129, false},
        {"Left steps down", {0, 0, 255, 128, 10, 10, 1}, kLeft, 127, false},
        {"Right held at the maximum", {0, 0, 255, 255, 10, 10, 1}, kRight, 255, false},
        {"backwards, Right lowers", {0, 255, 0, 128, 10, 10, 1}, kRight, 127, false},
        {"backwards, Left at the minimum", {0, 255, 0, 255, 10, 10, 1}, kLeft, 255, false},
        {"vertical, Up at the minimum", {1, 0, 255, 0, 10, 10, 4}, kUp, 0, false},
        {"vertical, Down", {1, 0, 255, 0, 10, 10, 4}, kDown, 1, false},
        {"horizontal, Up moves the focus", {0, 0, 255, 128, 10, 10, 1}, kUp, 128, true},
        {"vertical, Left moves the focus", {1, 0, 255, 128, 10, 10, 4}, kLeft, 128, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DIBCTRLINFO base = gScrollCtrlInfo;
        // All four directions lead to control 9, so an arrow along the axis would visibly move the
        // focus if the slider did not use it itself.
        for (int d = 0; d < 4; ++d) base.jumpTbl[0][d] = 9;
        CDIBScrollCtrl* s = Make(0, c.shape, base);
        ASSERT_NE(s, nullptr);
        // The focus needs a real control to go to. This one is built by hand because Make() puts
        // everything at kX, kY.
        DIBCTRLINFO other = Record(gScrollCtrlInfo, "SLIDER", 9, 400, 100);
        for (int k = 0; k < 10; ++k) other.scroll.frames[k] = k < 5 ? 0 : 1;
        ASSERT_NE(mScreen.MakeControl(DIBCTRL_SCROLL, &other), nullptr);
        // A frame without keys follows the focus request, so that the slider has the focus by the
        // time the arrow comes.
        mScreen.SetForcusReq(0);
        Frame(mScreen, {});
        bool clicked = false;
        // The click report is read inside the frame through this hook, since it belongs to a
        // single frame.
        mScreen.afterMove = [&](PanelScreen& p) { clicked = p.GetCtrl(0)->IsClicked(); };
        Held h;
        h.up = c.key == kUp;
        h.down = c.key == kDown;
        h.left = c.key == kLeft;
        h.right = c.key == kRight;
        Frame(mScreen, h);
        // The hook refers to a local of this pass, so it must be gone before that variable is.
        mScreen.afterMove = nullptr;
        EXPECT_EQ(s->GetScrollPos(), c.value);
        // A step is reported in its own frame, even one held at an end.
        EXPECT_EQ(clicked, !c.moved);
        EXPECT_EQ(mScreen.GetCtrl(9)->IsForcus(), c.moved);
        EXPECT_EQ(s->IsForcus(), !c.moved);
        // Both controls and the focus have to be cleared before the next row can make 0 and 9
        // again.
        mScreen.Release();
        ASSERT_TRUE(mScreen.Initialize());
    }
}

TEST_F(SliderTest, DraggingFollowsTheCursorAlongTheAxis)
{
    CDIBScrollCtrl* s = Make(0, {0, 0, 255, 0, 10, 10, 1});
    ASSERT_NE(s, nullptr);
    // In the steps below the state is 0 with the cursor off the bar, 1 over it and 2 with the
    // button held on it. The lock lasts from press to release, even while the cursor is off the
    // bar.
    struct Step {
        const char* what;
        Held held;
        int32_t value;
        bool clicked;
        int32_t state;
        bool lock;
        std::vector<int> sounds;
    };
    // This is halfway down the bar, which is 10 high.
    const int y = kY + 5;
    const Step steps[] = {
        {"hover the bar", At(kX + 50, y), 0, false, 1, false, {2}},
        {"press on the track's middle: the value jumps, unreported", At(kX + 100, y, true), 127, false, 2, true, {}},
        {"drag to the end", At(kX + 190, y, true), 255, true, 2, true, {}},
        {"off the bar, along the axis", At(kX + 100, kY + 100, true), 127, true, 0, true, {}},
        {"held still: no change, no report", At(kX + 100, kY + 100, true), 127, false, 0, true, {}},
        {"back on the bar", At(kX + 50, y, true), 56, true, 2, true, {}},
        {"released on it: decided", At(kX + 50, y), 56, false, 1, false, {1}},
        {"reported a frame later", At(kX + 50, y), 56, true, 1, false, {}},
        {"and then no more", At(kX + 50, y), 56, false, 1, false, {}},
    };
    // The steps build on one another with the same slider, so their order matters: a drag is
    // reported only when the value differs from the frame before.
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        bool clicked = false;
        mScreen.afterMove = [&](PanelScreen& p) { clicked = p.GetCtrl(0)->IsClicked(); };
        Frame(mScreen, st.held);
        EXPECT_EQ(s->GetScrollPos(), st.value);
        EXPECT_EQ(clicked, st.clicked);
        EXPECT_EQ(s->GetState(), st.state);
        EXPECT_EQ(mScreen.IsLockInput(), st.lock);
        EXPECT_EQ(TakeSounds(), st.sounds);
    }
    mScreen.afterMove = nullptr;
    // The thumb was drawn where the value puts it: trunc(180 * 56 / 255) = 39.
    EXPECT_EQ(s->GetThumbVertex().pos[0].x, kX + 10 + 39 - 10);
}

TEST_F(SliderTest, DisabledSliderTakesNoPressAndEnableChangesOnlyOnAChange)
{
    DIBCTRLINFO base = gScrollCtrlInfo;
    base.enable = 0;
    CDIBScrollCtrl* s = Make(0, {0, 0, 255, 40, 10, 10, 1}, base);
    ASSERT_NE(s, nullptr);
    // A disabled slider has states of its own, 3 with the cursor away and 4 with it on the bar.
    EXPECT_EQ(s->GetState(), 3);
    Frame(mScreen, At(kX + 50, kY + 5));
    EXPECT_EQ(s->GetState(), 4);
    // Enabled, this press would set trunc(255 * 140 / 180) = 198. The value must stay 40 and the
    // input must not be locked.
    Frame(mScreen, At(kX + 150, kY + 5, true));
    EXPECT_EQ(s->GetScrollPos(), 40);
    EXPECT_FALSE(mScreen.IsLockInput());
    // The button is let go before the slider is enabled, so the last check sees a cursor that only
    // hovers.
    Frame(mScreen, At(kX + 150, kY + 5));
    s->SetUpdate(false);
    // The slider is disabled already, so this call must not ask for a redraw.
    s->SetEnable(false);
    EXPECT_FALSE(s->IsUpdate());
    s->SetEnable(true);
    EXPECT_EQ(s->GetState(), 1);
}

TEST_F(SliderTest, SaveRecordRoundTrips)
{
    // The range is reversed, the axis vertical and the margins unequal, so these fields differ
    // from the defaults of Shape and one that got lost is more likely to show.
    CDIBScrollCtrl* s = Make(3, {1, 255, 0, 77, 12, 8, 4});
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> bytes(CDIBScrollCtrl::kSaveBytes);
    // Save and Load return the position after the record, or null when the buffer is even one byte
    // too short.
    EXPECT_EQ(s->Save(bytes.data(), bytes.size() - 1), nullptr) << "a record that does not fit";
    EXPECT_EQ(s->Save(bytes.data(), bytes.size()), bytes.data() + bytes.size());
    // A control made without a record starts with ID 0, which lets the refused Load below be seen
    // to change nothing.
    auto* copy = static_cast<CDIBScrollCtrl*>(mScreen.MakeControl(DIBCTRL_SCROLL, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Load(bytes.data(), bytes.size() - 1), nullptr) << "a record cut short";
    EXPECT_EQ(copy->GetID(), 0) << "a refused record changes nothing";
    EXPECT_EQ(copy->Load(bytes.data(), bytes.size()), bytes.data() + bytes.size());
    EXPECT_EQ(copy->GetScrollPos(), 77);
    EXPECT_EQ(copy->GetID(), 3);
    const DIBVERTEX& a = s->GetThumbVertex();
    const DIBVERTEX& b = copy->GetThumbVertex();
    EXPECT_EQ(a.pos[0].x, b.pos[0].x);
    EXPECT_EQ(a.pos[0].y, b.pos[0].y);
    // The saved start margin is 12, so this is the start of the track and gives 255. With a margin
    // of 10 on both sides it would be 255 - trunc(255 * 2 / 180) = 253.
    EXPECT_EQ(copy->CalcScrollPos(0, kY + 12), 255);
}

}  // namespace
