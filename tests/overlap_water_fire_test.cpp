// The water and fire surfaces and the Water and Fire transitions: the grids and tables worked out
// by hand, the wave and fire rules against small references written here from their
// definitions, the order of the random numbers against the generator's own sequence, and the
// pixels in both arithmetic variants and on every instruction set.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/GameRandom.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBFire.h"
#include "graphics/DIBFireEx.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBWater.h"
#include "graphics/Overlap.h"
#include "support/PixelCheck.h"
#include "support/TransitionFixture.h"

namespace {

using transition_fixture::ForEachPath;
using transition_fixture::kSimdLevels;
using transition_fixture::PathName;
using transition_fixture::PixelPathGuard;
using transition_fixture::Pixels;

using pixelcheck::Hex;
using pixelcheck::HexRow;

constexpr uint32_t kSentinel = 0xFF123456u;

// ---- helpers ----

// The generator's rule, kept apart from the one under test.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : mSeed(seed) {}
    int Next()
    {
        mSeed = mSeed * 214013u + 2531011u;
        return static_cast<int>((mSeed >> 16) & 0x7FFFu);
    }
    uint32_t Seed() const { return mSeed; }

private:
    uint32_t mSeed;
};

uint32_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFFu; }

// The alpha blend of one texel, both variants, from the rule's definition.
uint32_t RefBlend(uint32_t d, uint32_t s, uint32_t col, bool plain)
{
    uint32_t out = 0;
    if (!plain) {
        if (Ch(s, 24) == 0) {
            return d;
        }
        const uint32_t k = (Ch(s, 24) * Ch(col, 24)) >> 8;
        for (int sh = 0; sh < 32; sh += 8) {
            const uint32_t m = (Ch(s, sh) * Ch(col, sh)) >> 8;
            out |= ((Ch(d, sh) * (255 - k) + m * k) >> 8) << sh;
        }
        return out;
    }
    if (col == 0) {
        return d;
    }
    const uint32_t k = Ch(col, 24) * Ch(s, 24) / 255;
    for (int sh = 0; sh < 24; sh += 8) {
        const uint32_t m = Ch(col, sh) * Ch(s, sh) / 255;
        out |= ((Ch(d, sh) * (255 - k) + m * k) / 255) << sh;
    }
    const uint32_t a = Ch(d, 24) + k;
    return out | (a > 255 ? 255 : a) << 24;
}

// The rectangle blend of an opaque texel, both variants: the MMX variant is the alpha blend's,
// the plain one blends the alpha "over".
uint32_t RefRectBlend(uint32_t d, uint32_t s, uint32_t col, bool plain)
{
    if (!plain) {
        return RefBlend(d, s, col, false);
    }
    uint32_t m = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        m |= (col == 0xFFFFFFFFu ? Ch(s, sh) : Ch(s, sh) * Ch(col, sh) / 255) << sh;
    }
    const uint32_t k = Ch(m, 24);
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        out |= ((Ch(d, sh) * (255 - k) + Ch(m, sh) * k) / 255) << sh;
    }
    return out;
}

// Empty when the pixels agree; else the first one that does not, with both values.
std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want)
{
    if (got.size() != want.size()) {
        return "size " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
    }
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            return "pixel " + std::to_string(i) + ": " + Hex(got[i]) + " instead of " + Hex(want[i]);
        }
    }
    return "";
}

std::vector<uint32_t> Uniform(const CDIBImage& img, uint32_t pixel)
{
    return std::vector<uint32_t>(static_cast<size_t>(img.GetWidth()) * img.GetHeight(), pixel);
}

void FillNoise(CDIBImage& img, uint32_t seed)
{
    pixelcheck::SplitMix64 rng(seed);
    for (int32_t i = 0; i < img.GetWidth() * img.GetHeight(); ++i) {
        img.GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(rng.Next() & 0xFFFFFFu);
    }
}

// A seed whose first `count` numbers all fail the water's drop test (rand() mod 100 < 50).
uint32_t SeedWithoutDrops(int count)
{
    for (uint32_t seed = 1;; ++seed) {
        Lcg g(seed);
        bool dry = true;
        for (int i = 0; i < count && dry; ++i) {
            dry = g.Next() % 100 >= 50;
        }
        if (dry) {
            return seed;
        }
    }
}

// ---- the water surface ----

// The grid points' sources of an 800 x 600 picture: j * (800 / 49) and i * (600 / 36) in single
// precision, truncated (worked out with python3's struct-rounded floats).
const int32_t kWaterU[50] = {0,   16,  32,  48,  65,  81,  97,  114, 130, 146, 163, 179, 195, 212, 228, 244, 261,
                             277, 293, 310, 326, 342, 359, 375, 391, 408, 424, 440, 457, 473, 489, 506, 522, 538,
                             555, 571, 587, 604, 620, 636, 653, 669, 685, 702, 718, 734, 751, 767, 783, 800};
const int32_t kWaterV[37] = {0,   16,  33,  50,  66,  83,  100, 116, 133, 150, 166, 183, 200,
                             216, 233, 249, 266, 283, 300, 316, 333, 350, 366, 383, 400, 416,
                             433, 449, 466, 483, 499, 516, 533, 550, 566, 583, 600};

TEST(DIBWater, GridOfTheTransitionPicture)
{
    CDIBWater water;
    ASSERT_TRUE(water.Initialize(800, 600));
    EXPECT_EQ(water.GetGridWidth(), 50);
    EXPECT_EQ(water.GetGridHeight(), 37);
    for (int32_t j = 0; j < 50; ++j) {
        EXPECT_EQ(water.GetPoint(0, j)->u, kWaterU[j]) << j;
        EXPECT_EQ(water.GetPoint(36, j)->v, 600) << j;
    }
    for (int32_t i = 0; i < 37; ++i) {
        EXPECT_EQ(water.GetPoint(i, 0)->v, kWaterV[i]) << i;
        EXPECT_EQ(water.GetPoint(i, 49)->u, 800) << i;
    }
    // A quad reads from its four points: top-left, top-right, bottom-right, bottom-left.
    const DIBVERTEX* q = water.GetQuad(35, 48);
    ASSERT_NE(q, nullptr);
    const int32_t want[4][2] = {{783, 583}, {800, 583}, {800, 600}, {783, 600}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(q->tex[k].u, want[k][0]) << k;
        EXPECT_EQ(q->tex[k].v, want[k][1]) << k;
        EXPECT_EQ(q->pos[k].x, 0);
        EXPECT_EQ(q->pos[k].y, 0);
    }
    EXPECT_EQ(water.GetQuad(36, 0), nullptr);
    EXPECT_EQ(water.GetQuad(0, 49), nullptr);

    // Upright pictures put the 50 cells along the height.
    ASSERT_TRUE(water.Initialize(600, 800));
    EXPECT_EQ(water.GetGridWidth(), 37);
    EXPECT_EQ(water.GetGridHeight(), 50);
}

