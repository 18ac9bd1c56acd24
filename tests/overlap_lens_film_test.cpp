// The lens-flare, blur and old-film transitions and the film surface. Expected pixels are worked
// out by hand from the effects' formulas (single-precision values worked out separately, in
// float), or come from a small reference of the blend rules below; expected random draws come from
// a model of the game's generator. Every pixel test runs in both arithmetic variants, and all but
// the heaviest on every instruction set too.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/GameRandom.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBFilm.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/Overlap.h"
#include "graphics/SpriteCache.h"
#include "support/PixelCheck.h"
#include "support/TransitionFixture.h"

namespace {

using transition_fixture::CacheFixture;
using transition_fixture::FillImage;
using transition_fixture::ForEachPath;
using transition_fixture::PixelPathGuard;

using pixelcheck::Hex;

constexpr int32_t kW = 800;
constexpr int32_t kH = 600;
constexpr uint32_t kBlack = 0xFF000000u;

// The two arithmetic variants on the best instruction set, for tests whose blends are whole-screen
// and many (the instruction sets are covered by the others).
void ForEachVariant(const std::function<void(bool plain, const std::string& path)>& body)
{
    PixelPathGuard guard;
    for (bool plain : {false, true}) {
        SetForcePlainPixelPath(plain);
        body(plain, plain ? "plain" : "MMX");
    }
}

uint32_t At(const CDIBImage& img, int32_t x, int32_t y) { return img.GetPixels()[y * img.GetWidth() + x]; }

// The game's generator: seed = seed * 214013 + 2531011, result (seed >> 16) & 0x7FFF.
struct Lcg {
    uint32_t seed;
    int Next()
    {
        seed = seed * 214013u + 2531011u;
        return static_cast<int>((seed >> 16) & 0x7FFFu);
    }
    void Skip(int64_t n)
    {
        for (int64_t i = 0; i < n; ++i) {
            Next();
        }
    }
};

// ---- reference blend rules ----

uint32_t Ch(uint32_t p, int sh) { return (p >> sh) & 0xFFu; }

// The rectangle blend rule for a texel that is not skipped: MMX m = s * col >> 8 per channel,
// k = m.A, d = (d * (255 - k) + m * k) >> 8 in all four bytes; plain: m = s (colour 0xFFFFFFFF),
// 0 (colour 0) or s * col / 255 per channel, k = m.A, d = (d * (255 - k) + m * k) / 255 in all four.
uint32_t RefRect(uint32_t d, uint32_t s, uint32_t col, bool plain)
{
    uint32_t out = 0;
    if (!plain) {
        const uint32_t k = (Ch(s, 24) * Ch(col, 24)) >> 8;
        for (int sh = 0; sh < 32; sh += 8) {
            const uint32_t m = (Ch(s, sh) * Ch(col, sh)) >> 8;
            out |= ((Ch(d, sh) * (255 - k) + m * k) >> 8) << sh;
        }
        return out;
    }
    if (Ch(s, 24) == 0) {
        return d;
    }
    uint32_t m = 0;
    if (col == 0xFFFFFFFFu) {
        m = s;
    } else if (col != 0) {
        for (int sh = 0; sh < 32; sh += 8) {
            m |= (Ch(s, sh) * Ch(col, sh) / 255) << sh;
        }
    }
    const uint32_t k = Ch(m, 24);
    for (int sh = 0; sh < 32; sh += 8) {
        out |= ((Ch(d, sh) * (255 - k) + Ch(m, sh) * k) / 255) << sh;
    }
    return out;
}

// The per-pixel alpha blend of the stretched blits: MMX as the rectangle rule (nothing under a
// texel of alpha 0); plain k = col.A * s.A / 255, m = col * s / 255, colour bytes
// (d * (255 - k) + m * k) / 255, alpha min(d.A + k, 255).
uint32_t RefBlend(uint32_t d, uint32_t s, uint32_t col, bool plain)
{
    if (!plain) {
        return Ch(s, 24) == 0 ? d : RefRect(d, s, col, false);
    }
    if (col == 0) {
        return d;
    }
    const uint32_t k = Ch(col, 24) * Ch(s, 24) / 255;
    uint32_t out = std::min(Ch(d, 24) + k, 255u) << 24;
    for (int sh = 0; sh < 24; sh += 8) {
        const uint32_t m = Ch(col, sh) * Ch(s, sh) / 255;
        out |= ((Ch(d, sh) * (255 - k) + m * k) / 255) << sh;
    }
    return out;
}

// ---- 6 LensFlare ----

// A flare sheet: the flash picture from column x0 on, the eleven flare cells of 8 x 6 stacked in
// the columns before it. The flash area holds `flash`; flare cell `lit` (1..11) is opaque white,
// the others transparent.
struct SheetShape {
    int32_t width = 816;
    int32_t height = 600;
    int32_t x0 = 16;
    int32_t cells = 12;
    uint32_t flash = 0;
    int32_t lit = 0;
    // One cell replaced, to make the sheet malformed.
    int32_t badIndex = -1;
    SprtInfo bad = {};
};

CDIBSprite* AddSheet(CacheFixture& images, const SheetShape& shape)
{
    std::vector<SprtInfo> cells;
    cells.push_back({static_cast<int16_t>(shape.x0), 0, 800, 600, 0, 0});
    for (int16_t i = 1; i < shape.cells; ++i) {
        cells.push_back({0, static_cast<int16_t>((i - 1) * 8), 8, 6, 0, 0});
    }
    if (shape.badIndex >= 0) {
        cells[static_cast<size_t>(shape.badIndex)] = shape.bad;
    }
    const int32_t litTop = (shape.lit - 1) * 8;
    return images.Add(
        shape.width, shape.height,
        [&](int32_t x, int32_t y) -> uint32_t {
            if (x >= shape.x0) {
                return shape.flash;
            }
            const bool lit = shape.lit > 0 && x < 8 && y >= litTop && y < litTop + 6;
            return lit ? 0xFFFFFFFFu : 0u;
        },
        cells);
}

void Name(char (&field)[256], const char* name) { std::snprintf(field, sizeof field, "%s", name); }

struct CrossFadeCase {
    const char* what;
    int32_t start;
    int32_t end;
    SheetShape sheet;
    bool readable;
};

// Outside its phase, in a phase of no length, and with a sheet that cannot be read or drawn from,
// the transition is the plain cross-fade: (from * (255 - k) + to * k) / 255, alpha 255. At 450 of
// 1000 ms, k = 450 * 255 / 1000 = 114; blue of the first pair (0x30 * 141 + 0xA0 * 114) / 255 =
// 25008 / 255 = 98 = 0x62.
TEST(OverlapLensFlare, PlainCrossFadeOutsideThePhaseAndWithoutAUsableSheet)
{
    const uint32_t kFrom[2] = {0xFF102030u, 0x00FF0000u};
    const uint32_t kTo[2] = {0xFFC0B0A0u, 0x000000FFu};
    const uint32_t kMix[2] = {0xFF5E6062u, 0xFF8D0072u};
    const SheetShape valid{.flash = 0xFFFFFFFFu};
    const CrossFadeCase cases[] = {
        {"before the phase", 500, 1000, valid, true},
        {"after the phase", 0, 400, valid, true},
        {"phase of no length", 450, 450, valid, true},
        {"end before start", 600, 300, valid, true},
        {"unreadable sheet", 0, 1000, valid, false},
        {"eleven cells", 0, 1000, SheetShape{.cells = 11, .flash = 0xFFFFFFFFu}, true},
        {"flash picture past the right edge", 0, 1000, SheetShape{.x0 = 17, .flash = 0xFFFFFFFFu}, true},
        {"flash picture at a negative x", 0, 1000,
         SheetShape{.flash = 0xFFFFFFFFu, .badIndex = 0, .bad = {-1, 0, 800, 600, 0, 0}}, true},
        {"sheet one row short", 0, 1000, SheetShape{.height = 599, .flash = 0xFFFFFFFFu}, true},
        {"flare cell of no height", 0, 1000,
         SheetShape{.flash = 0xFFFFFFFFu, .badIndex = 5, .bad = {0, 40, 8, 0, 0, 0}}, true},
        {"flare cell of no width", 0, 1000, SheetShape{.flash = 0xFFFFFFFFu, .badIndex = 1, .bad = {0, 0, 0, 6, 0, 0}},
         true},
        {"flare cell past the right edge", 0, 1000,
         SheetShape{.flash = 0xFFFFFFFFu, .badIndex = 11, .bad = {810, 0, 8, 6, 0, 0}}, true},
        {"flare cell past the bottom", 0, 1000,
         SheetShape{.flash = 0xFFFFFFFFu, .badIndex = 2, .bad = {0, 596, 8, 6, 0, 0}}, true},
        {"flare cell above the top", 0, 1000,
         SheetShape{.flash = 0xFFFFFFFFu, .badIndex = 3, .bad = {0, -1, 8, 6, 0, 0}}, true},
    };
    for (const CrossFadeCase& c : cases) {
        CacheFixture images;
        const CDIBSprite* sheet = AddSheet(images, c.sheet);
        CDIBImage from, to, target;
        ASSERT_TRUE(from.Create(7, 2));
        ASSERT_TRUE(to.Create(7, 2));
        ASSERT_TRUE(target.Create(7, 2));
        FillImage(from, [&](int32_t, int32_t y) { return kFrom[y]; });
        FillImage(to, [&](int32_t, int32_t y) { return kTo[y]; });
        ForEachPath([&](bool, const std::string& path) {
            GameSrand(99);
            CDIBOverlap overlap(&images.cache);
            OverlapParam p;
            p.type = kOverlapLensFlare;
            p.lensFlare.duration = 1000;
            Name(p.lensFlare.sprite, c.readable ? sheet->GetName() : "NOSUCH");
            p.lensFlare.start = c.start;
            p.lensFlare.end = c.end;
            overlap.InitEffect(&from, &to, p);
            overlap.Move(450);
            target.FillFull(0x12345678u);
            overlap.Draw(&target);
            for (int32_t y = 0; y < 2; ++y) {
                for (int32_t x = 0; x < 7; ++x) {
                    ASSERT_EQ(Hex(At(target, x, y)), Hex(kMix[y])) << c.what << ", " << path << " at " << x << "," << y;
                }
            }
            EXPECT_EQ(GameRandSeed(), 99u) << "the lens flare draws no random numbers";
            overlap.Release();
            if (c.readable) {
                EXPECT_EQ(images.Count(sheet), 1) << c.what << ": the sheet is given back";
            }
        });
    }
}

// In the flash (0.3 < f < 0.6) each pixel becomes (X * (255 - A) + S * A) / 255, alpha 255, with
// X the cross-fade, S the flash picture's pixel and A = (S.alpha + flash) >> 1. At 373 of 1000 ms
// (start 0, end 1000): f = 0.373, d = (f - 0.3) * 3.3333333 = 0.2433, flash = trunc(d * 510) =
// 124, k = 94; at 517: d = 0.7233, flash = trunc(255 - (d - 0.5) * 510) = 141, k = 131.
// E.g. at 373, the first pair: X = 0xFF515559; under S = 0xFF0000FF, A = (255 + 124) >> 1 = 189,
// blue (0x59 * 66 + 255 * 189) / 255 = 212 = 0xD4.
TEST(OverlapLensFlare, FlashBlendsTheFlashPictureByHalfItsAlphaAndTheFlash)
{
    struct Step {
        int32_t elapsed;
        uint32_t expected[2][3];
    };
    const Step steps[] = {
        {373, {{0xFFA6A9ABu, 0xFF1416D4u, 0xFF7B7E81u}, {0xFFCE7EAEu, 0xFF2900D5u, 0xFFB73E85u}}},
        {517, {{0xFFB8B7B7u, 0xFF1717DDu, 0xFF929292u}, {0xFFC086C4u, 0xFF1B00E3u, 0xFF9F46A5u}}},
    };
    const uint32_t kFrom[2] = {0xFF102030u, 0x00FF0000u};
    const uint32_t kTo[2] = {0xFFC0B0A0u, 0x000000FFu};
    const uint32_t kFlash[3] = {0x80FFFFFFu, 0xFF0000FFu, 0x00FFFFFFu};
    CacheFixture images;
    CDIBSprite* sheet = AddSheet(images, SheetShape{});
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            sheet->GetPixels()[y * sheet->GetWidth() + 16 + x] = kFlash[x];
        }
    }
    CDIBImage from, to, target;
    ASSERT_TRUE(from.Create(3, 2));
    ASSERT_TRUE(to.Create(3, 2));
    ASSERT_TRUE(target.Create(3, 2));
    FillImage(from, [&](int32_t, int32_t y) { return kFrom[y]; });
    FillImage(to, [&](int32_t, int32_t y) { return kTo[y]; });
    ForEachPath([&](bool, const std::string& path) {
        for (const Step& step : steps) {
            CDIBOverlap overlap(&images.cache);
            overlap.InitLensFlare(&from, &to, 1000, sheet->GetName(), 0, 1000, 0);
            overlap.Move(step.elapsed);
            overlap.Draw(&target);
            for (int32_t y = 0; y < 2; ++y) {
                for (int32_t x = 0; x < 3; ++x) {
                    EXPECT_EQ(Hex(At(target, x, y)), Hex(step.expected[y][x]))
                        << "at " << step.elapsed << " ms, pixel " << x << "," << y << ", " << path;
                }
            }
        }
    });
}

