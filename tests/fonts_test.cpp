// The font layer: faces found for the Windows Japanese names and for any other name, GDI's height
// rule, glyphs in GDI's 65-level format, synthetic bold and slant, the caches, the Shift-JIS walk,
// and DrawText's layout of multi-line text drawn into a mask. Real fonts are checked for rough
// properties only; exact placement is checked on the test glyph source.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Fonts.h"

namespace {

using platform::FontDesc;
using platform::GlyphBitmap;
using platform::GlyphStyle;

// Shift-JIS bytes (from iconv -t CP932).
const std::string kMsGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";           // ＭＳ ゴシック
const std::string kMsPGothic = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ Ｐゴシック
const std::string kMsMincho = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";                           // ＭＳ 明朝
const std::string kMsPMincho = "\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9";                  // ＭＳ Ｐ明朝
constexpr uint32_t kHiraganaA = 0x82A0;                                                         // あ
constexpr uint32_t kKanjiKan = 0x8ABF;                                                          // 漢
constexpr uint32_t kFullWidthSpace = 0x8140;                                                    // 　
constexpr uint32_t kPrivateUse = 0xF040;  // CP932 user-defined area: U+E000, in no IPA face

FontDesc Desc(const std::string& face, int32_t height, int32_t weight = 400, bool italic = false)
{
    FontDesc d;
    d.faceName = face;
    d.height = height;
    d.weight = weight;
    d.italic = italic;
    return d;
}

int64_t Ink(const GlyphBitmap& g)
{
    int64_t sum = 0;
    for (int32_t y = 0; y < g.height; ++y) {
        for (int32_t x = 0; x < g.width; ++x) sum += g.bits[static_cast<size_t>(y) * g.pitch + x];
    }
    return sum;
}

// Real fonts through a source of the test's own, so that no test sees another's cache.
class RealFonts : public ::testing::Test {
protected:
    std::shared_ptr<platform::Font> Open(const FontDesc& d)
    {
        auto font = mSource->OpenFont(d);
        EXPECT_TRUE(font) << d.faceName << " " << d.height;
        return font;
    }

    std::unique_ptr<platform::GlyphSource> mSource = platform::MakeFreeTypeGlyphSource();
};

// ---- finding faces ----

TEST_F(RealFonts, WindowsJapaneseFacesResolveToTheIpaFamilies)
{
    struct Case {
        std::string face;
        const char* family;
    };
    const std::vector<Case> cases = {
        {kMsGothic, "IPAGothic"},   {"MS Gothic", "IPAGothic"},   {"ms gothic", "IPAGothic"},
        {kMsPGothic, "IPAPGothic"}, {"MS PGothic", "IPAPGothic"}, {kMsMincho, "IPAMincho"},
        {"MS Mincho", "IPAMincho"}, {kMsPMincho, "IPAPMincho"},   {"MS PMincho", "IPAPMincho"},
    };
    for (const Case& c : cases) {
        for (int32_t weight : {400, 700}) {
            auto font = Open(Desc(c.face, 24, weight));
            ASSERT_TRUE(font);
            EXPECT_EQ(font->FamilyName(), c.family) << c.face << " weight " << weight;
        }
    }
}

// A face that is not installed, a Latin-only face and no name at all still draw Japanese: the
// hiragana glyph is a real one, not the default glyph that a character outside every face gets.
TEST_F(RealFonts, AnyOtherFaceStillGivesAJapaneseFace)
{
    for (const std::string face : {"No Such Face 123", "DejaVu Sans", "", "\xff\xfe"}) {
        auto font = Open(Desc(face, 24));
        ASSERT_TRUE(font);
        auto kana = font->Glyph(kHiraganaA);
        auto missing = font->Glyph(kPrivateUse);
        ASSERT_TRUE(kana) << face;
        ASSERT_TRUE(missing) << face;
        EXPECT_GT(Ink(*kana), 0) << face;
        EXPECT_TRUE(kana->width != missing->width || kana->height != missing->height || kana->bits != missing->bits)
            << face << " (" << font->FamilyName() << ") has no hiragana";
    }
}

// ---- sizes and metrics ----

TEST_F(RealFonts, PositiveHeightIsTheCellNegativeHeightTheEm)
{
    for (const std::string& face : {kMsGothic, kMsPMincho}) {
        for (int32_t h : {9, 12, 16, 24, 33, 48, 100}) {
            auto cell = Open(Desc(face, h));
            auto em = Open(Desc(face, -h));
            ASSERT_TRUE(cell && em);
            const auto& mc = cell->Metrics();
            EXPECT_EQ(mc.ascent + mc.descent, h) << face << " " << h;
            EXPECT_EQ(mc.height, h);
            EXPECT_GT(mc.ascent, mc.descent);
            EXPECT_GT(mc.descent, 0);
            // The IPA cell is taller than its em, so the em-sized font has the taller cell.
            const auto& me = em->Metrics();
            EXPECT_EQ(me.height, me.ascent + me.descent);
            EXPECT_GT(me.height, h);
            // Full-width characters advance about one em: h for the em-sized font, and as much less
            // for the cell-sized one as its em is smaller than its cell.
            auto wideCell = cell->Glyph(kKanjiKan);
            auto wideEm = em->Glyph(kKanjiKan);
            ASSERT_TRUE(wideCell && wideEm);
            EXPECT_NEAR(wideEm->advanceX, h, 1) << face << " " << h;
            EXPECT_LT(wideCell->advanceX, h);
            EXPECT_NEAR(wideCell->advanceX, static_cast<double>(h) * h / me.height, 1.5) << face << " " << h;
            EXPECT_EQ(wideEm->advanceY, 0);
        }
    }
}

TEST_F(RealFonts, DefaultHeightAndAbsurdHeights)
{
    auto def = Open(Desc(kMsGothic, 0));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->Metrics().height, 16);
    EXPECT_FALSE(mSource->OpenFont(Desc(kMsGothic, platform::kMaxFontHeight + 1)));
    EXPECT_FALSE(mSource->OpenFont(Desc(kMsGothic, INT32_MIN)));
    EXPECT_TRUE(mSource->OpenFont(Desc(kMsGothic, -platform::kMaxFontHeight)));
}

