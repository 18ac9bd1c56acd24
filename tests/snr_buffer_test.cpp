// The scenario reader CSnrBuffer over files written byte by byte here (plain, and scrambled by a
// python3 writer with hashlib), read through a folder data source. Keystream bytes are checked
// against md5sum.
#include <unistd.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/FileJoin.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrKeyStream.h"
#include "scenario/SnrOpcodes.h"
#include "support/ArchiveFixture.h"
#include "support/Process.h"

using archive_fixture::TempDir;

namespace {

// --- Scenario bytes, written from the file layout -------------------------------------------

std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// Low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. Negative operands
// arrive here already cast, so -1 becomes four FF bytes.
std::string U32(uint32_t v)
{
    std::string s;
    for (int k = 0; k < 4; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}
// The one-byte tag in front of a parameter. Called alone it makes a parameter with no payload,
// which the tests use for the kinds 0 and 9 that the reader has no operand for.
std::string Kind(int k) { return std::string(1, static_cast<char>(k)); }
std::string Int(int32_t v) { return Kind(1) + U32(static_cast<uint32_t>(v)); }
std::string Var(int32_t i) { return Kind(2) + U32(static_cast<uint32_t>(i)); }
// The terminator is added here, so a body must not bring its own. A body can still hold a zero
// byte through U16, and the reader then ends the text there.
std::string Text(const std::string& body) { return Kind(3) + body + std::string(1, '\0'); }
std::string StrVar(int32_t i) { return Kind(5) + U32(static_cast<uint32_t>(i)); }
using Pairs = std::vector<std::pair<int32_t, int32_t>>;
// An expression with its end pair added.
std::string Expr(const Pairs& pairs)
{
    // The size is 1 + 8 * (pairs + 1) bytes: the kind byte, the given pairs and the end pair. An
    // empty list therefore still takes 9 bytes.
    std::string s = Kind(4);
    for (auto [op, operand] : pairs) s += U32(static_cast<uint32_t>(op)) + U32(static_cast<uint32_t>(operand));
    return s + U32(static_cast<uint32_t>(-1)) + U32(0);
}
// A string-variable reference inside a text body, with bit 15 set as writers do.
std::string Ref(int index) { return "&" + U16(static_cast<uint16_t>(0x8000 | (index + 1))); }
// A command is a 4-byte head (opcode, then the byte count of its parameters) and the parameters
// packed without padding. Cmd(SNR_MOV, {Int(10), Int(-5)}) is 4 + 5 + 5 = 14 bytes. The count has
// 16 bits, so a body must stay below 65536 bytes to be described correctly.
std::string Cmd(uint16_t opcode, const std::vector<std::string>& params)
{
    std::string body;
    for (const std::string& p : params) body += p;
    return U16(opcode) + U16(static_cast<uint16_t>(body.size())) + body;
}

// The parts of a scenario that vary between tests. Labels and table entries are offsets from the
// first byte of the code, not from the start of the file. Build writes table numbers 0 to 255 and
// ignores other keys.
struct SnrFile {
    std::vector<uint32_t> labels;
    std::map<int, std::vector<uint32_t>> tables;
    std::string code;
};

// Lays the file out as a 16-byte signature, a zero word, the label count at byte 20, 256 table
// sizes from byte 24 and 64 zero bytes, 1112 bytes in all. The labels, the tables and the code
// follow. Nothing is checked, so offsets that point outside the code can be written on purpose.
std::string Build(const SnrFile& f)
{
    std::string s = "PSCENARIO FILE  " + U32(0) + U32(static_cast<uint32_t>(f.labels.size()));
    // The sizes count entries, not bytes, and a table that is not in the map gets 0.
    for (int t = 0; t < 256; ++t) s += U32(f.tables.count(t) ? static_cast<uint32_t>(f.tables.at(t).size()) : 0);
    s += std::string(64, '\0');
    for (uint32_t l : f.labels) s += U32(l);
    // Ascending table order matters, because the file stores sizes only: where a table begins
    // follows from the sizes of those before it.
    for (int t = 0; t < 256; ++t)
        if (f.tables.count(t))
            for (uint32_t e : f.tables.at(t)) s += U32(e);
    return s + f.code;
}

// Overwrites four bytes without changing the length, so a header field can contradict the data
// behind it. The label count is at 20 and the size of table t at 24 + 4 * t.
std::string PutU32At(std::string s, size_t at, uint32_t v)
{
    s.replace(at, 4, U32(v));
    return s;
}

std::string Python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

std::string HexOf(const std::string& s)
{
    static const char* d = "0123456789abcdef";
    std::string h;
    // Reading as unsigned char keeps c >> 4 within 0 to 15. With a signed char, a byte such as
    // 0x83 would give a negative index into the digits.
    for (unsigned char c : s) h += std::string{d[c >> 4], d[c & 15]};
    return h;
}

// Scrambled by an independent writer: block i XORed with hex(md5(key + str(i))).
std::string PythonScramble(const std::string& bytes, const std::string& key)
{
    // The key travels as hex because it may hold bytes that are not valid text in an argument,
    // while the data goes through stdin. The inner range stops at the end of the data, so a short
    // last block uses only the start of its 32 keystream characters.
    const char* script = R"(import sys, hashlib
key = bytes.fromhex(sys.argv[1]); out = bytearray(sys.stdin.buffer.read())
for i in range(0, len(out), 32):
    ks = hashlib.md5(key + str(i // 32).encode()).hexdigest().encode()
    for k in range(min(32, len(out) - i)): out[i + k] ^= ks[k]
sys.stdout.buffer.write(bytes(out))
)";
    test_process::Command cmd;
    cmd.args = {Python(), "-c", script, HexOf(key)};
    cmd.input = bytes;
    test_process::Result r = test_process::Run(cmd);
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns a string.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// --- Variables ---------------------------------------------------------------------------------

class TestVariables : public CSnrVariables {
public:
    // Starts at zero, so an untouched variable reads as 0, the same answer as an index outside the
    // table.
    int32_t ints[kIntCount] = {};
    std::string strs[kStrCount];
    int32_t GetIntVar(int32_t i) const override { return i >= 0 && i < kIntCount ? ints[i] : 0; }
    bool SetIntVar(int32_t i, int32_t v) override
    {
        if (i < 0 || i >= kIntCount) return false;
        ints[i] = v;
        return true;
    }
    // The view points into strs, so it is good only until that string is changed. An index outside
    // the table gives an empty view.
    std::string_view GetStrVar(int32_t i) const override
    {
        if (i < 0 || i >= kStrCount) return {};
        return strs[i];
    }
};

// Gives each test its own temporary folder, data source, variables and reader. A test writes a
// scenario into the folder with Put and reads it back by name, without folder or extension.
class SnrReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive_fixture::MakeDir(dir.native() + "/PXS"));
        ASSERT_TRUE(join.Initialize(dir.engine().c_str(), "PXS", ".PXS")) << join.GetLastError();
        reader.SetVariables(&vars);
    }
    void Put(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/PXS/" + name + ".PXS", bytes));
    }
    // Puts the file and reads it.
    bool Load(const std::string& bytes, const char* name = "TEST")
    {
        // A failed ASSERT inside Put returns from Put only, so Read still runs after it and the
        // test then sees two failures.
        Put(name, bytes);
        return reader.Read(name);
    }
    // Every parameter of the command at the cursor as the interpreter would take it.
    std::vector<std::string> Walk()
    {
        // Goes through the parameters by their count and leaves the command cursor where it is;
        // callers move on with NextCommand. Strings are marked "s:" and values "v:", so a
        // parameter taken as the wrong sort cannot compare equal.
        std::vector<std::string> out;
        const SnrParam* p = reader.GetParam();
        for (int i = 0; i < reader.GetNumParam(); ++i, p = reader.NextParam(p)) {
            if (reader.IsStringParam(p))
                out.push_back(std::string("s:") + reader.GetStringParam(p));
            else
                out.push_back("v:" + std::to_string(reader.GetValueParam(p)));
        }
        return out;
    }

    TempDir dir;
    CFileJoin join;
    TestVariables vars;
    // Holds pointers to join and, after SetUp, to vars. It is declared last so that it is
    // destroyed before both.
    CSnrBuffer reader{&join};
};

// Three commands, a label and a load point: 1153 bytes, so that a scrambled copy ends in a short block.
SnrFile SmallFile()
{
    // The code is 14 + 15 + 4 = 33 bytes, with SNR_MSG at offset 14 and SNR_END at 29. With one
    // label and one load point it starts at 1112 + 8 = 1120, which gives the 1153 bytes.
    SnrFile f;
    f.code = Cmd(SNR_MOV, {Int(10), Int(-5)}) + Cmd(SNR_MSG, {Text("abcd"), Var(3)}) + Cmd(SNR_END, {});
    // The size of the first command, 14, is the offset of the second one.
    f.labels = {static_cast<uint32_t>(Cmd(SNR_MOV, {Int(10), Int(-5)}).size())};
    f.tables[0] = {0};
    return f;
}

}  // namespace