struct FlareCase {
    int32_t mode;
    int32_t elapsed;  // of 1000 ms, phase 0 .. 1000: f = elapsed / 1000
    int32_t flare;    // 0..10, drawn from cell flare + 1
    // The quad's corners (inclusive); right < left when nothing shows.
    int32_t left, top, right, bottom;
    uint32_t colour;
};

// Flare k sits at u * (distance k * s) + u * 200 along the ray u, s = (k * 0.01 + 1.5) * f + 0.5,
// and spans the cell scaled by e = (k * 0.03 + 0.5) * f + 1 about it. At f = 0.5 flare 10
// (distance 297): g = 0.5 * pi/4 + pi/100 = 0.42412, u = (cos g, sin g) = (0.91140, 0.41152),
// s = 1.3, p = u * 586.1 = (534.17, 241.19); e = 1.4, so hw = trunc(8 * 1.4 / 2) = 5 and
// hh = trunc(6 * 1.4 / 2) = 4. Mode 1 mirrors the ray and starts it at x = 800: p.x = 265.83,
// truncated to 265, not 800 - 534. From f = 0.8 on the flares fade: at f = 0.9 alpha
// trunc((1 - 0.1 * 5) * 255) = 127, a white texel adds 127; at f = 1 they are gone.
TEST(OverlapLensFlare, FlaresSitAlongTheRayAndFadeOut)
{
    const FlareCase cases[] = {
        {0, 500, 10, 529, 237, 539, 245, 0xFFFFFFFFu},
        {1, 500, 10, 260, 237, 270, 245, 0xFFFFFFFFu},
        {0, 900, 0, 142, 130, 152, 138, 0xFF7F7F7Fu},
        {1, 200, 5, 443, 64, 451, 70, 0xFFFFFFFFu},
        {0, 1000, 3, 0, 0, -1, -1, 0},
    };
    CDIBImage from, to, target;
    ASSERT_TRUE(from.Create(kW, kH));
    ASSERT_TRUE(to.Create(kW, kH));
    ASSERT_TRUE(target.Create(kW, kH));
    from.FillFull(kBlack);
    to.FillFull(kBlack);
    for (const FlareCase& c : cases) {
        CacheFixture images;
        const CDIBSprite* sheet = AddSheet(images, SheetShape{.lit = c.flare + 1});
        ForEachPath([&](bool, const std::string& path) {
            CDIBOverlap overlap(&images.cache);
            overlap.InitLensFlare(&from, &to, 1000, sheet->GetName(), 0, 1000, c.mode);
            overlap.Move(c.elapsed);
            overlap.Draw(&target);
            int32_t wrong = 0;
            for (int32_t y = 0; y < kH; ++y) {
                for (int32_t x = 0; x < kW; ++x) {
                    const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                    const uint32_t want = inside ? c.colour : kBlack;
                    if (At(target, x, y) != want && wrong++ < 4) {
                        ADD_FAILURE() << "mode " << c.mode << ", " << c.elapsed << " ms, flare " << c.flare << ", "
                                      << path << ": " << x << "," << y << " is " << Hex(At(target, x, y))
                                      << ", expected " << Hex(want);
                    }
                }
            }
        });
    }
}