TEST(DIBWater, PicturesWithoutATwoCellGridAreRefused)
{
    struct Case {
        int32_t w;
        int32_t h;
    };
    // 100 x 1 gives trunc(0.5) = 0 rows, 100 x 3 one row: the steps would divide by 0 and -1.
    for (const Case c : {Case{100, 1}, Case{100, 3}, Case{3, 100}, Case{0, 10}, Case{10, -1}, Case{40000, 600}}) {
        CDIBWater water;
        EXPECT_FALSE(water.Initialize(c.w, c.h)) << c.w << " x " << c.h;
        EXPECT_EQ(water.GetPixels(), nullptr);
        EXPECT_EQ(water.GetGridWidth(), 0);
        // An empty surface does nothing.
        water.SetMove(true, true);
        water.Drop(1, 1, 1, 1, 500);
        water.Move(100);
        CDIBImage target;
        ASSERT_TRUE(target.Create(4, 4));
        target.FillFull(kSentinel);
        water.Draw(&target);
        DIBVERTEX quad = {};
        water.BltWater(&target, &quad);
        EXPECT_EQ(Hex(target.GetPixels()[0]), Hex(kSentinel));
        EXPECT_EQ(water.GetCell(0, 0), 0);
    }
    // 100 x 4 is the smallest 100-wide picture with two rows of cells.
    CDIBWater water;
    ASSERT_TRUE(water.Initialize(100, 4));
    EXPECT_EQ(water.GetGridHeight(), 2);
}

TEST(DIBWater, DropsLandOnTheCellUnderThem)
{
    CDIBWater water;
    ASSERT_TRUE(water.Initialize(800, 600));
    water.Drop(400, 300, 1, 1, 500);  // trunc(400 / 800 * 50) = 25, trunc(300 / 600 * 37) = 18
    water.Drop(799, 599, 1, 1, 7);    // trunc(49.9375) = 49, trunc(36.938) = 36
    water.Drop(0, 0, 3, 2, 1);        // from (0 - 3 / 2, 0 - 2 / 2): columns 0..2 of rows 0 and 1
    EXPECT_EQ(water.GetCell(18, 25), 500);
    EXPECT_EQ(water.GetCell(36, 49), 7);
    // (-1 / 800 * 50) and (-1 / 600 * 37) truncate toward zero, to 0.
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_EQ(water.GetCell(r, c), 1) << r << "," << c;
        }
    }
    EXPECT_EQ(water.GetCell(0, 3), 0);
    EXPECT_EQ(water.GetCell(2, 0), 0);
    EXPECT_EQ(water.GetCell(18, 25, true), 0) << "drops go into the current generation only";
}

TEST(DIBWater, DropsOutsideTheArraysChangeNothing)
{
    CDIBWater water;
    ASSERT_TRUE(water.Initialize(800, 600));
    // Drops reach columns -25..74 and rows -18..54. Far outside, and just past each end: x = -416
    // is column -26, 1200 column 75, y = -309 row trunc(-19.06) = -19, 892 row trunc(55.007) = 55.
    struct Place {
        int32_t x;
        int32_t y;
    };
    for (const Place p : {Place{-100000, 300}, Place{400, 900000}, Place{-416, 300}, Place{1200, 300}, Place{400, -309},
                          Place{400, 892}}) {
        water.Drop(p.x, p.y, 1, 1, 500);
    }
    for (int32_t r = -18; r < 56; ++r) {
        for (int32_t c = -25; c < 75; ++c) {
            ASSERT_EQ(water.GetCell(r, c), 0) << r << "," << c;
        }
    }
    // Just inside each end.
    water.Drop(-400, 300, 1, 1, 1);
    water.Drop(1199, 300, 1, 1, 2);
    water.Drop(400, -300, 1, 1, 3);
    water.Drop(400, 891, 1, 1, 4);
    EXPECT_EQ(water.GetCell(18, -25), 1);
    EXPECT_EQ(water.GetCell(18, 74), 2);
    EXPECT_EQ(water.GetCell(-18, 25), 3);
    EXPECT_EQ(water.GetCell(54, 25), 4);
    water.SetMove(true, true);
    // A rectangle as wide as an i32 allows reaches every column of its row, and only those.
    water.Drop(400, 300, INT32_MAX, 1, 1);
    for (int32_t c = -25; c < 75; ++c) {
        ASSERT_EQ(water.GetCell(18, c), 1) << c;
    }
    EXPECT_EQ(water.GetCell(17, 0), 0);
    EXPECT_EQ(water.GetCell(19, 0), 0);
}

TEST(DIBWater, StepsEvery33MsAndKeepsTheRest)
{
    CDIBWater once;
    CDIBWater twice;
    for (CDIBWater* w : {&once, &twice}) {
        ASSERT_TRUE(w->Initialize(800, 600));
        w->SetDrawParam(0, 0, 800, 600, 0xFFFFFFFFu);
        w->SetMove(true, true);
        w->Drop(400, 300, 1, 1, 500);
    }
    once.Move(70);  // two steps, 4 ms left
    EXPECT_EQ(once.GetClock(), 4);
    twice.Move(33);
    EXPECT_EQ(twice.GetClock(), 0);
    // After one step the drop's eight neighbours hold (500 >> 2) - (500 >> 2) / 30 = 121 and the
    // drop's own cell 0.
    for (int32_t dr = -1; dr <= 1; ++dr) {
        for (int32_t dc = -1; dc <= 1; ++dc) {
            EXPECT_EQ(twice.GetCell(18 + dr, 25 + dc), dr == 0 && dc == 0 ? 0 : 121) << dr << "," << dc;
        }
    }
    twice.Move(33);
    // The second step, by hand from the rule: the centre goes negative and is held at 0.
    struct Cell {
        int32_t dr;
        int32_t dc;
        int32_t h;
    };
    const Cell kAfterTwo[] = {
        {0, 0, 0},    // (8 * 121 >> 2) - 500 < 0
        {0, 1, 117},  // 4 * 121 >> 2 = 121, minus 121 / 30
        {-1, 1, 58},  // 2 * 121 >> 2 = 60, minus 2
        {0, 2, 87},   // 3 * 121 >> 2 = 90, minus 3
        {-2, 1, 58},  // 2 * 121 >> 2 = 60, minus 2
        {-2, 2, 29},  // 121 >> 2 = 30, minus 1
        {0, 3, 0},
    };
    for (const Cell& c : kAfterTwo) {
        EXPECT_EQ(twice.GetCell(18 + c.dr, 25 + c.dc), c.h) << c.dr << "," << c.dc;
    }
    for (int32_t r = -18; r < 56; ++r) {
        for (int32_t c = -25; c < 75; ++c) {
            ASSERT_EQ(once.GetCell(r, c), twice.GetCell(r, c)) << r << "," << c;
            ASSERT_EQ(once.GetCell(r, c, true), twice.GetCell(r, c, true)) << r << "," << c;
        }
    }
    // 4 + 4 ms are not yet a step; stopping drops the remainder.
    once.Move(4);
    EXPECT_EQ(once.GetClock(), 8);
    EXPECT_EQ(once.GetCell(18, 26), 117);
    once.SetMove(false, false);
    once.Move(30);
    EXPECT_EQ(once.GetClock(), 0);
    EXPECT_EQ(once.GetCell(18, 26), 117);
    once.SetMove(true, true);
    EXPECT_EQ(once.GetCell(18, 26), 0) << "clearing flattens both generations";
    EXPECT_EQ(once.GetCell(18, 25, true), 0);
}