// --- Keystream ---------------------------------------------------------------------------------

// BlockKeyStream(key, i) is md5sum's digest of key followed by i in decimal, for ASCII and
// Shift-JIS keys and the build's own key; SnrScramble XORs a short last block with its start only.
TEST(SnrKeyStream, MatchesMd5sum)
{
    auto md5sum = [](const std::string& text) {
        test_process::Command cmd;
        cmd.args = {"md5sum"};
        cmd.input = text;
        test_process::Result r = test_process::Run(cmd);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // md5sum prints the 32 hex digits first and the input's name after them.
        return r.out.substr(0, 32);
    };
    const std::string keys[] = {"pelorus", "\x83\x65\x83\x58\x83\x67", SnrGameKey()};  // テスト
    for (const std::string& key : keys) {
        // The numbers cover one, two and five decimal digits, with 9 and 10 on either side of the
        // first change of length, because the digits themselves are hashed.
        for (uint32_t block : {0u, 1u, 9u, 10u, 31u, 12345u}) {
            uint8_t stream[32];
            BlockKeyStream(key.c_str(), block, stream);
            // The stream is 32 characters without a terminator, so the string is built with an
            // explicit length.
            EXPECT_EQ(std::string(reinterpret_cast<char*>(stream), 32), md5sum(key + std::to_string(block)))
                << HexOf(key) << " block " << block;
        }
    }
    // 70 bytes: two whole blocks and 6 bytes of block 2.
    std::string data(70, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 37);
    std::string scrambled = data;
    SnrScramble(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size(), "pelorus");
    const std::string streams[3] = {md5sum("pelorus0"), md5sum("pelorus1"), md5sum("pelorus2")};
    // Byte 69, the last one, uses character 5 of stream 2, as 69 / 32 is 2 and 69 % 32 is 5.
    for (size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(scrambled[i]), static_cast<uint8_t>(data[i] ^ streams[i / 32][i % 32])) << i;
    // XOR with the same stream undoes itself, so one function both scrambles and restores.
    SnrScramble(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size(), "pelorus");
    EXPECT_EQ(scrambled, data);
}