// ---- 15 Blur ----

class OverlapBlurTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFrom.Create(kW, kH));
        ASSERT_TRUE(mTo.Create(kW, kH));
        ASSERT_TRUE(mTarget.Create(kW, kH));
    }

    // The first row and column of the non-black pixels; right < left when there are none.
    struct Box {
        int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    };
    Box NonBlack(uint32_t* inside) const
    {
        Box b;
        *inside = 0;
        const uint32_t* px = mTarget.GetPixels();
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                const uint32_t p = px[y * kW + x];
                if (p != kBlack) {
                    *inside = p;
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
            }
        }
        return b;
    }

    CDIBImage mFrom;
    CDIBImage mTo;
    CDIBImage mTarget;
};

// In the first frame, before any step, the target shows the old picture unchanged; the start
// has made both pictures opaque in place.
TEST_F(OverlapBlurTest, FirstFrameShowsTheOldPictureAndThePicturesAreMadeOpaque)
{
    ForEachPath([&](bool, const std::string& path) {
        FillImage(mFrom,
                  [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 0x10203 + y * 0x301) | 0x40000000u; });
        mTo.FillFull(0x2080C040u);
        CDIBOverlap overlap(nullptr);
        overlap.InitBlur(&mFrom, &mTo, 1000, 2);
        EXPECT_EQ(Hex(At(mFrom, 5, 5)), Hex((5u * 0x10203 + 5 * 0x301) | 0xFF000000u)) << path;
        EXPECT_EQ(Hex(At(mTo, 0, 0)), Hex(0xFF80C040u)) << path;
        mTarget.FillFull(0x12345678u);
        overlap.Draw(&mTarget);
        for (int32_t y = 0; y < kH; y += 7) {
            for (int32_t x = 0; x < kW; x += 3) {
                ASSERT_EQ(Hex(At(mTarget, x, y)), Hex(At(mFrom, x, y))) << path << " at " << x << "," << y;
            }
        }
    });
}

