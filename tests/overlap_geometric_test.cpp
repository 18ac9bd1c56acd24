// The geometric transitions (Rotate, Twist, Bound, Kacchin) and the 3-D ones (Glass, RotDoor):
// their geometry at chosen instants, what they draw in both arithmetic variants, the random
// numbers they draw, and scenario values that would divide by zero or overflow.
//
// Corner positions that depend on single-precision rounding were worked out with an independent
// model that rounds every operation to single precision (products, sums, quotients, square
// roots) and takes sine, cosine and arc tangent correctly rounded.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/GameRandom.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "graphics/OverlapGeometricState.h"
#include "support/PixelCheck.h"
#include "support/TransitionFixture.h"

namespace {

using transition_fixture::PixelPathGuard;

using pixelcheck::Hex;

constexpr int32_t kW = 800;
constexpr int32_t kH = 600;
constexpr double kPiD = 3.14159265358979323846;
constexpr uint32_t kSentinel = 0x12345678u;
constexpr uint32_t kOld = 0xFF404040u;
constexpr uint32_t kNew = 0xFFC0A080u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

using PixelFn = std::function<uint32_t(int32_t, int32_t)>;

// Runs fn (plain) under both arithmetic variants, each on the scalar and the widest instruction set.
void ForEachVariant(const std::function<void(bool)>& fn)
{
    PixelPathGuard guard;
    for (const bool plain : {false, true}) {
        for (const SimdLevel level : {SimdLevel::kScalar, SimdLevel::kAVX2}) {
            SetForcePlainPixelPath(plain);
            SetPixelSimdLimit(level);
            SCOPED_TRACE(std::string(plain ? "plain" : "MMX") + (level == SimdLevel::kScalar ? ", scalar" : ", avx2"));
            fn(plain);
        }
    }
}

void Fill(CDIBImage& img, const PixelFn& pixel)
{
    for (int32_t y = 0; y < img.GetHeight(); ++y) {
        for (int32_t x = 0; x < img.GetWidth(); ++x) {
            img.GetPixels()[y * img.GetWidth() + x] = pixel(x, y);
        }
    }
}

uint32_t At(const CDIBImage& img, int32_t x, int32_t y) { return img.GetPixels()[y * img.GetWidth() + x]; }

// Every pixel against its expected value; one failure names the first difference and the count.
void ExpectImage(const CDIBImage& img, const PixelFn& expected)
{
    int64_t wrong = 0;
    std::string first;
    for (int32_t y = 0; y < img.GetHeight(); ++y) {
        for (int32_t x = 0; x < img.GetWidth(); ++x) {
            const uint32_t want = expected(x, y);
            const uint32_t got = At(img, x, y);
            if (got != want && wrong++ == 0) {
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(got) + ", expected " +
                        Hex(want);
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "first difference at " << first;
}

// A picture whose pixel names its own position: B, G, R hold (y << 10) | x.
uint32_t Coded(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(y) << 10 | static_cast<uint32_t>(x); }

// A picture of four coloured quadrants, to tell how it is turned.
uint32_t Quadrant(int32_t x, int32_t y)
{
    if (y < kH / 2) {
        return x < kW / 2 ? kRed : kGreen;
    }
    return x < kW / 2 ? kBlue : kWhite;
}

struct Corner {
    int32_t x;
    int32_t y;
};

void ExpectCorners(const DIBVERTEX& q, const std::vector<Corner>& expected)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.pos[i].x, expected[i].x) << "corner " << i;
        EXPECT_EQ(q.pos[i].y, expected[i].y) << "corner " << i;
    }
}

// The generator advanced n times from seed, as an independent copy of its recurrence.
uint32_t SeedAfter(uint32_t seed, int n)
{
    for (int i = 0; i < n; ++i) {
        seed = seed * 214013u + 2531011u;
    }
    return seed;
}

// The pictures and the target of one transition, 800 x 600 as in the game.
class GeometricOverlap : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFrom.Create(kW, kH));
        ASSERT_TRUE(mTo.Create(kW, kH));
        ASSERT_TRUE(mTarget.Create(kW, kH));
    }

    // Starts the kind, moves it to elapsed and draws it onto a target full of the sentinel.
    void DrawAt(int32_t elapsed)
    {
        if (elapsed > 0) {
            mOverlap.Move(elapsed);
        }
        mTarget.FillFull(kSentinel);
        mOverlap.Draw(&mTarget);
    }

    CDIBImage mFrom;
    CDIBImage mTo;
    CDIBImage mTarget;
    CDIBOverlap mOverlap;
};

// ---- 5 Rotate ----

struct RotateCase {
    int32_t mode;
    int32_t elapsed;  // of 1000
    std::vector<Corner> corners;
};