// --- Reading -----------------------------------------------------------------------------------

TEST_F(SnrReader, ReadsPlainAndScrambledFiles)
{
    const std::string plain = Build(SmallFile());
    // 1153 % 32 is 1, so the scrambled copy ends in a block of a single byte.
    ASSERT_NE(plain.size() % 32, 0u);
    const std::string scrambled = PythonScramble(plain, SnrGameKey());
    ASSERT_EQ(scrambled.size(), plain.size());
    // Shows that the signature really is hidden, so the second pass of the loop cannot succeed by
    // being read as a plain file.
    ASSERT_NE(scrambled.substr(0, 16), plain.substr(0, 16));
    for (const std::string* bytes : {&plain, &scrambled}) {
        SCOPED_TRACE(bytes == &plain ? "plain" : "scrambled");
        ASSERT_TRUE(Load(*bytes));
        EXPECT_STREQ(reader.GetName(), "TEST");
        EXPECT_EQ(reader.GetPos(), 0u);
        EXPECT_EQ(reader.GetCmdID(), SNR_MOV);
        EXPECT_EQ(Walk(), (std::vector<std::string>{"v:10", "v:-5"}));
        reader.NextCommand();
        // Set after the file was read: Var(3) holds an index and is looked up when the value is
        // asked for, so Walk must see 77.
        vars.ints[3] = 77;
        EXPECT_EQ(reader.GetCmdID(), SNR_MSG);
        EXPECT_EQ(Walk(), (std::vector<std::string>{"s:abcd", "v:77"}));
        reader.NextCommand();
        EXPECT_EQ(reader.GetCmdID(), SNR_END);
        // Standing on SNR_END is not the end. IsFinish turns true once the cursor has passed that
        // command and reached the end of the code.
        EXPECT_FALSE(reader.IsFinish());
        reader.NextCommand();
        EXPECT_TRUE(reader.IsFinish());
    }
    // The same bytes scrambled with another key, and a file that is no scenario at all.
    EXPECT_FALSE(Load(PythonScramble(plain, "another key")));
    // A failed Read also drops the scenario loaded before it, so the reader is left empty and not
    // on the old file.
    EXPECT_FALSE(reader.HasFile());
    std::string bad = plain;
    bad[0] = 'X';
    EXPECT_FALSE(Load(bad));
    EXPECT_FALSE(reader.Read("MISSING"));
}