struct BlurCase {
    int32_t mode;
    int32_t duration;
    int32_t elapsed;
    int32_t alpha;  // 128 - elapsed * 128 / duration
    int32_t left, top, right, bottom;
};

// Where one step lays the old picture, seen by making the work images black (the old picture at
// the start) and the old picture white after it (the new one transparent): the white rectangle
// (x, y, w, h) at alpha a over black, clipped to the screen. E.g. mode 0 over 1000 ms at 250:
// gw = 250 * 800 / 1000 = 200, gh = 150, so 600 x 450 at (100, 75); over 500 ms the shrink reaches
// only half the size (q = 0.5): at 400 ms gw = 400 * 400 / 500 = 320, 480 x 360 at (160, 120);
// over 300 ms q = 0.3. Grow modes over 2000 ms at 250: gw = 100, gh = 75, 900 x 675 at
// (-50, (600 - 675) / 2 = -37), moving by sx = 100, sy = 75; mode 7 is outside the table and
// grows moving down.
TEST_F(OverlapBlurTest, EachModeLaysTheOldPictureWhereItHasMoved)
{
    const BlurCase cases[] = {
        {0, 1000, 250, 96, 100, 75, 699, 524},  {0, 500, 400, 26, 160, 120, 639, 479},
        {0, 1000, 800, 26, 320, 240, 479, 359}, {0, 300, 150, 64, 60, 45, 739, 554},
        {1, 1000, 250, 96, 0, 0, 799, 599},     {2, 2000, 250, 112, 0, 0, 699, 599},
        {3, 2000, 250, 112, 100, 0, 799, 599},  {4, 2000, 250, 112, 0, 0, 799, 524},
        {5, 2000, 250, 112, 0, 75, 799, 599},   {10, 2000, 250, 112, 0, 0, 749, 599},
        {11, 2000, 250, 112, 50, 0, 799, 599},  {12, 2000, 250, 112, 0, 0, 799, 562},
        {7, 2000, 250, 112, 0, 38, 799, 599},
    };
    for (const BlurCase& c : cases) {
        ForEachVariant([&](bool plain, const std::string& path) {
            mFrom.FillFull(kBlack);
            mTo.FillFull(kBlack);
            CDIBOverlap overlap(nullptr);
            overlap.InitBlur(&mFrom, &mTo, c.duration, c.mode);
            mFrom.FillFull(0xFFFFFFFFu);
            mTo.FillFull(0);
            overlap.Move(c.elapsed);
            overlap.Draw(&mTarget);
            uint32_t inside = 0;
            const Box b = NonBlack(&inside);
            const std::string what = "mode " + std::to_string(c.mode) + " at " + std::to_string(c.elapsed) + " of " +
                                     std::to_string(c.duration) + ", " + path;
            EXPECT_EQ(b.left, c.left) << what;
            EXPECT_EQ(b.top, c.top) << what;
            EXPECT_EQ(b.right, c.right) << what;
            EXPECT_EQ(b.bottom, c.bottom) << what;
            EXPECT_EQ(
                Hex(inside),
                Hex(RefRect(kBlack, 0xFFFFFFFFu, static_cast<uint32_t>(c.alpha) << 24 | 0xFFFFFFu, plain) | kBlack))
                << what;
        });
    }
}