TEST(OverlapRotateGeometry, QuadGrowsFromTheCentreWhileTurning)
{
    const RotateCase cases[] = {
        // Collapsed to the centre at the start.
        {0, 0, {{400, 300}, {400, 300}, {400, 300}, {400, 300}}},
        // A quarter turn counter-clockwise: the top-left corner is at the bottom left.
        {0, 250, {{325, 399}, {325, 201}, {475, 200}, {475, 399}}},
        // Clockwise: it is at the top right.
        {1, 250, {{475, 200}, {475, 399}, {326, 400}, {325, 201}}},
        // Half-way: half size, upside down, either way round.
        {0, 500, {{600, 450}, {200, 450}, {201, 150}, {599, 150}}},
        {1, 500, {{600, 450}, {200, 450}, {201, 150}, {599, 150}}},
        // Other modes turn as mode 0.
        {7, 250, {{325, 399}, {325, 201}, {475, 200}, {475, 399}}},
        // The end in single precision: the float angle of the top-left corner leaves it one
        // column in, and the top-right corner's angle, turned by 2pi and back, one column short.
        {0, 1000, {{1, 0}, {799, 0}, {800, 600}, {0, 600}}},
    };
    for (const RotateCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.elapsed));
        OverlapRotateEffect e;
        e.Prepare(c.mode);
        const DIBVERTEX q = e.Quad(c.elapsed, 1000, kW, kH, kW, kH);
        ExpectCorners(q, c.corners);
        EXPECT_EQ(q.tex[0].u, 0);
        EXPECT_EQ(q.tex[0].v, 0);
        EXPECT_EQ(q.tex[2].u, kW - 1);
        EXPECT_EQ(q.tex[2].v, kH - 1);
        EXPECT_EQ(q.color, 0xFFFFFFFFu);
        for (const auto& p : q.pos) {
            EXPECT_EQ(p.z, 0);
        }
    }
}

TEST(OverlapRotateGeometry, ModesOtherThanTheTwoAreKeptAsZero)
{
    OverlapRotateEffect e;
    e.Prepare(3);
    EXPECT_EQ(e.mode, 0);
    e.Prepare(1);
    EXPECT_EQ(e.mode, 1);
}

TEST_F(GeometricOverlap, RotateDrawsTheTurnedPictureOverTheOldOne)
{
    mFrom.FillFull(kOld);
    Fill(mTo, Quadrant);
    struct Probe {
        int32_t x;
        int32_t y;
        uint32_t colour;
    };
    struct Case {
        int32_t mode;
        int32_t elapsed;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {0, 0, {{400, 300, kRed}, {399, 300, kOld}, {401, 300, kOld}, {400, 299, kOld}, {0, 0, kOld}}},
        {0, 250, {{340, 215, kGreen}, {460, 385, kBlue}, {340, 385, kRed}, {460, 215, kWhite}, {320, 300, kOld}}},
        {1, 250, {{340, 215, kBlue}, {460, 385, kGreen}, {340, 385, kWhite}, {460, 215, kRed}, {700, 500, kOld}}},
        {0, 500, {{250, 200, kWhite}, {550, 400, kRed}, {550, 200, kBlue}, {250, 400, kGreen}, {150, 300, kOld}}},
        {0, 1000, {{100, 100, kRed}, {700, 100, kGreen}, {100, 500, kBlue}, {700, 500, kWhite}, {0, 599, kBlue}}},
    };
    ForEachVariant([&](bool) {
        for (const Case& c : cases) {
            SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.elapsed));
            mOverlap.InitRotate(&mFrom, &mTo, 1000, c.mode);
            DrawAt(c.elapsed);
            for (const Probe& p : c.probes) {
                EXPECT_EQ(Hex(At(mTarget, p.x, p.y)), Hex(p.colour)) << "at (" << p.x << ", " << p.y << ")";
            }
            mOverlap.Release();
        }
    });
}

// ---- 7 Twist ----

using TwistGrid = OverlapTwistEffect::Point[OverlapTwistEffect::kPoints * OverlapTwistEffect::kPoints];

TEST(OverlapTwistGeometry, GridAtTheStartLeavesStripsOnTheRightAndAtTheBottom)
{
    OverlapTwistEffect e;
    static TwistGrid grid;
    e.Grid(0.0f, grid);
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    int32_t maxU = INT32_MIN, maxV = INT32_MIN, minU = INT32_MAX, minV = INT32_MAX;
    for (const auto& p : grid) {
        minX = std::min<int32_t>(minX, p.x);
        maxX = std::max<int32_t>(maxX, p.x);
        minY = std::min<int32_t>(minY, p.y);
        maxY = std::max<int32_t>(maxY, p.y);
        minU = std::min<int32_t>(minU, p.u);
        maxU = std::max<int32_t>(maxU, p.u);
        minV = std::min<int32_t>(minV, p.v);
        maxV = std::max<int32_t>(maxV, p.v);
    }
    EXPECT_EQ(minX, -7);
    EXPECT_EQ(maxX, 775);
    EXPECT_EQ(minY, -5);
    EXPECT_EQ(maxY, 581);
    EXPECT_EQ(minU, 0);
    EXPECT_EQ(maxU, 783);
    EXPECT_EQ(minV, 0);
    EXPECT_EQ(maxV, 587);
    EXPECT_EQ(grid[0].x, -7);
    EXPECT_EQ(grid[0].y, -5);
    EXPECT_EQ(grid[49 * 50 + 49].x, 775);
    EXPECT_EQ(grid[49 * 50 + 49].y, 581);
}

