// The back buffer's marks: what a frame presents is the union of its own and the last frame's
// marks, clamped to the screen.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/ScreenSurface.h"
#include "platform/Services.h"
#include "platform/headless/headless_window.h"

namespace {

using platform::Rect;

// Checks which rectangles a surface will present after marks are added, frames advance and the
// region is built, and what presenting then does to the window and the image. Marks go in with
// inclusive right and bottom edges, while the built list has exclusive ones. The list is read only
// after BuildRgnData, and a null region counts as an empty list.
std::vector<Rect> Listed(const CScreenSurface& s)
{
    return s.GetRgnData() ? s.GetRgnData()->rects : std::vector<Rect>{};
}

// Order matters: the same rectangles listed in another sequence do not compare equal.
bool Same(const std::vector<Rect>& a, const std::vector<Rect>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom) {
            return false;
        }
    }
    return true;
}

TEST(ScreenSurface, RectangleIsClampedAndWrittenBack)
{
    CScreenSurface s;
    ASSERT_TRUE(s.Initialize(nullptr));
    Rect r{-10, -10, 900, 700};
    s.AddRect(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // The caller's rectangle is inclusive, so 900 becomes 799 here and 800 in the built list.
    EXPECT_EQ(r.right, 799);
    EXPECT_EQ(r.bottom, 599);
    s.BuildRgnData();
    EXPECT_TRUE(Same(Listed(s), {Rect{0, 0, 800, 600}}));
}

TEST(ScreenSurface, TwoFramesOfMarks)
{
    CScreenSurface s;
    ASSERT_TRUE(s.Initialize(nullptr));
    Rect a{10, 10, 19, 19};  // inclusive
    s.AddRect(&a);
    s.BuildRgnData();
    EXPECT_TRUE(Same(Listed(s), {Rect{10, 10, 20, 20}}));

    s.NextFrame(30);  // marks nothing: still presents the last frame's marks
    s.BuildRgnData();
    EXPECT_TRUE(Same(Listed(s), {Rect{10, 10, 20, 20}}));

    s.NextFrame(30);  // and the frame after that presents nothing
    s.BuildRgnData();
    EXPECT_TRUE(Listed(s).empty());

    Rect b{100, 0, 109, 9};
    s.AddRect(&b);
    // Moves b into the last frame's marks although no region was built for it.
    s.NextFrame(30);
    Rect c{0, 0, 9, 9};
    s.AddRect(&c);
    s.BuildRgnData();
    // The current frame's c is expected before the older b, each kept as its own rectangle.
    EXPECT_TRUE(Same(Listed(s), {Rect{0, 0, 10, 10}, Rect{100, 0, 110, 10}}));
}

TEST(ScreenSurface, QuadMarksItsOnScreenBoundingBox)
{
    CScreenSurface s;
    ASSERT_TRUE(s.Initialize(nullptr));
    DIBVERTEX q{};
    q.pos[0] = {-50, 500, 0};
    q.pos[1] = {900, 480, 0};
    q.pos[2] = {850, 700, 0};
    q.pos[3] = {-20, 650, 0};
    s.AddQuad(&q);
    s.BuildRgnData();
    // x spans -50 to 900 and is cut to 0 to 800; y spans 480 to 700 and is cut to 480 to 600.
    EXPECT_TRUE(Same(Listed(s), {Rect{0, 480, 800, 600}}));
}

// Presenting sends the union to the window; with AlphaFlip the alpha bytes are cleared first.
TEST(ScreenSurface, PresentsTheUnionAndClearsAlphaWhenAsked)
{
    platform::Install(platform::MakeHeadlessServices(true));
    auto& window = static_cast<platform::HeadlessWindow&>(*platform::Get().window);
    window.SetEcho(false);
    ASSERT_TRUE(window.Create(platform::WindowDesc{}));
    for (bool flip : {false, true}) {
        CScreenSurface s;
        ASSERT_TRUE(s.Initialize(&window));
        s.SetAlphaFlip(flip);
        s.GetImage()->FillFull(0x80123456u);
        // Inclusive edges make this a single pixel, so its right neighbour must stay black.
        Rect r{5, 5, 5, 5};
        s.AddRect(&r);
        s.Present();
        EXPECT_EQ(window.Frame()[5 * 800 + 5], 0xFF123456u);
        EXPECT_EQ(window.Frame()[5 * 800 + 6], 0xFF000000u) << "outside the marks nothing is presented";
        // Pixel 0 lies outside the mark, so the clearing has to reach beyond the presented area.
        EXPECT_EQ(s.GetImage()->GetPixels()[0], flip ? 0x00123456u : 0x80123456u);
    }
    platform::Uninstall();
}

}  // namespace