// Mode 2 over 1000 ms, steps at 250 and 500 ms. The first lays white at alpha 96 over columns
// 0 .. 599 (x = -200): 0x5E (MMX) or 0x60 (plain). The second halves that trail (0x2E or 0x30)
// and lays white at alpha 64 over columns 0 .. 399 (x = -400): 0x61 or 0x63. The new picture, blue,
// is blended over it all at alpha 500 * 255 / 1000 = 127: e.g. MMX over 0x61, k = 126, blue
// (0x61 * 129 + 254 * 126) >> 8 = 0xAD, red and green 0x61 * 129 >> 8 = 0x30, alpha 0xBE.
TEST_F(OverlapBlurTest, TheTrailHalvesEachStepUnderTheMovingPicture)
{
    struct Band {
        int32_t left;
        uint32_t mmx;
        uint32_t plain;
    };
    const Band bands[] = {
        {0, 0xBE3030ADu, 0xBF3131B0u},
        {400, 0xBE171794u, 0xBF181897u},
        {600, 0xBE00007Du, 0xBF00007Fu},
    };
    ForEachPath([&](bool plain, const std::string& path) {
        mFrom.FillFull(kBlack);
        mTo.FillFull(0xFF0000FFu);
        CDIBOverlap overlap(nullptr);
        overlap.InitBlur(&mFrom, &mTo, 1000, 2);
        mFrom.FillFull(0xFFFFFFFFu);
        overlap.Move(250);
        overlap.Move(250);
        overlap.Draw(&mTarget);
        for (int32_t y = 0; y < kH; y += 37) {
            for (int32_t x = 0; x < kW; ++x) {
                const Band& band = x < 400 ? bands[0] : x < 600 ? bands[1] : bands[2];
                ASSERT_EQ(Hex(At(mTarget, x, y)), Hex(plain ? band.plain : band.mmx))
                    << path << " at " << x << "," << y;
            }
        }
    });
}

// With no old picture to blur the kind has nothing to prepare and runs as Blt.
TEST_F(OverlapBlurTest, WithoutAnOldPictureRunsAsBlt)
{
    CDIBImage empty;
    mTo.FillFull(0xFF00FF00u);
    CDIBOverlap overlap(nullptr);
    overlap.InitBlur(&empty, &mTo, 100, 0);
    int32_t moves = 0;
    while (overlap.IsActive()) {
        mTarget.FillFull(kBlack);
        overlap.Draw(&mTarget);
        ASSERT_EQ(Hex(At(mTarget, 400, 300)), Hex(0xFF00FF00u));
        overlap.Move(30);
        ++moves;
    }
    EXPECT_EQ(moves, 5);
}

// ---- CDIBFilm ----

// A source of distinct opaque pixels.
uint32_t SourcePixel(int32_t x, int32_t y)
{
    return 0xFF000000u | static_cast<uint32_t>(x * 16) << 16 | static_cast<uint32_t>(y * 30) << 8 |
           static_cast<uint32_t>(255 - x * 10);
}

TEST(DIBFilm, StripStacksTheFramesAndMovePicksOneAtRandom)
{
    CDIBFilm film;
    ASSERT_TRUE(film.Initialize(kW, kH, 5, nullptr, nullptr));
    EXPECT_EQ(film.GetWidth(), 800);
    EXPECT_EQ(film.GetHeight(), 3000);
    EXPECT_EQ(film.GetFrames(), 5);
    EXPECT_EQ(film.GetFrameHeight(), 600);

    film.SetDrawParam(10, 20, 30, 40, 0x80FFAB50u);
    GameSrand(7);
    film.Move(16);
    EXPECT_EQ(GameRandSeed(), 7u) << "not moving: no frame is picked";
    EXPECT_EQ(film.GetCurrentFrame(), -1);

    // A seed whose first number picks frame 3.
    uint32_t seed = 1;
    while (Lcg{seed}.Next() % 5 != 3) {
        ++seed;
    }
    film.SetMove(true);
    GameSrand(seed);
    film.Move(16);
    Lcg model{seed};
    model.Next();
    EXPECT_EQ(GameRandSeed(), model.seed) << "one number per Move";
    EXPECT_EQ(film.GetCurrentFrame(), 3);
    const DIBVERTEX& q = film.GetQuad();
    const int16_t pos[4][2] = {{10, 20}, {39, 20}, {39, 59}, {10, 59}};
    const int16_t tex[4][2] = {{0, 1800}, {799, 1800}, {799, 2399}, {0, 2399}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.pos[i].x, pos[i][0]) << i;
        EXPECT_EQ(q.pos[i].y, pos[i][1]) << i;
        EXPECT_EQ(q.pos[i].z, 0) << i;
        EXPECT_EQ(q.tex[i].u, tex[i][0]) << i;
        EXPECT_EQ(q.tex[i].v, tex[i][1]) << i;
    }
    EXPECT_EQ(Hex(q.color), Hex(0x80FFAB50u));
}

TEST(DIBFilm, InitializeRefusesStripsItCannotMake)
{
    struct Case {
        int32_t w, h, frames;
    };
    const Case cases[] = {{800, 600, 0}, {800, 600, -1}, {0, 600, 5}, {800, 0, 5}, {800, 600, 55}, {32768, 1, 1}};
    for (const Case& c : cases) {
        CDIBFilm film;
        EXPECT_FALSE(film.Initialize(c.w, c.h, c.frames, nullptr, nullptr)) << c.w << "x" << c.h << "x" << c.frames;
        EXPECT_EQ(film.GetPixels(), nullptr);
        EXPECT_EQ(film.GetFrames(), 0);
        // An empty film does nothing and draws no numbers.
        CDIBImage source, target;
        ASSERT_TRUE(source.Create(4, 4));
        ASSERT_TRUE(target.Create(4, 4));
        target.FillFull(0x12345678u);
        GameSrand(5);
        EXPECT_FALSE(film.MakeAnmCell(&source));
        film.SetMove(true);
        film.Move(16);
        film.Draw(&target);
        EXPECT_EQ(GameRandSeed(), 5u);
        EXPECT_EQ(Hex(At(target, 1, 1)), Hex(0x12345678u));
    }
    CDIBFilm film;
    EXPECT_TRUE(film.Initialize(4, 600, 54, nullptr, nullptr)) << "32400 rows still fit";
}