// Every point against a double-precision reference of the grid: the point at (j - 25.5, i - 25.5)
// turned by its distance over the corner radius times 4 pi t (or not at all), shrunk by 1 - t and
// scaled by 15.98 and 11.98. Single precision keeps every point within a pixel of it.
void ExpectTwistGrid(int32_t mode, float t)
{
    OverlapTwistEffect e;
    e.mode = mode;
    static TwistGrid grid;
    e.Grid(t, grid);
    const bool turns = mode == 0 || mode == 1;
    const double s = 1.0 - t;
    int wrong = 0;
    for (int i = 0; i < 50; ++i) {
        for (int j = 0; j < 50; ++j) {
            const double px = j - 25.5;
            const double py = i - 25.5;
            const double len = std::hypot(px, py);
            const double a = std::atan2(py, px) + (turns ? len / std::sqrt(1250.0) * 4.0 * kPiD * t : 0.0);
            const double x = len * std::cos(a) * 15.98 * s + 400.0;
            const double y = len * std::sin(a) * 11.98 * s + 300.0;
            const auto& p = grid[i * 50 + j];
            if (std::abs(p.x - x) > 1.0 || std::abs(p.y - y) > 1.0) {
                if (wrong++ < 5) {
                    ADD_FAILURE() << "point (" << i << ", " << j << ") at (" << p.x << ", " << p.y
                                  << "), expected near (" << x << ", " << y << ")";
                }
            }
            EXPECT_EQ(p.u, static_cast<int32_t>(j * 15.98f));
            EXPECT_EQ(p.v, static_cast<int32_t>(i * 11.98f));
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(OverlapTwistGeometry, PointsTurnByTheirDistanceFromTheCentre)
{
    for (const int32_t mode : {0, 1}) {
        for (const float t : {0.25f, 0.5f, 0.9f}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " at " + std::to_string(t));
            ExpectTwistGrid(mode, t);
        }
    }
}

TEST(OverlapTwistGeometry, OtherModesShrinkWithoutTurning)
{
    for (const float t : {0.0f, 0.5f, 0.75f}) {
        SCOPED_TRACE(t);
        ExpectTwistGrid(5, t);
    }
}

TEST_F(GeometricOverlap, TwistUncoversTheNewPicture)
{
    mFrom.FillFull(kOld);
    mTo.FillFull(kNew);
    ForEachVariant([&](bool) {
        {
            SCOPED_TRACE("start");
            mOverlap.InitTwist(&mFrom, &mTo, 1000, 0);
            DrawAt(0);
            ExpectImage(mTarget, [](int32_t x, int32_t y) { return x <= 775 && y <= 581 ? kOld : kNew; });
        }
        {
            // Mode 5 half-way: the untwisted grid from (196, 147) to (587, 440).
            SCOPED_TRACE("mode 5 half-way");
            mOverlap.InitTwist(&mFrom, &mTo, 1000, 5);
            DrawAt(500);
            ExpectImage(mTarget, [](int32_t x, int32_t y) {
                return x >= 196 && x <= 587 && y >= 147 && y <= 440 ? kOld : kNew;
            });
        }
        {
            SCOPED_TRACE("end");
            mOverlap.InitTwist(&mFrom, &mTo, 1000, 0);
            DrawAt(1000);
            ExpectImage(mTarget, [](int32_t, int32_t) { return kNew; });
        }
    });
}

TEST_F(GeometricOverlap, TwistSamplesTheOldPictureAtTheGridSources)
{
    Fill(mFrom, Coded);
    mTo.FillFull(kNew);
    mOverlap.InitTwist(&mFrom, &mTo, 1000, 0);
    DrawAt(0);
    // At the start every cell is an unturned rectangle; the cell of point (0, 0) begins at (-7, -5)
    // and samples from (0, 0), so the target's first visible pixel shows about source (7, 5).
    const uint32_t p = At(mTarget, 0, 0) & 0xFFFFFFu;
    EXPECT_NEAR(static_cast<int>(p & 0x3FF), 7, 1);
    EXPECT_NEAR(static_cast<int>(p >> 10), 5, 1);
    const uint32_t q = At(mTarget, 775, 581) & 0xFFFFFFu;
    // The grid's last sources are (783, 587): the old picture's right and bottom strips are not shown.
    EXPECT_NEAR(static_cast<int>(q & 0x3FF), 783, 1);
    EXPECT_NEAR(static_cast<int>(q >> 10), 587, 1);
}

// ---- 8 Bound ----

TEST(OverlapBoundGeometry, OffsetSwingsToTheVectorAndBack)
{
    struct Case {
        float t;
        int32_t mode;
        int32_t count;
        int32_t dx;
        int32_t dy;
        float x;
        float y;
    };
    const Case cases[] = {
        {0.0f, 0, 1, 100, 0, 0.0f, 0.0f},
        {0.25f, 0, 1, 100, 0, 50.0f, 0.0f},
        {0.5f, 0, 1, 100, 0, 100.0f, 0.0f},
        {0.75f, 0, 1, 100, 0, 50.0f, 0.0f},
        {1.0f, 0, 1, 100, 0, 0.0f, 0.0f},
        // Two swings: at a quarter the first is at its far end.
        {0.25f, 0, 2, 100, 0, 100.0f, 0.0f},
        // Along a 3-4-5 vector.
        {0.25f, 0, 1, 30, 40, 15.0f, 20.0f},
        // Dying down to half: 100 * (1 - 0.5 * 0.5).
        {0.5f, 10, 1, 100, 0, 75.0f, 0.0f},
        {0.5f, 11, 3, -60, 80, -45.0f, 60.0f},
        // No swings: in place throughout.
        {0.4f, 0, 0, 100, 0, 0.0f, 0.0f},
        // No vector: in place throughout instead of dividing by its zero length.
        {0.3f, 0, 1, 0, 0, 0.0f, 0.0f},
        {0.3f, 10, 5, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("t " + std::to_string(c.t) + " mode " + std::to_string(c.mode) + " count " +
                     std::to_string(c.count) + " (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) + ")");
        OverlapBoundEffect e;
        e.mode = c.mode;
        e.count = c.count;
        e.dx = c.dx;
        e.dy = c.dy;
        float x = -1.0f;
        float y = -1.0f;
        e.Offset(c.t, &x, &y);
        EXPECT_NEAR(x, c.x, 1e-4f);
        EXPECT_NEAR(y, c.y, 1e-4f);
    }
}

TEST_F(GeometricOverlap, BoundMovesTheNewPictureAndLeavesTheRestAlone)
{
    Fill(mTo, Coded);
    mFrom.FillFull(kOld);
    ForEachVariant([&](bool) {
        {
            SCOPED_TRACE("a quarter: 50 to the right");
            mOverlap.InitBound(&mFrom, &mTo, 1000, 0, 1, 100, 0);
            DrawAt(250);
            ExpectImage(mTarget, [](int32_t x, int32_t y) { return x < 50 ? kSentinel : Coded(x - 50, y); });
        }
        {
            SCOPED_TRACE("up and to the left");
            mOverlap.InitBound(&mFrom, &mTo, 1000, 0, 1, -30, -40);
            DrawAt(250);  // (-15, -20)
            ExpectImage(mTarget, [](int32_t x, int32_t y) {
                return x >= kW - 15 || y >= kH - 20 ? kSentinel : Coded(x + 15, y + 20);
            });
        }
        {
            SCOPED_TRACE("end");
            mOverlap.InitBound(&mFrom, &mTo, 1000, 10, 3, 100, 70);
            DrawAt(1000);
            ExpectImage(mTarget, Coded);
        }
        {
            SCOPED_TRACE("other modes");
            mOverlap.InitBound(&mFrom, &mTo, 1000, 3, 1, 100, 0);
            DrawAt(250);
            ExpectImage(mTarget, [](int32_t, int32_t) { return kSentinel; });
        }
    });
}

TEST_F(GeometricOverlap, BoundStretchSpreadsTheOffsetOverBothSides)
{
    // Vertical stripes of 100 source columns each.
    Fill(mTo, [](int32_t x, int32_t) { return 0xFF000000u | static_cast<uint32_t>(x / 100); });
    mFrom.FillFull(kOld);
    ForEachVariant([&](bool) {
        mOverlap.InitBound(&mFrom, &mTo, 1000, 1, 1, 100, 0);
        DrawAt(500);
        // Offset 100: the picture spans x = -50 .. 850, 901 columns for 800, and covers the target.
        for (int32_t x = 0; x < kW; ++x) {
            ASSERT_NE(At(mTarget, x, 300), kSentinel) << x;
        }
        for (int32_t stripe = 1; stripe < 8; ++stripe) {
            int32_t edge = -1;
            for (int32_t x = 1; x < kW; ++x) {
                if ((At(mTarget, x, 300) & 0xFF) == static_cast<uint32_t>(stripe) &&
                    (At(mTarget, x - 1, 300) & 0xFF) == static_cast<uint32_t>(stripe - 1)) {
                    edge = x;
                }
            }
            EXPECT_NEAR(edge, -50 + stripe * 100 * 901.0 / 800.0, 2.0) << "stripe " << stripe;
        }
        // Vertically unchanged: rows 0 .. 600 for 600, so no row is missing.
        EXPECT_EQ(At(mTarget, 400, 0) & 0xFF, 3u);
        EXPECT_EQ(At(mTarget, 400, 599) & 0xFF, 3u);
        mOverlap.Release();
    });
}

TEST_F(GeometricOverlap, BoundWithExtremeScenarioValuesStaysDefined)
{
    mFrom.FillFull(kOld);
    mTo.FillFull(kNew);
    const int32_t values[][3] = {
        {INT32_MAX, INT32_MAX, INT32_MIN}, {INT32_MIN, 1, 0}, {1, INT32_MIN, INT32_MIN}, {-3, 100, 50}};
    for (const auto& v : values) {
        for (const int32_t mode : {0, 1, 10, 11}) {
            SCOPED_TRACE(std::to_string(mode) + ": " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
                         std::to_string(v[2]));
            OverlapBoundEffect e;
            e.mode = mode;
            e.count = v[0];
            e.dx = v[1];
            e.dy = v[2];
            for (const float t : {0.0f, 0.3f, 0.999f, 1.0f}) {
                float x = 0.0f;
                float y = 0.0f;
                e.Offset(t, &x, &y);
                EXPECT_FALSE(std::isnan(x));
                EXPECT_FALSE(std::isnan(y));
            }
            mOverlap.InitBound(&mFrom, &mTo, 1000, mode, v[0], v[1], v[2]);
            DrawAt(300);
            mOverlap.Release();
        }
    }
}

// ---- 9 Kacchin ----

TEST(OverlapKacchinGeometry, HalvesCloseThenBounceTwiceAndSettle)
{
    struct Case {
        float t;
        int32_t h;
        int32_t travel;
    };
    const Case cases[] = {
        {0.0f, 400, 0},
        {0.15f, 400, 200},
        {0.15f, 300, 150},
        {0.3f, 400, 400},  // closed
        // First bounce at its widest: k = 0.75, open by 75.
        {0.475f, 400, 325},
        {0.475f, 300, 225},
        {0.65f, 400, 400},  // closed between the bounces
        // Second bounce: k = 0.25.
        {0.825f, 400, 375},
        {1.0f, 400, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("t " + std::to_string(c.t) + " h " + std::to_string(c.h));
        EXPECT_EQ(OverlapKacchinEffect::Travel(c.t, c.h), c.travel);
    }
}

TEST_F(GeometricOverlap, KacchinHalvesSlideInFromOppositeEdges)
{
    Fill(mTo, Coded);
    mFrom.FillFull(kOld);
    ForEachVariant([&](bool) {
        {
            SCOPED_TRACE("left and right at 0.15");
            mOverlap.InitKacchin(&mFrom, &mTo, 1000, 1);
            DrawAt(150);
            // Left half at x = -200, right half at x = 600.
            ExpectImage(mTarget, [](int32_t x, int32_t y) {
                if (x < 200) return Coded(x + 200, y);
                if (x >= 600) return Coded(x - 200, y);
                return kOld;
            });
        }
        {
            SCOPED_TRACE("top and bottom at 0.15");
            mOverlap.InitKacchin(&mFrom, &mTo, 1000, 0);
            DrawAt(150);
            ExpectImage(mTarget, [](int32_t x, int32_t y) {
                if (y < 150) return Coded(x, y + 150);
                if (y >= 450) return Coded(x, y - 150);
                return kOld;
            });
        }
        {
            SCOPED_TRACE("closed at 0.3");
            mOverlap.InitKacchin(&mFrom, &mTo, 1000, 1);
            DrawAt(300);
            ExpectImage(mTarget, Coded);
        }
        {
            SCOPED_TRACE("bounced open by 75 at 0.475");
            mOverlap.InitKacchin(&mFrom, &mTo, 1000, 0);
            DrawAt(475);
            ExpectImage(mTarget, [](int32_t x, int32_t y) {
                if (y < 225) return Coded(x, y + 75);
                if (y >= 375) return Coded(x, y - 75);
                return kOld;
            });
        }
    });
}

TEST_F(GeometricOverlap, KacchinOfOtherModesShowsTheOldPictureUntilTheEnd)
{
    Fill(mTo, Coded);
    mFrom.FillFull(kOld);
    mOverlap.InitKacchin(&mFrom, &mTo, 1000, 2);
    DrawAt(500);
    ExpectImage(mTarget, [](int32_t, int32_t) { return kOld; });
    DrawAt(500);
    ExpectImage(mTarget, Coded);
}

// ---- 10 Glass ----

TEST(OverlapGlassGeometry, GridAndPieces)
{
    OverlapGlassEffect e;
    ASSERT_TRUE(e.Prepare(0));
    const int32_t columns[] = {0, 88, 177, 266, 355, 443, 532, 621, 710, 799};
    const int32_t rows[] = {0, 66, 133, 199, 266, 332, 399, 465, 532, 599};
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            EXPECT_EQ(e.grid[i * 10 + j].x, columns[j]);
            EXPECT_EQ(e.grid[i * 10 + j].y, rows[i]);
        }
    }
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 9; ++j) {
            const OverlapGlassEffect::Piece& p = e.pieces[i * 9 + j];
            EXPECT_EQ(p.width, columns[j + 1] - columns[j] + 1);
            EXPECT_EQ(p.height, rows[i + 1] - rows[i] + 1);
            const int32_t cell[4][2] = {{columns[j], rows[i]},
                                        {columns[j + 1], rows[i]},
                                        {columns[j + 1], rows[i + 1]},
                                        {columns[j], rows[i + 1]}};
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(p.quad.tex[k].u, cell[k][0]);
                EXPECT_EQ(p.quad.tex[k].v, cell[k][1]);
                EXPECT_EQ(p.quad.pos[k].x, cell[k][0]);
                EXPECT_EQ(p.quad.pos[k].y, cell[k][1]);
                EXPECT_EQ(p.quad.pos[k].z, 0);
            }
            EXPECT_EQ(p.quad.color, 0xFFFFFFFFu);
        }
    }
}