// Ink stays in the cell: from ascent above the baseline to descent below it, right of the pen
// and within the advance (with a pixel of slack for anti-aliasing).
TEST_F(RealFonts, GlyphsLieInsideTheirCell)
{
    auto font = Open(Desc(kMsGothic, 32));
    ASSERT_TRUE(font);
    const auto& m = font->Metrics();
    for (uint32_t code : {kHiraganaA, kKanjiKan, uint32_t{'A'}, uint32_t{'g'}, uint32_t{0xB1} /* ｱ */}) {
        auto g = font->Glyph(code);
        ASSERT_TRUE(g) << std::hex << code;
        EXPECT_GT(g->width, 0);
        EXPECT_LE(g->originY, m.ascent) << std::hex << code;
        EXPECT_GE(g->originY - g->height, -m.descent - 1) << std::hex << code;
        EXPECT_GE(g->originX, -1);
        EXPECT_LE(g->originX + g->width, g->advanceX + 1) << std::hex << code;
    }
    // Half-width characters advance about half as far as full-width ones.
    EXPECT_NEAR(font->Glyph('A')->advanceX * 2, font->Glyph(kHiraganaA)->advanceX, 2);
}

// ---- the glyph format ----

TEST_F(RealFonts, GrayGlyphsHave65LevelsInRowsPaddedTo4Bytes)
{
    auto font = Open(Desc(kMsMincho, 27));
    ASSERT_TRUE(font);
    for (GlyphStyle style : {GlyphStyle::Gray, GlyphStyle::Mono}) {
        bool sawPartial = false;
        bool sawFull = false;
        for (uint32_t code : {kHiraganaA, kKanjiKan, uint32_t{'W'}, uint32_t{'i'}}) {
            auto g = font->Glyph(code, style);
            ASSERT_TRUE(g);
            EXPECT_EQ(g->pitch % 4, 0);
            EXPECT_GE(g->pitch, g->width);
            EXPECT_LT(g->pitch, g->width + 4);
            ASSERT_EQ(g->bits.size(), static_cast<size_t>(g->pitch) * g->height);
            for (int32_t y = 0; y < g->height; ++y) {
                for (int32_t x = 0; x < g->pitch; ++x) {
                    uint8_t v = g->bits[static_cast<size_t>(y) * g->pitch + x];
                    ASSERT_LE(v, 64);
                    if (x >= g->width) {
                        ASSERT_EQ(v, 0) << "padding";
                    }
                    if (style == GlyphStyle::Mono) {
                        ASSERT_TRUE(v == 0 || v == 64);
                    }
                    sawPartial |= v > 0 && v < 64;
                    sawFull |= v == 64;
                }
            }
        }
        EXPECT_TRUE(sawFull);
        EXPECT_EQ(sawPartial, style == GlyphStyle::Gray);
    }
}