TEST(DIBWater, ARingSpreadsSymmetricallyAndNeverGoesNegative)
{
    CDIBWater water;
    ASSERT_TRUE(water.Initialize(800, 600));
    water.SetDrawParam(0, 0, 800, 600, 0xFFFFFFFFu);
    water.SetMove(true, true);
    water.Drop(400, 300, 1, 1, 500);
    // Within 17 steps the ring stays clear of every border of the 50 x 37 grid around (18, 25),
    // so it keeps the eight-neighbour rule's symmetry: mirrored across both axes and transposed.
    for (int32_t step = 1; step <= 17; ++step) {
        water.Move(33);
        for (int32_t dr = 0; dr <= 17; ++dr) {
            for (int32_t dc = 0; dc <= 17; ++dc) {
                const int32_t h = water.GetCell(18 + dr, 25 + dc);
                ASSERT_EQ(water.GetCell(18 - dr, 25 + dc), h) << step << ": " << dr << "," << dc;
                ASSERT_EQ(water.GetCell(18 + dr, 25 - dc), h) << step << ": " << dr << "," << dc;
                ASSERT_EQ(water.GetCell(18 - dr, 25 - dc), h) << step << ": " << dr << "," << dc;
                ASSERT_EQ(water.GetCell(18 + dc, 25 + dr), h) << step << ": " << dr << "," << dc;
            }
        }
    }
    // Many drops at random places, borders included: heights stay at or above 0, the border cells
    // at 0, and the grid's edge points where the picture's edges are.
    Lcg g(99);
    for (int32_t step = 0; step < 300; ++step) {
        water.Drop(g.Next() % 800, g.Next() % 600, 1, 1, 500);
        water.Drop(0, g.Next() % 600, 1, 1, 500);
        water.Move(33);
        for (int32_t r = 0; r < 37; ++r) {
            for (int32_t c = 0; c < 50; ++c) {
                const int32_t h = water.GetCell(r, c);
                ASSERT_GE(h, 0) << step << ": " << r << "," << c;
                if (r == 0 || c == 0 || r == 36 || c == 49) {
                    ASSERT_EQ(h, 0) << step << ": " << r << "," << c;
                }
            }
        }
        for (int32_t j = 0; j < 50; ++j) {
            ASSERT_EQ(water.GetPoint(0, j)->y, 0);
            ASSERT_EQ(water.GetPoint(36, j)->y, 600);
        }
        for (int32_t i = 0; i < 37; ++i) {
            ASSERT_EQ(water.GetPoint(i, 0)->x, 0);
            ASSERT_EQ(water.GetPoint(i, 49)->x, 800);
        }
    }
}

TEST(DIBWater, DisplacementFollowsTheSlopesCappedAtTheCellSize)
{
    CDIBWater water;
    ASSERT_TRUE(water.Initialize(800, 600));
    water.SetDrawParam(10, 20, 800, 600, 0x80FFFFFFu);
    water.SetMove(true, true);
    water.Drop(400, 300, 1, 1, 500);  // cell (18, 25), capped at 600 / 37 = 16
    water.Drop(416, 300, 1, 1, 5);    // cell (18, 26)
    water.Move(0);
    // x of (18, 24) is pushed by a(18, 25) - a(18, 24) = 16, of (18, 25) by 5 - 16, of (18, 26)
    // by 0 - 5; y of (17, 25) by 16 and of (18, 25) by -16.
    EXPECT_EQ(water.GetPoint(18, 24)->x, kWaterU[24] + 16 + 10);
    EXPECT_EQ(water.GetPoint(18, 25)->x, kWaterU[25] - 11 + 10);
    EXPECT_EQ(water.GetPoint(18, 26)->x, kWaterU[26] - 5 + 10);
    EXPECT_EQ(water.GetPoint(17, 25)->y, kWaterV[17] + 16 + 20);
    EXPECT_EQ(water.GetPoint(18, 25)->y, kWaterV[18] - 16 + 20);
    EXPECT_EQ(water.GetPoint(18, 23)->x, kWaterU[23] + 10);
    EXPECT_EQ(water.GetPoint(0, 0)->x, 10);
    EXPECT_EQ(water.GetPoint(0, 0)->y, 20);
    const DIBVERTEX* q = water.GetQuad(17, 24);
    EXPECT_EQ(q->pos[2].x, water.GetPoint(18, 25)->x);
    EXPECT_EQ(q->pos[2].y, water.GetPoint(18, 25)->y);
    EXPECT_EQ(Hex(q->color), Hex(0x80FFFFFFu));
}

TEST(DIBWater, AFlatSurfaceDrawsThePictureUnchanged)
{
    CDIBWater water;
    ASSERT_TRUE(water.Initialize(800, 600));
    FillNoise(water, 5);
    water.SetDrawParam(0, 0, 800, 600, 0xFFFFFFFFu);
    water.SetMove(true, true);
    water.Move(100);
    CDIBImage target;
    ASSERT_TRUE(target.Create(800, 600));
    std::vector<uint32_t> want(800 * 600);
    ForEachPath([&](bool plain, const std::string& path) {
        target.FillFull(kSentinel);
        water.Draw(&target);
        for (size_t i = 0; i < want.size(); ++i) {
            want[i] = RefRectBlend(kSentinel, water.GetPixels()[i], 0xFFFFFFFFu, plain);
        }
        // Exactly the picture with the plain rule; its MMX blend otherwise.
        if (plain) {
            ASSERT_EQ(FirstDifference(Pixels(target), Pixels(water)), "") << path;
        }
        ASSERT_EQ(FirstDifference(Pixels(target), want), "") << path;
    });
    // Not moving: nothing is drawn.
    water.SetMove(false, false);
    target.FillFull(kSentinel);
    water.Draw(&target);
    EXPECT_EQ(Hex(target.GetPixels()[1000]), Hex(kSentinel));
}