// The scratch needs cells 0 to 2, the overlay cell 0, each of positive size inside the picture;
// a sprite without them is not used.
TEST(DIBFilm, SpritesAreUsedOnlyWithTheCellsTheFilmDraws)
{
    struct Case {
        const char* what;
        std::vector<SprtInfo> cells;
        bool scratchKept;
        bool overlayKept;
    };
    const Case cases[] = {
        {"three cells", {{0, 0, 2, 8, 0, 0}, {2, 0, 2, 8, 0, 0}, {4, 0, 2, 8, 0, 0}}, true, true},
        {"two cells", {{0, 0, 2, 8, 0, 0}, {2, 0, 2, 8, 0, 0}}, false, true},
        {"a cell of no height", {{0, 0, 2, 8, 0, 0}, {2, 0, 2, 0, 0, 0}, {4, 0, 2, 8, 0, 0}}, false, true},
        {"a cell of no width", {{0, 0, 2, 8, 0, 0}, {2, 0, 2, 8, 0, 0}, {4, 0, 0, 8, 0, 0}}, false, true},
        {"a cell past the right edge", {{0, 0, 2, 8, 0, 0}, {2, 0, 2, 8, 0, 0}, {5, 0, 2, 8, 0, 0}}, false, true},
        {"a cell past the bottom", {{0, 1, 2, 8, 0, 0}, {2, 0, 2, 8, 0, 0}, {4, 0, 2, 8, 0, 0}}, false, false},
        {"a cell at a negative x", {{-1, 0, 2, 8, 0, 0}, {2, 0, 2, 8, 0, 0}, {4, 0, 2, 8, 0, 0}}, false, false},
        {"no cells", {}, false, false},
    };
    for (const Case& c : cases) {
        CDIBSprite sprite;
        ASSERT_TRUE(sprite.Create(6, 8));
        ASSERT_TRUE(sprite.InitSprtInfo(static_cast<int32_t>(c.cells.size()), 4));
        for (size_t i = 0; i < c.cells.size(); ++i) {
            *sprite.GetSprtInfo(static_cast<int32_t>(i)) = c.cells[i];
        }
        CDIBFilm film;
        ASSERT_TRUE(film.Initialize(6, 8, 1, &sprite, &sprite));
        EXPECT_EQ(film.GetScratch() != nullptr, c.scratchKept) << c.what;
        EXPECT_EQ(film.GetOverlay() != nullptr, c.overlayKept) << c.what;
    }
    CDIBSprite empty;
    CDIBFilm film;
    ASSERT_TRUE(film.Initialize(6, 8, 1, &empty, &empty));
    EXPECT_EQ(film.GetScratch(), nullptr) << "a sprite without a picture";
    EXPECT_EQ(film.GetOverlay(), nullptr);
}

// The numbers MakeAnmCell draws, per frame: the jitter angle; m = rand() mod 5; m times one number
// per pixel; with a scratch, the cell, two unused numbers, the width test, x when the scratch's
// width differs from the frame's and y when its height does. Frames of 6 x 13 here.
TEST(DIBFilm, RendersEachFrameWithTheDrawsInTheirOrder)
{
    struct Case {
        const char* what;
        int16_t cellW, cellH;  // 0: no scratch sprite
        // The scratch's height, trunc(13 / cellH * cellH) in float, differs from 13.
        bool drawsY;
        // A widened scratch (one in five) is as wide as the frame: no x.
        int32_t widenedW;
    };
    const Case cases[] = {
        {"no scratch", 0, 0, false, 0},
        // 13 / 11 * 11 is 12.999999 in float.
        {"scratch 1 x 11", 1, 11, true, 1},
        {"scratch 2 x 13", 2, 13, false, 2},
        // r = 6.5: widened, trunc(3 * 6.5) = 19 is wider than the frame, and x is still drawn.
        {"scratch 3 x 2", 3, 2, false, 19},
        {"scratch of no height", 3, 0, false, 0},
    };
    constexpr int32_t kFw = 6, kFh = 13, kFrames = 4;
    for (const Case& c : cases) {
        CDIBSprite scratch;
        ASSERT_TRUE(scratch.Create(12, 13));
        scratch.FillFull(0xFFFFFFFFu);
        ASSERT_TRUE(scratch.InitSprtInfo(3, 4));
        for (int16_t i = 0; i < 3; ++i) {
            *scratch.GetSprtInfo(i) = {static_cast<int16_t>(i * 4), 0, c.cellW, c.cellH, 0, 0};
        }
        const bool used = c.cellW > 0 && c.cellH > 0;
        CDIBImage source;
        ASSERT_TRUE(source.Create(kFw, kFh));
        FillImage(source, SourcePixel);
        CDIBFilm film;
        ASSERT_TRUE(film.Initialize(kFw, kFh, kFrames, nullptr, c.cellW > 0 ? &scratch : nullptr));
        EXPECT_EQ(film.GetScratch() != nullptr, used) << c.what;

        GameSrand(2024);
        ASSERT_TRUE(film.MakeAnmCell(&source)) << c.what;
        Lcg model{2024};
        for (int32_t n = 0; n < kFrames; ++n) {
            model.Next();
            model.Skip(int64_t{model.Next() % 5} * kFw * kFh);
            if (used) {
                model.Skip(3);
                const bool widened = model.Next() % 100 < 20;
                const int32_t sw = widened ? c.widenedW : c.cellW;
                if (sw != kFw) {
                    model.Next();
                }
                if (c.drawsY) {
                    model.Next();
                }
            }
        }
        EXPECT_EQ(GameRandSeed(), model.seed) << c.what;
        for (int32_t y = 0; y < film.GetHeight(); ++y) {
            for (int32_t x = 0; x < kFw; ++x) {
                ASSERT_EQ(At(film, x, y) >> 24, 0xFFu) << c.what << ": every alpha byte is 255";
            }
        }
    }
}