TEST_F(RealFonts, SpacesAreEmptyGlyphsAndBadCodesCannotBeObtained)
{
    auto font = Open(Desc(kMsGothic, -20));
    ASSERT_TRUE(font);
    for (uint32_t code : {uint32_t{0x20}, kFullWidthSpace}) {
        auto g = font->Glyph(code);
        ASSERT_TRUE(g) << std::hex << code;
        EXPECT_EQ(g->width, 0);
        EXPECT_EQ(g->height, 0);
        EXPECT_TRUE(g->bits.empty());
        EXPECT_EQ(g->advanceX, code == 0x20 ? 10 : 20);
    }
    // Codes CP932 does not define: unassigned double-byte codes, bytes that are no character, a
    // lead byte alone, a trail byte out of range, and values that are no code at all.
    for (uint32_t code : {0x8540u, 0x81ADu, 0x817Fu, 0x80u, 0xA0u, 0xFDu, 0xFFu, 0x81u, 0x4142u, 0x10000u, 0u}) {
        EXPECT_FALSE(font->Glyph(code)) << std::hex << code;
        EXPECT_FALSE(font->Glyph(code, GlyphStyle::Mono)) << std::hex << code;
    }
    // A defined character the face lacks has the face's default glyph, as GDI gives it.
    auto missing = font->Glyph(kPrivateUse);
    ASSERT_TRUE(missing);
    EXPECT_GT(missing->advanceX, 0);
}

TEST_F(RealFonts, BoldEmboldensAndItalicSlants)
{
    auto regular = Open(Desc(kMsGothic, 30, 400));
    auto semi = Open(Desc(kMsGothic, 30, 599));
    auto bold = Open(Desc(kMsGothic, 30, 600));
    auto italic = Open(Desc(kMsGothic, 30, 400, true));
    ASSERT_TRUE(regular && semi && bold && italic);
    for (uint32_t code : {kHiraganaA, kKanjiKan, uint32_t{'H'}}) {
        auto r = regular->Glyph(code);
        auto s = semi->Glyph(code);
        auto b = bold->Glyph(code);
        auto i = italic->Glyph(code);
        ASSERT_TRUE(r && s && b && i);
        EXPECT_EQ(s->bits, r->bits) << "599 is not bold";
        EXPECT_GT(Ink(*b), Ink(*r) * 11 / 10) << std::hex << code;
        EXPECT_GT(b->width, r->width);
        EXPECT_EQ(b->height, r->height) << "bold widens only";
        EXPECT_GT(b->advanceX, r->advanceX);
        // A slanted glyph leans right: wider, same height, same advance.
        EXPECT_GT(i->width, r->width + 2) << std::hex << code;
        EXPECT_EQ(i->advanceX, r->advanceX);
    }
    // Metrics do not change with weight.
    EXPECT_EQ(bold->Metrics().ascent, regular->Metrics().ascent);
    EXPECT_EQ(bold->Metrics().height, regular->Metrics().height);
}

TEST_F(RealFonts, EscapementTurnsGlyphsAndTheirAdvance)
{
    FontDesc d = Desc(kMsGothic, -40);
    auto upright = Open(d);
    d.escapement = 900;  // a quarter turn anticlockwise: the text runs upward
    auto turned = Open(d);
    ASSERT_TRUE(upright && turned);
    auto u = upright->Glyph('l');
    auto t = turned->Glyph('l');
    ASSERT_TRUE(u && t);
    EXPECT_EQ(t->advanceX, 0);
    EXPECT_EQ(t->advanceY, u->advanceX);
    EXPECT_GT(u->height, u->width * 2);
    EXPECT_GT(t->width, t->height * 2);
}

// ---- caches ----

