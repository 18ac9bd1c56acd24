// The layer actions: their life cycle and the kinds 2DRot, Scroll, Raster, Rain and Fire, with
// expected values worked out by hand or with Python (the formulas of each kind in double
// precision, single-precision constants through struct.pack('<f')), and their save records.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/GameRandom.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBCamera.h"
#include "graphics/DIBFireEx.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "scenario/ActionParam.h"
#include "scenario/DIBSnrAction.h"
#include "support/LayerRig.h"

namespace {

// Each blended draw of a recording image, in order: who drew, and the depth of the quad's first
// corner.
struct Blend {
    std::string who;
    int z;
};
std::vector<Blend> gBlends;

class RecordingImage : public CDIBImage {
public:
    explicit RecordingImage(std::string name) : mName(std::move(name)) {}
    void StretchBltBlend(CDIBImage* dst, const DIBVERTEX* quad, bool smooth) override
    {
        gBlends.push_back({mName, quad->pos[0].z});
        CDIBImage::StretchBltBlend(dst, quad, smooth);
    }

private:
    std::string mName;
};

class RecordingSprite : public CDIBSprite {
public:
    void StretchBltBlend(CDIBImage* dst, const DIBVERTEX* quad, bool smooth) override
    {
        gBlends.push_back({"drop", quad->pos[0].z});
        CDIBSprite::StretchBltBlend(dst, quad, smooth);
    }
};

ActionParam Rot(int32_t period, int32_t loops, int32_t direction)
{
    ActionParam p;
    p.SetType(ActionParam::kRot2D);
    p.SetI32(ActionParam::kRotPeriod, period);
    p.SetI32(ActionParam::kRotLoops, loops);
    p.SetI32(ActionParam::kRotDirection, direction);
    return p;
}

ActionParam Scroll(int32_t duration, bool loop, bool spline, const std::vector<std::array<int32_t, 3>>& points)
{
    ActionParam p;
    p.SetType(ActionParam::kScroll);
    p.SetI32(ActionParam::kScrollDuration, duration);
    p.SetU8(ActionParam::kScrollLoop, loop ? 1 : 0);
    p.SetU8(ActionParam::kScrollSpline, spline ? 1 : 0);
    p.SetI32(ActionParam::kScrollCount, static_cast<int32_t>(points.size()));
    for (size_t i = 0; i < points.size() && i < 16; ++i) {
        p.SetScrollPoint(static_cast<int>(i), points[i][0], points[i][1], points[i][2]);
    }
    return p;
}

ActionParam Raster(int32_t period, int32_t fadeIn, int32_t fadeOut, int32_t amplitude, int32_t mode)
{
    ActionParam p;
    p.SetType(ActionParam::kRaster);
    p.SetI32(ActionParam::kRasterPeriod, period);
    p.SetI32(ActionParam::kRasterFadeIn, fadeIn);
    p.SetI32(ActionParam::kRasterFadeOut, fadeOut);
    p.SetI32(ActionParam::kRasterAmplitude, amplitude);
    p.SetI32(ActionParam::kRasterMode, mode);
    return p;
}

ActionParam Rain(int32_t fallTime, int32_t count, int32_t sway, int32_t wind, const char* sprite)
{
    ActionParam p;
    p.SetType(ActionParam::kRain);
    p.SetI32(ActionParam::kRainFallTime, fallTime);
    p.SetI32(ActionParam::kRainCount, count);
    p.SetI32(ActionParam::kRainSway, sway);
    p.SetI32(ActionParam::kRainWind, wind);
    p.SetRainSprite(sprite);
    return p;
}

ActionParam Fire(int32_t front)
{
    ActionParam p;
    p.SetType(ActionParam::kFire);
    p.SetI32(ActionParam::kFireSeedBase, 10000);
    p.SetI32(ActionParam::kFireSeedCentre, 400);
    p.SetI32(ActionParam::kFireSeedSpread, 800);
    p.SetI32(ActionParam::kFireFront, front);
    return p;
}

class SnrActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gBlends.clear();
        ASSERT_TRUE(page_.Create(800, 600));
        ASSERT_TRUE(square_.Create(100, 100));
        square_.FillFull(0xFF00FF00u);
        ASSERT_TRUE(camera_.Initialize());
    }

    // The draw request of a layer showing image at (x, y, z) in its own size, opaque unless told.
    ActionDrawInfo Info(CDIBImage* image, int32_t x = 0, int32_t y = 0, int32_t z = 0, uint8_t blend = 0)
    {
        return ActionDrawInfo{&page_,      x,     y, z,      image, image->GetWidth(), image->GetHeight(),
                              0xFFFFFFFFu, blend, 0, nullptr};
    }

    void Moves(CDIBSnrAction& a, int n, int tick)
    {
        rig_.fake.clock.tick = tick;
        for (int i = 0; i < n; ++i) a.Move(false);
    }

    static std::vector<uint8_t> Saved(const CDIBSnrAction& a)
    {
        std::vector<uint8_t> out(a.SaveSize());
        CLittleEndianWriter w(out.data(), out.size());
        EXPECT_TRUE(a.Save(w));
        EXPECT_EQ(w.Position(), out.size());
        return out;
    }

    static void ExpectCorners(const DIBVERTEX& q, const int (&xy)[4][2], const char* what)
    {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(q.pos[i].x, xy[i][0]) << what << " corner " << i;
            EXPECT_EQ(q.pos[i].y, xy[i][1]) << what << " corner " << i;
        }
    }

    layer_rig::LayerRig rig_;
    CDIBImage page_;
    CDIBImage square_;
    CDIBCamera camera_;
};