// One frame of 16 x 8 worked through by hand with the reference rules: the source; its second
// exposure at (5, 0) (angle 0) with colour 0x40FFFFFF; the noise passes (white where the number
// mod 100 is below 5, blended at 0x20FFFFFF: the MMX rule takes pixels in pairs and blends both
// of a pair when either is white); the 2 x 8 white scratch at x = rand() mod 14; the overlay of
// alpha 0x40 with colour 0xFF000000; then alpha 255.
TEST(DIBFilm, FramePixelsFollowTheExposureNoiseScratchAndOverlay)
{
    constexpr int32_t kFw = 16, kFh = 8;
    CDIBImage source;
    ASSERT_TRUE(source.Create(kFw, kFh));
    FillImage(source, SourcePixel);
    CDIBSprite scratch;
    ASSERT_TRUE(scratch.Create(6, kFh));
    scratch.FillFull(0xFFFFFFFFu);
    ASSERT_TRUE(scratch.InitSprtInfo(3, 4));
    for (int16_t i = 0; i < 3; ++i) {
        *scratch.GetSprtInfo(i) = {static_cast<int16_t>(i * 2), 0, 2, kFh, 0, 0};
    }
    CDIBSprite overlay;
    ASSERT_TRUE(overlay.Create(kFw, kFh));
    overlay.FillFull(0x40000000u);

    for (int32_t passes : {0, 1, 2}) {
        // A seed whose frame has the angle 0 (number mod 1000 = 0) and `passes` noise passes.
        uint32_t seed = 1;
        for (;; ++seed) {
            Lcg g{seed};
            if (g.Next() % 1000 == 0 && g.Next() % 5 == passes) {
                break;
            }
        }
        // The draws of the frame, by the model.
        Lcg model{seed};
        model.Skip(2);
        std::vector<std::vector<bool>> white(static_cast<size_t>(passes), std::vector<bool>(kFw * kFh));
        for (auto& pass : white) {
            for (size_t i = 0; i < pass.size(); ++i) {
                pass[i] = model.Next() % 100 < 5;
            }
        }
        model.Skip(4);  // the cell (all alike), two unused numbers, the width test (r = 1)
        const int32_t sx = model.Next() % (kFw - 2);

        ForEachPath([&](bool plain, const std::string& path) {
            std::vector<uint32_t> want(kFw * kFh);
            for (int32_t y = 0; y < kFh; ++y) {
                for (int32_t x = 0; x < kFw; ++x) {
                    uint32_t p = SourcePixel(x, y);
                    if (x >= 5) {
                        p = RefRect(p, SourcePixel(x - 5, y), 0x40FFFFFFu, plain);
                    }
                    want[y * kFw + x] = p;
                }
            }
            for (const auto& pass : white) {
                for (int32_t i = 0; i < kFw * kFh; ++i) {
                    const bool pairHasWhite = pass[i] || pass[i ^ 1];
                    if (pass[i] || (!plain && pairHasWhite)) {
                        want[i] = RefRect(want[i], pass[i] ? 0xFFFFFFFFu : 0u, 0x20FFFFFFu, plain);
                    }
                }
            }
            for (int32_t i = 0; i < kFw * kFh; ++i) {
                const int32_t x = i % kFw;
                if (x >= sx && x < sx + 2) {
                    want[i] = RefRect(want[i], 0xFFFFFFFFu, 0xFFFFFFFFu, plain);
                }
                want[i] = RefRect(want[i], 0x40000000u, 0xFF000000u, plain) | 0xFF000000u;
            }

            CDIBFilm film;
            ASSERT_TRUE(film.Initialize(kFw, kFh, 1, &overlay, &scratch));
            GameSrand(seed);
            ASSERT_TRUE(film.MakeAnmCell(&source));
            EXPECT_EQ(GameRandSeed(), model.seed) << path;
            for (int32_t i = 0; i < kFw * kFh; ++i) {
                ASSERT_EQ(Hex(film.GetPixels()[i]), Hex(want[i]))
                    << passes << " noise passes, scratch at " << sx << ", " << path << ", pixel " << i % kFw << ","
                    << i / kFw;
            }
        });
    }
}

// ---- 13 Film ----

class OverlapFilmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFrom.Create(kW, kH));
        ASSERT_TRUE(mTo.Create(kW, kH));
        ASSERT_TRUE(mTarget.Create(kW, kH));
        FillImage(mFrom, [](int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x * 977 + y * 131); });
        FillImage(mTo, [](int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x * 313 ^ y * 7919); });
        // An opaque black overlay blackens every frame, whatever the noise and the scratch did:
        // the film is then opaque black, and what it draws follows from its colour alone.
        mBlack = mImages.Add(8, 6, [](int32_t, int32_t) { return kBlack; });
    }

    CacheFixture mImages;
    CDIBSprite* mBlack = nullptr;
    CDIBImage mFrom;
    CDIBImage mTo;
    CDIBImage mTarget;
};

