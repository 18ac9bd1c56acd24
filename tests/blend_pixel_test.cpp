// The per-pixel rules and the rectangle row loops: worked values of each variant, the reference
// against an independent model (tests/support/pixel_reference.py) by checksum, and every SIMD row
// loop against the reference, over random rows and exhaustively over texel alpha x colour alpha.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "graphics/BlendPixel.h"
#include "graphics/BlendRows.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"
#include "support/PixelCheck.h"

namespace {

using pixelcheck::Hex;
using pixelcheck::HexRow;

constexpr uint32_t kNone = 0xFFFFFFFFu;  // no modulation

// Restores the process-wide switches whatever a test did with them.
class PixelPaths : public ::testing::Test {
protected:
    // GoogleTest also calls this after a failed ASSERT has cut a test body short, so a test may
    // leave either switch set without affecting the tests that run after it.
    void TearDown() override
    {
        // False selects the MMX variant, which is what the helpers below assume between calls.
        SetForcePlainPixelPath(false);
        // kAVX2 is the highest limit set anywhere in these tests, so restoring it undoes a lower
        // one.
        SetPixelSimdLimit(SimdLevel::kAVX2);
    }
};

// Collects the row tables this processor can execute, lowest level first. The tests call the
// kernels through these pointers directly, so the level check here is what keeps AVX2 code from
// running on a processor without it. The list is empty below SSE2, and callers must cope with
// that.
std::vector<const BlendRowKernels*> SimdTables()
{
    std::vector<const BlendRowKernels*> out;
    if (CpuSimdLevel() >= SimdLevel::kSSE2) {
        out.push_back(&BlendRowsSSE2());
    }
    if (CpuSimdLevel() >= SimdLevel::kAVX2) {
        out.push_back(&BlendRowsAVX2());
    }
    return out;
}

// ---- worked values, both variants ----

struct TwoVariantCase {
    const char* what;
    // Destination pixel, source texel and modulation colour, each as 0xAARRGGBB.
    uint32_t d, s, col;
    // The expected destination after the rule has run, once for each setting of
    // SetForcePlainPixelPath.
    uint32_t mmx, plain;
};

using RuleFn = void (*)(uint32_t*, const uint32_t*, uint32_t);

// The destination comes in by value, so the rule writes into a local copy and that copy is the
// result. The switch has to be set before the call, and it goes back to MMX straight afterwards so
// that the next call starts from a known state.
uint32_t RunRule(RuleFn fn, bool plain, uint32_t d, uint32_t s, uint32_t col)
{
    SetForcePlainPixelPath(plain);
    fn(&d, &s, col);
    SetForcePlainPixelPath(false);
    return d;
}

// The rectangle rules through BltBlend / BltFast on 1 x 1 images, where the one pixel takes the
// single-pixel form of the MMX rule.
uint32_t RunRect(bool fast, bool plain, uint32_t d, uint32_t s, uint32_t col)
{
    CDIBImage src, dst;
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // do not compile in a function that returns uint32_t.
    EXPECT_TRUE(src.Create(1, 1));
    EXPECT_TRUE(dst.Create(1, 1));
    src.GetPixels()[0] = s;
    dst.GetPixels()[0] = d;
    SetForcePlainPixelPath(plain);
    if (fast) {
        src.BltFast(&dst, 0, 0, 0, 0, 1, 1, col);
    } else {
        src.BltBlend(&dst, 0, 0, 0, 0, 1, 1, col);
    }
    SetForcePlainPixelPath(false);
    return dst.GetPixels()[0];
}

// Runs each case first with the MMX variant, then with the plain one. Values are compared as Hex
// text so that a failure prints pixels in the same form as the tables.
void CheckTwoVariants(const std::vector<TwoVariantCase>& cases,
                      const std::function<uint32_t(bool, const TwoVariantCase&)>& run)
{
    for (const TwoVariantCase& c : cases) {
        EXPECT_EQ(Hex(run(false, c)), Hex(c.mmx)) << c.what << " (MMX variant)";
        EXPECT_EQ(Hex(run(true, c)), Hex(c.plain)) << c.what << " (plain variant)";
    }
}

TEST_F(PixelPaths, BlendPixelWorkedValues)
{
    ASSERT_TRUE(CheckMMX()) << "x86-64 always has MMX";
    // The MMX values follow from two divisions by 256. Opaque white is first modulated to (255 *
    // 255) >> 8 = 254 in every channel. Over opaque black the colours then become (254 * 254) >> 8
    // = 252 = 0xFC, and alpha (254 * 254 + 255 * 1) >> 8 = 253 = 0xFD. The plain variant divides
    // by 255 and keeps full white.
    const std::vector<TwoVariantCase> cases = {
        {"opaque white onto opaque black", 0xFF000000, 0xFFFFFFFF, kNone, 0xFDFCFCFC, 0xFFFFFFFF},
        {"red of alpha 128 onto opaque blue", 0xFF0000FF, 0x80FF0000, kNone, 0xBE7E007F, 0xFF80007F},
        {"transparent texel", 0x80123456, 0x00FFFFFF, kNone, 0x80123456, 0x80123456},
        // The plain rule tests colour 0; the MMX rule runs its formula: k = 0, d = (d * 255) >> 8.
        {"colour 0", 0xFF808080, 0xFFFFFFFF, 0, 0xFE7F7F7F, 0xFF808080},
    };
    CheckTwoVariants(cases, [](bool plain, const TwoVariantCase& c) {
        return RunRule(CDIBImage::BlendPixel, plain, c.d, c.s, c.col);
    });
}

TEST_F(PixelPaths, XorBlendPixelWorkedValues)
{
    // Both variants blend first and then invert the colours, but not alpha. In the second case the
    // plain alpha is 192 * 128 / 255 = 96, red blends to (32 * 159 + 160 * 96) / 255 = 80, and 255
    // - 80 = 175 = 0xAF. The MMX rule gets 79 from its shifts and ends at 176 = 0xB0.
    const std::vector<TwoVariantCase> cases = {
        // Only the plain variant inverts under a fully transparent texel.
        {"transparent texel", 0xFF204060, 0x00A0B0C0, kNone, 0xFF204060, 0xFFDFBF9F},
        {"half-modulated texel", 0xFF204060, 0xC0A0B0C0, 0x80FFFFFF, 0xC2B0967C, 0xFFAF957B},
    };
    CheckTwoVariants(cases, [](bool plain, const TwoVariantCase& c) {
        return RunRule(CDIBImage::XorBlendPixel, plain, c.d, c.s, c.col);
    });
}

TEST_F(PixelPaths, RectangleBlendWorkedValues)
{
    // Same inputs as for BlendPixel, so the tables can be read side by side: the MMX results are
    // equal, and the plain ones differ only in the alpha of the second case.
    const std::vector<TwoVariantCase> cases = {
        {"opaque white onto opaque black", 0xFF000000, 0xFFFFFFFF, kNone, 0xFDFCFCFC, 0xFFFFFFFF},
        // The plain rectangle rule takes the "over" alpha: (255 * 127 + 128 * 128) / 255 = 191.
        {"red of alpha 128 onto opaque blue", 0xFF0000FF, 0x80FF0000, kNone, 0xBE7E007F, 0xBF80007F},
        {"transparent single pixel", 0x80123456, 0x00FFFFFF, kNone, 0x80123456, 0x80123456},
        {"colour 0", 0xFF808080, 0xFFFFFFFF, 0, 0xFE7F7F7F, 0xFF808080},
    };
    CheckTwoVariants(cases, [](bool plain, const TwoVariantCase& c) { return RunRect(false, plain, c.d, c.s, c.col); });
}

TEST_F(PixelPaths, RectangleFastWorkedValues)
{
    // The fast rules multiply texel by colour and do not blend by alpha: 0xC0 * 0x80 gives 96 =
    // 0x60 whether divided by 256 or 255. The grey colour has alpha 0 and still modulates. Colour
    // 0 paints opaque black here, whereas the blending rules treat it as nothing to draw or nearly
    // so.
    const std::vector<TwoVariantCase> cases = {
        // The MMX rule writes opaque pixels also where the texel is transparent.
        {"transparent texel", 0x11223344, 0x00808080, kNone, 0xFF7F7F7F, 0x11223344},
        {"grey colour", 0x11223344, 0x80C0C0C0, 0x00808080, 0xFF606060, 0xFF606060},
        {"colour 0", 0x11223344, 0x80C0C0C0, 0, 0xFF000000, 0xFF000000},
    };
    CheckTwoVariants(cases, [](bool plain, const TwoVariantCase& c) { return RunRect(true, plain, c.d, c.s, c.col); });
}

struct OneVariantCase {
    const char* what;
    uint32_t d, s, col;
    uint32_t expected;
};

TEST_F(PixelPaths, SingleVariantRulesWorkedValues)
{
    // Needed only because AddBlendPixel is called on an object, while the other rules here are
    // static. The image gets no pixels of its own; the rule works on the pointers passed in.
    CDIBImage image;
    // Neither variant switch may change these rules.
    for (bool plain : {false, true}) {
        // The second pass leaves the plain path switched on when the test ends; TearDown switches
        // it off.
        SetForcePlainPixelPath(plain);
        // Factors of 255 and of 0 in all three channels both force alpha to 0xFF. Factors of 128
        // halve the colours and leave the pixel's alpha of 0x40 as it was.
        EXPECT_EQ(Hex(CDIBImage::MulColorPixel(0x40806040, 255, 255, 255)), Hex(0xFF806040)) << "makes opaque";
        EXPECT_EQ(Hex(CDIBImage::MulColorPixel(0x40806040, 0, 0, 0)), Hex(0xFF000000)) << "opaque black";
        EXPECT_EQ(Hex(CDIBImage::MulColorPixel(0x40806040, 128, 128, 128)), Hex(0x40403020)) << "keeps alpha";

        // The sum is clamped per channel. In the first case 0x40 weighed by alpha 0x80 adds 32,
        // and 240 + 32 = 272 stops at 255. In the last case colour alpha 0x80 halves the texel, so
        // 16 + 64 = 80 = 0x50.
        const std::vector<OneVariantCase> add = {
            {"saturates", 0x80F0F0F0, 0x80404040, kNone, 0xFFFFFFFF},
            {"colour none weighs by texel alpha", 0x80101010, 0xFF808080, kNone, 0xFF909090},
            {"colour 0 adds nothing", 0x80101010, 0xFF808080, 0, 0x80101010},
            {"modulated", 0x80101010, 0xFF808080, 0x80FFFFFF, 0xFF505050},
        };
        for (const OneVariantCase& c : add) {
            uint32_t d = c.d;
            image.AddBlendPixel(&d, &c.s, c.col);
            EXPECT_EQ(Hex(d), Hex(c.expected)) << "AddBlendPixel " << c.what;
        }

        // The destination colour plays no part under an opaque texel. Red alone yields 0x4C = 76,
        // a weight of about 0.3, and the rounding of the weights is why white stops at 254.
        const std::vector<OneVariantCase> gray = {
            {"opaque white gives 254", 0x12345678, 0xFFFFFFFF, kNone, 0xFFFEFEFE},
            {"opaque red", 0x12345678, 0xFFFF0000, kNone, 0xFF4C4C4C},
            {"colour 0", 0x12345678, 0xFFFFFFFF, 0, 0x12345678},
        };
        for (const OneVariantCase& c : gray) {
            uint32_t d = c.d;
            CDIBImage::GrayBlendPixel(&d, &c.s, c.col);
            EXPECT_EQ(Hex(d), Hex(c.expected)) << "GrayBlendPixel " << c.what;
        }

        uint32_t d = 0xFF000000;
        const uint32_t s = 0x80FFFFFF;
        // The texel is white but the result is red: 255 * 128 / 255 = 128 = 0x80 over black, so
        // only the texel's alpha has an effect here.
        CDIBImage::OneBlendPixel(&d, &s, 0xFFFF0000);
        EXPECT_EQ(Hex(d), Hex(0xFF800000)) << "OneBlendPixel paints the colour by the texel's alpha";
    }
}

// ---- the reference against the independent model ----

struct StoredCrc {
    const char* rule;
    uint32_t crc;
};

// Printed by tests/support/pixel_reference.py.
constexpr int kPixelCases = 20000;
// Both counts decide how many results enter the checksums, so changing either one requires new
// stored values from the script.
constexpr int kRowCases = 3000;

// Calls the reference rules by name, with the variant spelled out in the name. The process-wide
// switches are not touched, which is why the tests using this need no PixelPaths fixture.
uint32_t ApplyPixelRule(const char* rule, const pixelcheck::PixelCase& c)
{
    const std::string r = rule;
    if (r == "BlendMMX") return blend::BlendMMX(c.d, c.s, c.col);
    if (r == "BlendPlain") return blend::BlendPlain(c.d, c.s, c.col);
    // This rule has no destination: the case's texel is the pixel to multiply, and the low three
    // bytes of its colour are the factors. The colour's alpha is not used.
    if (r == "MulColor") return blend::MulColor(c.s, (c.col >> 16) & 0xFF, (c.col >> 8) & 0xFF, c.col & 0xFF);
    if (r == "AddBlend") return blend::AddBlend(c.d, c.s, c.col);
    if (r == "XorBlendMMX") return blend::XorBlendMMX(c.d, c.s, c.col);
    if (r == "XorBlendPlain") return blend::XorBlendPlain(c.d, c.s, c.col);
    if (r == "OneBlend") return blend::OneBlend(c.d, c.s, c.col);
    if (r == "GrayBlend") return blend::GrayBlend(c.d, c.s, c.col);
    if (r == "RectBlendPlain") return blend::RectBlendPlain(c.d, c.s, c.col);
    // Takes no destination because it overwrites the pixel even under a transparent texel; the
    // plain form needs c.d to leave such a pixel alone.
    if (r == "RectFastMMX") return blend::RectFastMMX(c.s, c.col);
    if (r == "RectFastPlain") return blend::RectFastPlain(c.d, c.s, c.col);
    ADD_FAILURE() << "unknown rule " << rule;
    return 0;
}

// One checksum covers all results of a rule in case order, so a mismatch says that the rule
// differs but not where. Cases are made from their index alone, so a single one can be printed
// here and worked through in the script.
TEST(BlendReference, PixelRulesMatchTheIndependentModel)
{
    const StoredCrc stored[] = {
        {"BlendMMX", 0x8D4E3C4F},    {"BlendPlain", 0x6A97303A},    {"MulColor", 0x16BCE19B},
        {"AddBlend", 0x4324784D},    {"XorBlendMMX", 0x8D5292FF},   {"XorBlendPlain", 0xDAAAACB2},
        {"OneBlend", 0xF894F37B},    {"GrayBlend", 0xB81AC99F},     {"RectBlendPlain", 0x13D81408},
        {"RectFastMMX", 0x20A1DB23}, {"RectFastPlain", 0xA785C5E1},
    };
    const long long verbose = pixelcheck::VerboseCase();
    for (const StoredCrc& rule : stored) {
        std::vector<uint32_t> out;
        for (int i = 0; i < kPixelCases; ++i) {
            const pixelcheck::PixelCase c = pixelcheck::MakePixelCase(static_cast<uint64_t>(i));
            out.push_back(ApplyPixelRule(rule.rule, c));
            if (i == verbose) {
                std::printf("case %d %s: d=%08X s=%08X col=%08X -> %08X\n", i, rule.rule, c.d, c.s, c.col, out.back());
            }
        }
        EXPECT_EQ(Hex(pixelcheck::Crc32(out.data(), out.size() * 4)), Hex(rule.crc))
            << rule.rule << ": rerun one case with PELORUS_PIXEL_CASE=n and compare with "
            << "pixel_reference.py --case n";
    }
}

// The index order here is shared by kRowNames, by the stored row checksums and by the loops that
// count to 4. A kernel added or moved must change in all of them. The index must lie between 0 and
// 3.
BlendRowKernels::RowFn RowOf(const BlendRowKernels& k, int which)
{
    const BlendRowKernels::RowFn fns[] = {k.rectBlendMMX, k.rectBlendPlain, k.rectFastMMX, k.rectFastPlain};
    return fns[which];
}

constexpr const char* kRowNames[] = {"RectBlendRowMMX", "RectBlendRowPlain", "RectFastRowMMX", "RectFastRowPlain"};

// Runs one kernel over all row cases and returns a single checksum. The destination and source sit
// in guarded buffers, so a loop that writes past either end of a row is reported even if the
// pixels themselves are right.
uint32_t RowCrc(const BlendRowKernels& k, int which, long long verbose)
{
    uint32_t crc = 0;
    for (int i = 0; i < kRowCases; ++i) {
        const pixelcheck::RowCase c = pixelcheck::MakeRowCase(static_cast<uint64_t>(i));
        pixelcheck::GuardedRow d(c.d);
        pixelcheck::GuardedRow s(c.s);
        RowOf(k, which)(d.data(), s.data(), static_cast<int32_t>(c.d.size()), c.col);
        EXPECT_TRUE(d.GuardsIntact() && s.GuardsIntact()) << k.name << " " << kRowNames[which] << " row " << i;
        const std::vector<uint32_t> out = d.Pixels();
        if (i == verbose) {
            std::printf("row %d %s %s col=%08X\n  d=%s\n  s=%s\n  -> %s\n", i, k.name, kRowNames[which], c.col,
                        HexRow(c.d).c_str(), HexRow(c.s).c_str(), HexRow(out).c_str());
        }
        // The previous checksum is passed back in, so the result depends on every row and on their
        // order.
        crc = pixelcheck::Crc32(out.data(), out.size() * 4, crc);
    }
    return crc;
}

TEST(BlendReference, RowLoopsOfEveryInstructionSetMatchTheIndependentModel)
{
    // One value per row rule, in RowOf order. The same four apply to every table: the SIMD loops
    // must agree with the scalar one to the last bit, with no tolerance for rounding.
    const uint32_t stored[] = {0x9754A9F9, 0xF174C236, 0xB2823974, 0x93BF8F3A};
    // The scalar table is always present, so this test still checks something on a processor
    // without SIMD.
    std::vector<const BlendRowKernels*> tables = {&BlendRowsScalar()};
    for (const BlendRowKernels* t : SimdTables()) {
        tables.push_back(t);
    }
    const long long verbose = pixelcheck::VerboseCase();
    for (const BlendRowKernels* t : tables) {
        for (int which = 0; which < 4; ++which) {
            EXPECT_EQ(Hex(RowCrc(*t, which, verbose)), Hex(stored[which]))
                << t->name << " " << kRowNames[which] << ": rerun one row with PELORUS_PIXEL_CASE=n and compare "
                << "with pixel_reference.py --row n";
        }
    }
}

// ---- SIMD against the reference ----

// Runs one row through a SIMD table and the scalar table; reports the first differing pixel.
void ExpectSameRow(const BlendRowKernels& simd, int which, const std::vector<uint32_t>& d,
                   const std::vector<uint32_t>& s, uint32_t col, const std::string& what)
{
    // Each kernel gets its own copy of the destination because it blends in place; the source is
    // only read and can be shared.
    pixelcheck::GuardedRow want(d), got(d), src(s);
    const auto n = static_cast<int32_t>(d.size());
    RowOf(BlendRowsScalar(), which)(want.data(), src.data(), n, col);
    RowOf(simd, which)(got.data(), src.data(), n, col);
    ASSERT_TRUE(got.GuardsIntact() && src.GuardsIntact()) << simd.name << " " << kRowNames[which] << " " << what;
    const std::vector<uint32_t> a = want.Pixels(), b = got.Pixels();
    // Whole rows are compared first, so the Hex strings and messages are built only for rows that
    // differ.
    if (a == b) {
        return;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // ASSERT leaves only this helper, so one bad row gives one report and the calling loop
        // goes on to the next row.
        ASSERT_EQ(Hex(b[i]), Hex(a[i])) << simd.name << " " << kRowNames[which] << " " << what << " pixel " << i
                                        << ": d=" << Hex(d[i]) << " s=" << Hex(s[i]) << " col=" << Hex(col);
    }
}

TEST(BlendSimd, EveryTexelAlphaTimesColourAlphaEqualsTheReference)
{
    const auto tables = SimdTables();
    if (tables.empty()) {
        GTEST_SKIP() << "no SIMD on this processor";
    }
    // A fixed seed makes each run repeat the same rows. The generator continues from table to
    // table, so SSE2 and AVX2 see different random colours here.
    pixelcheck::SplitMix64 rng(77);
    for (const BlendRowKernels* t : tables) {
        for (int which = 0; which < 4; ++which) {
            for (uint32_t ca = 0; ca < 256; ++ca) {
                // Colour channels both at full (so that ca = 255 reaches the "no modulation" paths)
                // and random.
                for (uint32_t rgb : {0x00FFFFFFu, static_cast<uint32_t>(rng.Next()) & 0x00FFFFFFu}) {
                    const uint32_t col = (ca << 24) | rgb;
                    // The index doubles as the texel alpha, so one row of 256 pixels covers all
                    // texel alphas for one colour.
                    std::vector<uint32_t> d(256), s(256);
                    for (uint32_t sa = 0; sa < 256; ++sa) {
                        const uint64_t r = rng.Next();
                        d[sa] = static_cast<uint32_t>(r);
                        s[sa] = (sa << 24) | (static_cast<uint32_t>(r >> 32) & 0x00FFFFFFu);
                    }
                    // Even length, with pairs of alphas (0,1), (2,3) and so on.
                    ExpectSameRow(*t, which, d, s, col, "alpha " + std::to_string(ca));
                    // The same texels shifted by one pixel, so that every pair of neighbouring
                    // alphas also meets across a pair boundary.
                    ExpectSameRow(*t, which, {d.begin() + 1, d.end()}, {s.begin() + 1, s.end()}, col,
                                  "alpha " + std::to_string(ca) + " shifted");
                }
            }
        }
    }
}

TEST(BlendSimd, RandomRowsOfEveryLengthEqualTheReference)
{
    const auto tables = SimdTables();
    if (tables.empty()) {
        GTEST_SKIP() << "no SIMD on this processor";
    }
    for (const BlendRowKernels* t : tables) {
        for (int which = 0; which < 4; ++which) {
            for (int i = 0; i < 4000; ++i) {
                // Seeded from the case number alone, so every table and every rule gets the same
                // row for a given i, and a failing case can be rebuilt without running those
                // before it.
                pixelcheck::SplitMix64 rng(static_cast<uint64_t>(i) + 5000000);
                const uint64_t r = rng.Next();
                // Lengths run from 1 to 67, which covers rows shorter than one SIMD register as
                // well as full blocks followed by different remainders.
                const size_t n = 1 + r % 67;
                // Runs of transparent texels, so that the pair rule meets every mixture.
                const uint32_t colours[] = {0xFFFFFFFFu, 0u, static_cast<uint32_t>(r >> 32), 0x00FFFFFFu};
                const uint32_t col = colours[(r >> 8) % 4];
                std::vector<uint32_t> d(n), s(n);
                for (size_t k = 0; k < n; ++k) {
                    const uint64_t q = rng.Next();
                    d[k] = static_cast<uint32_t>(q);
                    s[k] = static_cast<uint32_t>(q >> 32);
                    // Makes about one texel in three transparent.
                    if ((q >> 20) % 3 == 0) {
                        s[k] &= 0x00FFFFFFu;
                    }
                }
                ExpectSameRow(*t, which, d, s, col, "case " + std::to_string(i));
            }
        }
    }
}

// ---- the MMX pixel-pair rule of BltBlend ----

// A row of 8 source pixels onto a destination of 0xFF808080. A transparent texel inside a blended
// pair darkens its pixel to (d * 255) >> 8 = 0xFE7F7F7F; the texel 0x80FF0000 blends to 0xBEBE4040
// (MMX) and 0xBFBF3F3F (plain).
constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kDark = 0xFE7F7F7F;
constexpr uint32_t kRed = 0x80FF0000;
// Texel alpha modulates to (128 * 255) >> 8 = 127 and red to 254. Red is then (254 * 127 + 128 *
// 128) >> 8 = 190 = 0xBE, and green (128 * 128) >> 8 = 64 = 0x40.
constexpr uint32_t kRedMMX = 0xBEBE4040;
// Division by 255 without prior loss: red (255 * 128 + 128 * 127) / 255 = 191 = 0xBF, green 128 *
// 127 / 255 = 63 = 0x3F.
constexpr uint32_t kRedPlain = 0xBFBF3F3F;

struct PairCase {
    const char* what;
    // Destination column, source column and width as passed to BltBlend, before clipping.
    int32_t dx, sx, w;
    std::vector<uint32_t> src;
    std::vector<uint32_t> mmx, plain;
};

// The MMX rule leaves a pair alone only if both texels are transparent; otherwise both pixels go
// through the formula. Where the pairs start therefore decides which pixels darken, and every SIMD
// level has to pair alike. The plain rule decides pixel by pixel, so its rows never contain D.
TEST_F(PixelPaths, BltBlendPairsStartAtTheFirstVisiblePixel)
{
    const uint32_t T = 0x00123456;  // transparent texel
    // Placed only in columns outside the copied span, so reading one texel too many would show as
    // a nearly white pixel.
    const uint32_t O = 0xFFFFFFFF;
    const uint32_t G = kGrey, D = kDark;
    const std::vector<PairCase> cases = {
        // Left-clipped by one: visible texels 1..5 pair as (1,2) (3,4) and 5 alone. Pairs counted
        // from source column 0 would darken destination 0 and 4 instead of 2.
        {"row clipped at the left, odd length",
         -1,
         0,
         6,
         {O, T, T, T, kRed, T, O, O},
         {G, G, D, kRedMMX, G, G, G, G},
         {G, G, G, kRedPlain, G, G, G, G}},
        // Source columns left of the image are cut off with their destination: the first visible
        // texel is source column 0 at destination column 1.
        {"source clipped at the left",
         0,
         -1,
         5,
         {T, kRed, T, T, O, O, O, O},
         {G, D, kRedMMX, G, G, G, G, G},
         {G, G, kRedPlain, G, G, G, G, G}},
        {"one pixel wide, transparent",
         2,
         1,
         1,
         {O, T, O, O, O, O, O, O},
         {G, G, G, G, G, G, G, G},
         {G, G, G, G, G, G, G, G}},
        {"odd last pixel, transparent, after a blended pair",
         0,
         0,
         3,
         {kRed, T, T, O, O, O, O, O},
         {kRedMMX, D, G, G, G, G, G, G},
         {kRedPlain, G, G, G, G, G, G, G}},
    };
    for (SimdLevel level : {SimdLevel::kScalar, SimdLevel::kSSE2, SimdLevel::kAVX2}) {
        SetPixelSimdLimit(level);
        for (const PairCase& c : cases) {
            for (bool plain : {false, true}) {
                CDIBImage src, dst;
                ASSERT_TRUE(src.Create(8, 1));
                ASSERT_TRUE(dst.Create(8, 1));
                std::copy(c.src.begin(), c.src.end(), src.GetPixels());
                dst.FillFull(kGrey);
                SetForcePlainPixelPath(plain);
                src.BltBlend(&dst, c.dx, 0, c.sx, 0, c.w, 1, kNone);
                SetForcePlainPixelPath(false);
                const std::vector<uint32_t> got(dst.GetPixels(), dst.GetPixels() + 8);
                EXPECT_EQ(HexRow(got), HexRow(plain ? c.plain : c.mmx))
                    << c.what << (plain ? " (plain)" : " (MMX)") << " at level " << static_cast<int>(level);
            }
        }
    }
}

// ---- every setting gives the same picture ----

// Blits random rectangles of a random picture in both variants and returns the CRC of the result.
uint32_t DrawScene()
{
    // The generator starts from the same seed on each call, so every call paints the same picture
    // and any difference in the checksum comes from the SIMD setting. Later rectangles land on the
    // results of earlier ones.
    CDIBImage src, dst;
    EXPECT_TRUE(src.Create(67, 45));
    EXPECT_TRUE(dst.Create(103, 61));
    pixelcheck::SplitMix64 rng(2024);
    for (int i = 0; i < 67 * 45; ++i) {
        const uint64_t r = rng.Next();
        uint32_t p = static_cast<uint32_t>(r);
        if ((r >> 40) % 4 == 0) {
            p &= 0x00FFFFFFu;
        }
        src.GetPixels()[i] = p;
    }
    for (int i = 0; i < 103 * 61; ++i) {
        dst.GetPixels()[i] = static_cast<uint32_t>(rng.Next());
    }
    for (int i = 0; i < 400; ++i) {
        const uint64_t r = rng.Next();
        // The remainder is unsigned and is cast before 20 is subtracted, so results run from -20
        // to range - 21. Positions thus fall outside both images on either side, and widths and
        // heights may be zero or negative.
        const auto coord = [&](int shift, int range) { return static_cast<int32_t>((r >> shift) % range) - 20; };
        const int32_t dx = coord(0, 140), dy = coord(8, 90), sx = coord(16, 100), sy = coord(24, 70);
        const int32_t w = coord(32, 90), h = coord(40, 70);
        // The random colour is drawn even when another one is picked, so each round takes the same
        // number of values from the generator.
        const uint32_t cols[] = {0xFFFFFFFFu, 0u, 0x80FFFFFFu, static_cast<uint32_t>(rng.Next())};
        const uint32_t col = cols[(r >> 48) % 4];
        SetForcePlainPixelPath((r >> 52) & 1);
        if ((r >> 53) & 1) {
            src.BltFast(&dst, dx, dy, sx, sy, w, h, col);
        } else {
            src.BltBlend(&dst, dx, dy, sx, sy, w, h, col);
        }
    }
    SetForcePlainPixelPath(false);
    return pixelcheck::Crc32(dst.GetPixels(), static_cast<size_t>(dst.GetSize()));
}

TEST_F(PixelPaths, EverySimdSettingDrawsTheSamePicture)
{
    SetPixelSimdLimit(SimdLevel::kScalar);
    // Confirms that the limit took effect; otherwise the reference picture might itself come from
    // a SIMD loop.
    ASSERT_EQ(PixelSimdLevel(), SimdLevel::kScalar);
    const uint32_t reference = DrawScene();
    for (SimdLevel level : {SimdLevel::kSSE2, SimdLevel::kAVX2}) {
        SetPixelSimdLimit(level);
        // Prints the level in effect, which need not be the limit that was asked for.
        EXPECT_EQ(Hex(DrawScene()), Hex(reference)) << "level " << static_cast<int>(PixelSimdLevel());
    }
}

}  // namespace