TEST_F(SnrActionTest, LifeCycleFlags)
{
    CDIBSnrAction a(&rig_.services);
    EXPECT_FALSE(a.IsSetup());
    ASSERT_TRUE(a.Setup(Rot(1000, 0, 0)));
    EXPECT_TRUE(a.IsSetup());
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(a.IsPlay());
    EXPECT_TRUE(a.Play());
    EXPECT_TRUE(a.IsActive() && a.IsPlay() && !a.IsStart());
    Moves(a, 1, 30);
    EXPECT_TRUE(a.IsStart());
    EXPECT_TRUE(a.IsUpdate());
    EXPECT_FALSE(a.Stop());
    EXPECT_TRUE(a.IsActive() && !a.IsPlay() && !a.IsEnd());
    Moves(a, 1, 30);
    EXPECT_FALSE(a.IsActive());
    EXPECT_TRUE(a.IsEnd());
    const int32_t stoodAt = a.GetElapsed();
    Moves(a, 3, 30);
    EXPECT_EQ(a.GetElapsed(), stoodAt) << "an inactive action does not move";
    a.Play();
    Moves(a, 1, 30);
    EXPECT_EQ(a.GetElapsed(), stoodAt + 30) << "Play resumes where it stood";
    a.Release();
    EXPECT_FALSE(a.IsSetup() || a.IsActive() || a.IsPlay() || a.IsStart());
    EXPECT_EQ(a.GetParam().GetI32(ActionParam::kRotPeriod), 1000) << "the block keeps its bytes";
}

// A quarter turn of a 100 x 100 square at (0, 0): counter-clockwise on screen takes the top-left
// corner to the bottom-left, clockwise to the top-right. The turned corners lie at 0 and 100.
TEST_F(SnrActionTest, Rot2DQuarterTurnCorners)
{
    struct Case {
        int direction;
        int corners[4][2];
    };
    const Case cases[] = {
        {0, {{0, 100}, {0, 0}, {100, 0}, {100, 100}}},
        {1, {{100, 0}, {100, 100}, {0, 100}, {0, 0}}},
    };
    for (const Case& c : cases) {
        CDIBSnrAction a(&rig_.services);
        ASSERT_TRUE(a.Setup(Rot(1000, 0, c.direction)));
        a.Play();
        Moves(a, 1, 250);
        a.Draw(Info(&square_));
        ExpectCorners(a.GetQuad(), c.corners, c.direction ? "clockwise" : "counter-clockwise");
    }
    // An eighth of a turn of a 200 x 100 layer at (50, 60).
    CDIBImage wide;
    ASSERT_TRUE(wide.Create(200, 100));
    CDIBSnrAction a(&rig_.services);
    ASSERT_TRUE(a.Setup(Rot(1000, 0, 0)));
    a.Play();
    Moves(a, 1, 125);
    a.Draw(Info(&wide, 50, 60));
    const int eighth[4][2] = {{44, 145}, {185, 4}, {256, 74}, {114, 216}};
    ExpectCorners(a.GetQuad(), eighth, "eighth turn");
}

TEST_F(SnrActionTest, Rot2DStopsUprightAfterItsTurns)
{
    CDIBSnrAction a(&rig_.services);
    ASSERT_TRUE(a.Setup(Rot(1000, 2, 0)));
    a.Play();
    Moves(a, 19, 100);
    EXPECT_TRUE(a.IsUpdate());
    EXPECT_EQ(a.GetTurns(), 1);
    Moves(a, 1, 100);
    EXPECT_EQ(a.GetTurns(), 2);
    EXPECT_EQ(a.GetElapsed(), 0);
    Moves(a, 1, 100);
    EXPECT_FALSE(a.IsUpdate()) << "no update once the turns are done";
    a.Draw(Info(&square_, 10, 20));
    const int upright[4][2] = {{10, 20}, {109, 20}, {109, 119}, {10, 119}};
    ExpectCorners(a.GetQuad(), upright, "upright");
}