TEST(OverlapGlassGeometry, SpinsAreDrawnZXYPieceByPieceInRowOrder)
{
    GameSrand(1);
    OverlapGlassEffect e;
    ASSERT_TRUE(e.Prepare(3));
    EXPECT_EQ(GameRandSeed(), SeedAfter(1, 243));
    uint32_t seed = 1;
    const auto next = [&seed]() {
        seed = seed * 214013u + 2531011u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    const auto spin = [](int r) { return static_cast<float>(r % 1000) * 0.001f * 12.566371f - 6.2831855f; };
    for (int i = 0; i < 81; ++i) {
        const float z = spin(next());
        const float x = spin(next());
        const float y = spin(next());
        EXPECT_EQ(e.pieces[i].spinZ, z) << i;
        EXPECT_EQ(e.pieces[i].spinX, x) << i;
        EXPECT_EQ(e.pieces[i].spinY, y) << i;
    }
    // The first numbers of seed 1 are 41, 18467, 6334: spins of 41, 467 and 334 thousandths.
    EXPECT_FLOAT_EQ(e.pieces[0].spinZ, 0.041f * 12.566371f - 6.2831855f);
    EXPECT_FLOAT_EQ(e.pieces[0].spinX, 0.467f * 12.566371f - 6.2831855f);
    EXPECT_FLOAT_EQ(e.pieces[0].spinY, 0.334f * 12.566371f - 6.2831855f);
}

TEST(OverlapGlassGeometry, DirectionsByMode)
{
    for (int32_t mode = 0; mode <= 5; ++mode) {
        SCOPED_TRACE(mode);
        OverlapGlassEffect e;
        ASSERT_TRUE(e.Prepare(mode));
        for (int i = 0; i < 81; ++i) {
            const OverlapGlassEffect::Piece& p = e.pieces[i];
            const CVector& d = p.direction;
            const float cx = static_cast<float>(p.quad.tex[0].u) + p.width * 0.5f;
            const float cy = static_cast<float>(p.quad.tex[0].v) + p.height * 0.5f;
            if (mode == 5) {
                EXPECT_EQ(d.x, 0.0f);
                EXPECT_EQ(d.y, 0.0f);
                EXPECT_EQ(d.z, 0.0f);
                continue;
            }
            EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-6f);
            switch (mode) {
            case 0:  // away from (320, 240), toward the viewer; z is -5 against a unit vector
                EXPECT_EQ(d.x < 0.0f, cx < 320.0f) << i;
                EXPECT_EQ(d.y < 0.0f, cy < 240.0f) << i;
                EXPECT_NEAR(d.z, -5.0f / std::sqrt(26.0f), 1e-6f);
                break;
            case 1:  // up, fanned by the distance from x = 320, slightly away
            case 2:  // down
                EXPECT_EQ(d.y < 0.0f, mode == 1);
                EXPECT_NEAR(d.x / std::abs(d.y), (cx - 320.0f) * 0.001f, 1e-5f) << i;
                EXPECT_NEAR(d.z / std::abs(d.y), 0.1f, 1e-6f) << i;
                break;
            case 3:  // left, fanned by the distance from y = 240
            case 4:  // right
                EXPECT_EQ(d.x < 0.0f, mode == 3);
                EXPECT_NEAR(d.y / std::abs(d.x), (cy - 240.0f) * 0.001f, 1e-5f) << i;
                EXPECT_NEAR(d.z / std::abs(d.x), 0.1f, 1e-6f) << i;
                break;
            }
        }
    }
}

