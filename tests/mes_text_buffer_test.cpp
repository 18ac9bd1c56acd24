// The message text layout: a table of settings and items against the records they give (line
// breaks, kinsoku, bracket indentation, the paragraph space, control codes, picture glyphs), the
// bounds of outside text (narrow areas, long forbidden runs, lone lead bytes, picture codes past a
// byte, full record arrays, long pieces), and the attributes each record carries. Expected
// positions are worked out by hand from the layout rules: a character takes pitch + size * bytes / 2,
// a line ends before the first character whose right end passes the area's right column, and a
// line does not fit when its top + size passes the bottom row - 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "screens/MesTextBuffer.h"

namespace {

// Shift-JIS of UTF-8 test text, by the platform's code-page conversion.
std::string Sj(const std::string& utf8)
{
    std::optional<std::string> s = platform::Utf8ToSjis(utf8);
    EXPECT_TRUE(s.has_value()) << utf8;
    return s.value_or("");
}

struct Item {
    bool text;
    std::string bytes;  // Shift-JIS
    int32_t code;
};
Item T(const std::string& utf8) { return Item{true, Sj(utf8), 0}; }
Item Raw(const std::string& sjis) { return Item{true, sjis, 0}; }
Item C(int32_t code) { return Item{false, "", code}; }

struct Rec {
    int32_t type;
    std::string ch;  // Shift-JIS bytes of a Glyph record's character
    int32_t x, y;
};
Rec G(const std::string& utf8, int32_t x, int32_t y) { return Rec{MESREC_GLYPH, Sj(utf8), x, y}; }
Rec P(const std::string& bytes, int32_t x, int32_t y) { return Rec{MESREC_GLYPH, bytes, x, y}; }
Rec K(int32_t type) { return Rec{type, "", 0, 0}; }

struct Area {
    bool kinsoku = false;
    bool down = false;
    int32_t left = 0, top = 0, right = 99, bottom = 99;
    int32_t size = 20, pitch = 0, lineSpace = 4;
    // The pen before the message; below 0: the top-left of the area.
    int32_t penX = -1, penY = -1;
};

struct LayoutCase {
    const char* name;
    Area area;
    std::vector<Item> items;
    std::vector<Rec> out;  // the End record is checked after these
};

void Apply(CMesTextBuffer& b, const Area& s)
{
    b.kinsoku = s.kinsoku;
    b.down = s.down;
    b.left = s.left;
    b.top = s.top;
    b.right = s.right;
    b.bottom = s.bottom;
    b.size = s.size;
    b.pitch = s.pitch;
    b.lineSpace = s.lineSpace;
    b.colour = 0xFFFFFFFFu;
    b.shadowColour = 0xFF010101u;
    b.ChangePage(nullptr);
    if (s.penX >= 0) b.x = s.penX;
    if (s.penY >= 0) {
        b.y = s.penY;
        b.nextY = s.penY + s.size + s.lineSpace;
    }
}

std::vector<MesOutItem> Items(const std::vector<Item>& items)
{
    std::vector<MesOutItem> out(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        out[i] = MesOutItem{};
        out[i].isText = items[i].text;
        out[i].code = items[i].code;
        items[i].bytes.copy(out[i].text, sizeof out[i].text - 1);
    }
    return out;
}

std::string Describe(const MesCharInfo& r)
{
    std::string s = "type " + std::to_string(r.type);
    if (r.type == MESREC_GLYPH) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " %02X%02X", r.code[0], r.code[1]);
        s += hex + std::string(" at ") + std::to_string(r.x) + "," + std::to_string(r.y);
    }
    return s;
}

