// The transition engine: the lifecycle of every kind (timing, skip, release of what a kind takes
// from the image cache), and the pixels of Fade, Alpha and Wipe worked out by hand from their
// formulas, in both arithmetic variants and on every instruction set.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/ErrorReport.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/Overlap.h"
#include "graphics/OverlapRows.h"
#include "graphics/SpriteCache.h"
#include "support/PixelCheck.h"

namespace {

using pixelcheck::Hex;
using pixelcheck::HexRow;

constexpr uint32_t kSentinel = 0x12345678u;

// Restores the process-wide pixel switches whatever a test did with them.
class PixelPathGuard {
public:
    ~PixelPathGuard()
    {
        SetForcePlainPixelPath(false);
        SetPixelSimdLimit(SimdLevel::kAVX2);
    }
};

const SimdLevel kLevels[] = {SimdLevel::kScalar, SimdLevel::kSSE2, SimdLevel::kAVX2};

std::string PathName(SimdLevel level, bool plain)
{
    const char* names[] = {"scalar", "sse2", "avx2"};
    return std::string(names[static_cast<int>(level)]) + (plain ? ", plain" : ", MMX");
}

void FillImage(CDIBImage& img, const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    for (int32_t y = 0; y < img.GetHeight(); ++y) {
        for (int32_t x = 0; x < img.GetWidth(); ++x) {
            img.GetPixels()[y * img.GetWidth() + x] = pixel(x, y);
        }
    }
}

std::vector<uint32_t> Pixels(const CDIBImage& img)
{
    return std::vector<uint32_t>(img.GetPixels(), img.GetPixels() + img.GetWidth() * img.GetHeight());
}

uint32_t Grey(uint32_t level) { return 0xFF000000u | level * 0x010101u; }

// An image cache holding pictures made in memory; the test keeps one reference to each, so a
// count of 1 means that the transition has given back everything it took.
class CacheFixture {
public:
    CDIBSprite* Add(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& pixel)
    {
        auto* sprite = new CDIBSprite;
        EXPECT_TRUE(sprite->Create(w, h));
        FillImage(*sprite, pixel);
        sprite->MakeUniqueName();
        EXPECT_TRUE(cache.AddImage(sprite));
        return sprite;
    }
    int32_t Count(const CDIBImage* image) const
    {
        const CSpriteCache::Entry* e = cache.GetDataID(image);
        return e != nullptr ? e->count : -1;
    }

    CSpriteCache cache;
};

void CopyName(char (&field)[256], const char* name) { std::snprintf(field, sizeof field, "%s", name); }

// ---- lifecycle of every kind ----

class OverlapLifecycle : public ::testing::TestWithParam<int32_t> {
protected:
    static constexpr int32_t kW = 32;
    static constexpr int32_t kH = 24;