TEST(OverlapGlassGeometry, AFirstStepAtTheStartKeepsEveryPieceInPlace)
{
    OverlapGlassEffect e;
    ASSERT_TRUE(e.Prepare(0));
    e.Step(0.0f);
    for (int i = 0; i < 81; ++i) {
        const OverlapGlassEffect::Piece& p = e.pieces[i];
        const int32_t x = p.quad.tex[0].u;
        const int32_t y = p.quad.tex[0].v;
        // The corners one beyond the cell's last pixel, at depth 1 (the picture's distance / 1000).
        ExpectCorners(p.quad, {{x, y}, {x + p.width, y}, {x + p.width, y + p.height}, {x, y + p.height}});
        for (const auto& c : p.quad.pos) {
            EXPECT_EQ(c.z, 1);
        }
        EXPECT_EQ(p.quad.color, 0xFFFFFFFFu);
    }
}

int64_t Cross(const DIBVERTEX::Corner& o, const DIBVERTEX::Corner& a, const DIBVERTEX::Corner& b)
{
    return int64_t{a.x - o.x} * (b.y - o.y) - int64_t{a.y - o.y} * (b.x - o.x);
}

TEST(OverlapGlassGeometry, PiecesFlySpinAndShowTheirBacksHalfBright)
{
    GameSrand(1);
    OverlapGlassEffect e;
    ASSERT_TRUE(e.Prepare(0));
    // The first piece at the end: 800 along its direction, fully spun, close to the viewer and
    // seen from behind.
    e.Step(1.0f);
    ExpectCorners(e.pieces[0].quad, {{-1316, -1082}, {-2062, -1668}, {-2633, -1824}, {-1605, -1092}});
    EXPECT_EQ(Hex(e.pieces[0].quad.color), Hex(0xFF808080u));
    EXPECT_EQ(Hex(e.pieces[40].quad.color), Hex(0xFFFFFFFFu));
    ExpectCorners(e.pieces[40].quad, {{1234, 979}, {827, 735}, {774, 539}, {1215, 730}});

    e.Step(0.3f);
    const std::vector<int> backs = {2,  3,  4,  7,  9,  10, 11, 12, 13, 16, 17, 18, 22, 23, 29, 33, 34, 35, 36, 38,
                                    39, 40, 41, 42, 44, 49, 50, 51, 52, 55, 56, 57, 58, 61, 67, 68, 72, 77, 78, 80};
    std::vector<int> got;
    for (int i = 0; i < 81; ++i) {
        if (e.pieces[i].quad.color != 0xFFFFFFFFu) {
            got.push_back(i);
        }
    }
    EXPECT_EQ(got, backs);

    // At every instant the colour follows the winding of the corners on the screen.
    for (const float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f}) {
        e.Step(t);
        for (int i = 0; i < 81; ++i) {
            const DIBVERTEX::Corner* c = e.pieces[i].quad.pos;
            const bool back = Cross(c[0], c[1], c[2]) < 0 || Cross(c[0], c[2], c[3]) < 0;
            EXPECT_EQ(e.pieces[i].quad.color, back ? 0xFF808080u : 0xFFFFFFFFu) << "piece " << i << " at " << t;
        }
    }
}