TEST_F(RealFonts, CachesGiveTheSamePixelsAsFirstUse)
{
    FontDesc d = Desc(kMsPGothic, 22, 700, true);
    auto font = Open(d);
    ASSERT_TRUE(font);
    EXPECT_EQ(mSource->OpenFont(d), font) << "a font is made once per description";
    FontDesc other = d;
    other.underline = true;
    EXPECT_NE(mSource->OpenFont(other), font);

    auto fresh = platform::MakeFreeTypeGlyphSource()->OpenFont(d);
    ASSERT_TRUE(fresh);
    for (uint32_t code : {kHiraganaA, kKanjiKan, uint32_t{'Q'}}) {
        auto first = font->Glyph(code);
        auto again = font->Glyph(code);
        auto elsewhere = fresh->Glyph(code);
        ASSERT_TRUE(first && again && elsewhere);
        EXPECT_EQ(again, first) << "cached";
        EXPECT_EQ(elsewhere->bits, first->bits);
        EXPECT_EQ(elsewhere->width, first->width);
        EXPECT_EQ(elsewhere->originX, first->originX);
        EXPECT_EQ(elsewhere->originY, first->originY);
        EXPECT_EQ(elsewhere->advanceX, first->advanceX);
        // The monochrome glyph is kept apart from the grey one.
        EXPECT_NE(font->Glyph(code, GlyphStyle::Mono)->bits, first->bits);
    }
    EXPECT_FALSE(font->Glyph(0x8540)) << "an answer of nothing is cached as nothing";
}

TEST(Fonts, FontsOutliveTheirSource)
{
    std::shared_ptr<platform::Font> font;
    {
        auto source = platform::MakeFreeTypeGlyphSource();
        font = source->OpenFont(Desc(kMsGothic, 16));
    }
    ASSERT_TRUE(font);
    auto g = font->Glyph(kKanjiKan);
    ASSERT_TRUE(g);
    EXPECT_GT(Ink(*g), 0);
}

// ---- the test source ----

platform::TestFontData SmallFont()
{
    platform::TestFontData data;
    data.metrics.ascent = 6;
    data.metrics.descent = 2;
    data.metrics.height = 8;
    data.metrics.underlinePosition = -1;  // the row below the baseline
    data.metrics.underlineThickness = 1;
    data.metrics.strikeOutPosition = 3;
    data.metrics.strikeOutThickness = 1;
    // 'A': a 2 x 3 block whose top is 5 above the baseline, 1 right of the pen; advance 4.
    data.glyphs['A'] = platform::MakeGlyphBitmap(2, 3, {64, 1, 48, 47, 2, 3}, 1, 5, 4);
    // 'W': 5 x 1 on the baseline row (origin y 0: its top row is the one just below the baseline).
    data.glyphs['W'] = platform::MakeGlyphBitmap(5, 1, {9, 9, 9, 9, 9}, 0, 0, 5);
    data.glyphs['&'] = platform::MakeGlyphBitmap(1, 1, {64}, 0, 1, 2);
    data.glyphs[' '] = platform::MakeGlyphBitmap(0, 0, {}, 0, 0, 3);
    // あ: 3 x 2, hanging 1 left of the pen; advance 7.
    data.glyphs[kHiraganaA] = platform::MakeGlyphBitmap(3, 2, {1, 2, 3, 4, 5, 6}, -1, 4, 7);
    return data;
}

TEST(TestGlyphSource, GivesExactlyItsBitmapsForEveryDescription)
{
    platform::ScopedGlyphSource scoped(platform::MakeTestGlyphSource(SmallFont()));
    FontDesc d = Desc(kMsMincho, 33, 700, true);
    d.escapement = 450;
    auto font = platform::Glyphs().OpenFont(d);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->Desc(), d);
    EXPECT_EQ(font->Metrics().ascent, 6);
    EXPECT_EQ(font->Metrics().height, 8);

    auto a = font->Glyph('A');
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width, 2);
    EXPECT_EQ(a->height, 3);
    EXPECT_EQ(a->pitch, 4);
    EXPECT_EQ(a->originX, 1);
    EXPECT_EQ(a->originY, 5);
    EXPECT_EQ(a->advanceX, 4);
    EXPECT_EQ(a->bits, (std::vector<uint8_t>{64, 1, 0, 0, 48, 47, 0, 0, 2, 3, 0, 0}));
    EXPECT_EQ(font->Glyph('A', GlyphStyle::Mono)->bits, a->bits);
    EXPECT_FALSE(font->Glyph('B'));
    auto space = font->Glyph(' ');
    ASSERT_TRUE(space);
    EXPECT_TRUE(space->bits.empty());
    EXPECT_EQ(space->advanceX, 3);
}