// Scroll through (0, 0, 0), (100, 0, 0), (100, 100, 0) without spline stands at (100, 50, 0) at
// t = 0.75, whatever the layer's own position; without loop it stops at the last point, with loop
// it starts again at the first.
TEST_F(SnrActionTest, ScrollFollowsItsPolyline)
{
    const std::vector<std::array<int32_t, 3>> path = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}};
    CDIBSnrAction a(&rig_.services);
    ASSERT_TRUE(a.Setup(Scroll(1000, false, false, path)));
    a.Play();
    Moves(a, 1, 750);
    a.Draw(Info(&square_, 300, 300, 5));
    EXPECT_EQ(a.GetQuad().pos[0].x, 100);
    EXPECT_EQ(a.GetQuad().pos[0].y, 50);
    EXPECT_EQ(a.GetQuad().pos[0].z, 0);
    EXPECT_EQ(a.GetQuad().pos[2].x, 199);
    EXPECT_EQ(a.GetQuad().pos[2].y, 149);
    EXPECT_EQ(page_.GetPixels()[60 * 800 + 110], 0xFF00FF00u) << "drawn where the path is";
    EXPECT_EQ(page_.GetPixels()[310 * 800 + 310], 0u) << "not where the layer stands";

    Moves(a, 1, 750);
    EXPECT_TRUE(a.IsUpdate());
    Moves(a, 1, 30);
    EXPECT_FALSE(a.IsUpdate()) << "at its end without loop";
    a.Draw(Info(&square_));
    EXPECT_EQ(a.GetQuad().pos[0].x, 100);
    EXPECT_EQ(a.GetQuad().pos[0].y, 100);

    CDIBSnrAction looped(&rig_.services);
    ASSERT_TRUE(looped.Setup(Scroll(1000, true, false, path)));
    looped.Play();
    Moves(looped, 1, 750);
    Moves(looped, 1, 300);
    EXPECT_TRUE(looped.IsUpdate());
    looped.Draw(Info(&square_));
    EXPECT_EQ(looped.GetQuad().pos[0].x, 10) << "started again: 50 ms into the path, 10 units along";
    EXPECT_EQ(looped.GetQuad().pos[0].y, 0);

    // A spline through the same points passes through the middle one at t = 0.5.
    CDIBSnrAction curved(&rig_.services);
    ASSERT_TRUE(curved.Setup(Scroll(1000, false, true, path)));
    curved.Play();
    Moves(curved, 1, 500);
    curved.Draw(Info(&square_));
    EXPECT_EQ(curved.GetQuad().pos[0].x, 100);
    EXPECT_EQ(curved.GetQuad().pos[0].y, 0);
}

// Values the scripts never give: no division by zero, nothing endless, a block that cannot make
// its kind makes an empty action.
TEST_F(SnrActionTest, ScenarioValuesOutsideTheKindsContracts)
{
    struct Case {
        const char* name;
        ActionParam param;
        bool setUp;
    };
    ActionParam unknown;
    unknown.SetType(9);
    const Case cases[] = {
        {"2DRot period 0", Rot(0, 0, 0), true},
        {"2DRot period -5", Rot(-5, 3, 1), true},
        {"Scroll duration 0", Scroll(0, true, false, {{1, 2, 3}, {4, 5, 6}}), true},
        {"Scroll duration -1", Scroll(-1, false, true, {{1, 2, 3}, {4, 5, 6}}), true},
        {"Scroll without points", Scroll(1000, false, false, {}), false},
        {"Raster period 0", Raster(0, 0, 0, 10, 2), true},
        {"Raster fades below 0", Raster(100, -5, -5, 10, 1), true},
        {"Raster mode 7", Raster(100, 0, 0, 10, 7), true},
        {"Rain fall time 0", Rain(0, 10, 5, 0, "DROP"), false},
        {"Rain fall time -10", Rain(-10, 10, 5, 0, "DROP"), false},
        {"Rain without drops", Rain(1000, 0, 5, 0, "DROP"), false},
        {"Rain of too many drops", Rain(1000, CDIBSnrAction::kMaxRainDrops + 1, 5, 0, "DROP"), false},
        {"type 9", unknown, false},
    };
    rig_.WriteSolid("DROP", 2, 8, 0xFFFFFFFFu);
    for (const Case& c : cases) {
        CDIBSnrAction a(&rig_.services);
        EXPECT_EQ(a.Setup(c.param), c.setUp) << c.name;
        EXPECT_EQ(a.IsSetup(), c.setUp) << c.name;
        a.Play();
        Moves(a, 5, 30);
        a.Stop();
        Moves(a, 5, 30);
        a.Draw(Info(&square_, 10, 10));
        EXPECT_EQ(a.SaveSize(), Saved(a).size()) << c.name;
    }
    // A Scroll of more than 16 points keeps the first 16.
    std::vector<std::array<int32_t, 3>> many(16, {0, 0, 0});
    ActionParam p = Scroll(1000, false, false, many);
    p.SetI32(ActionParam::kScrollCount, 40);
    CDIBSnrAction a(&rig_.services);
    ASSERT_TRUE(a.Setup(p));
    EXPECT_EQ(a.GetParam().GetI32(ActionParam::kScrollCount), 16);
}