// With the small area (100 x 100, size 20, no pitch) a line holds four full-width characters at
// x 0, 20, 40, 60 and a page four lines at y 0, 24, 48, 72.
const LayoutCase kCases[] = {
    {"a forbidden start that does not fit starts the next line without kinsoku",
     {},
     {T("あいうえ。")},
     {G("あ", 0, 0), G("い", 20, 0), G("う", 40, 0), G("え", 60, 0), G("。", 0, 24)}},
    {"with kinsoku the character before it goes to the next line with it",
     {.kinsoku = true},
     {T("あいうえ。")},
     {G("あ", 0, 0), G("い", 20, 0), G("う", 40, 0), G("え", 0, 24), G("。", 20, 24)}},
    {"a run of ellipses and a closing bracket moves back to the last character before it",
     {.kinsoku = true},
     {T("あい……」")},
     {G("あ", 0, 0), G("い", 0, 24), G("…", 20, 24), G("…", 40, 24), G("」", 60, 24)}},
    {"an opening bracket: wrapped lines indented by size + pitch, no paragraph space; a closing "
     "bracket that opens a wrapped line ends the indentation",
     {.down = true},
     {T("「あいうえおか」")},
     {G("「", 0, 0), G("あ", 20, 0), G("い", 40, 0), G("う", 60, 0), G("え", 20, 24), G("お", 40, 24), G("か", 60, 24),
      G("」", 0, 48)}},
    {"indentation also counts the pitch",
     {.down = true, .right = 109, .pitch = 2},
     {T("「あいうえお")},
     {G("「", 0, 0), G("あ", 22, 0), G("い", 44, 0), G("う", 66, 0), G("え", 22, 24), G("お", 44, 24)}},
    {"a closing bracket inside a line does not end the indentation",
     {.down = true},
     {T("「あ」いうえおか")},
     {G("「", 0, 0), G("あ", 20, 0), G("」", 40, 0), G("い", 60, 0), G("う", 20, 24), G("え", 40, 24), G("お", 60, 24),
      G("か", 20, 48)}},
    {"narration opens its paragraph with a full-width space on the first line of a page",
     {.down = true},
     {T("あいう")},
     {G("　", 0, 0), G("あ", 20, 0), G("い", 40, 0), G("う", 60, 0)}},
    {"no paragraph space below the first line of a page",
     {.down = true},
     {C(MESCODE_NEWLINE), T("あ")},
     {G("あ", 0, 24)}},
    {"no paragraph space before a text that starts with one",
     {.down = true},
     {T("　あ")},
     {G("　", 0, 0), G("あ", 20, 0)}},
    {"a page wait opens a new paragraph",
     {.down = true},
     {T("あ"), C(MESCODE_PAGEWAIT), T("い")},
     {G("　", 0, 0), G("あ", 20, 0), K(MESREC_PAGEWAIT), G("　", 0, 0), G("い", 20, 0)}},
    {"half-width characters take size / 2 + pitch",
     {.right = 799, .size = 25, .pitch = 1},
     {T("ab"), T("あc")},
     {P("a", 0, 0), P("b", 13, 0), G("あ", 26, 0), P("c", 52, 0)}},
    {"a new line on the last line that fits changes the page",
     {},
     {T("あ"), C(1), C(1), C(1), T("い"), C(1), T("う")},
     {G("あ", 0, 0), G("い", 0, 72), K(MESREC_PAGEWAIT), G("う", 0, 0)}},
    {"a new page clears without a page wait and starts at the top-left",
     {},
     {T("あいうえお"), C(MESCODE_NEWPAGE), T("か")},
     {G("あ", 0, 0), G("い", 20, 0), G("う", 40, 0), G("え", 60, 0), G("お", 0, 24), K(MESREC_CLEAR), G("か", 0, 0)}},
    {"text past the last line writes a page wait and goes on at the top",
     {},
     {T("あいうえおかきくけこさしすせそたち")},
     {G("あ", 0, 0), G("い", 20, 0), G("う", 40, 0), G("え", 60, 0), G("お", 0, 24), G("か", 20, 24), G("き", 40, 24),
      G("く", 60, 24), G("け", 0, 48), G("こ", 20, 48), G("さ", 40, 48), G("し", 60, 48), G("す", 0, 72),
      G("せ", 20, 72), G("そ", 40, 72), G("た", 60, 72), K(MESREC_PAGEWAIT), G("ち", 0, 0)}},
    {"picture code 101 is cell 1, one full-width character that wraps like one",
     {},
     {T("あいうえ"), C(101), C(100)},
     {G("あ", 0, 0), G("い", 20, 0), G("う", 40, 0), G("え", 60, 0), P("\x01\x02", 0, 24), P("\x01\x01", 20, 24)}},
    {"the last picture code a byte can name, and the first it cannot",
     {},
     {C(354), C(355), C(1000)},
     {P("\x01\xFF", 0, 0)}},
    {"click waits, and codes without a meaning of their own pass through as their type",
     {},
     {C(MESCODE_CLICKWAIT), C(MESCODE_CAPTUREON), C(42), C(-5), C(MESCODE_CAPTUREOFF)},
     {K(MESREC_CLICKWAIT), K(MESREC_CAPTUREON), K(42), K(-5), K(MESREC_CAPTUREOFF)}},
    {"an empty list is an End record alone", {}, {}, {}},
    {"an area narrower than a character takes one a line, a page a line when too low",
     {.right = 9, .bottom = 30},
     {T("あいう")},
     {G("あ", 0, 0), K(MESREC_PAGEWAIT), G("い", 0, 0), K(MESREC_PAGEWAIT), G("う", 0, 0)}},
    {"a run of forbidden starts longer than a line breaks where the width says",
     {.kinsoku = true},
     {T("。。。。。。")},
     {G("。", 0, 0), G("。", 20, 0), G("。", 40, 0), G("。", 60, 0), G("。", 0, 24), G("。", 20, 24)}},
    {"a character and a forbidden run that cannot leave the line start",
     {.kinsoku = true},
     {T("あ。。。。。")},
     {G("あ", 0, 0), G("。", 20, 0), G("。", 40, 0), G("。", 60, 0), G("。", 0, 24), G("。", 20, 24)}},
    {"kinsoku on a continued line moves the whole piece down",
     {.kinsoku = true, .penX = 60},
     {T("え。")},
     {G("え", 0, 24), G("。", 20, 24)}},
    {"a lone lead byte at the end of a piece ends it",
     {},
     {Raw(Sj("あ") + "\x82"), Raw("\x01"), T("い")},
     {G("あ", 0, 0), G("い", 20, 0)}},
    {"zero-width characters all stand on one line",
     {.size = 0},
     {T("あいうえおかきく")},
     {G("あ", 0, 0), G("い", 0, 0), G("う", 0, 0), G("え", 0, 0), G("お", 0, 0), G("か", 0, 0), G("き", 0, 0),
      G("く", 0, 0)}},
};

