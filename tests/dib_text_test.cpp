// Text drawn into an image: glyph placement and blend weights, spaces and missing glyphs, the end
// of the text at a lead byte, cutting at the image's edges, the shadow's order, and mask text with
// its colour alpha. Exact pictures come from the test glyph source; with the real font only rough
// properties are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/DIBImage.h"
#include "platform/Fonts.h"
#include "support/PixelCheck.h"

namespace {

using pixelcheck::Hex;
using platform::FontDesc;
using platform::MakeGlyphBitmap;

constexpr uint32_t kWhite = 0x00FFFFFF;  // the colour alpha plays no part in DrawString

// A cell of 8 pixels, the baseline 6 below its top. Glyphs that start at the top of the cell
// have origin y 6. Every glyph is ink of level 64 unless told otherwise.
platform::TestFontData TestFont()
{
    platform::TestFontData data;
    data.metrics.ascent = 6;
    data.metrics.descent = 2;
    data.metrics.height = 8;
    data.metrics.underlinePosition = -1;  // the row below the baseline
    data.metrics.underlineThickness = 1;
    data.metrics.strikeOutPosition = 3;
    data.metrics.strikeOutThickness = 1;
    auto solid = [](int32_t w, int32_t h) { return std::vector<uint8_t>(static_cast<size_t>(w * h), 64); };
    auto& g = data.glyphs;
    g['A'] = MakeGlyphBitmap(3, 2, {64, 64, 0, 0, 64, 64}, 1, 5, 5);
    g['B'] = MakeGlyphBitmap(4, 4, solid(4, 4), 0, 6, 4);
    g['G'] = MakeGlyphBitmap(8, 1, {0, 1, 2, 16, 47, 48, 63, 64}, 0, 6, 8);
    g['W'] = MakeGlyphBitmap(6, 1, solid(6, 1), 0, 6, 4);  // ink past its advance
    g['@'] = MakeGlyphBitmap(1, 4, solid(1, 4), 0, 6, 2);
    g[0x80] = MakeGlyphBitmap(2, 4, solid(2, 4), 0, 6, 3);
    g[0xFD] = MakeGlyphBitmap(3, 4, solid(3, 4), 0, 6, 4);
    // The spaces have ink that must never be drawn.
    g[0x20] = MakeGlyphBitmap(2, 2, solid(2, 2), 0, 6, 3);
    g[0x8140] = MakeGlyphBitmap(2, 2, solid(2, 2), 0, 6, 6);
    g[0x82A0] = MakeGlyphBitmap(2, 3, solid(2, 3), -1, 4, 4);  // あ, left of its pen
    // Only a lead byte that took the terminating zero as its trail would reach this one.
    g[0x8200] = MakeGlyphBitmap(2, 4, solid(2, 4), 0, 6, 2);
    return data;
}

// The test font for the lifetime of the fixture, and images zero-filled of any size.
class DIBImageTextTest : public ::testing::Test {
protected:
    static void Make(CDIBImage& img, int32_t w, int32_t h) { ASSERT_TRUE(img.Create(w, h)); }
    static void Begin(CDIBImage& img, bool underline = false, bool strikeOut = false)
    {
        img.BeginDrawString("MS Gothic", 8, 400, false, underline, strikeOut, 0);
    }