// Positions, sizes and kind values at the ends of their range draw without a fault (the
// sanitizer build checks the arithmetic): coordinates wrap as the 16-bit corners do.
TEST_F(SnrActionTest, ExtremeValuesDrawWithoutFault)
{
    rig_.WriteSolid("DROP", 2, 8, 0xFFFFFFFFu);
    ActionParam rot = Rot(INT32_MAX, INT32_MIN, 1);
    ActionParam scroll = Scroll(1, true, false, {{INT32_MAX, INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MAX, 0}});
    ActionParam raster = Raster(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, 2);
    ActionParam rain = Rain(INT32_MAX, 50, INT32_MAX, INT32_MIN, "DROP");
    ActionParam rainRight = Rain(1, 50, INT32_MIN, INT32_MAX, "DROP");
    ActionParam fire = Fire(1);
    fire.SetI32(ActionParam::kFireSeedBase, INT32_MAX);
    fire.SetI32(ActionParam::kFireSeedSpread, INT32_MIN);
    const ActionParam* params[] = {&rot, &scroll, &raster, &rain, &rainRight, &fire};
    const int32_t positions[][2] = {{INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {-70000, 70000}};
    for (const ActionParam* p : params) {
        CDIBSnrAction a(&rig_.services);
        a.Setup(*p);
        a.Play();
        // The fire steps every 10 ms of its tick: it takes a frame's tick.
        Moves(a, 3, p == &fire ? 30 : INT32_MAX / 2);
        for (const auto& at : positions) {
            // A wave of that amplitude folds every cell over the whole page: one draw will do.
            if (p == &raster && &at != &positions[0]) break;
            ActionDrawInfo info = Info(&square_, at[0], at[1], INT32_MIN, 1);
            if (p != &raster) {
                info.width = INT32_MAX;
                info.height = INT32_MIN;
            }
            a.Draw(info);
            info.camera = &camera_;
            a.Draw(info);
        }
        a.Stop();
        Moves(a, 2, 30);
    }
}

// At rest (amplitude in effect 0, here before Play) the grid is regular: a 200 x 100 layer of its
// own size is drawn cell by cell exactly as one plain draw of the part the grid covers. The grid's
// last point lies at trunc(50 x 3.98f) - 1 = 198 across and trunc(50 x 1.98f) - 1 = 98 down
// (Python); blended cells leave their right and bottom edges to their neighbours, copied cells
// include them.
TEST_F(SnrActionTest, RasterAtRestEqualsAPlainDraw)
{
    CDIBImage tex;
    ASSERT_TRUE(tex.Create(200, 100));
    for (int i = 0; i < 200 * 100; ++i) tex.GetPixels()[i] = 0x80000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    for (uint8_t blend : {uint8_t{1}, uint8_t{0}}) {
        CDIBSnrAction a(&rig_.services);
        ASSERT_TRUE(a.Setup(Raster(500, 0, 0, 10, 2)));
        page_.FillFull(0xFF102030u);
        a.Draw(Info(&tex, 0, 0, 0, blend));
        CDIBImage expected;
        ASSERT_TRUE(expected.Create(800, 600));
        expected.FillFull(0xFF102030u);
        if (blend) {
            tex.BltBlend(&expected, 0, 0, 0, 0, 198, 98, 0xFFFFFFFFu);
        } else {
            tex.Copy(&expected, 0, 0, 0, 0, 199, 99);
        }
        for (int i = 0; i < 800 * 600; ++i) {
            ASSERT_EQ(page_.GetPixels()[i], expected.GetPixels()[i])
                << (blend ? "blended" : "copied") << " at (" << i % 800 << ", " << i / 800 << ")";
        }
    }
}

// Mode 0 shifts each row sideways by trunc(10 sin theta_y); mode 1 shifts each column up and down
// and leaves the rows straight. Points (row, column) after one 30 ms move of a wave of period 500
// (1000 once doubled) and amplitude 10 without fade-in on an 800 x 600 layer, from Python.
TEST_F(SnrActionTest, RasterModesWaveRowsOrColumns)
{
    struct Point {
        int row, column;
        int mode0x, mode0y, mode1x, mode1y;
    };
    const Point points[] = {
        {3, 7, 112, 35, 111, 41},
        {0, 0, -1, 0, 0, -1},
        {20, 49, 790, 239, 783, 235},
        {50, 50, 794, 597, 797, 594},
    };
    CDIBImage big;
    ASSERT_TRUE(big.Create(800, 600));
    for (int mode : {0, 1}) {
        CDIBSnrAction a(&rig_.services);
        ASSERT_TRUE(a.Setup(Raster(500, 0, 0, 10, mode)));
        EXPECT_EQ(a.GetParam().GetI32(ActionParam::kRasterPeriod), 1000) << "doubled in place";
        a.Play();
        Moves(a, 1, 30);
        ASSERT_EQ(*a.GetRasterPhase(), 30);
        a.Draw(Info(&big));
        for (const Point& p : points) {
            const CDIBSnrAction::RasterPoint* g = a.GetRasterPoint(p.row, p.column);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->x, mode == 0 ? p.mode0x : p.mode1x) << "mode " << mode << " " << p.row << "," << p.column;
            EXPECT_EQ(g->y, mode == 0 ? p.mode0y : p.mode1y) << "mode " << mode << " " << p.row << "," << p.column;
        }
    }
}