// A 4 x 4 picture whose every pixel differs.
void FillCounting(CDIBImage& img)
{
    for (int32_t i = 0; i < img.GetWidth() * img.GetHeight(); ++i) {
        img.GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i + 1) * 0x0A0B0Cu;
    }
}

DIBVERTEX Quad(const int32_t (&pos)[4][2], const int32_t (&tex)[4][2], uint32_t color)
{
    DIBVERTEX q = {};
    for (int k = 0; k < 4; ++k) {
        q.pos[k] = {static_cast<int16_t>(pos[k][0]), static_cast<int16_t>(pos[k][1]), 0};
        q.tex[k] = {static_cast<int16_t>(tex[k][0]), static_cast<int16_t>(tex[k][1])};
    }
    q.color = color;
    return q;
}

TEST(DIBWaterBlt, FillsHalfOpenRowsAndColumnsOnce)
{
    CDIBWater water;
    ASSERT_TRUE(water.Initialize(4, 4));
    FillCounting(water);
    CDIBImage target;
    ASSERT_TRUE(target.Create(8, 8));
    // The picture's top-left 3 x 3 onto 4 x 4: each row steps (2 + 1) / 5 of a pixel, each edge
    // 2 / 4 of a row, so columns and rows read 0, 0, 1, 1; the right column and the bottom row of
    // the quad are left to its neighbours.
    const DIBVERTEX quad = Quad({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0xFFFFFFFFu);
    const int32_t kRead[4] = {0, 0, 1, 1};
    ForEachPath([&](bool plain, const std::string& path) {
        target.FillFull(kSentinel);
        water.SetMove(true, false);
        water.Draw(&target);  // clears the mask (the quads are all empty before a Move)
        water.BltWater(&target, &quad);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                uint32_t want = kSentinel;
                if (x < 4 && y < 4) {
                    want = RefBlend(kSentinel, water.GetPixels()[kRead[y] * 4 + kRead[x]], 0xFFFFFFFFu, plain);
                }
                ASSERT_EQ(Hex(target.GetPixels()[y * 8 + x]), Hex(want)) << x << "," << y << ", " << path;
            }
        }
        // Within one draw a pixel takes one quad only.
        const std::vector<uint32_t> before = Pixels(target);
        const DIBVERTEX other = Quad({{0, 0}, {5, 0}, {5, 5}, {0, 5}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 0xFFFFFFFFu);
        water.BltWater(&target, &other);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                if (x < 4 && y < 4) {
                    ASSERT_EQ(Hex(target.GetPixels()[y * 8 + x]), Hex(before[y * 8 + x])) << x << "," << y;
                }
            }
        }
        EXPECT_NE(Hex(target.GetPixels()[4]), Hex(kSentinel)) << "the newly covered column is drawn";
    });
}

TEST(DIBWaterBlt, ReadsNoPixelPastThePicture)
{
    // Corner 2 lies on the picture's bottom edge (v = 4 of a 4-row picture) in a row that is
    // drawn. Row 1 runs from (0, 3) to (3, 4), stepping 4 / 8 across and 2 / 8 down: from x = 4
    // on it reaches row 4, one past the picture, and must read its last row instead. Row 0 reads
    // row 3 throughout, so both rows show the last row stretched twice.
    CDIBWater water;
    ASSERT_TRUE(water.Initialize(4, 4));
    FillCounting(water);
    CDIBImage target;
    ASSERT_TRUE(target.Create(8, 8));
    const DIBVERTEX quad = Quad({{0, 0}, {7, 0}, {7, 1}, {0, 2}}, {{0, 3}, {3, 3}, {3, 4}, {0, 4}}, 0xFFFFFFFFu);
    ForEachPath([&](bool plain, const std::string& path) {
        target.FillFull(kSentinel);
        water.SetMove(true, false);
        water.Draw(&target);
        water.BltWater(&target, &quad);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                uint32_t want = kSentinel;
                if (y < 2 && x < 7) {
                    want = RefBlend(kSentinel, water.GetPixels()[3 * 4 + x / 2], 0xFFFFFFFFu, plain);
                }
                ASSERT_EQ(Hex(target.GetPixels()[y * 8 + x]), Hex(want)) << x << "," << y << ", " << path;
            }
        }
    });
}

TEST(DIBWaterBlt, BlendsEveryTexelByTheAlphaRule)
{
    // The picture 64 x 64 onto 65 x 65 corners: row y reads row trunc(y * 64512 / 65536) (the edge
    // step 63 / 64), and pixel x column trunc(x * 64527 / 65536) (the row step 64 / 65). Texels,
    // target pixels and colours come from the pixel harness's cases: every alpha, with colour 0 and
    // 0xFFFFFFFF among them.
    CDIBWater water;
    ASSERT_TRUE(water.Initialize(64, 64));
    CDIBImage target;
    ASSERT_TRUE(target.Create(80, 80));
    std::vector<uint32_t> before(80 * 80);
    const DIBVERTEX shape = Quad({{0, 0}, {64, 0}, {64, 64}, {0, 64}}, {{0, 0}, {63, 0}, {63, 63}, {0, 63}}, 0);
    for (uint64_t n = 0; n < 12; ++n) {
        for (int32_t i = 0; i < 64 * 64; ++i) {
            water.GetPixels()[i] = pixelcheck::MakePixelCase(n * 10000 + static_cast<uint64_t>(i)).s;
        }
        for (int32_t i = 0; i < 80 * 80; ++i) {
            before[i] = pixelcheck::MakePixelCase(n * 10000 + 5000 + static_cast<uint64_t>(i)).d;
        }
        DIBVERTEX quad = shape;
        quad.color = n == 0 ? 0u : n == 1 ? 0xFFFFFFFFu : pixelcheck::MakePixelCase(n).col;
        ForEachPath([&](bool plain, const std::string& path) {
            std::copy(before.begin(), before.end(), target.GetPixels());
            water.SetMove(true, false);
            water.Draw(&target);
            water.BltWater(&target, &quad);
            for (int32_t y = 0; y < 80; ++y) {
                for (int32_t x = 0; x < 80; ++x) {
                    uint32_t want = before[y * 80 + x];
                    if (x < 64 && y < 64) {
                        const uint32_t texel = water.GetPixels()[(y * 64512 >> 16) * 64 + (x * 64527 >> 16)];
                        want = RefBlend(want, texel, quad.color, plain);
                    }
                    ASSERT_EQ(Hex(target.GetPixels()[y * 80 + x]), Hex(want))
                        << x << "," << y << ", case " << n << ", " << path;
                }
            }
        });
    }
}