TEST(TestGlyphSource, ScopedSourceIsPutBackAfterItsScope)
{
    {
        platform::ScopedGlyphSource outer(platform::MakeTestGlyphSource(SmallFont()));
        {
            platform::TestFontData other;
            other.metrics.height = 99;
            platform::ScopedGlyphSource inner(platform::MakeTestGlyphSource(other));
            EXPECT_EQ(platform::Glyphs().OpenFont(FontDesc())->Metrics().height, 99);
        }
        EXPECT_EQ(platform::Glyphs().OpenFont(FontDesc())->Metrics().height, 8);
    }
    // Then the real source comes back on first use.
    auto font = platform::Glyphs().OpenFont(Desc(kMsGothic, 20));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->FamilyName(), "IPAGothic");
}

// ---- the Shift-JIS walk ----

TEST(Fonts, NextSjisCodeTakesCp932Characters)
{
    struct Case {
        std::string text;
        std::vector<uint32_t> codes;
    };
    const std::vector<Case> cases = {
        {"A\x82\xa0"
         "B",
         {0x41, 0x82A0, 0x42}},
        {"\x81\x40\xfc\xfc", {0x8140, 0xFCFC}},
        {"\xe0\x40\x9f\x7e", {0xE040, 0x9F7E}},
        // Not lead bytes in CP932: each a code of its own.
        {"\x80\xa0\xb1\xdf\xfd\xfe\xff", {0x80, 0xA0, 0xB1, 0xDF, 0xFD, 0xFE, 0xFF}},
        // A lead byte just before the end or the terminating zero ends the text.
        {"AB\x82", {0x41, 0x42}},
        {std::string("A\x82\0B", 4), {0x41}},
        {std::string("A\0B", 3), {0x41}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> codes;
        size_t pos = 0;
        uint32_t code = 0;
        while (platform::NextSjisCode(c.text, pos, code)) codes.push_back(code);
        EXPECT_EQ(codes, c.codes) << "text of " << c.text.size() << " bytes";
        EXPECT_FALSE(platform::NextSjisCode(c.text, pos, code)) << "stays at the end";
    }
}

// ---- DrawText's layout ----

// The mask as rows of '#' (inked) and '.' (left alone).
std::vector<std::string> Picture(const std::vector<uint8_t>& mask, int32_t w, int32_t h, size_t pitch)
{
    std::vector<std::string> rows;
    for (int32_t y = 0; y < h; ++y) {
        std::string row;
        for (int32_t x = 0; x < w; ++x) {
            uint8_t v = mask[static_cast<size_t>(y) * pitch + x];
            row += v == 255 ? '#' : v == 0 ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

struct LayoutCase {
    const char* what;
    std::string text;
    bool underline;
    bool strikeOut;
    int32_t width;  // of the measured rectangle
    int32_t height;
    std::vector<std::string> picture;  // a mask of 12 x 20
};

TEST(TextLayout, MeasuresAndDrawsLikeDrawText)
{
    const std::vector<LayoutCase> cases = {
        {"one line: glyphs at pen + origin, top at baseline - origin y",
         "AA",
         false,
         false,
         8,
         8,
         {"............", ".##..##.....", ".##..##.....", ".##..##.....", "............", "............",
          "............", "............"}},
        {"lines a cell apart; the widest line is the width; CRLF is one break",
         "A\r\nAW\nA",
         false,
         false,
         9,
         24,
         {"............", ".##.........", ".##.........", ".##.........", "............", "............",
          "............", "............", "............", ".##.........", ".##.........", ".##.........",
          "............", "............", "....#####...", "............", "............", ".##.........",
          ".##.........", ".##.........", ".##........."}},
        {"a lone CR breaks, a text ending in a break has an empty last line",
         "W\r",
         false,
         false,
         5,
         16,
         {"............", "............", "............", "............", "............", "............",
          "#####.......", "............", "............", "............", "............", "............",
          "............", "............", "............", "............", "............"}},
        {"a glyph hanging left of the first pen is cut at the edge",
         "\x82\xa0",
         false,
         false,
         7,
         8,
         {"............", "............", "##..........", "##..........", "............", "............",
          "............", "............"}},
        {"& underlines the next character, && is one &; spaces only advance",
         "&A &&A",
         false,
         false,
         13,
         8,
         {"............", ".##.......##", ".##.......##", ".##.......##", "............", ".......#....",
          "............", "####........"}},
        {"underline and strike-out run the width of the line",
         "A W",
         true,
         true,
         12,
         8,
         {"............", ".##.........", ".##.........", "############", "............", "............",
          ".......#####", "############"}},
        {"characters that cannot be obtained take no room",
         "ABA",
         false,
         false,
         8,
         8,
         {"............", ".##..##.....", ".##..##.....", ".##..##.....", "............", "............",
          "............", "............"}},
        {"the text ends at a lead byte before the end",
         "A\x82",
         false,
         false,
         4,
         8,
         {"............", ".##.........", ".##.........", ".##.........", "............", "............",
          "............", "............"}},
        {"an empty text is nothing", "", false, false, 0, 0, {}},
    };
    platform::ScopedGlyphSource scoped(platform::MakeTestGlyphSource(SmallFont()));
    for (const LayoutCase& c : cases) {
        FontDesc d;
        d.underline = c.underline;
        d.strikeOut = c.strikeOut;
        auto font = platform::Glyphs().OpenFont(d);
        ASSERT_TRUE(font);
        platform::TextExtent e = platform::MeasureText(*font, c.text);
        EXPECT_EQ(e.width, c.width) << c.what;
        EXPECT_EQ(e.height, c.height) << c.what;

        constexpr int32_t kW = 12;
        constexpr int32_t kH = 20;
        constexpr size_t kPitch = 16;
        std::vector<uint8_t> mask(kPitch * kH, 0);
        platform::DrawTextMask(*font, c.text, mask.data(), kW, kH, kPitch);
        std::vector<std::string> want = c.picture;
        want.resize(kH, std::string(kW, '.'));
        EXPECT_EQ(Picture(mask, kW, kH, kPitch), want) << c.what;
        for (size_t y = 0; y < kH; ++y) {
            for (size_t x = kW; x < kPitch; ++x) ASSERT_EQ(mask[y * kPitch + x], 0) << "beyond the width";
        }
    }
}

TEST(TextLayout, DrawsOnlyInsideTheMaskAndKeepsWhatIsThere)
{
    platform::ScopedGlyphSource scoped(platform::MakeTestGlyphSource(SmallFont()));
    auto font = platform::Glyphs().OpenFont(FontDesc());
    // A mask of 5 x 2 inside a buffer of 8 x 4 holding 7s: the first A is cut at x 5 and y 2, the
    // second lies entirely outside; pixels the text does not ink keep their 7.
    std::vector<uint8_t> buffer(8 * 4, 7);
    platform::DrawTextMask(*font, "AA", buffer.data(), 5, 2, 8);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{7, 7,   7,   7, 7, 7, 7, 7,  //
                                            7, 255, 255, 7, 7, 7, 7, 7,  //
                                            7, 7,   7,   7, 7, 7, 7, 7,  //
                                            7, 7,   7,   7, 7, 7, 7, 7}));
}

TEST_F(RealFonts, TextMaskInksInsideTheMeasuredRectangle)
{
    FontDesc d = Desc(kMsGothic, 20);
    auto font = Open(d);
    ASSERT_TRUE(font);
    // テスト / AB / 漢字
    const std::string text =
        "\x83\x65\x83\x58\x83\x67\n"
        "AB\r\n\x8a\xbf\x8e\x9a";
    platform::TextExtent e = platform::MeasureText(*font, text);
    EXPECT_EQ(e.height, 60);
    EXPECT_EQ(e.width, 3 * font->Glyph(kHiraganaA, GlyphStyle::Mono)->advanceX);
    const int32_t w = e.width + 1;
    const int32_t h = e.height + 1;
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
    platform::DrawTextMask(*font, text, mask.data(), w, h, static_cast<size_t>(w));
    int64_t inked[3] = {0, 0, 0};
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint8_t v = mask[static_cast<size_t>(y) * w + x];
            ASSERT_TRUE(v == 0 || v == 255);
            if (v) {
                ASSERT_LT(y, e.height);
                ASSERT_LT(x, e.width);
                ++inked[y / 20];
            }
        }
    }
    for (int64_t n : inked) EXPECT_GT(n, 20);
}

}  // namespace