// With fadeIn 0 the action starts in its first move and the wave runs at speed 1; with fadeIn 300
// the speed grows from 1 towards 2: phase steps of trunc(30 + elapsedIn / 10), and it starts in
// the move after elapsedIn reached 300. The stop fades the amplitude out and ends the action.
TEST_F(SnrActionTest, RasterFadesInAndOut)
{
    CDIBSnrAction quick(&rig_.services);
    ASSERT_TRUE(quick.Setup(Raster(5000, 0, 0, 10, 0)));
    quick.Play();
    Moves(quick, 1, 30);
    EXPECT_TRUE(quick.IsStart());
    Moves(quick, 2, 30);
    EXPECT_EQ(*quick.GetRasterPhase(), 90);

    CDIBSnrAction slow(&rig_.services);
    ASSERT_TRUE(slow.Setup(Raster(5000, 300, 90, 10, 0)));
    slow.Play();
    const int phases[] = {33, 69, 108};
    for (int expected : phases) {
        Moves(slow, 1, 30);
        EXPECT_EQ(*slow.GetRasterPhase(), expected);
    }
    Moves(slow, 7, 30);
    EXPECT_EQ(slow.GetRasterElapsedIn(), 300);
    EXPECT_FALSE(slow.IsStart());
    Moves(slow, 1, 30);
    EXPECT_TRUE(slow.IsStart());
    slow.Stop();
    Moves(slow, 3, 30);
    EXPECT_EQ(slow.GetRasterElapsedOut(), 90);
    EXPECT_TRUE(slow.IsActive());
    Moves(slow, 1, 30);
    EXPECT_FALSE(slow.IsActive());
    EXPECT_TRUE(slow.IsEnd());
}

// A blended raster touches each page pixel once per draw, also where its waving cells meet,
// whatever the colour; the next draw blends again. A uniform half-transparent layer over a
// uniform page leaves only two values: the page, and the page blended once.
TEST_F(SnrActionTest, RasterBlendsEachPixelOncePerDraw)
{
    CDIBImage tex;
    ASSERT_TRUE(tex.Create(800, 600));
    tex.FillFull(0x80C08040u);
    CDIBImage once;
    ASSERT_TRUE(once.Create(1, 1));
    once.FillFull(0xFF000000u);
    CDIBImage one;
    ASSERT_TRUE(one.Create(1, 1));
    one.FillFull(0x80C08040u);
    for (uint32_t colour : {0xFFFFFFFFu, 0xC0FF8080u}) {
        one.BltBlend(&once, 0, 0, 0, 0, 1, 1, colour);
        const uint32_t blendedOnce = once.GetPixels()[0];
        one.BltBlend(&once, 0, 0, 0, 0, 1, 1, colour);
        const uint32_t blendedTwice = once.GetPixels()[0];
        ASSERT_NE(blendedOnce, blendedTwice);
        once.FillFull(0xFF000000u);

        CDIBSnrAction a(&rig_.services);
        ASSERT_TRUE(a.Setup(Raster(400, 0, 0, 12, 2)));
        a.Play();
        Moves(a, 3, 30);
        page_.FillFull(0xFF000000u);
        ActionDrawInfo info = Info(&tex, 0, 0, 0, 1);
        info.colour = colour;
        a.Draw(info);
        int blended = 0;
        for (int i = 0; i < 800 * 600; ++i) {
            const uint32_t p = page_.GetPixels()[i];
            ASSERT_TRUE(p == 0xFF000000u || p == blendedOnce) << "pixel " << i << " = " << std::hex << p;
            blended += p == blendedOnce;
        }
        EXPECT_GT(blended, 400000);
        a.Draw(info);
        int twice = 0;
        for (int i = 0; i < 800 * 600; ++i) twice += page_.GetPixels()[i] == blendedTwice;
        EXPECT_GT(twice, 400000) << "the next draw blends again";
    }
}