// Fade-in, hold and fade-out over 100 + 100 + 200 ms. At 50 ms the film is drawn over the old
// picture with alpha trunc(50 / 100 * 255) = 127 (its quad is the whole screen, so the rectangle
// rule). In the hold it is drawn with that colour over whatever the target held. At 300 ms,
// x = 0.5: fw = trunc((1 - sin(pi/2) * 0.6) * 800) = 319 (0.39999998 in float), fh =
// trunc((1 - sin(pi/4)) * 600) = 175, at ((800 - 319) / 2, (600 - 175) / 2) = (240, 212), alpha
// trunc(255 - 64) = 191 over the new picture (stretched, so the per-pixel blend).
TEST_F(OverlapFilmTest, PhasesDrawTheFilmOverTheOldPictureAloneAndOverTheNewOne)
{
    ForEachPath([&](bool plain, const std::string& path) {
        CDIBOverlap overlap(&mImages.cache);
        overlap.InitFilm(&mFrom, &mTo, mBlack->GetName(), "", 100, 100, 200);
        EXPECT_EQ(overlap.GetDuration(), 400);

        overlap.Move(50);
        overlap.Draw(&mTarget);
        for (int32_t y = 0; y < kH; y += 13) {
            for (int32_t x = 0; x < kW; x += 7) {
                ASSERT_EQ(Hex(At(mTarget, x, y)), Hex(RefRect(At(mFrom, x, y), kBlack, 0x7FFFAB50u, plain)))
                    << "fade-in, " << path << " at " << x << "," << y;
            }
        }

        overlap.Move(100);
        mTarget.FillFull(0xFF336699u);
        overlap.Draw(&mTarget);
        EXPECT_EQ(Hex(At(mTarget, 0, 0)), Hex(RefRect(0xFF336699u, kBlack, 0x7FFFAB50u, plain))) << "hold, " << path;
        EXPECT_EQ(Hex(At(mTarget, 799, 599)), Hex(At(mTarget, 0, 0))) << "hold, " << path;

        overlap.Move(150);
        overlap.Draw(&mTarget);
        int32_t wrong = 0;
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                const bool inside = x >= 240 && x <= 558 && y >= 212 && y <= 386;
                const uint32_t want = inside ? RefBlend(At(mTo, x, y), kBlack, 0xBFFFAB50u, plain) : At(mTo, x, y);
                if (At(mTarget, x, y) != want && wrong++ < 4) {
                    ADD_FAILURE() << "fade-out, " << path << " at " << x << "," << y << ": " << Hex(At(mTarget, x, y))
                                  << ", expected " << Hex(want);
                }
            }
        }
    });
}

// Without a fade-out time the end of the hold is the end of the fade-out (x = 1): the film's
// height has collapsed to nothing and only the new picture shows. With all three times 0 the
// transition lasts the shortest duration, 1 ms.
TEST_F(OverlapFilmTest, WithoutAFadeOutTheEndShowsTheNewPicture)
{
    struct Case {
        int32_t fadeIn, hold;
    };
    for (const Case c : {Case{100, 100}, Case{0, 0}}) {
        CDIBOverlap overlap(&mImages.cache);
        overlap.InitFilm(&mFrom, &mTo, mBlack->GetName(), "", c.fadeIn, c.hold, 0);
        overlap.Move(c.fadeIn + c.hold + 30);
        EXPECT_EQ(overlap.GetElapsed(), overlap.GetDuration());
        mTarget.FillFull(0x12345678u);
        overlap.Draw(&mTarget);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                ASSERT_EQ(Hex(At(mTarget, x, y)), Hex(At(mTo, x, y)))
                    << c.fadeIn << "+" << c.hold << " at " << x << "," << y;
            }
        }
        overlap.Move(30);
        EXPECT_FALSE(overlap.IsActive());
        EXPECT_EQ(mImages.Count(mBlack), 1);
    }
}

// The start renders five frames of 800 x 600 (the draws of MakeAnmCell, the scratch of 2 x 600
// drawing x but not y); every step then draws one number, the film's frame. A scratch sprite with
// a cell of no height is not used, so its numbers are not drawn.
TEST_F(OverlapFilmTest, SetUpAndStepsDrawTheGeneratorsNumbersInOrder)
{
    const std::vector<SprtInfo> cells = {{0, 0, 2, 600, 0, 0}, {2, 0, 2, 600, 0, 0}, {4, 0, 2, 600, 0, 0}};
    std::vector<SprtInfo> flat = cells;
    flat[2].h = 0;
    const CDIBSprite* scratch = mImages.Add(
        6, 600, [](int32_t, int32_t) { return 0xFFFFFFFFu; }, cells);
    const CDIBSprite* broken = mImages.Add(
        6, 600, [](int32_t, int32_t) { return 0xFFFFFFFFu; }, flat);
    for (const CDIBSprite* sprite : {scratch, broken}) {
        const bool used = sprite == scratch;
        GameSrand(31337);
        CDIBOverlap overlap(&mImages.cache);
        overlap.InitFilm(&mFrom, &mTo, "", sprite->GetName(), 100, 100, 100);
        EXPECT_EQ(mImages.Count(sprite), 2);
        Lcg model{31337};
        for (int32_t n = 0; n < 5; ++n) {
            model.Next();
            model.Skip(int64_t{model.Next() % 5} * kW * kH);
            if (used) {
                model.Skip(5);  // cell, two unused, width test, x (the scratch is narrower)
            }
        }
        EXPECT_EQ(GameRandSeed(), model.seed) << (used ? "with" : "without") << " the scratch";
        for (int32_t step = 0; step < 3; ++step) {
            overlap.Move(50);
            model.Next();
            EXPECT_EQ(GameRandSeed(), model.seed) << "step " << step;
        }
        overlap.Release();
        EXPECT_EQ(mImages.Count(sprite), 1);
    }
}

// A film that cannot be rendered (there is no old picture to render it from) leaves the kind to
// run as Blt; unreadable names are simply no sprites.
TEST_F(OverlapFilmTest, WithoutAFilmRunsAsBlt)
{
    CDIBImage empty;
    GameSrand(8);
    CDIBOverlap overlap(&mImages.cache);
    overlap.InitFilm(&empty, &mTo, "NOSUCH", "NOSUCH", 30, 30, 30);
    EXPECT_EQ(GameRandSeed(), 8u);
    int32_t moves = 0;
    while (overlap.IsActive()) {
        mTarget.FillFull(kBlack);
        overlap.Draw(&mTarget);
        ASSERT_EQ(Hex(At(mTarget, 123, 456)), Hex(At(mTo, 123, 456)));
        overlap.Move(30);
        ++moves;
    }
    EXPECT_EQ(moves, 4);
}

}  // namespace