    platform::ScopedGlyphSource mGlyphs{platform::MakeTestGlyphSource(TestFont())};
};

// The image as rows of characters: 0 is '.', the legend's pixels their letters, any other '?'.
std::vector<std::string> Picture(const CDIBImage& img, const std::map<uint32_t, char>& legend)
{
    std::vector<std::string> rows;
    for (int32_t y = 0; y < img.GetHeight(); ++y) {
        std::string row;
        for (int32_t x = 0; x < img.GetWidth(); ++x) {
            uint32_t p = img.GetPixels()[y * img.GetWidth() + x];
            auto it = legend.find(p);
            row += p == 0 ? '.' : it != legend.end() ? it->second : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

const std::map<uint32_t, char> kGlyphInk = {{0xFFFFFFFF, '#'}};  // white glyph ink, level 48 and up
const std::map<uint32_t, char> kMaskInk = {{0xFFFEFEFE, '#'}};   // white mask ink at alpha 255

bool Untouched(const CDIBImage& img)
{
    for (int32_t i = 0; i < img.GetWidth() * img.GetHeight(); ++i) {
        if (img.GetPixels()[i] != 0) return false;
    }
    return true;
}

// ---- the font ----

// The image's record of its font and the font it asks the glyph source for.
TEST(DIBImageText, BeginDrawStringRecordsAndOpensTheDescription)
{
    struct Recording : platform::GlyphSource {
        std::shared_ptr<platform::Font> OpenFont(const FontDesc& d) override
        {
            opened.push_back(d);
            return inner->OpenFont(d);
        }
        std::vector<FontDesc> opened;
        std::unique_ptr<platform::GlyphSource> inner = platform::MakeTestGlyphSource(TestFont());
    };
    auto owned = std::make_unique<Recording>();
    Recording* source = owned.get();
    platform::ScopedGlyphSource scoped(std::move(owned));

    struct Image : CDIBImage {
        using CDIBImage::mFont;
    } img;
    const std::string longFace(300, 'F');
    img.BeginDrawString(longFace.c_str(), -20, 700, true, true, true, 900);
    ASSERT_EQ(source->opened.size(), 1u);
    const FontDesc& d = source->opened[0];
    EXPECT_EQ(d.faceName, std::string(255, 'F'));
    EXPECT_EQ(d.height, -20);
    EXPECT_EQ(d.weight, 700);
    EXPECT_TRUE(d.italic && d.underline && d.strikeOut);
    EXPECT_EQ(d.escapement, 900);
    EXPECT_EQ(std::string(img.mFont.faceName), std::string(255, 'F'));
    EXPECT_EQ(img.mFont.height, -20);
    EXPECT_EQ(img.mFont.weight, 700);
    EXPECT_EQ(img.mFont.italic, 1);
    EXPECT_EQ(img.mFont.underline, 1);
    EXPECT_EQ(img.mFont.strikeOut, 1);
    EXPECT_EQ(img.mFont.escapement, 900);

    // A second font replaces the first and its record; a null face is no name.
    img.BeginDrawString(nullptr, 12, 0, false, false, false, 0);
    ASSERT_EQ(source->opened.size(), 2u);
    EXPECT_EQ(source->opened[1].faceName, "");
    EXPECT_EQ(img.mFont.faceName[0], '\0');
    EXPECT_EQ(img.mFont.height, 12);
    EXPECT_EQ(img.mFont.italic, 0);
    EXPECT_EQ(img.mFont.underline, 0);
    EXPECT_EQ(img.mFont.strikeOut, 0);
}

// No font before BeginDrawString, after EndDrawString, or when none can be made of the height:
// nothing is drawn and nothing fails.
TEST_F(DIBImageTextTest, WithoutAFontNothingIsDrawn)
{
    CDIBImage img;
    Make(img, 16, 16);
    img.EndDrawString();
    img.DrawString(0, 0, kWhite, "B", 0, 0);
    img.DrawStringS(0, 0, 2, 2, kWhite, kWhite, "B", 0, 0);
    img.DrawString2(0, 0, 0xFFFFFFFF, "B");
    EXPECT_TRUE(Untouched(img));

    Begin(img);
    img.EndDrawString();
    img.EndDrawString();
    img.DrawString(0, 0, kWhite, "B", 0, 0);
    img.DrawString2(0, 0, 0xFFFFFFFF, "B");
    EXPECT_TRUE(Untouched(img));

    // The real source makes no font of this height.
    platform::ScopedGlyphSource real(platform::MakeFreeTypeGlyphSource());
    img.BeginDrawString("MS Gothic", platform::kMaxFontHeight + 1, 400, false, false, false, 0);
    img.DrawString(0, 0, kWhite, "B", 0, 0);
    img.DrawString2(0, 0, 0xFFFFFFFF, "B");
    EXPECT_TRUE(Untouched(img));
    img.EndDrawString();

    // And empty or null texts with a font draw nothing either.
    Begin(img);
    img.DrawString(0, 0, kWhite, "", 0, 0);
    img.DrawString(0, 0, kWhite, nullptr, 0, 0);
    img.DrawString2(0, 0, 0xFFFFFFFF, "");
    img.DrawString2(0, 0, 0xFFFFFFFF, nullptr);
    EXPECT_TRUE(Untouched(img));
}

// ---- DrawString ----

// Each black box's top-left pixel at (pen + origin x, y + ascent - origin y); the pen advances by
// the cell advance. Spaces only advance; a code without a glyph neither draws nor advances.
TEST_F(DIBImageTextTest, GlyphsArePlacedFromTheirOriginAndTheAscent)
{
    CDIBImage img;
    Make(img, 24, 8);
    Begin(img);
    // A, あ, space, full-width space, '?' (no glyph), A
    img.DrawString(2, 1, kWhite, "A\x82\xa0 \x81\x40?A", 0, 0);
    const std::vector<std::string> expected = {
        "........................", "........................", "...##................##.", "....####..............##",
        "......##................", "......##................", "........................", "........................",
    };
    EXPECT_EQ(Picture(img, kGlyphInk), expected);
}

// A grey level v above 0 blends with weight min(4v + 63, 255) and the pixel turns opaque; level
// 0 leaves the pixel alone, alpha included. Only R, G, B of the colour count.
TEST_F(DIBImageTextTest, GreyLevelsBlendByTheirWeight)
{
    CDIBImage img;
    Make(img, 8, 1);
    img.FillFull(0x00C86432);  // (200, 100, 50), transparent
    Begin(img);
    img.DrawString(0, 0, 0x770A14F0, "G", 0, 0);
    // Level: 0, 1 (k 67), 2 (k 71), 16 (k 127), 47 (k 251), 48, 63, 64 (k 255).
    const uint32_t expected[8] = {0x00C86432, 0xFF964E63, 0xFF934D66, 0xFF693C90,
                                  0xFF0C15ED, 0xFF0A14F0, 0xFF0A14F0, 0xFF0A14F0};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(Hex(img.GetPixels()[x]), Hex(expected[x])) << "column " << x;
    }
}

// The text ends at the terminating zero, and at a lead byte the zero follows (which must not take
// the zero as its trail and read on). Lead bytes are CP932's, 0x81-0x9F and 0xE0-0xFC: 0x80, 0xA0
// and 0xFD are characters by themselves.
TEST_F(DIBImageTextTest, LeadBytesAreCp932sAndOneBeforeTheEndEndsTheText)
{
    struct Case {
        std::string text;  // without the terminating zero
        const char* row0;
    };
    const std::vector<Case> cases = {
        {"B\x82", "####............"},  {"@\xfc", "#..............."},  {"\x80@B", "##.#.####......."},
        {"\xfd@B", "###.#.####......"}, {"\xa0@B", "#.####.........."},  // 0xA0: no glyph, not a lead byte
        {"\x81@B", "......####......"},                                  // 0x8140, the full-width space
        {"\x9f@B", "####............"},  // codes without a glyph take their trail with them
        {"\xe0@B", "####............"}, {"\xfc@B", "####............"},
    };
    for (const Case& c : cases) {
        CDIBImage img;
        Make(img, 16, 4);
        Begin(img);
        // A heap block of exactly the text and its zero, so that reading past it is caught.
        std::vector<char> bytes(c.text.begin(), c.text.end());
        bytes.push_back('\0');
        bytes.shrink_to_fit();
        img.DrawString(0, 0, kWhite, bytes.data(), 0, 0);
        EXPECT_EQ(Picture(img, kGlyphInk)[0], c.row0) << Hex(static_cast<uint8_t>(c.text[0]));
        img.EndDrawString();
    }
}

// Text is cut at every edge of the image; a glyph over the right edge does not go on at the left
// of the next row, and pens far outside the 32-bit range draw nothing.
TEST_F(DIBImageTextTest, DrawStringIsCutAtTheImageEdges)
{
    struct Case {
        int32_t x, y;
        const char* text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {8, 1, "B", {"..........", "........##", "........##", "........##", "........##", ".........."}},
        {-2, 0, "B", {"##........", "##........", "##........", "##........", "..........", ".........."}},
        {3, -3, "B", {"...####...", "..........", "..........", "..........", "..........", ".........."}},
        {7, 4, "B", {"..........", "..........", "..........", "..........", ".......###", ".......###"}},
        {6, 0, "BBB", {"......####", "......####", "......####", "......####", "..........", ".........."}},
        {-6, 0, "BB", {"##........", "##........", "##........", "##........", "..........", ".........."}},
        {INT32_MAX - 5, 0, "BBBB", std::vector<std::string>(6, "..........")},
        {INT32_MIN, INT32_MIN, "BBBB", std::vector<std::string>(6, "..........")},
    };
    for (const Case& c : cases) {
        CDIBImage img;
        Make(img, 10, 6);
        Begin(img);
        img.DrawString(c.x, c.y, kWhite, c.text, 0, 0);
        EXPECT_EQ(Picture(img, kGlyphInk), c.expected) << c.x << ", " << c.y << " " << c.text;
    }
}

// The shadow is drawn first, so the text covers it where they overlap.
TEST_F(DIBImageTextTest, DrawStringSDrawsTheShadowFirst)
{
    CDIBImage img;
    Make(img, 8, 8);
    Begin(img);
    img.DrawStringS(1, 1, 2, 2, 0x000000FF, 0x00FF0000, "B", 5, 7);
    const std::vector<std::string> expected = {
        "........", ".bbbb...", ".bbbb...", ".bbbbrr.", ".bbbbrr.", "...rrrr.", "...rrrr.", "........",
    };
    EXPECT_EQ(Picture(img, {{0xFF0000FF, 'b'}, {0xFFFF0000, 'r'}}), expected);
}

// ---- DrawString2 ----

// Lines as DrawText lays them, from (x, y): each one cell high, glyphs placed as DrawString
// places them. The font's underline and strike-out are drawn here and never by DrawString.
TEST_F(DIBImageTextTest, MaskTextIsLaidOutInLinesWithTheFontsDecorations)
{
    {
        CDIBImage img;
        Make(img, 8, 18);
        Begin(img);
        img.DrawString2(1, 1, 0xFFFFFFFF, "A\nB");
        const std::vector<std::string> expected = {
            "........", "........", "..##....", "...##...", "........", "........", "........", "........", "........",
            ".####...", ".####...", ".####...", ".####...", "........", "........", "........", "........", "........",
        };
        EXPECT_EQ(Picture(img, kMaskInk), expected);
    }
    {
        CDIBImage img;
        Make(img, 8, 8);
        Begin(img, true, true);
        img.DrawString2(0, 0, 0xFFFFFFFF, "A");
        const std::vector<std::string> expected = {
            "........", ".##.....", "..##....", "#####...", "........", "........", "........", "#####...",
        };
        EXPECT_EQ(Picture(img, kMaskInk), expected);

        CDIBImage glyphs;
        Make(glyphs, 8, 8);
        Begin(glyphs, true, true);
        glyphs.DrawString(0, 0, kWhite, "A", 0, 0);
        const std::vector<std::string> plain = {
            "........", ".##.....", "..##....", "........", "........", "........", "........", "........",
        };
        EXPECT_EQ(Picture(glyphs, kGlyphInk), plain);
    }
}

// Every inked pixel counts fully, whatever its grey level; ink beyond the measured rectangle (past
// the last advance) is cut off.
TEST_F(DIBImageTextTest, MaskTextHasNoGreyLevelsAndStaysInItsRectangle)
{
    CDIBImage img;
    Make(img, 10, 2);
    Begin(img);
    img.DrawString2(0, 0, 0xFFFFFFFF, "G");
    img.DrawString2(0, 1, 0xFFFFFFFF, "W");
    EXPECT_EQ(Picture(img, kMaskInk), (std::vector<std::string>{".#######..", "####......"}));

    CDIBImage glyphs;
    Make(glyphs, 10, 1);
    Begin(glyphs);
    glyphs.DrawString(0, 0, kWhite, "W", 0, 0);
    EXPECT_EQ(Picture(glyphs, kGlyphInk)[0], "######....");
}

// Each colour channel d := (d * (255 - a) + c * a) >> 8, alpha 255. The division is by 256, so an
// opaque white gives 254, and alpha 0 does not leave the colours as they were: they lose a step.
TEST_F(DIBImageTextTest, MaskTextMixesByTheColoursAlphaDividingBy256)
{
    struct Case {
        uint32_t dst, color, expected;
    };
    const std::vector<Case> cases = {
        {0x00000000, 0xFFFFFFFF, 0xFFFEFEFE}, {0x00FF6401, 0x00FFFFFF, 0xFFFE6300},
        {0x80FF6401, 0x00000000, 0xFFFE6300}, {0x00C86432, 0x800A14F0, 0xFF683B90},
        {0x12345678, 0xFF0A14F0, 0xFF0913EF},
    };
    for (const Case& c : cases) {
        CDIBImage img;
        Make(img, 5, 1);
        img.FillFull(c.dst);
        Begin(img);
        img.DrawString2(1, 0, c.color, "@");
        EXPECT_EQ(Hex(img.GetPixels()[1]), Hex(c.expected)) << Hex(c.dst) << " " << Hex(c.color);
        EXPECT_EQ(Hex(img.GetPixels()[0]), Hex(c.dst));
        EXPECT_EQ(Hex(img.GetPixels()[2]), Hex(c.dst));
    }
}

TEST_F(DIBImageTextTest, DrawString2IsCutAtTheImageEdges)
{
    struct Case {
        int32_t x, y;
        const char* text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {6, 0, "BB", {"......####", "......####", "......####", "......####", "..........", ".........."}},
        {-2, 1, "BB", {"..........", "######....", "######....", "######....", "######....", ".........."}},
        {8, 4, "B\nB", {"..........", "..........", "..........", "..........", "........##", "........##"}},
        {2, -10, "B\nB", {"..####....", "..####....", "..........", "..........", "..........", ".........."}},
        {INT32_MAX, INT32_MAX, "BB", std::vector<std::string>(6, "..........")},
        {INT32_MIN, INT32_MIN, "BB", std::vector<std::string>(6, "..........")},
    };
    for (const Case& c : cases) {
        CDIBImage img;
        Make(img, 10, 6);
        Begin(img);
        img.DrawString2(c.x, c.y, 0xFFFFFFFF, c.text);
        EXPECT_EQ(Picture(img, kMaskInk), c.expected) << c.x << ", " << c.y << " " << c.text;
    }
}

// ---- the real font ----

const char kKanKan[] = "\x8a\xbf\x8a\xbf";     // 漢漢
const char kLines[] = "\x8a\xbf\x82\xa0\nAg";  // 漢あ / Ag

struct InkBox {
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    int64_t count = 0;
    bool grey = false;  // a pixel between untouched and full colour
};

InkBox InkOf(const CDIBImage& img)
{
    InkBox box;
    for (int32_t y = 0; y < img.GetHeight(); ++y) {
        for (int32_t x = 0; x < img.GetWidth(); ++x) {
            uint32_t p = img.GetPixels()[y * img.GetWidth() + x];
            if (p == 0) continue;
            ++box.count;
            box.grey |= (p & 0xFF) != 0xFF;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// Anti-aliased ink inside the cells of the line, and the second of two full-width characters one
// full-width advance (about the font's em) right of the first.
TEST(DIBImageTextRealFont, GlyphTextLiesInItsCellsAndAdvancesByTheFullWidth)
{
    const int32_t cell = 24;
    auto font = platform::Glyphs().OpenFont(FontDesc{"MS Gothic", cell, 400});
    ASSERT_TRUE(font);
    auto kan = font->Glyph(0x8ABF);
    ASSERT_TRUE(kan);
    const int32_t advance = kan->advanceX;
    EXPECT_GE(advance, cell * 3 / 4);
    EXPECT_LE(advance, cell);

    CDIBImage line;
    ASSERT_TRUE(line.Create(100, 40));
    line.BeginDrawString("MS Gothic", cell, 400, false, false, false, 0);
    line.DrawString(10, 5, kWhite, kKanKan, 0, 0);
    InkBox box = InkOf(line);
    ASSERT_GT(box.count, 0);
    EXPECT_TRUE(box.grey);
    EXPECT_GE(box.top, 5);
    EXPECT_LT(box.bottom, 5 + cell);
    EXPECT_GE(box.left, 10 - 1);
    EXPECT_LE(box.right, 10 + 2 * advance);

    // The same pixels as the character drawn twice, the second time one advance further.
    CDIBImage twice;
    ASSERT_TRUE(twice.Create(100, 40));
    twice.BeginDrawString("MS Gothic", cell, 400, false, false, false, 0);
    twice.DrawString(10, 5, kWhite, "\x8a\xbf", 0, 0);
    twice.DrawString(10 + advance, 5, kWhite, "\x8a\xbf", 0, 0);
    EXPECT_EQ(0, std::memcmp(line.GetPixels(), twice.GetPixels(), static_cast<size_t>(line.GetSize())));
    line.EndDrawString();
    twice.EndDrawString();
}

// Mask text from the real font: every touched pixel takes the one mixed colour (no anti-aliasing),
// on two lines, inside the rectangle the font layer measures.
TEST(DIBImageTextRealFont, MaskTextIsOneColourInsideItsMeasuredRectangle)
{
    const int32_t cell = 20;
    auto font = platform::Glyphs().OpenFont(FontDesc{"MS Gothic", cell, 400});
    ASSERT_TRUE(font);
    const platform::TextExtent extent = platform::MeasureText(*font, kLines);
    EXPECT_EQ(extent.height, 2 * cell);

    CDIBImage img;
    ASSERT_TRUE(img.Create(80, 60));
    img.BeginDrawString("MS Gothic", cell, 400, false, false, false, 0);
    img.DrawString2(4, 3, 0xFFFFFFFF, kLines);
    img.EndDrawString();
    InkBox box = InkOf(img);
    ASSERT_GT(box.count, 0);
    for (int32_t i = 0; i < 80 * 60; ++i) {
        uint32_t p = img.GetPixels()[i];
        ASSERT_TRUE(p == 0 || p == 0xFFFEFEFE) << Hex(p) << " at " << i;
    }
    EXPECT_GE(box.left, 4);
    EXPECT_GE(box.top, 3);
    EXPECT_LT(box.right, 4 + extent.width);
    EXPECT_LT(box.bottom, 3 + extent.height);
    EXPECT_LT(box.top, 3 + cell);     // ink on the first line
    EXPECT_GE(box.bottom, 3 + cell);  // and on the second
}

}  // namespace