// The blended raster draws the same bytes on every instruction set, for each of the two
// arithmetic variants; the variants differ.
TEST_F(SnrActionTest, RasterIsTheSameOnEveryPixelPath)
{
    CDIBImage tex;
    ASSERT_TRUE(tex.Create(800, 600));
    for (int i = 0; i < 800 * 600; ++i) tex.GetPixels()[i] = (i * 2654435761u) | (i % 7 == 0 ? 0u : 0x10000000u);
    std::vector<uint32_t> pictures[2][3];
    const SimdLevel levels[3] = {SimdLevel::kScalar, SimdLevel::kSSE2, SimdLevel::kAVX2};
    for (int plain = 0; plain < 2; ++plain) {
        for (int l = 0; l < 3; ++l) {
            SetForcePlainPixelPath(plain != 0);
            SetPixelSimdLimit(levels[l]);
            CDIBSnrAction a(&rig_.services);
            ASSERT_TRUE(a.Setup(Raster(400, 0, 0, 14, 2)));
            a.Play();
            Moves(a, 4, 30);
            page_.FillFull(0x80402010u);
            ActionDrawInfo info = Info(&tex, 3, -2, 0, 1);
            info.colour = 0xD0FFC0A0u;
            a.Draw(info);
            pictures[plain][l].assign(page_.GetPixels(), page_.GetPixels() + 800 * 600);
        }
    }
    SetForcePlainPixelPath(false);
    SetPixelSimdLimit(SimdLevel::kAVX2);
    for (int plain = 0; plain < 2; ++plain) {
        for (int l = 1; l < 3; ++l)
            EXPECT_EQ(pictures[plain][l], pictures[plain][0]) << "plain " << plain << " level " << l;
    }
    EXPECT_NE(pictures[0][0], pictures[1][0]);
}

// The first drops of a Rain from the generator seeded with 12345: five numbers each, in the order
// x, z, time, phase, scale (Python's model of the generator, floats through struct '<f').
TEST_F(SnrActionTest, RainFirstDropsFromASeededGenerator)
{
    rig_.WriteSolid("DROP", 2, 8, 0xFFFFFFFFu);
    struct Drop {
        int32_t x, z, time;
        uint32_t phase, scale;
    };
    const Drop drops[] = {{484, -64, -795, 0x3f490fdbu, 0x3f585f07u}, {305, 23, -413, 0x3ee79f93u, 0x3eed5cfbu}};
    for (int32_t wind : {0, 3, -3}) {
        GameSrand(12345);
        CDIBSnrAction a(&rig_.services);
        ASSERT_TRUE(a.Setup(Rain(1000, 10, 5, wind, "DROP")));
        ASSERT_TRUE(a.IsRainReady());
        EXPECT_EQ(a.GetRainCount(), 10);
        for (int i = 0; i < 2; ++i) {
            const CDIBSnrAction::RainDrop d = a.GetRainDrop(i);
            EXPECT_EQ(d.x, drops[i].x + (wind > 0 ? -400 : wind < 0 ? 400 : 0)) << i << " wind " << wind;
            EXPECT_EQ(d.y, -1000);
            EXPECT_EQ(d.z, drops[i].z);
            EXPECT_EQ(d.time, drops[i].time);
            EXPECT_EQ(std::bit_cast<uint32_t>(d.phase), drops[i].phase) << i;
            EXPECT_EQ(std::bit_cast<uint32_t>(d.scale), drops[i].scale) << i;
        }
    }
}