TEST(DIBWaterBlt, SkipsTransparentTexelsAndTargetsBeyondTheMask)
{
    CDIBWater water;
    ASSERT_TRUE(water.Initialize(4, 4));
    water.FillFull(0x00FFFFFFu);
    water.GetPixels()[0] = 0xFFFFFFFFu;
    CDIBImage target;
    ASSERT_TRUE(target.Create(8, 8));
    target.FillFull(kSentinel);
    water.SetMove(true, false);
    water.Draw(&target);
    const DIBVERTEX quad = Quad({{0, 0}, {8, 0}, {8, 8}, {0, 8}}, {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, 0xFFFFFFFFu);
    water.BltWater(&target, &quad);
    EXPECT_NE(Hex(target.GetPixels()[0]), Hex(kSentinel));
    EXPECT_EQ(Hex(target.GetPixels()[7 * 8 + 7]), Hex(kSentinel));
    // A target larger than the mask is not drawn by the quad form.
    CDIBImage big;
    ASSERT_TRUE(big.Create(1025, 1024));
    big.FillFull(kSentinel);
    water.Draw(&big);
    water.BltWater(&big, &quad);
    EXPECT_EQ(Hex(big.GetPixels()[0]), Hex(kSentinel));
}

// ---- the water transition ----

TEST(WaterTransition, DrawsItsRandomNumbersTestThenYThenX)
{
    CDIBImage from, to, target, want;
    for (CDIBImage* img : {&from, &to, &target, &want}) {
        ASSERT_TRUE(img->Create(800, 600));
    }
    FillNoise(from, 1);
    FillNoise(to, 2);
    int32_t drops = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        GameSrand(seed);
        CDIBOverlap overlap(nullptr);
        overlap.InitWater(&from, &to, 1000);
        EXPECT_EQ(GameRandSeed(), seed) << "the start draws nothing";
        overlap.Move(30);
        target.FillFull(kSentinel);
        overlap.Draw(&target);

        Lcg g(seed);
        const bool drop = g.Next() % 100 < 50;
        int32_t y = -1;
        int32_t x = -1;
        if (drop) {
            y = g.Next() % 600;
            x = g.Next() % 800;
            ++drops;
        }
        EXPECT_EQ(GameRandSeed(), g.Seed()) << seed;

        // The same water driven by hand with the drop where the numbers put it.
        const auto drawn = [&](int32_t dx, int32_t dy) {
            CDIBWater water;
            EXPECT_TRUE(water.Initialize(800, 600));
            from.Copy(&water, 0, 0, 0, 0, 800, 600);
            water.SetMove(true, true);
            if (dx >= 0) {
                water.Drop(dx, dy, 1, 1, 500);
            }
            water.SetDrawParam(0, 0, 800, 600, 0xFFFFFFFFu);
            water.Move(30);
            want.FillFull(kSentinel);
            water.Draw(&want);
            return Pixels(want);
        };
        EXPECT_EQ(FirstDifference(Pixels(target), drawn(x, y)), "") << seed;
        if (drop) {
            EXPECT_NE(Pixels(target), drawn(y, x)) << "the drop's place tells y from x";
        }
    }
    EXPECT_GT(drops, 0);
    EXPECT_LT(drops, 6);
}

TEST(WaterTransition, FadesTheNewPictureInFromFortyPercent)
{
    CDIBImage from, to, target;
    for (CDIBImage* img : {&from, &to, &target}) {
        ASSERT_TRUE(img->Create(800, 600));
    }
    const uint32_t kOld = 0xFF2080C0u;
    const uint32_t kNew = 0xFFE04010u;
    from.FillFull(kOld);
    to.FillFull(kNew);
    const uint32_t seed = SeedWithoutDrops(3);
    ForEachPath([&](bool plain, const std::string& path) {
        GameSrand(seed);
        CDIBOverlap overlap(nullptr);
        overlap.InitWater(&from, &to, 1000);
        // t = 0.3: the old picture on a flat surface, nothing of the new one.
        overlap.Move(300);
        target.FillFull(kSentinel);
        overlap.Draw(&target);
        const uint32_t water = RefRectBlend(kSentinel, kOld, 0xFFFFFFFFu, plain);
        ASSERT_EQ(FirstDifference(Pixels(target), Uniform(target, water)), "") << path;
        // t = 0.7: alpha trunc((0.7 - 0.4) * 1.6666666 * 255) = trunc(127.49999) = 127.
        overlap.Move(400);
        target.FillFull(kSentinel);
        overlap.Draw(&target);
        const uint32_t both = RefRectBlend(water, kNew, 0x7FFFFFFFu, plain);
        ASSERT_EQ(FirstDifference(Pixels(target), Uniform(target, both)), "") << path;
        // t = 1: the new picture itself.
        overlap.Move(300);
        target.FillFull(kSentinel);
        overlap.Draw(&target);
        EXPECT_EQ(FirstDifference(Pixels(target), Pixels(to)), "") << path;
        Lcg g(seed);
        for (int i = 0; i < 3; ++i) {
            g.Next();
        }
        EXPECT_EQ(GameRandSeed(), g.Seed()) << "one test number per step and no drop";
    });
}

// ---- the fire surface ----

// The palette entry of heat c (1..767), from its definition.
uint32_t PaletteOf(int32_t c)
{
    if (c < 256) {
        return static_cast<uint32_t>(c) << 16;
    }
    if (c < 512) {
        return 0xFF0000u | static_cast<uint32_t>(c - 256) << 8;
    }
    return 0xFFFF00u | static_cast<uint32_t>(c - 512);
}

// The pixel of a cell of heat h without tint.
uint32_t HeatPixel(int32_t h)
{
    if (h <= 0) {
        return 0;
    }
    const int32_t c = h > 767 ? 767 : h;
    return static_cast<uint32_t>(c * 128 / 767) << 24 | PaletteOf(c);
}

// One seeding of the bottom row: per column a test number and, when it lets the cell burn, a
// heat number. chance(j) is the column's chance in percent; above 40 the column draws nothing.
std::vector<int32_t> SimulateSeeding(Lcg& g, int32_t base, const std::function<int32_t(int32_t)>& chance)
{
    std::vector<int32_t> row(800, 0);
    for (int32_t j = 0; j < 800; ++j) {
        const int32_t p = chance(j);
        if (p <= 40 && g.Next() % 100 < p) {
            row[j] = base + g.Next() % 1000;
        }
    }
    return row;
}

int32_t Forty(int32_t) { return 40; }