TEST(OverlapGlassGeometry, OtherModesSpinThePiecesInPlace)
{
    GameSrand(1);
    OverlapGlassEffect e;
    ASSERT_TRUE(e.Prepare(7));
    e.Step(1.0f);
    ExpectCorners(e.pieces[0].quad, {{85, 40}, {12, -15}, {0, 27}, {76, 82}});
    for (int i = 0; i < 81; ++i) {
        const OverlapGlassEffect::Piece& p = e.pieces[i];
        double sx = 0.0;
        double sy = 0.0;
        for (const auto& c : p.quad.pos) {
            sx += c.x / 4.0;
            sy += c.y / 4.0;
        }
        // Spun about its own centre; perspective moves the corners' mean by a few pixels at most.
        EXPECT_NEAR(sx, p.quad.tex[0].u + p.width * 0.5, 8.0) << i;
        EXPECT_NEAR(sy, p.quad.tex[0].v + p.height * 0.5, 8.0) << i;
    }
}

TEST_F(GeometricOverlap, GlassBeforeTheFirstStepDrawsTheOldPictureOverTheNew)
{
    Fill(mFrom, Coded);
    mTo.FillFull(kNew);
    ForEachVariant([&](bool plain) {
        mOverlap.InitGlass(&mFrom, &mTo, 1000, 0);
        DrawAt(0);
        // The pieces are unscaled cells, drawn by the opaque rectangle rule: the plain one keeps
        // the texel, the MMX one takes 255 / 256 of every colour byte.
        ExpectImage(mTarget, [plain](int32_t x, int32_t y) {
            const uint32_t c = Coded(x, y);
            if (plain) return c;
            uint32_t out = 0xFF000000u;
            for (int sh = 0; sh < 24; sh += 8) {
                out |= (((c >> sh) & 0xFFu) * 255u >> 8) << sh;
            }
            return out;
        });
        mOverlap.Release();
    });
}