// Each kind's size as the reader steps over it; a command without parameters is 4 bytes long.
TEST_F(SnrReader, ParameterKindsAndSizes)
{
    SnrFile f;
    // Kinds 0 and 9 stand between known ones to show that the reader steps over such a kind as a
    // single byte and finds the next parameter again.
    f.code = Cmd(SNR_SETUP, {Int(1), Var(2), Text("xyz"), Expr({}), StrVar(0), Kind(0), Kind(9), Text("")}) +
             Cmd(SNR_FACE, {}) + Cmd(SNR_END, {});
    vars.strs[0] = "s0";
    ASSERT_TRUE(Load(Build(f)));
    EXPECT_EQ(reader.GetParamSize(), 5 + 5 + 5 + 9 + 5 + 1 + 1 + 2);
    EXPECT_EQ(reader.GetNumParam(), 8);
    // Unknown kinds do not count as bad parameters; they are counted, stepped over and read as 0.
    EXPECT_EQ(reader.GetBadParam(), 0);
    const SnrParam* first = reader.GetParam();
    std::vector<long> offsets;
    // Bounded by the byte size and not by the count, so this checks that the steps of NextParam
    // add up exactly to GetParamSize, 33 bytes.
    for (const SnrParam* p = first; p < first + reader.GetParamSize(); p = reader.NextParam(p))
        offsets.push_back(p - first);
    EXPECT_EQ(offsets, (std::vector<long>{0, 5, 10, 15, 24, 29, 30, 31}));
    EXPECT_EQ(Walk(), (std::vector<std::string>{"v:1", "v:0", "s:xyz", "v:0", "s:s0", "v:0", "v:0", "s:"}));
    reader.NextCommand();
    EXPECT_EQ(reader.GetCmdID(), SNR_FACE);
    EXPECT_EQ(reader.GetNumParam(), 0);
    const uint32_t at = reader.GetPos();
    reader.NextCommand();
    // Without parameters the next command begins right behind the 4-byte head.
    EXPECT_EQ(reader.GetPos(), at + 4);
    EXPECT_EQ(reader.GetCmdID(), SNR_END);
}

TEST_F(SnrReader, Expressions)
{
    struct Case {
        const char* what;
        Pairs pairs;
        int32_t value;
    };
    const int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    Pairs fifty, fiftyOne;
    // Fifty pushes with no operator: the stack is exactly full and the result is its top, 50.
    for (int i = 0; i < 50; ++i) fifty.push_back({0, i + 1});
    fiftyOne = fifty;
    // One push more than the stack holds makes the whole expression 0, not 50 or 51.
    fiftyOne.push_back({0, 51});
    // Op 0 pushes its operand and op 1 pushes that variable; 2 to 6 pop two values and push the
    // sum, difference, product, quotient or remainder. With v5 = 4 and v6 = 6 the long case runs 4
    // + 3 = 7, 7 * 6 = 42, 42 - 1 = 41. Division truncates toward zero. INT_MIN / -1 and division
    // by zero are undefined in C++, so the reader has to answer them itself.
    const Case cases[] = {
        {"7 / -2", {{0, 7}, {0, -2}, {5, 0}}, -3},
        {"7 % -2", {{0, 7}, {0, -2}, {6, 0}}, 1},
        {"-7 % 2", {{0, -7}, {0, 2}, {6, 0}}, -1},
        {"-7 / 2", {{0, -7}, {0, 2}, {5, 0}}, -3},
        {"INT_MIN / -1 wraps", {{0, kMin}, {0, -1}, {5, 0}}, kMin},
        {"INT_MIN % -1", {{0, kMin}, {0, -1}, {6, 0}}, 0},
        {"x / 0", {{0, 5}, {0, 0}, {5, 0}}, 0},
        {"x % 0", {{0, 5}, {0, 0}, {6, 0}}, 0},
        {"INT_MAX + 1 wraps", {{0, kMax}, {0, 1}, {2, 0}}, kMin},
        {"INT_MIN - 1 wraps", {{0, kMin}, {0, 1}, {3, 0}}, kMax},
        {"65536 * 65536 wraps", {{0, 65536}, {0, 65536}, {4, 0}}, 0},
        {"(v5 + 3) * v6 - 1", {{1, 5}, {0, 3}, {2, 0}, {1, 6}, {4, 0}, {0, 1}, {3, 0}}, 41},
        {"the top of two values", {{0, 1}, {0, 2}}, 2},
        {"only the end pair", {}, 0},
        {"50 values", fifty, 50},
        {"51 values", fiftyOne, 0},
        {"a pop too many", {{0, 1}, {2, 0}}, 0},
        {"an unknown op", {{0, 1}, {7, 0}}, 0},
        {"variable outside the table", {{1, 2000}}, 0},
    };
    vars.ints[5] = 4;
    vars.ints[6] = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnrFile f;
        // The expression comes second, so reaching it also depends on the step over the plain
        // number before it.
        f.code = Cmd(SNR_MOV, {Int(0), Expr(c.pairs)});
        ASSERT_TRUE(Load(Build(f)));
        ASSERT_EQ(reader.GetNumParam(), 2);
        EXPECT_EQ(reader.GetValueParam(reader.NextParam(reader.GetParam())), c.value);
        EXPECT_FALSE(reader.IsStringParam(reader.NextParam(reader.GetParam())));
    }
}