TEST(DIBFire, InitializeMakesThePaletteAndTheDefaults)
{
    CDIBFire fire;
    ASSERT_TRUE(fire.Initialize());
    EXPECT_EQ(fire.GetWidth(), 800);
    EXPECT_EQ(fire.GetHeight(), 150);
    EXPECT_EQ(fire.GetSeedBase(), 10000);
    EXPECT_FALSE(fire.GetMove());
    struct Entry {
        int32_t index;
        uint32_t colour;
    };
    for (const Entry e : {Entry{0, 0x000000u}, Entry{1, 0x010000u}, Entry{255, 0xFF0000u}, Entry{256, 0xFF0000u},
                          Entry{300, 0xFF2C00u}, Entry{511, 0xFFFF00u}, Entry{512, 0xFFFF00u}, Entry{600, 0xFFFF58u},
                          Entry{767, 0xFFFFFFu}, Entry{768, 0u}, Entry{-1, 0u}}) {
        EXPECT_EQ(Hex(fire.GetPalette(e.index)), Hex(e.colour)) << e.index;
    }
    // The margins: trunc(800 * 0.1), trunc(150 * 0.1), 800 - trunc(160), 150 - trunc(30).
    EXPECT_EQ(CDIBFire::kMarginX, 80);
    EXPECT_EQ(CDIBFire::kMarginY, 15);
    EXPECT_EQ(CDIBFire::kDrawnWidth, 640);
    EXPECT_EQ(CDIBFire::kDrawnHeight, 120);

    fire.SetMove(true, true);
    fire.Move(0);
    const DIBVERTEX& q = fire.GetQuad();
    const int32_t pos[4][2] = {{0, 0}, {800, 0}, {800, 150}, {0, 150}};
    const int32_t tex[4][2] = {{80, 15}, {720, 15}, {720, 135}, {80, 135}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(q.pos[k].x, pos[k][0]) << k;
        EXPECT_EQ(q.pos[k].y, pos[k][1]) << k;
        EXPECT_EQ(q.tex[k].u, tex[k][0]) << k;
        EXPECT_EQ(q.tex[k].v, tex[k][1]) << k;
    }
    EXPECT_EQ(Hex(q.color), Hex(0xFFFFFFFFu));
}

TEST(DIBFire, StepsEvery10MsAndKeepsTheRest)
{
    CDIBFire fire;
    ASSERT_TRUE(fire.Initialize());
    fire.SetMove(true, true);
    GameSrand(11);
    Lcg g(11);
    fire.Move(25);  // two steps, 5 ms left
    EXPECT_EQ(fire.GetClock(), 5);
    SimulateSeeding(g, 10000, Forty);
    const std::vector<int32_t> second = SimulateSeeding(g, 10000, Forty);
    EXPECT_EQ(GameRandSeed(), g.Seed());
    for (int32_t j = 0; j < 800; ++j) {
        ASSERT_EQ(fire.GetHeat(149, j), second[j]) << j;
    }
    fire.Move(4);
    EXPECT_EQ(fire.GetClock(), 9);
    EXPECT_EQ(GameRandSeed(), g.Seed()) << "no step yet";
    fire.Move(1);
    EXPECT_EQ(fire.GetClock(), 0);
    SimulateSeeding(g, 10000, Forty);
    EXPECT_EQ(GameRandSeed(), g.Seed());
    // Stopped, the fire loses its remainder and draws nothing.
    fire.Move(7);
    fire.SetMove(false, false);
    fire.Move(30);
    EXPECT_EQ(fire.GetClock(), 0);
    EXPECT_EQ(GameRandSeed(), g.Seed());
    fire.SetMove(true, false);
    fire.Move(5);
    fire.Move(5);
    SimulateSeeding(g, 10000, Forty);
    EXPECT_EQ(GameRandSeed(), g.Seed()) << "one step on the second 5 ms";
}

TEST(DIBFire, HeatRisesFromTheSeededRowAndCools)
{
    CDIBFire fire;
    ASSERT_TRUE(fire.Initialize());
    fire.SetMove(true, true);
    fire.SetSeedBase(100);
    GameSrand(3);
    Lcg g(3);
    fire.Move(10);
    const std::vector<int32_t> s1 = SimulateSeeding(g, 100, Forty);
    // Row 148 stays cold, so row 147 takes a quarter of the seed, cooled by 7.
    const auto cool = [](int64_t v) { return v < 8 ? 0 : static_cast<int32_t>(v - 7); };
    std::vector<int32_t> r147(800, 0);
    for (int32_t j = 1; j < 799; ++j) {
        r147[j] = cool(s1[j] / 4);
    }
    for (int32_t j = 0; j < 800; ++j) {
        ASSERT_EQ(fire.GetHeat(149, j), s1[j]) << j;
        ASSERT_EQ(fire.GetHeat(148, j), 0) << j;
        ASSERT_EQ(fire.GetHeat(147, j), r147[j]) << j;
        ASSERT_EQ(fire.GetHeat(146, j), 0) << j;
    }
    fire.Move(10);
    const std::vector<int32_t> s2 = SimulateSeeding(g, 100, Forty);
    for (int32_t j = 1; j < 799; ++j) {
        // Row 146 from the previous step's row 147 (row 147 is rewritten after it).
        ASSERT_EQ(fire.GetHeat(146, j), cool((int64_t{r147[j - 1]} + r147[j] + r147[j + 1]) / 4)) << j;
        ASSERT_EQ(fire.GetHeat(147, j), cool(s2[j] / 4)) << j;
    }
    for (int32_t j = 1; j < 799; ++j) {
        // Row 145 from row 147 under a row 146 that was still cold.
        ASSERT_EQ(fire.GetHeat(145, j), cool(r147[j] / 4)) << j;
        ASSERT_EQ(fire.GetHeat(144, j), 0) << j;
    }
    EXPECT_EQ(fire.GetHeat(146, 0), 0);
    EXPECT_EQ(fire.GetHeat(147, 799), 0);
}

TEST(DIBFire, HeatTurnsIntoPaletteColourAndAlpha)
{
    for (bool hot : {false, true}) {
        CDIBFire fire;
        ASSERT_TRUE(fire.Initialize());
        fire.SetMove(true, true);
        // The first seeded column's heat number r0: with the base 1 - r0 that column holds heat 1
        // and the others 1 + r - r0, from below 0 up to several hundred. The base 767 makes every
        // seeded cell white.
        Lcg probe(21);
        int32_t base = 767;
        if (!hot) {
            const std::vector<int32_t> row = SimulateSeeding(probe, 0, Forty);
            for (int32_t h : row) {
                if (h != 0) {
                    base = 1 - h;
                    break;
                }
            }
        }
        fire.SetSeedBase(base);
        GameSrand(21);
        Lcg g(21);
        fire.Move(10);
        const std::vector<int32_t> seeds = SimulateSeeding(g, base, Forty);
        bool sawOne = false;
        bool sawWhite = false;
        for (int32_t j = 0; j < 800; ++j) {
            const uint32_t p = fire.GetPixels()[149 * 800 + j];
            ASSERT_EQ(Hex(p), Hex(HeatPixel(seeds[j]))) << j << " heat " << seeds[j];
            sawOne = sawOne || (seeds[j] == 1 && p == 0x00010000u);
            sawWhite = sawWhite || (seeds[j] >= 767 && p == 0x80FFFFFFu);
        }
        EXPECT_TRUE(hot ? sawWhite : sawOne);
        EXPECT_EQ(Hex(fire.GetPixels()[0]), Hex(0u)) << "a cold cell is 0";
    }
}