TEST_F(GeometricOverlap, GlassShowsPiecesFrontOrHalfBrightBackOverTheNewPicture)
{
    mFrom.FillFull(0xFFC8C8C8u);
    mTo.FillFull(kNew);
    // The back of a piece: each colour byte * 128 / 255.
    const uint32_t back = 0xFF646464u;
    ForEachVariant([&](bool) {
        GameSrand(1);
        mOverlap.InitGlass(&mFrom, &mTo, 1000, 0);
        DrawAt(300);
        int64_t fronts = 0;
        int64_t backs = 0;
        int64_t news = 0;
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                const uint32_t p = At(mTarget, x, y);
                fronts += p == 0xFFC8C8C8u;
                backs += p == back;
                news += p == kNew;
            }
        }
        EXPECT_EQ(fronts + backs + news, int64_t{kW} * kH);
        EXPECT_GT(fronts, 0);
        EXPECT_GT(backs, 0);
        EXPECT_GT(news, 0);
        mOverlap.Release();
    });
}

TEST_F(GeometricOverlap, GlassWithAnEmptyOldPictureShowsTheNewOne)
{
    CDIBImage empty;
    mTo.FillFull(kNew);
    mOverlap.InitGlass(&empty, &mTo, 1000, 0);
    DrawAt(0);
    ExpectImage(mTarget, [](int32_t, int32_t) { return kNew; });
    DrawAt(300);
    ExpectImage(mTarget, [](int32_t, int32_t) { return kNew; });
}

// ---- 14 RotDoor ----

TEST_F(GeometricOverlap, RotDoorMakesBothPicturesOpaqueInPlace)
{
    mFrom.FillFull(0x10203040u);
    mTo.FillFull(0x00506070u);
    mOverlap.InitRotDoor(&mFrom, &mTo, 1000, 0);
    EXPECT_EQ(Hex(At(mFrom, 5, 5)), Hex(0xFF203040u));
    EXPECT_EQ(Hex(At(mTo, 799, 599)), Hex(0xFF506070u));
}

TEST(OverlapRotDoorGeometry, DoorCornersSidesAndShades)
{
    struct Case {
        int32_t mode;
        int32_t elapsed;  // of 1000
        int32_t side;
        std::vector<Corner> corners;
        std::vector<int16_t> shades;
    };
    const Case cases[] = {
        // About y: the right edge recedes and darkens.
        {0, 16, 0, {{-2, -2}, {795, 2}, {795, 596}, {-2, 601}}, {0, 10, 10, 0}},
        // About x: the top edge recedes.
        {1, 16, 0, {{2, 2}, {796, 2}, {801, 600}, {-2, 600}}, {7, 7, 0, 0}},
        // About z: turned in the screen's plane, at depth 0.
        {2, 16, 0, {{-14, 20}, {783, -19}, {813, 578}, {15, 618}}, {0, 0, 0, 0}},
        // Edge-on at a quarter turn; from there on the new picture.
        {0, 500, 1, {{400, -57}, {400, 41}, {400, 557}, {400, 655}}, {0, 203, 203, 0}},
        // Flat and upright at the end.
        {0, 1000, 1, {{0, 0}, {799, 0}, {799, 599}, {0, 599}}, {0, 0, 0, 0}},
        {1, 1000, 1, {{0, 0}, {799, 0}, {799, 599}, {0, 599}}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.elapsed));
        OverlapRotDoorEffect e;
        e.mode = c.mode;
        e.Step(c.elapsed, 1000, 640, 480, kW, kH);
        EXPECT_EQ(e.side, c.side);
        ExpectCorners(e.quad, c.corners);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(e.quad.pos[i].z, c.shades[i]) << "corner " << i;
        }
        // The source is the whole of the picture shown.
        const int32_t w = c.side == 0 ? 640 : kW;
        const int32_t h = c.side == 0 ? 480 : kH;
        EXPECT_EQ(e.quad.tex[2].u, w - 1);
        EXPECT_EQ(e.quad.tex[2].v, h - 1);
        EXPECT_EQ(e.quad.color, 0xFFFFFFFFu);
    }
}