TEST_F(SnrReader, TextEscapesAndStringVariables)
{
    struct Case {
        const char* what;
        std::string param;
        std::string text;
    };
    vars.strs[0] = "Taro";
    vars.strs[1] = "\x89\xd4";  // 花
    vars.strs[254] = "last";
    const std::string kana = "\x82\xa0";  // あ
    std::string longText, cutText;
    for (int i = 0; i < 300; ++i) longText += kana;  // 600 bytes
    // 255 characters of two bytes make 510; a further one would need 512, and half a character
    // must not be stored.
    for (int i = 0; i < 255; ++i) cutText += kana;   // 510: the next character would pass 511
    // Ref(0) is '&' 01 80: the number 1 without bit 15, hence variable 0. In 0x8000 the low byte
    // comes first and is zero, so it ends the text before a reference is complete. The cut differs
    // by source: literal text stops before a double-byte character that does not fit, while "Taro"
    // after 509 bytes fills the last two with "Ta".
    const Case cases[] = {
        {"plain", Text("hello"), "hello"},
        {"&& is one &", Text("a&&b&&&&"), "a&b&&"},
        {"variable 0 is number 1", Text("[" + Ref(0) + "]"), "[Taro]"},
        {"two references", Text(Ref(1) + "/" + Ref(0) + Ref(254)), "\x89\xd4/Tarolast"},
        {"reference 257 is variable 256, outside 0..255", Text("&" + U16(0x0101) + "x"), "x"},
        {"bit 15 is ignored: 0x8101 is variable 256 too", Text("&" + U16(0x8101) + "y"), "y"},
        {"reference 0x8000 ends the text at its zero byte", Text("a&") + Kind(0x80), "a"},
        {"& before the terminator", Text("ab&"), "ab"},
        {"& with one byte before the terminator", Text("ab&\x01"), "ab"},
        {"cut at 511 bytes on a character boundary", Text(longText), cutText},
        {"a double-byte character that just fits", Text(std::string(509, 'x') + kana + "y"),
         std::string(509, 'x') + kana},
        {"one that does not", Text(std::string(510, 'x') + kana), std::string(510, 'x')},
        {"a reference at the limit", Text(std::string(509, 'x') + Ref(0)), std::string(509, 'x') + "Ta"},
        {"StrVar 1", StrVar(1), "\x89\xd4"},
        {"StrVar 256", StrVar(256), ""},
        {"StrVar -1", StrVar(-1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnrFile f;
        f.code = Cmd(SNR_MSG, {c.param});
        ASSERT_TRUE(Load(Build(f)));
        const SnrParam* p = reader.GetParam();
        // A StrVar whose index is out of range is still a string parameter; it only yields an
        // empty text.
        ASSERT_TRUE(reader.IsStringParam(p));
        const char* text = reader.GetStringParam(p);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_LT(std::strlen(text), CSnrBuffer::kTextSize);
    }
    // A value parameter leaves the one result buffer as it was.
    SnrFile f;
    f.code = Cmd(SNR_MSG, {Text("kept"), Int(4)});
    ASSERT_TRUE(Load(Build(f)));
    const char* kept = reader.GetStringParam(reader.GetParam());
    // Asking a number for its text returns the same pointer with the old contents, so a caller
    // must test IsStringParam first to avoid using a stale string.
    EXPECT_EQ(reader.GetStringParam(reader.NextParam(reader.GetParam())), kept);
    EXPECT_STREQ(kept, "kept");
}

TEST_F(SnrReader, LabelsLoadPointsAndSeeking)
{
    SnrFile f;
    const std::string a = Cmd(SNR_MOV, {Int(1), Int(2)}), b = Cmd(SNR_JP, {Int(0)}), c = Cmd(SNR_END, {});
    f.code = a + b + c;
    // The commands take 14, 9 and 4 bytes, so atB is 14, atC is 23 and end is 27.
    const uint32_t atB = static_cast<uint32_t>(a.size()), atC = static_cast<uint32_t>(a.size() + b.size());
    const uint32_t end = static_cast<uint32_t>(f.code.size());
    // The last label tests overflow: the code starts at 1152 here, and 1152 + 0xFFFFFFF0 in 32
    // bits would wrap to 1136, a place inside the file but before the code.
    f.labels = {atC, 0, end, 0xFFFFFFF0};
    f.tables[0] = {atB, atC};
    // Entries are checked when they are used, not when the file is read, so a table may hold bad
    // ones beside good ones. The offset end is accepted and end + 1 is refused.
    f.tables[7] = {0, end + 100, end + 1, end};
    ASSERT_TRUE(Load(Build(f)));
    EXPECT_EQ(reader.GetLabelCount(), 4u);
    EXPECT_TRUE(reader.JumpToLabel(0));
    EXPECT_EQ(reader.GetPos(), atC);
    EXPECT_EQ(reader.GetCmdID(), SNR_END);
    // A label at the very end of the command area jumps to the end of the scenario.
    EXPECT_TRUE(reader.JumpToLabel(2));
    EXPECT_EQ(reader.GetPos(), end);
    EXPECT_TRUE(reader.IsFinish());
    EXPECT_EQ(reader.GetCmdID(), SNR_END);
    EXPECT_TRUE(reader.JumpToLabel(1));
    EXPECT_EQ(reader.GetPos(), 0u);
    // A label beyond the end of the command area, and numbers outside the table.
    for (int32_t n : {3, 4, -1}) {
        EXPECT_FALSE(reader.JumpToLabel(n)) << n;
        // A refused jump leaves the cursor where the last good one put it.
        EXPECT_EQ(reader.GetPos(), 0u);
    }
    EXPECT_TRUE(reader.JumpToLoadPoint(0, 1));
    EXPECT_EQ(reader.GetPos(), atC);
    EXPECT_TRUE(reader.JumpToLoadPoint(0, 0));
    EXPECT_EQ(reader.GetCmdID(), SNR_JP);
    EXPECT_TRUE(reader.JumpToLoadPoint(7, 3));
    EXPECT_EQ(reader.GetPos(), end);
    EXPECT_TRUE(reader.IsFinish());
    EXPECT_TRUE(reader.JumpToLoadPoint(7, 0));
    EXPECT_EQ(reader.GetPos(), 0u);
    // In order: two entries beyond the code, two indexes past their table, an empty table, table
    // numbers on both sides of 0 to 255, and a negative index.
    for (auto [table, index] :
         std::vector<std::pair<int, int>>{{7, 1}, {7, 2}, {7, 4}, {0, 2}, {1, 0}, {256, 0}, {-1, 0}, {0, -1}})
        EXPECT_FALSE(reader.JumpToLoadPoint(table, index)) << table << "," << index;
    EXPECT_EQ(reader.GetPos(), 0u);
    EXPECT_TRUE(reader.SeekBegin(atB));
    EXPECT_EQ(reader.GetCmdID(), SNR_JP);
    EXPECT_TRUE(reader.SeekBegin(end));
    EXPECT_TRUE(reader.IsFinish());
    EXPECT_EQ(reader.GetCmdID(), SNR_END);
    EXPECT_FALSE(reader.SeekBegin(end + 1));
    EXPECT_EQ(reader.GetPos(), end);
}

// A 63-byte name is read and saved; a 64-byte one cannot be kept in the save record and is refused.
TEST_F(SnrReader, NamesOfAtMost63Bytes)
{
    const std::string bytes = Build(SmallFile());
    const std::string name63(63, 'N'), name64(64, 'N');
    Put(name63, bytes);
    // Both files exist, so the refusal of the longer name comes from its length and not from a
    // missing file.
    Put(name64, bytes);
    EXPECT_TRUE(reader.Read(name63.c_str()));
    EXPECT_EQ(std::string(reader.GetName()), name63);
    EXPECT_FALSE(reader.Read(name64.c_str()));
    EXPECT_FALSE(reader.HasFile());
    EXPECT_STREQ(reader.GetName(), "");
}

TEST_F(SnrReader, SaveRecordRoundTrip)
{
    const std::string bytes = Build(SmallFile());
    ASSERT_TRUE(Load(bytes, "START"));
    reader.NextCommand();
    const uint32_t pos = reader.GetPos();
    uint8_t block[200];
    // The filler makes the zero padding behind the name visible: bytes that Save skipped would
    // stay 0xEE.
    std::memset(block, 0xEE, sizeof block);
    // One byte less than the 64 + 4 + 4 a record without a stack needs gives null. On success Save
    // returns the address just past what it wrote.
    EXPECT_EQ(reader.Save(block, 71), nullptr);
    uint8_t* end = reader.Save(block, sizeof block);
    ASSERT_EQ(end, block + 72);
    // name[64] zero-padded, cursor from the start of the file, depth 0.
    const std::string record(reinterpret_cast<char*>(block), 72);
    // The header, one label and one load point come to 1120. The record counts from the start of
    // the file, so the cursor 14 is stored as 1134, while GetPos counts from the code.
    const uint32_t codeStart = 1112 + 4 * 2;
    EXPECT_EQ(record, std::string("START") + std::string(59, '\0') + U32(codeStart + pos) + U32(0));

    CSnrBuffer other(&join);
    // This reader has read nothing yet; Load takes the name from the record and reads that
    // scenario itself.
    ASSERT_EQ(other.Load(block, 72), block + 72);
    EXPECT_STREQ(other.GetName(), "START");
    EXPECT_EQ(other.GetPos(), pos);
    EXPECT_EQ(other.GetCmdID(), SNR_MSG);

    // A record with a stack comes back whole.
    const std::string deep = std::string("START") + std::string(59, '\0') + U32(codeStart) + U32(2) +
                             U32(codeStart + 13) + U32(static_cast<uint32_t>(bytes.size()));
    // The record is 72 + 2 * 4 = 80 bytes. Its second entry equals the file size, 1153, which is
    // the highest position accepted.
    ASSERT_NE(other.Load(reinterpret_cast<const uint8_t*>(deep.data()), deep.size()), nullptr);
    uint8_t again[200];
    ASSERT_EQ(other.Save(again, sizeof again), again + deep.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(again), deep.size()), deep);
}

TEST_F(SnrReader, RefusesBadSaveRecords)
{
    const std::string bytes = Build(SmallFile());
    Put("START", bytes);
    const uint32_t codeStart = 1112 + 8, size = static_cast<uint32_t>(bytes.size());
    const std::string name = std::string("START") + std::string(59, '\0');
    struct Case {
        const char* what;
        std::string record;
        size_t length;
    };
    const std::string good = name + U32(codeStart) + U32(0);
    // Each record differs from the good one in one respect. Depth 257 comes with all its entries,
    // so it is refused for the depth and not for lack of bytes; depth 2 with only 76 bytes tests
    // the opposite. The cursor must lie from 1120 to 1153, so 1119 and 1154 are just outside.
    const Case cases[] = {
        {"cut short", good, 71},
        {"name without its terminator", std::string(64, 'S') + U32(codeStart) + U32(0), 72},
        {"depth 257", name + U32(codeStart) + U32(257) + std::string(4 * 257, '\0'), 72 + 4 * 257},
        {"stack beyond the record", name + U32(codeStart) + U32(2) + U32(codeStart), 76},
        {"cursor in the header", name + U32(codeStart - 1) + U32(0), 72},
        {"cursor beyond the file", name + U32(size + 1) + U32(0), 72},
        {"stack entry beyond the file", name + U32(codeStart) + U32(1) + U32(size + 1), 76},
        {"a file that is gone", std::string("GONE") + std::string(60, '\0') + U32(codeStart) + U32(0), 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded anew for each case, so that the checks below prove that a refused record also
        // drops the current scenario.
        ASSERT_TRUE(reader.Read("START"));
        EXPECT_EQ(reader.Load(reinterpret_cast<const uint8_t*>(c.record.data()), c.length), nullptr);
        EXPECT_FALSE(reader.HasFile());
        EXPECT_TRUE(reader.IsFinish());
    }
    // The unaltered record still loads after these failures, so the reader can be used again.
    ASSERT_NE(reader.Load(reinterpret_cast<const uint8_t*>(good.data()), good.size()), nullptr);
}

// Malformed files: refused by Read, or read with every walk kept inside the file (the sanitizer
// build checks the "inside"); what each yields is the documented answer.
TEST_F(SnrReader, MalformedFiles)
{
    const std::string good = Build(SmallFile());
    SnrFile cut;  // a command whose paramBytes run past the end of the file
    // The head promises 40 parameter bytes, but only the 5 of the text follow.
    cut.code = Cmd(SNR_MOV, {Int(1), Int(2)}) + U16(SNR_MSG) + U16(40) + Text("abc");
    // The length is given because the bytes contain a zero, which would end a plain literal. Three
    // bytes are one short of a command head.
    const std::string threeBytes = Build(SnrFile{}) + std::string("\x05\x00\x01", 3);
    Pairs fiftyOne;
    for (int i = 0; i < 51; ++i) fiftyOne.push_back({0, i});

    struct Case {
        const char* what;
        std::string bytes;
        bool reads;
        // Numbered from 1; 0 means that none is bad.
        int badParam = 0;                      // of the first command
        std::vector<std::string> values = {};  // of the first command
    };
    // The wrapping counts are chosen so that their byte size is 0 in 32 bits: 0x40000000 * 4 is
    // 2^32, and the three table sizes add up to 0x140000000, which also vanishes when multiplied
    // by 4. A bad parameter still appears in the walk, as 0 or an empty text, and it is the last
    // one because its size is unknown.
    const Case cases[] = {
        {"short header", good.substr(0, 1111), false},
        {"header only", good.substr(0, 1112), false},  // its two labels and load point are missing
        {"label count past the file", PutU32At(good, 20, 1000), false},
        {"label count that wraps in 32 bits", PutU32At(good, 20, 0x40000000), false},
        {"table sizes that wrap in 32 bits",
         PutU32At(PutU32At(PutU32At(good, 24, 0x80000000), 28, 0x80000000), 32, 0x40000000), false},
        {"unterminated text", Build(SnrFile{{}, {}, Cmd(SNR_MSG, {Int(1), Kind(3) + "abc"})}), true, 2, {"v:1", "s:"}},
        {"expression without its end",
         Build(SnrFile{{}, {}, Cmd(SNR_MOV, {Int(1), Kind(4) + U32(0) + U32(5) + U32(2) + U32(0)})}),
         true,
         2,
         {"v:1", "v:0"}},
        {"expression with half a pair",
         Build(SnrFile{{}, {}, Cmd(SNR_MOV, {Kind(4) + U32(static_cast<uint32_t>(-1))})}),
         true,
         1,
         {"v:0"}},
        {"number cut by its command",
         Build(SnrFile{{}, {}, Cmd(SNR_MOV, {Int(1), Kind(1) + "\x01\x02"})}),
         true,
         2,
         {"v:1", "v:0"}},
        {"51 pushes", Build(SnrFile{{}, {}, Cmd(SNR_MOV, {Expr(fiftyOne)})}), true, 0, {"v:0"}},
        {"reference 0x8000",
         Build(SnrFile{{}, {}, Cmd(SNR_MSG, {Text("&" + U16(0x8000))})}),
         true,
         0,
         {"s:", "v:0", "v:0"}},  // its zero byte ends the text; 0x80 and the terminator are one-byte parameters
        {"reference 257", Build(SnrFile{{}, {}, Cmd(SNR_MSG, {Text("<&" + U16(257) + ">")})}), true, 0, {"s:<>"}},
        {"paramBytes past the end", Build(cut), true, 0, {"v:1", "v:2"}},
        {"three bytes of a command", threeBytes, true, 0, {}},
    };
    // Makes a wrong lookup visible: 257 cut to one byte would be number 1, variable 0, and "zero"
    // would appear between the brackets.
    vars.strs[0] = "zero";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is copied into a buffer of its exact size: any read past it is the sanitizer's.
        ASSERT_EQ(Load(c.bytes), c.reads);
        if (!c.reads) {
            EXPECT_FALSE(reader.HasFile());
            EXPECT_TRUE(reader.IsFinish());
            EXPECT_EQ(reader.GetCmdID(), SNR_END);
            EXPECT_EQ(reader.GetNumParam(), 0);
            // A refused file has no command to walk, so the remaining checks do not apply.
            continue;
        }
        EXPECT_EQ(reader.GetBadParam(), c.badParam);
        EXPECT_EQ(Walk(), c.values);
        // The rest of the file: every command walked until the reader says it is finished.
        int commands = 0;
        // The limit turns a cursor that no longer advances into a failed check instead of an
        // endless loop.
        while (!reader.IsFinish() && commands < 100) {
            Walk();
            reader.NextCommand();
            ++commands;
        }
        EXPECT_TRUE(reader.IsFinish());
        EXPECT_EQ(reader.GetCmdID(), SNR_END);
        const uint32_t pos = reader.GetPos();
        // At the end NextCommand does nothing, so calling it again cannot carry the cursor out of
        // the file.
        reader.NextCommand();
        EXPECT_EQ(reader.GetPos(), pos);
    }
    // The command that does not fit ends the walk after the one before it.
    ASSERT_TRUE(Load(Build(cut)));
    reader.NextCommand();
    // The cursor stops at the start of the broken command, 14, not at the end of the file.
    // IsFinish is true there although bytes remain, and the command shows no parameters.
    EXPECT_EQ(reader.GetPos(), 14u);
    EXPECT_TRUE(reader.IsFinish());
    EXPECT_EQ(reader.GetNumParam(), 0);
    EXPECT_EQ(reader.GetParamSize(), 0);
}

TEST(SnrOpcodes, NamesAndNumbers)
{
    EXPECT_EQ(SnrOpcodes().size(), 73u);  // the 72 handlers' commands and END
    uint16_t id = 0;
    // The lower-case spelling is deliberate: the search by name ignores case.
    EXPECT_TRUE(SnrOpcodeByName("mesftblod", id));
    EXPECT_EQ(id, 2002);
    EXPECT_STREQ(SnrOpcodeName(2042), "MOVIELOOP");
    EXPECT_STREQ(SnrOpcodeName(10000), "END");
    EXPECT_STREQ(SnrOpcodeName(113), "MOVIE");
    // A number without an entry gives null and not an empty string, so callers must test the
    // result before printing it.
    EXPECT_EQ(SnrOpcodeName(0), nullptr);
    EXPECT_EQ(SnrOpcodeName(2022), nullptr);
    // SNR_SETUP exists as a constant, yet the name table has no entry for it, so the lookup fails.
    EXPECT_FALSE(SnrOpcodeByName("SETUP", id));
}