TEST(DIBFire, ATintMakesEveryPixelOpaque)
{
    CDIBFire fire;
    ASSERT_TRUE(fire.Initialize());
    fire.SetMove(true, true);
    fire.SetSeedBase(767);
    fire.SetDrawParam(0, 0, 800, 150, 0xFFFFFFFFu, 1, 0, 0);
    GameSrand(4);
    Lcg g(4);
    fire.Move(10);
    const std::vector<int32_t> seeds = SimulateSeeding(g, 767, Forty);
    EXPECT_EQ(Hex(fire.GetPixels()[0]), Hex(0xFF010000u)) << "a cold cell, tinted";
    for (int32_t j = 0; j < 800; ++j) {
        // White stays white: each byte is held at 255.
        ASSERT_EQ(Hex(fire.GetPixels()[149 * 800 + j]), Hex(seeds[j] ? 0xFFFFFFFFu : 0xFF010000u)) << j;
    }
    fire.SetDrawParam(0, 0, 800, 150, 0xFFFFFFFFu, -300, 20, 300);
    fire.Move(0);
    EXPECT_EQ(Hex(fire.GetPixels()[0]), Hex(0xFF0014FFu)) << "each byte held within 0..255";
}

TEST(DIBFire, DrawsTheFieldWithoutItsMarginsOverTheTarget)
{
    CDIBImage target;
    ASSERT_TRUE(target.Create(800, 600));
    // One step heats rows 147 to 149 only, below the drawn rows 15..135: every drawn texel is a
    // cold cell with the tint.
    const uint32_t kTexel = 0xFF010203u;
    ForEachPath([&](bool plain, const std::string& path) {
        CDIBFire fire;
        ASSERT_TRUE(fire.Initialize());
        fire.SetMove(true, true);
        fire.SetDrawParam(0, 0, 800, 600, 0xFFFFFFFFu, 1, 2, 3);
        target.FillFull(kSentinel);
        fire.Draw(&target);
        EXPECT_EQ(Hex(target.GetPixels()[0]), Hex(kSentinel)) << "nothing before the first quad";
        fire.Move(10);
        fire.Draw(&target);
        const uint32_t want = RefBlend(kSentinel, kTexel, 0xFFFFFFFFu, plain);
        ASSERT_EQ(FirstDifference(Pixels(target), Uniform(target, want)), "") << path;
        fire.SetMove(false, false);
        target.FillFull(kSentinel);
        fire.Draw(&target);
        EXPECT_EQ(Hex(target.GetPixels()[0]), Hex(kSentinel)) << "not moving: nothing";
    });
}

TEST(DIBFire, AnEmptyFireDoesNothing)
{
    CDIBFire fire;
    fire.SetMove(true, true);
    fire.SetDrawParam(0, 0, 800, 600, 0xFFFFFFFFu, 1, 1, 1);
    GameSrand(5);
    fire.Move(100);
    EXPECT_EQ(GameRandSeed(), 5u);
    CDIBImage target;
    ASSERT_TRUE(target.Create(4, 4));
    target.FillFull(kSentinel);
    fire.Draw(&target);
    EXPECT_EQ(Hex(target.GetPixels()[0]), Hex(kSentinel));
    EXPECT_EQ(fire.GetHeat(149, 0), 0);
    EXPECT_EQ(fire.GetPalette(767), 0u);
    CDIBFireEx ex;
    ex.SetMove(true, true);
    ex.Move(100);
    ex.Draw(&target);
    EXPECT_EQ(GameRandSeed(), 5u);
    EXPECT_EQ(Hex(target.GetPixels()[0]), Hex(kSentinel));
}

// ---- the centred fire ----

TEST(DIBFireEx, SeedsAroundItsCentre)
{
    CDIBFireEx fire;
    ASSERT_TRUE(fire.Initialize());
    EXPECT_EQ(fire.GetSeedCentre(), 400);
    EXPECT_EQ(fire.GetSeedSpread(), 800);
    // (400 - |j - 400|) * 40 / 400.
    struct Chance {
        int32_t column;
        int32_t p;
    };
    for (const Chance c : {Chance{400, 40}, Chance{390, 39}, Chance{200, 20}, Chance{600, 20}, Chance{0, 0},
                           Chance{799, 0}, Chance{10, 1}}) {
        EXPECT_EQ(fire.SeedChance(c.column), c.p) << c.column;
    }
    fire.SetMove(true, true);
    GameSrand(8);
    Lcg g(8);
    fire.Move(20);
    const auto chance = [](int32_t j) { return (400 - std::abs(j - 400)) * 40 / 400; };
    SimulateSeeding(g, 10000, chance);
    const std::vector<int32_t> row = SimulateSeeding(g, 10000, chance);
    EXPECT_EQ(GameRandSeed(), g.Seed());
    for (int32_t j = 0; j < 800; ++j) {
        ASSERT_EQ(fire.GetHeat(149, j), row[j]) << j;
    }
    // Initialize brings back the centre and the spread.
    fire.SetSeedCentre(10);
    fire.SetSeedSpread(2);
    ASSERT_TRUE(fire.Initialize());
    EXPECT_EQ(fire.GetSeedCentre(), 400);
    EXPECT_EQ(fire.GetSeedSpread(), 800);
}

TEST(DIBFireEx, FarColumnsAreNeverSeeded)
{
    CDIBFireEx fire;
    ASSERT_TRUE(fire.Initialize());
    fire.SetSeedCentre(100);
    fire.SetSeedSpread(50);
    fire.SetMove(true, true);
    GameSrand(9);
    for (int step = 0; step < 60; ++step) {
        fire.Move(10);
        for (int32_t j = 0; j < 800; ++j) {
            if (std::abs(j - 100) >= 25) {
                ASSERT_EQ(fire.GetHeat(149, j), 0) << j;
            }
        }
    }
    int32_t burning = 0;
    for (int32_t j = 76; j < 125; ++j) {
        burning += fire.GetHeat(149, j) != 0;
    }
    EXPECT_GT(burning, 0);
}