    void SetUp() override
    {
        ASSERT_TRUE(from.Create(kW, kH));
        ASSERT_TRUE(to.Create(kW, kH));
        ASSERT_TRUE(target.Create(kW, kH));
        from.FillFull(0xFF102030u);
        to.FillFull(0xFFC0B0A0u);
        rule = images.Add(kW, kH, [](int32_t x, int32_t) { return Grey(static_cast<uint32_t>(x * 8)); });
        mask = images.Add(kW, kH, [](int32_t x, int32_t y) { return (x + y) % 3 ? 0xFFFFFFFFu : 0xFF000000u; });
        sprite = images.Add(64, 64, [](int32_t, int32_t) { return 0x80FFFFFFu; });
        overlay = images.Add(kW, kH, [](int32_t, int32_t) { return 0x40000000u; });
        scratch = images.Add(kW, kH, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    }

    // Duration 100 for every kind; Film's three times add up to it.
    OverlapParam Param(int32_t type) const
    {
        OverlapParam p;
        p.type = type;
        switch (type) {
        case kOverlapAlpha:
            p.alpha.duration = 100;
            CopyName(p.alpha.rule, rule->GetName());
            p.alpha.vague = 255;
            break;
        case kOverlapWipe:
            p.wipe.duration = 100;
            CopyName(p.wipe.mask, mask->GetName());
            break;
        case kOverlapLensFlare:
            p.lensFlare.duration = 100;
            CopyName(p.lensFlare.sprite, sprite->GetName());
            p.lensFlare.end = 100;
            break;
        case kOverlapBound:
            p.bound.duration = 100;
            p.bound.count = 1;
            p.bound.dx = 100;
            break;
        case kOverlapFilm:
            CopyName(p.film.overlay, overlay->GetName());
            CopyName(p.film.scratch, scratch->GetName());
            p.film.fadeIn = 30;
            p.film.hold = 40;
            p.film.fadeOut = 30;
            break;
        default:
            p.timed.duration = 100;
            break;
        }
        return p;
    }

    // The cache images this kind takes at its start.
    std::vector<const CDIBImage*> Taken(int32_t type) const
    {
        switch (type) {
        case kOverlapAlpha:
            return {rule};
        case kOverlapWipe:
            return {mask};
        case kOverlapLensFlare:
            return {sprite};
        case kOverlapFilm:
            return {overlay, scratch};
        default:
            return {};
        }
    }

    void ExpectEverythingReturned(CDIBOverlap& overlap)
    {
        EXPECT_EQ(overlap.GetType(), 0);
        EXPECT_FALSE(overlap.HasEffect());
        for (const CDIBImage* img : {rule, mask, sprite, overlay, scratch}) {
            EXPECT_EQ(images.Count(img), 1);
        }
    }

    void ExpectInactiveDrawLeavesTarget(CDIBOverlap& overlap)
    {
        target.FillFull(kSentinel);
        overlap.Draw(&target);
        for (uint32_t p : Pixels(target)) {
            ASSERT_EQ(Hex(p), Hex(kSentinel));
        }
    }

    CacheFixture images;
    CDIBImage from;
    CDIBImage to;
    CDIBImage target;
    CDIBSprite* rule = nullptr;
    CDIBSprite* mask = nullptr;
    CDIBSprite* sprite = nullptr;
    CDIBSprite* overlay = nullptr;
    CDIBSprite* scratch = nullptr;
};

TEST_P(OverlapLifecycle, EndsInTheMoveAfterTheOneThatReachedTheDuration)
{
    const int32_t type = GetParam();
    CDIBOverlap overlap(&images.cache);
    ExpectInactiveDrawLeavesTarget(overlap);

    overlap.InitEffect(&from, &to, Param(type));
    EXPECT_TRUE(overlap.IsActive());
    EXPECT_EQ(overlap.GetType(), type);
    EXPECT_EQ(overlap.GetDuration(), 100);
    for (const CDIBImage* img : Taken(type)) {
        EXPECT_EQ(images.Count(img), 2) << "the start takes its image from the cache";
    }

    const int32_t elapsed[] = {30, 60, 90, 100};
    for (int32_t e : elapsed) {
        overlap.Draw(&target);
        overlap.Move(30);
        EXPECT_TRUE(overlap.IsActive()) << "at " << e;
        EXPECT_EQ(overlap.GetElapsed(), e);
    }
    overlap.Draw(&target);  // the end state, drawn once
    overlap.Move(30);
    EXPECT_FALSE(overlap.IsActive()) << "the fifth Move ends it";
    EXPECT_EQ(overlap.GetElapsed(), 100);
    ExpectEverythingReturned(overlap);
    ExpectInactiveDrawLeavesTarget(overlap);
}

TEST_P(OverlapLifecycle, SkipEndsInTwoMoves)
{
    CDIBOverlap overlap(&images.cache);
    overlap.InitEffect(&from, &to, Param(GetParam()));
    overlap.SetSkip(true);
    overlap.Move(30);
    EXPECT_TRUE(overlap.IsActive());
    EXPECT_EQ(overlap.GetElapsed(), 100);
    overlap.Draw(&target);
    overlap.Move(30);
    EXPECT_FALSE(overlap.IsActive());
    ExpectEverythingReturned(overlap);
}

TEST_P(OverlapLifecycle, ReleaseAtAnyTimeGivesEverythingBack)
{
    {
        CDIBOverlap overlap(&images.cache);
        overlap.InitEffect(&from, &to, Param(GetParam()));
        overlap.Move(30);
        overlap.Draw(&target);
        overlap.Release();
        ExpectEverythingReturned(overlap);
        // The flag and the times stay; the next Moves run the transition out without a kind.
        EXPECT_TRUE(overlap.IsActive());
        EXPECT_EQ(overlap.GetElapsed(), 30);
        target.FillFull(kSentinel);
        overlap.Draw(&target);
        EXPECT_EQ(Hex(target.GetPixels()[0]), Hex(kSentinel));
    }
    {
        // Deleting a running transition releases it too.
        auto overlap = std::make_unique<CDIBOverlap>(&images.cache);
        overlap->InitEffect(&from, &to, Param(GetParam()));
        overlap.reset();
        for (const CDIBImage* img : {rule, mask, sprite, overlay, scratch}) {
            EXPECT_EQ(images.Count(img), 1);
        }
    }
}

std::string KindName(const ::testing::TestParamInfo<int32_t>& info)
{
    static const char* const kNames[] = {"",      "Blt",     "Fade",  "Alpha", "Wipe",  "Rotate", "LensFlare", "Twist",
                                         "Bound", "Kacchin", "Glass", "Fire",  "Water", "Film",   "RotDoor",   "Blur"};
    return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(AllKinds, OverlapLifecycle, ::testing::Range(1, 16), KindName);

TEST(Overlap, TypesOutsideTheKindsStartNothing)
{
    CDIBImage from, to;
    ASSERT_TRUE(from.Create(4, 4));
    ASSERT_TRUE(to.Create(4, 4));
    CDIBOverlap overlap(nullptr);
    for (int32_t type : {0, 16, -1}) {
        OverlapParam p;
        p.type = type;
        p.timed.duration = 100;
        overlap.InitEffect(&from, &to, p);
        EXPECT_FALSE(overlap.IsActive()) << type;
    }
}

TEST(Overlap, DurationBelowOneCountsAsOne)
{
    CDIBImage from, to, target;
    ASSERT_TRUE(from.Create(4, 1));
    ASSERT_TRUE(to.Create(4, 1));
    ASSERT_TRUE(target.Create(4, 1));
    from.FillFull(0xFF000000u);
    to.FillFull(0xFFFFFFFFu);
    for (int32_t duration : {0, -5}) {
        CDIBOverlap overlap(nullptr);
        OverlapParam p;
        p.type = kOverlapFade;
        p.timed.duration = duration;
        overlap.InitEffect(&from, &to, p);
        EXPECT_EQ(overlap.GetDuration(), 1);
        overlap.Draw(&target);  // before the first Move: k = 0
        EXPECT_EQ(Hex(target.GetPixels()[0]), Hex(CheckMMX() ? 0xFE000000u : 0xFF000000u));
        overlap.Move(30);
        overlap.Draw(&target);
        EXPECT_EQ(Hex(target.GetPixels()[0]), Hex(0xFFFFFFFFu));
        overlap.Move(30);
        EXPECT_FALSE(overlap.IsActive());
    }
}

TEST(Overlap, BltShowsTheNewPictureAtOnceAndHoldsItForItsDuration)
{
    CDIBImage from, to, target;
    ASSERT_TRUE(from.Create(4, 2));
    ASSERT_TRUE(to.Create(4, 2));
    ASSERT_TRUE(target.Create(4, 2));
    from.FillFull(0xFF000000u);
    to.FillFull(0xFF00FF00u);
    CDIBOverlap overlap(nullptr);
    overlap.InitBlt(&from, &to, 1000);
    int32_t moves = 0;
    while (overlap.IsActive()) {
        target.FillFull(kSentinel);
        overlap.Draw(&target);
        EXPECT_EQ(Pixels(target), Pixels(to));
        overlap.Move(30);
        ++moves;
    }
    // 34 ticks of 30 reach 1000; the 35th ends it.
    EXPECT_EQ(moves, 35);
}

// ---- Fade ----

// The pixel pairs (from, to) of the fade tests; the row of 13 pixels repeats them, so that the SIMD
// loops run both their body and their tail.
struct FadePair {
    uint32_t from;
    uint32_t to;
};
const FadePair kPairs[] = {
    {0x11223344u, 0xEEDDCCBBu},
    {0x00000000u, 0xFFFFFFFFu},
    {0xFFFFFFFFu, 0xFFFFFFFFu},  // white fades through 254: the MMX code divides by 256
    {0x80FF0001u, 0x7F00FFFEu},
};

// (from * (255 - k) + to * k) >> 8 in each byte, worked out by hand, e.g. k = 128, blue of the
// first pair: (0x44 * 127 + 0xBB * 128) >> 8 = 32572 >> 8 = 0x7F.
struct FadeStep {
    int32_t k;
    uint32_t expected[4];  // MMX variant; the plain variant has alpha 255
};
const FadeStep kFadeSteps[] = {
    {0, {0x10213243u, 0x00000000u, 0xFEFEFEFEu, 0x7FFE0000u}},
    {128, {0x7F7F7F7Fu, 0x7F7F7F7Fu, 0xFEFEFEFEu, 0x7F7E7F7Fu}},
    {254, {0xECDBCAB9u, 0xFDFDFDFDu, 0xFEFEFEFEu, 0x7E00FDFCu}},
};

TEST(OverlapFade, PixelsAtEachStepInBothVariants)
{
    PixelPathGuard guard;
    constexpr int32_t kN = 13;
    CDIBImage from, to, target;
    ASSERT_TRUE(from.Create(kN, 2));
    ASSERT_TRUE(to.Create(kN, 2));
    ASSERT_TRUE(target.Create(kN, 2));
    FillImage(from, [](int32_t x, int32_t y) { return kPairs[(x + y) % 4].from; });
    FillImage(to, [](int32_t x, int32_t y) { return kPairs[(x + y) % 4].to; });
    for (SimdLevel level : kLevels) {
        SetPixelSimdLimit(level);
        for (bool plain : {false, true}) {
            SetForcePlainPixelPath(plain);
            // Over 255 ms, k is the elapsed time.
            CDIBOverlap overlap(nullptr);
            overlap.InitFade(&from, &to, 255);
            for (const FadeStep& step : kFadeSteps) {
                overlap.Move(step.k - overlap.GetElapsed());
                target.FillFull(kSentinel);
                overlap.Draw(&target);
                std::vector<uint32_t> want(kN * 2);
                for (int32_t i = 0; i < kN * 2; ++i) {
                    const uint32_t p = step.expected[(i % kN + i / kN) % 4];
                    want[i] = plain ? (p | 0xFF000000u) : p;
                }
                EXPECT_EQ(HexRow(Pixels(target)), HexRow(want)) << "k " << step.k << ", " << PathName(level, plain);
            }
            overlap.Move(1);  // elapsed = duration: exactly the new picture
            overlap.Draw(&target);
            EXPECT_EQ(HexRow(Pixels(target)), HexRow(Pixels(to))) << "end, " << PathName(level, plain);
        }
    }
}

TEST(OverlapFade, EveryInstructionSetGivesTheScalarBytes)
{
    std::vector<const OverlapRowKernels*> tables;
    if (CpuSimdLevel() >= SimdLevel::kSSE2) {
        tables.push_back(&OverlapRowsSSE2());
    }
    if (CpuSimdLevel() >= SimdLevel::kAVX2) {
        tables.push_back(&OverlapRowsAVX2());
    }
    for (uint64_t n = 0; n < 400; ++n) {
        pixelcheck::RowCase c = pixelcheck::MakeRowCase(n);
        const int32_t len = static_cast<int32_t>(c.d.size());
        const uint32_t k = c.col % 255u;
        for (bool opaque : {false, true}) {
            pixelcheck::GuardedRow want(c.d);
            OverlapRowsScalar().crossFade(want.data(), c.s.data(), c.d.data(), len, k, opaque);
            for (const OverlapRowKernels* t : tables) {
                pixelcheck::GuardedRow got(c.d);
                t->crossFade(got.data(), c.s.data(), c.d.data(), len, k, opaque);
                ASSERT_TRUE(got.GuardsIntact()) << t->name << " case " << n;
                ASSERT_EQ(HexRow(got.Pixels()), HexRow(want.Pixels())) << t->name << " case " << n;
            }
        }
    }
}

// ---- Alpha ----

class OverlapAlpha : public ::testing::Test {
protected:
    // Three rule columns: black, grey 128 and white; both pictures uniform.
    static constexpr int32_t kW = 3;
    static constexpr int32_t kH = 2;
    static constexpr uint32_t kFrom = 0x11223344u;
    static constexpr uint32_t kTo = 0xEEDDCCBBu;

    void SetUp() override
    {
        ASSERT_TRUE(from.Create(kW, kH));
        ASSERT_TRUE(to.Create(kW, kH));
        ASSERT_TRUE(target.Create(kW, kH));
        from.FillFull(kFrom);
        to.FillFull(kTo);
    }

    CDIBSprite* Rule(std::vector<uint32_t> levels)
    {
        return images.Add(static_cast<int32_t>(levels.size()), kH,
                          [levels](int32_t x, int32_t) { return Grey(levels[static_cast<size_t>(x)]); });
    }

    // The first row of the target after a draw at `elapsed`.
    std::vector<uint32_t> DrawAt(CDIBOverlap& overlap, int32_t elapsed)
    {
        overlap.Move(elapsed - overlap.GetElapsed());
        target.FillFull(kSentinel);
        overlap.Draw(&target);
        return std::vector<uint32_t>(target.GetPixels(), target.GetPixels() + kW);
    }

    CacheFixture images;
    CDIBImage from;
    CDIBImage to;
    CDIBImage target;
};

// Mode 0. The middle picture, (to * h + from * (255 - h)) / 255 with alpha 255, is 0xFF223344 under
// a black rule, 0xFF7F7F7F under grey 128 (blue: (0xBB * 128 + 0x44 * 127) / 255 = 127) and
// 0xFFDDCCBB under a white one. Over 510 ms m is the elapsed time; the first stage fades from the
// old picture to the middle one by k = m, the second from the middle one to the new by k = m - 255,
// each (A * (255 - k) + B * k) >> 8.
TEST_F(OverlapAlpha, TwoStagesThroughTheMiddlePictureInBothVariants)
{
    struct Step {
        int32_t elapsed;
        uint32_t expected[3];  // MMX variant, rule black, grey, white
    };
    const Step steps[] = {
        {0, {0x10213243u, 0x10213243u, 0x10213243u}},   {128, {0x87213243u, 0x87505861u, 0x877F7F7Fu}},
        {254, {0xFD213243u, 0xFD7E7E7Eu, 0xFDDBCAB9u}}, {255, {0xFE213243u, 0xFE7E7E7Eu, 0xFEDCCBBAu}},
        {383, {0xF57F7F7Fu, 0xF5ADA59Cu, 0xF5DCCBBAu}}, {509, {0xEDDBCAB9u, 0xEDDBCABAu, 0xEDDCCBBAu}},
    };
    PixelPathGuard guard;
    const CDIBSprite* rule = Rule({0, 128, 255});
    for (SimdLevel level : kLevels) {
        SetPixelSimdLimit(level);
        for (bool plain : {false, true}) {
            SetForcePlainPixelPath(plain);
            CDIBOverlap overlap(&images.cache);
            overlap.InitAlpha(&from, &to, 510, 0, rule->GetName(), 255);
            for (const Step& s : steps) {
                std::vector<uint32_t> want(s.expected, s.expected + 3);
                for (uint32_t& p : want) {
                    p = plain ? (p | 0xFF000000u) : p;
                }
                EXPECT_EQ(HexRow(DrawAt(overlap, s.elapsed)), HexRow(want))
                    << "elapsed " << s.elapsed << ", " << PathName(level, plain);
            }
            EXPECT_EQ(HexRow(DrawAt(overlap, 510)), HexRow({kTo, kTo, kTo})) << PathName(level, plain);
        }
    }
}

// Mode 1 over 255 ms: a = elapsed, and a pixel shows the new picture once its rule byte reaches
// 255 - a. A white rule changes at the start, a black one only at the end.
TEST_F(OverlapAlpha, HardEdgeFollowsTheRuleBrightness)
{
    const CDIBSprite* rule = Rule({0, 100, 255});
    CDIBOverlap overlap(&images.cache);
    overlap.InitAlpha(&from, &to, 255, 1, rule->GetName(), 0);
    EXPECT_EQ(HexRow(DrawAt(overlap, 0)), HexRow({kFrom, kFrom, kTo}));
    EXPECT_EQ(HexRow(DrawAt(overlap, 154)), HexRow({kFrom, kFrom, kTo}));
    EXPECT_EQ(HexRow(DrawAt(overlap, 155)), HexRow({kFrom, kTo, kTo}));
    EXPECT_EQ(HexRow(DrawAt(overlap, 254)), HexRow({kFrom, kTo, kTo}));
    EXPECT_EQ(HexRow(DrawAt(overlap, 255)), HexRow({kTo, kTo, kTo}));
}

// Mode 2 with vague 255 over 510 ms: b = elapsed and q = r + b - 255. A pixel of rule byte r keeps
// the old picture while q <= 0, then shows (to * q + from * (255 - q)) / 255 with alpha 255, and
// is fully new 255 steps later. Worked mixes of the two pictures: q = 1 0xFF223344, q = 28
// 0xFF364351 (blue (0xBB * 28 + 0x44 * 227) / 255 = 81), q = 128 0xFF7F7F7F, q = 155 0xFF93908C,
// q = 156 0xFF94908C, q = 255 0xFFDDCCBB.
TEST_F(OverlapAlpha, SoftEdgeOfWidthVague)
{
    const CDIBSprite* rule = Rule({0, 100, 255});
    CDIBOverlap overlap(&images.cache);
    overlap.InitAlpha(&from, &to, 510, 2, rule->GetName(), 255);
    EXPECT_EQ(HexRow(DrawAt(overlap, 0)), HexRow({kFrom, kFrom, kFrom}));
    EXPECT_EQ(HexRow(DrawAt(overlap, 155)), HexRow({kFrom, kFrom, 0xFF93908Cu}));
    EXPECT_EQ(HexRow(DrawAt(overlap, 156)), HexRow({kFrom, 0xFF223344u, 0xFF94908Cu}));
    EXPECT_EQ(HexRow(DrawAt(overlap, 283)), HexRow({0xFF364351u, 0xFF7F7F7Fu, 0xFFDDCCBBu}));
    EXPECT_EQ(HexRow(DrawAt(overlap, 510)), HexRow({0xFFDDCCBBu, 0xFFDDCCBBu, 0xFFDDCCBBu}));
}

// Vague 10 over 265 ms: b = elapsed; at 158 the grey-100 pixel has q = 3 * 255 / 10 = 76 (76.5
// truncated), the mix 0xFF596067; the black one is still old, the white one new.
TEST_F(OverlapAlpha, NarrowSoftEdgeTruncates)
{
    const CDIBSprite* rule = Rule({0, 100, 255});
    CDIBOverlap overlap(&images.cache);
    overlap.InitAlpha(&from, &to, 265, 2, rule->GetName(), 10);
    EXPECT_EQ(HexRow(DrawAt(overlap, 158)), HexRow({kFrom, 0xFF596067u, 0xFFDDCCBBu}));
}

// A soft edge of width 0 would divide by it; it is the hard edge of mode 1 instead.
TEST_F(OverlapAlpha, SoftEdgeOfWidthZeroIsTheHardEdge)
{
    const CDIBSprite* rule = Rule({0, 100, 255});
    for (int32_t vague : {0, -20}) {
        CDIBOverlap overlap(&images.cache);
        overlap.InitAlpha(&from, &to, 255, 2, rule->GetName(), vague);
        EXPECT_EQ(HexRow(DrawAt(overlap, 0)), HexRow({kFrom, kFrom, kTo}));
        EXPECT_EQ(HexRow(DrawAt(overlap, 155)), HexRow({kFrom, kTo, kTo}));
        EXPECT_EQ(HexRow(DrawAt(overlap, 255)), HexRow({kTo, kTo, kTo}));
    }
}

TEST_F(OverlapAlpha, ModesOutsideTheThreeDrawNothing)
{
    const CDIBSprite* rule = Rule({0, 100, 255});
    CDIBOverlap overlap(&images.cache);
    overlap.InitAlpha(&from, &to, 255, 3, rule->GetName(), 255);
    EXPECT_EQ(HexRow(DrawAt(overlap, 100)), HexRow({kSentinel, kSentinel, kSentinel}));
}

// A rule image that cannot be read, or one smaller than the pictures (each pixel reads the rule at
// its own place), shows the read error box once at the start; the transition then runs its whole
// duration drawing nothing (the target keeps what it held), ends a Move later and holds nothing from
// the cache.
TEST_F(OverlapAlpha, UnusableRuleImageShowsItsBoxAndDrawsNothing)
{
    class Errors : public IErrorReport {
    public:
        void ShowError(const char* text) override { texts.push_back(text); }
        std::vector<std::string> texts;
    };
    // "読み込みエラー\nOBJECT:CDIBOverlap\nFILE:" in Shift-JIS.
    const std::string box = "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x83G\x83\x89\x81[\nOBJECT:CDIBOverlap\nFILE:";
    const CDIBSprite* small = Rule({255, 255});  // 2 x 2 for pictures of 3 x 2
    for (int32_t mode : {0, 1, 2}) {
        for (const char* name : {"NO_SUCH_RULE", small->GetName()}) {
            SCOPED_TRACE(std::string(name) + " mode " + std::to_string(mode));
            Errors errors;
            {
                CDIBOverlap overlap(&images.cache, &errors);
                overlap.InitAlpha(&from, &to, 100, mode, name, 255);
                EXPECT_EQ(images.Count(small), 1);
                ASSERT_EQ(errors.texts.size(), 1u);
                EXPECT_EQ(errors.texts[0], box + name);
                for (int32_t elapsed : {0, 50, 100}) {
                    EXPECT_TRUE(overlap.IsActive()) << elapsed;
                    EXPECT_EQ(HexRow(DrawAt(overlap, elapsed)), HexRow({kSentinel, kSentinel, kSentinel})) << elapsed;
                }
                overlap.Move(30);
                EXPECT_FALSE(overlap.IsActive());
            }
            EXPECT_EQ(errors.texts.size(), 1u);
        }
    }
}

// ---- Wipe ----

// An 8 x 4 screen: the mask reaches 12 x 6 at its largest. Its scaled rectangle is centred at
// (4 - dw / 2, 2 - dh / 2).
class OverlapWipe : public ::testing::Test {
protected:
    static constexpr int32_t kW = 8;
    static constexpr int32_t kH = 4;
    static constexpr uint32_t F = 0xFF102030u;
    static constexpr uint32_t T = 0xFFC0B0A0u;

    void SetUp() override
    {
        ASSERT_TRUE(from.Create(kW, kH));
        ASSERT_TRUE(to.Create(kW, kH));
        ASSERT_TRUE(target.Create(kW, kH));
        from.FillFull(F);
        to.FillFull(T);
        // White but for one black pixel at column 3, row 2 (blue byte 0; the other bytes are not
        // read).
        mask = images.Add(kW, kH, [](int32_t x, int32_t y) { return x == 3 && y == 2 ? 0xFFFFFF00u : 0x00000001u; });
    }

    std::vector<uint32_t> DrawAt(CDIBOverlap& overlap, int32_t elapsed)
    {
        overlap.Move(elapsed - overlap.GetElapsed());
        target.FillFull(kSentinel);
        overlap.Draw(&target);
        return Pixels(target);
    }

    static std::vector<uint32_t> Rows(std::initializer_list<const char*> rows)
    {
        std::vector<uint32_t> out;
        for (const char* r : rows) {
            for (const char* c = r; *c != '\0'; ++c) {
                out.push_back(*c == 'T' ? T : F);
            }
        }
        return out;
    }

    CacheFixture images;
    CDIBImage from;
    CDIBImage to;
    CDIBImage target;
    CDIBSprite* mask = nullptr;
};

// Mode 0 over 12 ms: dw = elapsed, dh = elapsed / 2.
TEST_F(OverlapWipe, GrowingMaskRevealsTheNewPicture)
{
    CDIBOverlap overlap(&images.cache);
    overlap.InitWipe(&from, &to, 12, 0, mask->GetName());
    EXPECT_EQ(images.Count(mask), 2);
    EXPECT_EQ(HexRow(DrawAt(overlap, 0)), HexRow(Rows({"FFFFFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF"})));
    // 4 x 2 at (2, 1): the mask shrinks by two in each direction, every screen pixel gathering a
    // 2 x 2 block, and a block with the black pixel stays black.
    EXPECT_EQ(HexRow(DrawAt(overlap, 4)), HexRow(Rows({"FFFFFFFF", "FFTTTTFF", "FFTFTTFF", "FFFFFFFF"})));
    // 12 x 6 at (-2, -1): screen pixel (x, y) shows mask pixel ((2 (x + 2) + 1) * 8 / 24,
    // (2 (y + 1) + 1) * 4 / 12), the one under its centre: columns 1 2 3 3 4 5 5 6, rows 1 1 2 3.
    EXPECT_EQ(HexRow(DrawAt(overlap, 12)), HexRow(Rows({"TTTTTTTT", "TTTTTTTT", "TTFFTTTT", "TTTTTTTT"})));
}

// Mode 1 over 12 ms: dw = 12 - elapsed, dh = (12 - elapsed) / 2; the mask holds the old picture.
TEST_F(OverlapWipe, ShrinkingMaskKeepsTheOldPicture)
{
    CDIBOverlap overlap(&images.cache);
    overlap.InitWipe(&from, &to, 12, 1, mask->GetName());
    EXPECT_EQ(HexRow(DrawAt(overlap, 0)), HexRow(Rows({"FFFFFFFF", "FFFFFFFF", "FFTTFFFF", "FFFFFFFF"})));
    EXPECT_EQ(HexRow(DrawAt(overlap, 8)), HexRow(Rows({"TTTTTTTT", "TTFFFFTT", "TTFTFFTT", "TTTTTTTT"})));
    EXPECT_EQ(HexRow(DrawAt(overlap, 12)), HexRow(Rows({"TTTTTTTT", "TTTTTTTT", "TTTTTTTT", "TTTTTTTT"})));
}

TEST_F(OverlapWipe, OtherModesDrawNothing)
{
    CDIBOverlap overlap(&images.cache);
    overlap.InitWipe(&from, &to, 12, 2, mask->GetName());
    for (uint32_t p : DrawAt(overlap, 6)) {
        ASSERT_EQ(Hex(p), Hex(kSentinel));
    }
}

TEST_F(OverlapWipe, UnusableMaskDrawsAsBlt)
{
    const CDIBSprite* small = images.Add(kW - 1, kH, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    for (const char* name : {"NO_SUCH_MASK", small->GetName()}) {
        CDIBOverlap overlap(&images.cache);
        overlap.InitWipe(&from, &to, 12, 0, name);
        EXPECT_EQ(images.Count(small), 1);
        EXPECT_EQ(HexRow(DrawAt(overlap, 0)), HexRow(Pixels(to))) << name;
        EXPECT_EQ(HexRow(DrawAt(overlap, 6)), HexRow(Pixels(to))) << name;
    }
}

}  // namespace