TEST(MesTextBufferLayout, Table)
{
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        CMesTextBuffer b;
        ASSERT_TRUE(b.Initialize());
        Apply(b, c.area);
        std::vector<MesOutItem> items = Items(c.items);
        std::vector<MesCharInfo> out(64);
        ASSERT_TRUE(b.Convert(items.data(), static_cast<int32_t>(items.size()), out.data(), 64));
        size_t n = 0;
        while (n < out.size() && out[n].type != MESREC_END) ++n;
        ASSERT_EQ(n, c.out.size()) << (n > 0 ? Describe(out[n - 1]) : std::string("no record"));
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            const Rec& e = c.out[i];
            EXPECT_EQ(out[i].type, e.type) << Describe(out[i]);
            if (e.type != MESREC_GLYPH) continue;
            const std::string got(reinterpret_cast<const char*>(out[i].code), out[i].code[1] ? 2 : 1);
            EXPECT_EQ(got, e.ch) << Describe(out[i]);
            EXPECT_EQ(out[i].x, e.x) << Describe(out[i]);
            EXPECT_EQ(out[i].y, e.y) << Describe(out[i]);
        }
    }
}

// Records carry the attributes of their layout; the pen and the next line go on from one message
// to the next, and the bracket depth does not.
TEST(MesTextBufferLayout, AttributesAndThePenCarryOver)
{
    CMesTextBuffer b;
    Apply(b, Area{.down = true});
    b.colour = 0xFF102030u;
    b.shadowColour = 0xFF405060u;
    b.bold = 1;
    b.shadow = 1;
    std::vector<MesOutItem> first = Items({T("「あいうえお")});
    std::vector<MesCharInfo> out(16);
    ASSERT_TRUE(b.Convert(first.data(), 1, out.data(), 16));
    EXPECT_EQ(out[0].colour, 0xFF102030u);
    EXPECT_EQ(out[0].shadowColour, 0xFF405060u);
    EXPECT_EQ(out[0].size, 20);
    EXPECT_EQ(out[0].face, 0);
    EXPECT_EQ(out[0].bold, 1);
    EXPECT_EQ(out[0].shadow, 1);
    // え and お went to the indented second line: the pen stands after お, the next line below.
    EXPECT_EQ(out[4].x, 20);
    EXPECT_EQ(out[4].y, 24);
    EXPECT_EQ(out[5].x, 40);
    EXPECT_EQ(b.x, 60);
    EXPECT_EQ(b.y, 24);
    EXPECT_EQ(b.nextY, 48);

    // The next message goes on after お; it starts outside any bracket, so its wrapped line is not
    // indented, and later attributes leave the old records alone.
    b.colour = 0xFFFFFFFFu;
    std::vector<MesOutItem> second = Items({T("かきくけ")});
    std::vector<MesCharInfo> more(16);
    ASSERT_TRUE(b.Convert(second.data(), 1, more.data(), 16));
    EXPECT_EQ(more[0].x, 60);
    EXPECT_EQ(more[0].y, 24);
    EXPECT_EQ(more[1].x, 0);
    EXPECT_EQ(more[1].y, 48);
    EXPECT_EQ(more[2].x, 20);
    EXPECT_EQ(more[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(out[0].colour, 0xFF102030u);
}

TEST(MesTextBufferLayout, KinsokuAndBracketTests)
{
    CMesTextBuffer b;
    const std::string forbidden[] = {",",      ".",      ")",      "]",      Sj("、"), Sj("。"), Sj("）"), Sj("」"),
                                     Sj("』"), Sj("！"), Sj("？"), Sj("ー"), Sj("―"),  Sj("…"),  Sj("゛"), Sj("・"),
                                     Sj("．"), Sj("ぁ"), Sj("ぃ"), Sj("ぅ"), Sj("ぇ"), Sj("ぉ"), Sj("っ"), Sj("ゃ"),
                                     Sj("ゅ"), Sj("ょ"), Sj("ァ"), Sj("ィ"), Sj("ゥ"), Sj("ェ"), Sj("ォ"), Sj("ッ"),
                                     Sj("ャ"), Sj("ュ"), Sj("ョ"), Sj("　")};
    for (const std::string& f : forbidden) EXPECT_FALSE(b.IsKinsoku(f.c_str())) << "kinsoku off";
    b.kinsoku = 1;
    for (const std::string& f : forbidden) EXPECT_TRUE(b.IsKinsoku(f.c_str())) << f;
    for (const std::string& ok : {Sj("あ"), Sj("「"), Sj("ア"), std::string("a"), std::string(":")}) {
        EXPECT_FALSE(b.IsKinsoku(ok.c_str())) << ok;
    }
    EXPECT_FALSE(b.IsDownStr(Sj("「").c_str(), 0)) << "indentation off";
    b.down = 1;
    for (const char* open : {"（", "「", "『"}) {
        EXPECT_TRUE(b.IsDownStr(Sj(open).c_str(), 0)) << open;
        EXPECT_FALSE(b.IsDownStr(Sj(open).c_str(), 1)) << open;
    }
    for (const char* close : {"）", "」", "』"}) {
        EXPECT_TRUE(b.IsDownStr(Sj(close).c_str(), 1)) << close;
        EXPECT_FALSE(b.IsDownStr(Sj(close).c_str(), 0)) << close;
    }
    EXPECT_FALSE(b.IsDownStr("(", 0));
    EXPECT_STREQ(CMesTextBuffer::GetFaceName(0), Sj("ＭＳ ゴシック").c_str());
    EXPECT_STREQ(CMesTextBuffer::GetFaceName(7), CMesTextBuffer::GetFaceName(0));
}

// The array a message is laid out into is never overrun: what no longer fits is dropped and the
// End record closes what did; a piece keeps at most 511 characters and its paragraph space.
TEST(MesTextBufferLayout, BoundsOfTheOutput)
{
    CMesTextBuffer b;
    Apply(b, Area{.right = 99999, .bottom = 99999, .size = 2});
    std::vector<MesOutItem> items = Items({T("abcdefghijkl"), C(MESCODE_CLICKWAIT)});
    std::vector<MesCharInfo> out(12);
    for (MesCharInfo& r : out) r.type = 77;
    ASSERT_TRUE(b.Convert(items.data(), 2, out.data(), 10));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i].type, MESREC_GLYPH) << i;
    EXPECT_EQ(out[9].type, MESREC_END);
    EXPECT_EQ(out[10].type, 77) << "written past the capacity";

    ASSERT_TRUE(b.Convert(items.data(), 2, out.data(), 1));
    EXPECT_EQ(out[0].type, MESREC_END);
    EXPECT_FALSE(b.Convert(items.data(), 2, out.data(), 0));

    // 600 bytes of text in a piece: 511 characters; with the paragraph space 512.
    const std::string text(600, 'a');
    std::vector<MesCharInfo> big(700);
    EXPECT_EQ(b.Convert(text.c_str(), big.data(), 700, true), 511);
    b.down = 1;
    b.ChangePage(nullptr);
    EXPECT_EQ(b.Convert(text.c_str(), big.data(), 700, true), 512);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(big[0].code), 2), Sj("　"));

    // A message item without a terminator is read up to its 511th byte.
    MesOutItem unterminated{};
    unterminated.isText = 1;
    std::memset(unterminated.text, 'b', sizeof unterminated.text);
    b.down = 0;
    b.ChangePage(nullptr);
    ASSERT_TRUE(b.Convert(&unterminated, 1, big.data(), 700));
    EXPECT_EQ(big[511].type, MESREC_END);
    EXPECT_EQ(big[510].type, MESREC_GLYPH);
}

// Sizes and areas from a saved game or a scenario may be anything: the pen stays inside 32 bits.
TEST(MesTextBufferLayout, HugeSizesKeepThePenInRange)
{
    CMesTextBuffer b;
    Apply(b, Area{.right = 2147483000, .bottom = 2147483600, .size = 2147483600, .pitch = 2147483600});
    std::vector<MesCharInfo> out(64);
    const int32_t n = b.Convert(Sj("あいう").c_str(), out.data(), 64, false);
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 64);
    EXPECT_GE(b.nextY, b.y);
}

}  // namespace