// Drops with index below count / 2 fall 3000 units per fall time, the others 5000; a drop
// restarts (waiting again) once y + trunc(3000 e) passes 600.
TEST_F(SnrActionTest, RainDropsFallAndRestart)
{
    rig_.WriteSolid("DROP", 2, 8, 0xFFFFFFFFu);
    GameSrand(777);
    CDIBSnrAction a(&rig_.services);
    ASSERT_TRUE(a.Setup(Rain(1000, 10, 0, 0, "DROP")));
    a.Play();
    int checked = 0;
    for (int frame = 0; frame < 60; ++frame) {
        std::vector<CDIBSnrAction::RainDrop> before;
        for (int i = 0; i < 10; ++i) before.push_back(a.GetRainDrop(i));
        Moves(a, 1, 30);
        for (int i = 0; i < 10; ++i) {
            const CDIBSnrAction::RainDrop d = a.GetRainDrop(i);
            const int32_t t = before[i].time + 30;
            const bool passed = -1000 + static_cast<int32_t>(t / 1000.0 * 3000.0) > 600;
            if (passed) {
                EXPECT_LE(d.time, 0) << "restarted, waiting";
                EXPECT_GT(d.time, -500);
            } else {
                EXPECT_EQ(d.time, t);
            }
        }
        gBlends.clear();
        RecordingImage layer("layer");
        ASSERT_TRUE(layer.Create(4, 4));
        page_.FillFull(0);
        a.Draw(Info(&layer, 0, 0, 0, 0));
        // Where each visible drop's top-left corner lies.
        for (int i = 0; i < 10; ++i) {
            const CDIBSnrAction::RainDrop d = a.GetRainDrop(i);
            // Drops that have only begun to fade in, lie far back or are very short may leave no
            // mark.
            if (d.time < 100 || d.z < -50 || d.scale < 0.2f) continue;
            const int32_t y = -1000 + static_cast<int32_t>((i < 5 ? 3000.0 : 5000.0) * (d.time / 1000.0));
            if (y >= 0 && y < 600 && d.x >= 0 && d.x < 800) {
                EXPECT_NE(page_.GetPixels()[y * 800 + d.x], 0u) << "drop " << i << " at " << d.x << "," << y;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 10);
}

// With blend, the drops sorted by depth (smaller first): the first half is drawn, then the
// layer's image, then the rest.
TEST_F(SnrActionTest, RainDrawsHalfTheDropsBehindTheLayer)
{
    auto* drop = new RecordingSprite;
    ASSERT_TRUE(drop->Create(2, 8));
    drop->FillFull(0xFFFFFFFFu);
    drop->MakeUniqueName();
    const std::string name = drop->GetName();
    ASSERT_TRUE(rig_.fake.images.AddImage(drop));
    CSpriteRef keep(&rig_.fake.images, drop, true);

    GameSrand(4242);
    CDIBSnrAction a(&rig_.services);
    ASSERT_TRUE(a.Setup(Rain(2000, 40, 10, 0, name.c_str())));
    a.Play();
    Moves(a, 30, 30);
    RecordingImage layer("layer");
    ASSERT_TRUE(layer.Create(800, 600));
    for (bool playing : {true, false}) {
        if (!playing) {
            a.Stop();
            Moves(a, 1, 30);
        }
        gBlends.clear();
        a.Draw(Info(&layer, 0, 0, 0, 1));
        if (!playing) {
            ASSERT_EQ(gBlends.size(), 1u) << "a stopped Rain draws the layer only";
            EXPECT_EQ(gBlends[0].who, "layer");
            break;
        }
        int layerAt = -1;
        std::vector<int> depths;
        for (size_t i = 0; i < gBlends.size(); ++i) {
            if (gBlends[i].who == "layer") {
                ASSERT_EQ(layerAt, -1);
                layerAt = static_cast<int>(i);
            } else {
                depths.push_back(gBlends[i].z);
            }
        }
        ASSERT_GE(depths.size(), 4u);
        EXPECT_EQ(layerAt, static_cast<int>(depths.size() / 2));
        for (size_t i = 1; i < depths.size(); ++i) EXPECT_LE(depths[i - 1], depths[i]) << i;
    }
}

// A Rain whose drop image cannot be read is set up without drops: nothing runs over drops that do
// not exist, its save and load keep it so, and a load that finds the image starts the drops.
TEST_F(SnrActionTest, RainWithoutItsDropImage)
{
    CDIBSnrAction a(&rig_.services);
    EXPECT_FALSE(a.Setup(Rain(1000, 20, 5, 1, "NODROP")));
    EXPECT_TRUE(a.IsSetup());
    EXPECT_FALSE(a.IsRainReady());
    ASSERT_FALSE(rig_.fake.errors.texts.empty());
    EXPECT_NE(rig_.fake.errors.texts.back().find("NODROP"), std::string::npos);
    a.Play();
    Moves(a, 3, 30);
    a.Draw(Info(&square_));
    EXPECT_EQ(page_.GetPixels()[50 * 800 + 50], 0xFF00FF00u) << "the layer is drawn";
    const std::vector<uint8_t> saved = Saved(a);
    ASSERT_EQ(saved.size(), CDIBSnrAction::kSaveSize + CDIBSnrAction::kRainTailSize);

    CDIBSnrAction loaded(&rig_.services);
    CLittleEndianReader in(saved.data(), saved.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_FALSE(loaded.IsRainReady());
    Moves(loaded, 3, 30);
    loaded.Draw(Info(&square_));

    // The same record naming a drop image that exists.
    rig_.WriteSolid("DROP", 2, 8, 0xFFFFFFFFu);
    std::vector<uint8_t> named = saved;
    std::memcpy(named.data() + CDIBSnrAction::kSaveSize + 4, "DROP", 5);
    CDIBSnrAction found(&rig_.services);
    CLittleEndianReader again(named.data(), named.size());
    ASSERT_TRUE(found.Load(again));
    EXPECT_TRUE(found.IsRainReady());
    EXPECT_EQ(found.GetRainCount(), 20);
    EXPECT_TRUE(found.IsPlay());
    Moves(found, 40, 30);
    found.Draw(Info(&square_));
}

// Fire under the layer (front 0) is covered by an opaque layer; over it (front 1) it shows.
TEST_F(SnrActionTest, FireBurnsUnderOrOverTheLayer)
{
    CDIBImage blue;
    ASSERT_TRUE(blue.Create(800, 150));
    blue.FillFull(0xFF0000FFu);
    for (int32_t front : {0, 1}) {
        GameSrand(99);
        CDIBSnrAction a(&rig_.services);
        ASSERT_TRUE(a.Setup(Fire(front)));
        a.Play();
        Moves(a, 5, 30);
        page_.FillFull(0);
        a.Draw(Info(&blue, 0, 300, 0, 0));
        int notBlue = 0;
        for (int y = 300; y < 450; ++y) {
            for (int x = 0; x < 800; ++x) notBlue += page_.GetPixels()[y * 800 + x] != 0xFF0000FFu;
        }
        if (front == 0) {
            EXPECT_EQ(notBlue, 0) << "under the layer";
        } else {
            EXPECT_GT(notBlue, 1000) << "over the layer";
        }
    }
}

// A loaded Fire burns its first second again: from the same generator state it is the fire a
// set-up makes, and it has burnt.
TEST_F(SnrActionTest, FireLoadRebuildsWithItsPreRun)
{
    GameSrand(5);
    CDIBSnrAction made(&rig_.services);
    ASSERT_TRUE(made.Setup(Fire(1)));
    const std::vector<uint8_t> saved = Saved(made);
    ASSERT_EQ(saved.size(), CDIBSnrAction::kSaveSize);
    GameSrand(5);
    CDIBSnrAction loaded(&rig_.services);
    CLittleEndianReader in(saved.data(), saved.size());
    ASSERT_TRUE(loaded.Load(in));
    ASSERT_NE(loaded.GetFire(), nullptr);
    int64_t heat = 0;
    for (int row = 0; row < CDIBFire::kFieldHeight; ++row) {
        for (int column = 0; column < CDIBFire::kFieldWidth; ++column) {
            ASSERT_EQ(loaded.GetFire()->GetHeat(row, column), made.GetFire()->GetHeat(row, column));
            heat += loaded.GetFire()->GetHeat(row, column);
        }
    }
    EXPECT_GT(heat, 0);
}

// Save -> load -> save gives the same bytes for each kind, and the loaded action goes on where the
// saved one stood.
TEST_F(SnrActionTest, RecordsRoundTrip)
{
    rig_.WriteSolid("DROP", 2, 8, 0xFFFFFFFFu);
    struct Case {
        const char* name;
        ActionParam param;
        size_t size;
    };
    const Case cases[] = {
        {"2DRot", Rot(1000, 3, 1), 217 + 8},
        {"Scroll", Scroll(900, true, true, {{0, 0, 0}, {50, 60, 70}, {-5, 5, 0}}), 217 + 4},
        {"Raster", Raster(300, 60, 90, 8, 1), 217 + 12},
        {"Rain", Rain(1500, 12, 4, -2, "DROP"), 217 + 68},
        {"Fire", Fire(0), 217},
    };
    for (const Case& c : cases) {
        CDIBSnrAction a(&rig_.services);
        ASSERT_TRUE(a.Setup(c.param)) << c.name;
        a.Play();
        Moves(a, 7, 30);
        const std::vector<uint8_t> first = Saved(a);
        EXPECT_EQ(first.size(), c.size) << c.name;
        CDIBSnrAction b(&rig_.services);
        CLittleEndianReader in(first.data(), first.size());
        ASSERT_TRUE(b.Load(in)) << c.name;
        EXPECT_EQ(in.Position(), first.size());
        EXPECT_EQ(Saved(b), first) << c.name;
        if (c.param.GetType() == ActionParam::kRot2D) {
            Moves(a, 1, 30);
            Moves(b, 1, 30);
            EXPECT_EQ(a.GetElapsed(), b.GetElapsed());
            EXPECT_EQ(a.GetTurns(), b.GetTurns());
        }
    }
}

}  // namespace