TEST(DIBFireEx, ASpreadBelowTwoSeedsOnlyTheCentre)
{
    // Half of such a spread is 0, which the rule divides by. A negative spread of -2 or less
    // already seeds only its centre through the rule itself.
    for (int32_t spread : {1, 0, -1, -2, -7}) {
        CDIBFireEx fire;
        ASSERT_TRUE(fire.Initialize());
        fire.SetSeedCentre(300);
        fire.SetSeedSpread(spread);
        fire.SetMove(true, true);
        EXPECT_EQ(fire.SeedChance(300), 40) << spread;
        EXPECT_GT(fire.SeedChance(299), 40) << spread;
        EXPECT_GT(fire.SeedChance(0), 40) << spread;
        GameSrand(12);
        Lcg g(12);
        bool seeded = false;
        for (int step = 0; step < 20; ++step) {
            fire.Move(10);
            const std::vector<int32_t> row = SimulateSeeding(g, 10000, [](int32_t j) { return j == 300 ? 40 : 41; });
            ASSERT_EQ(GameRandSeed(), g.Seed()) << spread;
            for (int32_t j = 0; j < 800; ++j) {
                ASSERT_EQ(fire.GetHeat(149, j), row[j]) << spread << ": " << j;
            }
            seeded = seeded || row[300] != 0;
        }
        EXPECT_TRUE(seeded) << spread;
    }
}

TEST(DIBFireEx, DrawMakesTheQuadFromTheParametersOfTheMoment)
{
    CDIBFireEx fire;
    ASSERT_TRUE(fire.Initialize());
    fire.SetMove(true, true);
    fire.Move(10);
    EXPECT_EQ(fire.GetQuad().pos[1].x, 0) << "Move makes no quad";
    fire.SetDrawParam(10, 20, 30, 40, 0x80FFFFFFu, 0, 0, 0);
    CDIBImage target;
    ASSERT_TRUE(target.Create(64, 64));
    fire.Draw(&target);
    const DIBVERTEX& q = fire.GetQuad();
    const int32_t pos[4][2] = {{10, 20}, {40, 20}, {40, 60}, {10, 60}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(q.pos[k].x, pos[k][0]) << k;
        EXPECT_EQ(q.pos[k].y, pos[k][1]) << k;
    }
    EXPECT_EQ(q.tex[2].u, 720);
    EXPECT_EQ(q.tex[2].v, 135);
    EXPECT_EQ(Hex(q.color), Hex(0x80FFFFFFu));
}

// ---- the fire transition ----

TEST(FireTransition, DrawsItsRandomNumbersColumnByColumn)
{
    CDIBImage from, to;
    ASSERT_TRUE(from.Create(800, 600));
    ASSERT_TRUE(to.Create(800, 600));
    GameSrand(17);
    CDIBOverlap overlap(nullptr);
    overlap.InitFire(&from, &to, 1000);
    EXPECT_EQ(GameRandSeed(), 17u) << "the start draws nothing";
    overlap.Move(30);  // three steps
    Lcg g(17);
    for (int i = 0; i < 3; ++i) {
        SimulateSeeding(g, 5333, Forty);
    }
    EXPECT_EQ(GameRandSeed(), g.Seed());
    overlap.Move(5);  // 3.5 steps' time: none yet
    EXPECT_EQ(GameRandSeed(), g.Seed());
    overlap.Move(5);
    SimulateSeeding(g, 5333, Forty);
    EXPECT_EQ(GameRandSeed(), g.Seed());
}

TEST(FireTransition, BurnsTheOldPictureThenFadesInTheNewOne)
{
    CDIBImage from, to, target;
    for (CDIBImage* img : {&from, &to, &target}) {
        ASSERT_TRUE(img->Create(800, 600));
    }
    const uint32_t kOld = 0xFF2080C0u;
    const uint32_t kNew = 0xFFE04010u;
    from.FillFull(kOld);
    to.FillFull(kNew);
    ForEachPath([&](bool plain, const std::string& path) {
        GameSrand(1);
        CDIBOverlap overlap(nullptr);
        overlap.InitFire(&from, &to, 1000);
        // x = 0.03: e = 0.03 / 0.9 = 0.0333, tint palette entry trunc(e * 767) = 25 (red 25),
        // fire alpha trunc(e * 127 + 128) = 132. Every drawn field row is still cold.
        overlap.Move(30);
        target.FillFull(kSentinel);
        overlap.Draw(&target);
        const uint32_t burnt = RefBlend(kOld, 0xFF190000u, 0x84FFFFFFu, plain);
        ASSERT_EQ(FirstDifference(Pixels(target), Uniform(target, burnt)), "") << path;
        // x = 0.95: the fire is white and opaque over everything, the new picture at alpha
        // trunc((0.95 - 0.9) / (1 - 0.9) * 255) = 127 over it; the old picture is not copied.
        overlap.Move(920);
        target.FillFull(kSentinel);
        overlap.Draw(&target);
        const uint32_t white = RefBlend(kSentinel, 0xFFFFFFFFu, 0xFFFFFFFFu, plain);
        const uint32_t both = RefRectBlend(white, kNew, 0x7FFFFFFFu, plain);
        ASSERT_EQ(FirstDifference(Pixels(target), Uniform(target, both)), "") << path;
        overlap.Move(50);
        overlap.Draw(&target);
        EXPECT_EQ(FirstDifference(Pixels(target), Pixels(to)), "") << path;
    });
}

// ---- kinds whose surface cannot be made ----

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs in a child process: caps the address space a little above what the process holds, so that
// no surface of 800 x 150 pixels or more can be had, then runs the kind. Exits 0 when it ran as
// Blt without drawing a random number.
[[noreturn]] void RunWithoutRoomForSurfaces(int32_t type)
{
    CDIBImage from, to, target;
    if (!from.Create(32, 24) || !to.Create(32, 24) || !target.Create(32, 24)) {
        _exit(10);
    }
    from.FillFull(0xFF102030u);
    to.FillFull(0xFFC0B0A0u);
    CDIBOverlap overlap(nullptr);
    GameSrand(7);
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) {
            pages = 0;
        }
        std::fclose(f);
    }
    if (pages <= 0) {
        _exit(11);
    }
    rlimit limit;
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 256 * 1024;
    limit.rlim_max = RLIM_INFINITY;
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        _exit(12);
    }
    OverlapParam p;
    p.type = type;
    p.timed.duration = 100;
    overlap.InitEffect(&from, &to, p);
    int code = 0;
    // 30, 60, 90 and 100 ms.
    for (int frame = 0; frame < 4 && code == 0; ++frame) {
        overlap.Move(30);
        target.FillFull(kSentinel);
        overlap.Draw(&target);
        for (int32_t i = 0; i < 32 * 24; ++i) {
            if (target.GetPixels()[i] != 0xFFC0B0A0u) {
                code = 1;
            }
        }
    }
    if (GameRandSeed() != 7u) {
        code = 2;
    }
    _exit(code);
}

TEST(OverlapWaterFireDeathTest, KindsWithoutTheirSurfaceRunAsBlt)
{
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer's shadow memory does not live under an address-space cap";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWithoutRoomForSurfaces(kOverlapWater), ::testing::ExitedWithCode(0), "") << "Water";
    EXPECT_EXIT(RunWithoutRoomForSurfaces(kOverlapFire), ::testing::ExitedWithCode(0), "") << "Fire";
}

}  // namespace