TEST(OverlapRotDoorGeometry, TheNewPictureFromTheQuarterTurnOn)
{
    OverlapRotDoorEffect e;
    e.Step(499, 1000, kW, kH, kW, kH);
    EXPECT_EQ(e.side, 0);
    e.Step(500, 1000, kW, kH, kW, kH);
    EXPECT_EQ(e.side, 1);
}

TEST_F(GeometricOverlap, RotDoorDrawsNothingBeforeTheFirstAdvance)
{
    mFrom.FillFull(kOld);
    mTo.FillFull(kNew);
    mOverlap.InitRotDoor(&mFrom, &mTo, 1000, 0);
    DrawAt(0);
    ExpectImage(mTarget, [](int32_t, int32_t) { return kSentinel; });
    mOverlap.Move(0);
    mTarget.FillFull(kSentinel);
    mOverlap.Draw(&mTarget);
    ExpectImage(mTarget, [](int32_t, int32_t) { return kSentinel; });
}

TEST_F(GeometricOverlap, RotDoorTurnsOverBlack)
{
    mFrom.FillFull(0x00FFFFFFu);
    mTo.FillFull(kNew);
    ForEachVariant([&](bool) {
        mOverlap.InitRotDoor(&mFrom, &mTo, 1000, 0);
        DrawAt(16);
        // Outside the door: black with alpha 0.
        EXPECT_EQ(Hex(At(mTarget, 797, 300)), Hex(0u));
        // Inside, the old picture (made opaque) with the shade that grows toward the far edge.
        const uint32_t nearEdge = At(mTarget, 2, 300);
        const uint32_t farEdge = At(mTarget, 790, 300);
        EXPECT_NE(nearEdge, 0u);
        EXPECT_GT(nearEdge & 0xFF, farEdge & 0xFF);
        mOverlap.Release();
    });
}

TEST_F(GeometricOverlap, RotDoorEndsWithTheNewPictureFlatOverBlack)
{
    mFrom.FillFull(kOld);
    ForEachVariant([&](bool plain) {
        Fill(mTo, [](int32_t x, int32_t) { return x < kW / 2 ? 0x10FF0000u : 0x1000FF00u; });
        mOverlap.InitRotDoor(&mFrom, &mTo, 1000, 0);
        DrawAt(1000);
        // The flat door is an unscaled rectangle: the rectangle blend with the colour shaded by
        // 255 / 256 (0xFFFEFEFE) over black. Plain: 255 * 254 / 255 = 254, opaque. MMX: the texel
        // byte becomes 255 * 254 >> 8 = 253 and is blended by 254 / 256 to 251; alpha 252.
        const uint32_t red = plain ? 0xFFFE0000u : 0xFCFB0000u;
        const uint32_t green = plain ? 0xFF00FE00u : 0xFC00FB00u;
        ExpectImage(mTarget, [&](int32_t x, int32_t) { return x < kW / 2 ? red : green; });
        mOverlap.Release();
    });
}

// ---- random numbers ----

TEST_F(GeometricOverlap, OnlyGlassDrawsRandomNumbersAndOnlyAtItsStart)
{
    mFrom.FillFull(kOld);
    mTo.FillFull(kNew);
    const std::function<void()> starts[] = {
        [&] { mOverlap.InitRotate(&mFrom, &mTo, 100, 0); },
        [&] { mOverlap.InitTwist(&mFrom, &mTo, 100, 0); },
        [&] { mOverlap.InitBound(&mFrom, &mTo, 100, 0, 2, 10, 10); },
        [&] { mOverlap.InitKacchin(&mFrom, &mTo, 100, 1); },
        [&] { mOverlap.InitGlass(&mFrom, &mTo, 100, 0); },
        [&] { mOverlap.InitRotDoor(&mFrom, &mTo, 100, 0); },
    };
    const int draws[] = {0, 0, 0, 0, 243, 0};
    for (size_t k = 0; k < std::size(starts); ++k) {
        SCOPED_TRACE(k);
        GameSrand(77);
        starts[k]();
        EXPECT_EQ(GameRandSeed(), SeedAfter(77, draws[k]));
        while (mOverlap.IsActive()) {
            mOverlap.Move(30);
            mOverlap.Draw(&mTarget);
        }
        EXPECT_EQ(GameRandSeed(), SeedAfter(77, draws[k]));
    }
}

}  // namespace
