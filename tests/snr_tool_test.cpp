// pelorus-data snr-build and snr-dump, run as a program. The reference file is written by a python3
// writer of its own (struct, hashlib), from the file layout: the assembler must build the same bytes
// from the text form, the disassembler must print text that builds them again, and the reader must
// walk the file.
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/FileJoin.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrKeyStream.h"
#include "scenario/SnrOpcodes.h"
#include "support/ArchiveFixture.h"
#include "support/Process.h"

using archive_fixture::ReadBytes;
using archive_fixture::TempDir;
using archive_fixture::WriteBytes;

namespace {

test_process::Result RunProgram(const std::vector<std::string>& args)
{
    test_process::Command cmd;
    cmd.args = args;
    return test_process::Run(cmd);
}

// Takes the arguments by value because the program's path is inserted in front of them; callers
// therefore start with the subcommand, as in {"snr-dump", file}. Nothing is checked here, so tests
// of refused input can look at the exit code and the error text themselves.
test_process::Result Data(std::vector<std::string> args)
{
    args.insert(args.begin(), PELORUS_DATA_BIN);
    return RunProgram(args);
}

std::string Python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// Used both to hand key bytes to the python3 writer and to make a mismatch between two binary
// files readable in the test output.
std::string HexOf(const std::string& s)
{
    static const char* d = "0123456789abcdef";
    std::string h;
    // The loop variable must be unsigned: with a signed char a byte such as 0x83 would be negative
    // and c >> 4 would index before the start of the digits.
    for (unsigned char c : s) h += std::string{d[c >> 4], d[c & 15]};
    return h;
}

// python3 writer.py OUT [KEYHEX]: a file with every parameter kind, labels numbered against their
// order in the file, one label between commands, load points in tables 0 and 3 and a command cut
// off by the end of the file; scrambled with the key when one is given.
const char* kWriter = R"(import struct, sys, hashlib
def i32(v): return struct.pack('<i', v)
def u32(v): return struct.pack('<I', v)
def P(kind, body=b''): return bytes([kind]) + body
def Int(v): return P(1, i32(v))
def Var(i): return P(2, i32(i))
def Text(s): return P(3, (s.encode('cp932') if isinstance(s, str) else s) + b'\0')
def Expr(*pairs): return P(4, b''.join(struct.pack('<ii', o, a) for o, a in pairs + ((-1, 0),)))
def Str(i): return P(5, i32(i))
def ref(i): return b'&' + struct.pack('<H', 0x8000 | (i + 1))
code = b''
at = {}
def cmd(op, *ps):
    global code
    body = b''.join(ps)
    code += struct.pack('<HH', op, len(body)) + body
def mark(name): at[name] = len(code)
mark('start'); mark('opening')
cmd(1, Int(0))
cmd(5, Int(10), Int(16))
mark('loop')
cmd(5, Int(10), Expr((1, 10), (0, 1), (2, 0)))
cmd(5, Int(11), Expr((1, 10), (0, 2), (4, 0), (0, -3), (2, 0)))
cmd(5, Int(12), Expr((0, 7), (1, 1), (0, 2), (4, 0), (3, 0), (0, -3), (6, 0)))
cmd(6, Var(10), Text('<'), Int(3), Int(2))
cmd(1000, Text('ナレーター'), Text(''),
    Text('こんにちは、'.encode('cp932') + ref(0) + 'さん。'.encode('cp932') + b'A&&B "q" \\ \t\n \x81'))
cmd(1005, Str(3))
mark('chapter2'); mark('extra')
cmd(1, Int(1))
cmd(0, Int(3), Int(20), Text('WND'), P(9), Int(-5), Int(-1), Var(-1))
cmd(1234, b'\x01\x02')
cmd(10, Text('a'), Str(0), Int(1))
cmd(3, Int(0))
cmd(4, Var(5), Int(1), Int(2), Int(0))
mark('done')
cmd(10000)
code += b'\x05\x00\xff'
labels = [at['done'], at['start'], at['loop'], 3]
tables = {0: [at['opening'], at['chapter2']], 3: [at['extra']]}
data = (b'PSCENARIO FILE  ' + u32(0) + u32(len(labels)) +
        b''.join(u32(len(tables.get(t, []))) for t in range(256)) + bytes(64) +
        b''.join(u32(x) for x in labels) + b''.join(u32(x) for t in range(256) for x in tables.get(t, [])) + code)
if len(sys.argv) > 2:
    key, out = bytes.fromhex(sys.argv[2]), bytearray(data)
    for i in range(0, len(out), 32):
        ks = hashlib.md5(key + str(i // 32).encode()).hexdigest().encode()
        for k in range(min(32, len(out) - i)): out[i + k] ^= ks[k]
    data = bytes(out)
open(sys.argv[1], 'wb').write(data)
)";

// The same file in the text form, written the way a person would.
const char* kEveryKind = R"(; every kind of parameter, label and load point
.labels done start loop odd
.label odd 3
start:
@opening:
    LPT @opening
    MOV 10, 0x10
loop:
    MOV 10, ($10 + 1)
    MOV 11, [$10 2 * -3 +]
    MOV 12, ((7 - $1 * 2) % -3)
    IF $10 "<" 3 loop          ; spaces work as well as commas
    MSG "ナレーター", "", "こんにちは、&{0}さん。A&B \"q\" \\ \t\n \x81"
    SUBTITLE &3
@chapter2:
.loadpoint 3 extra
    LPT @chapter2
    SETUP 3, 20, "WND", ?9, -5, 0xFFFFFFFF, $-1
    OP1234 <01 02>
    cmpstr "a", &0, start
    JP done
    ONJP $5, start, loop, done
done: END
.bytes 05 00 ff
)";

// The same key text in two encodings. The tool's --key option gets the UTF-8 form, while the
// writer hashes the Shift-JIS bytes, so equal files show that the tool converts the key before it
// makes the key stream.
const std::string kKeyUtf8 = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88";  // テスト
const std::string kKeySjis = "\x83\x65\x83\x58\x83\x67";

// GoogleTest makes a new fixture object for each test, so each test has its own TempDir and the
// fixed names in.txt, out.pxs and writer.py cannot clash between tests.
class SnrTool : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir.native() + "/" + name; }
    // The reference file, plain or scrambled with keySjis.
    std::string Reference(const std::string& name, const std::string& keySjis = "")
    {
        WriteBytes(Path("writer.py"), kWriter);
        std::vector<std::string> args = {Python(), Path("writer.py"), Path(name)};
        // The key travels as hex because its Shift-JIS bytes are not valid UTF-8 text; the writer
        // turns it back with bytes.fromhex. With no third argument the writer leaves the file
        // plain.
        if (!keySjis.empty()) args.push_back(HexOf(keySjis));
        test_process::Result r = RunProgram(args);
        // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot be used
        // in a function that returns a string. The same holds in Build and Dump.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return ReadBytes(Path(name));
    }
    // snr-build of text; the built bytes ("" on failure, with the error in err).
    std::string Build(const std::string& text, std::vector<std::string> options = {}, std::string* err = nullptr)
    {
        WriteBytes(Path("in.txt"), text);
        std::vector<std::string> args = {"snr-build", Path("in.txt"), Path("out.pxs")};
        args.insert(args.end(), options.begin(), options.end());
        // Removes the output of an earlier Build in the same test, so that a run which writes
        // nothing cannot pass off the old bytes as its own.
        unlink(Path("out.pxs").c_str());
        test_process::Result r = Data(args);
        // Filled on success as well as on failure, because a build that succeeds can still print
        // warnings, and some tests check for them.
        if (err) *err = r.err;
        EXPECT_TRUE(r.out.empty());
        // A failed build gives an empty string, so a test that compares two builds must first make
        // sure that one of them is not empty, or two failures would count as equal.
        return r.exitCode == 0 ? ReadBytes(Path("out.pxs")) : "";
    }
    // Expects the dump to succeed; tests of files that must be refused call Data directly instead.
    std::string Dump(const std::string& file, std::vector<std::string> options = {})
    {
        std::vector<std::string> args = {"snr-dump", Path(file)};
        args.insert(args.end(), options.begin(), options.end());
        test_process::Result r = Data(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    TempDir dir;
};

}  // namespace

// The text form builds the independent writer's bytes; the dump of those bytes builds them again.
TEST_F(SnrTool, BuildsAndDumpsTheReferenceFile)
{
    const std::string reference = Reference("every.pxs");
    // 1112 is the header the writer lays out: 16 bytes of magic, two 4-byte fields, 256 table
    // counts of 4 bytes (1024) and 64 zero bytes. The check stops the test when the writer
    // produced no real file, since an empty reference would equal the "" of a failed build.
    ASSERT_GT(reference.size(), 1112u);
    std::string err;
    EXPECT_EQ(HexOf(Build(kEveryKind, {}, &err)), HexOf(reference)) << err;
    EXPECT_TRUE(err.empty()) << err;

    const std::string dump = Dump("every.pxs");
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(dump.rfind("; pelorus-data snr-dump", 0), 0u) << dump;
    // Names are lost in the binary, so the dump makes them from the tables: L0 is the first entry
    // of the label table (done), P1 the second load point of table 0, T3_P0 the first of table 3.
    // L3 points at offset 3, inside the first command (4 bytes of header and 5 of parameter), so
    // it needs a .label line with its offset. The line breaks around each string make it match
    // whole lines.
    for (const char* line :
         {"\n.labels L0 L1 L2 L3\n", "\n.label L3 3\n", "\nL1:\n@P0:\n    LPT @P0\n", "\n    MOV 10, 16\nL2:\n",
          "\n    MOV 12, [7 $1 2 * - -3 %]\n", "\n    IF $10, \"<\", 3, L2\n",
          "\n    MSG \"ナレーター\", \"\", \"こんにちは、&{0}さん。A&B \\\"q\\\" \\\\ \\t\\n \\x81\"\n",
          "\n@P1:\n    .loadpoint 3 T3_P0\n    LPT @P1\n", "\n    SETUP 3, 20, \"WND\", ?9, -5, -1, $-1\n",
          "\n    OP1234 <01 02>  ; parameter 1 is cut off by the end of its command\n",
          "\n    CMPSTR \"a\", &0, L1\n    JP L0\n    ONJP $5, L1, L2, L0\nL0:\n    END\n",
          "\n    .bytes 05 00 ff\n"}) {
        EXPECT_NE(dump.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << dump;
    }
    EXPECT_EQ(dump.find(".scramble"), std::string::npos);
    EXPECT_EQ(HexOf(Build(dump, {}, &err)), HexOf(reference)) << err << dump;
}

// A scrambled file dumps with .scramble (given its key) and builds back scrambled; --scramble and
// the build's own key give what the game reads.
TEST_F(SnrTool, ScrambledFilesRoundTrip)
{
    const std::string plain = Reference("plain.pxs");
    const std::string scrambled = Reference("scrambled.pxs", kKeySjis);
    ASSERT_EQ(plain.size(), scrambled.size());
    // The key stream is made in blocks of 32 bytes, one MD5 hex digest each. A size that is not a
    // multiple of 32 makes sure the shorter last block is tested too.
    ASSERT_NE(plain.size() % 32, 0u);
    std::string err;
    EXPECT_EQ(HexOf(Build(kEveryKind, {"--scramble", "--key", kKeyUtf8}, &err)), HexOf(scrambled)) << err;

    const std::string dump = Dump("scrambled.pxs", {"--key", kKeyUtf8});
    EXPECT_NE(dump.find("\n.scramble\n"), std::string::npos) << dump;
    // No --scramble here: the .scramble line in the dump alone must make the build scramble its
    // output.
    EXPECT_EQ(HexOf(Build(dump, {"--key", kKeyUtf8}, &err)), HexOf(scrambled)) << err;
    // The dump is the plain file's dump and that one line.
    std::string plainDump = Dump("plain.pxs");
    // The directive belongs right after the first line, the dump's heading comment.
    plainDump.insert(plainDump.find('\n') + 1, ".scramble\n");
    EXPECT_EQ(dump, plainDump);

    // Without its key the file is not recognised.
    test_process::Result r = Data({"snr-dump", Path("scrambled.pxs"), "--key", "other"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("neither a scenario file nor one scrambled with this key"), std::string::npos) << r.err;
    // With --scramble but no --key, the build must fall back on the key that SnrGameKey returns.
    const std::string game = Reference("game.pxs", SnrGameKey());
    EXPECT_EQ(HexOf(Build(kEveryKind, {"--scramble"}, &err)), HexOf(game)) << err;
}

// The reader walks the independent writer's file, plain and scrambled with the game key.
TEST_F(SnrTool, ReaderWalksTheReferenceFile)
{
    ASSERT_TRUE(archive_fixture::MakeDir(Path("PXS")));
    // The returned bytes are not needed; the calls are made for the files they leave in the PXS
    // directory, which the reader then opens by name without the extension.
    Reference("PXS/EVERY.PXS");
    Reference("PXS/SCRAMBLED.PXS", SnrGameKey());
    CFileJoin join;
    ASSERT_TRUE(join.Initialize(dir.engine().c_str(), "PXS", ".PXS")) << join.GetLastError();
    // Fixed variables that make the expected values computable: $10 is 4 and $1 is 1. So $10 + 1
    // gives 5, $10 * 2 + -3 gives 5, and (7 - $1 * 2) % -3 is 5 % -3, which gives 2, the remainder
    // taking the sign of the left side.
    struct Vars : CSnrVariables {
        int32_t GetIntVar(int32_t i) const override { return i == 10 ? 4 : i == 1 ? 1 : 0; }
        bool SetIntVar(int32_t, int32_t) override { return false; }
        std::string_view GetStrVar(int32_t i) const override { return i == 0 ? "\x91\xbe\x98\x59" : ""; }  // 太郎
    } vars;
    for (const char* name : {"EVERY", "SCRAMBLED"}) {
        SCOPED_TRACE(name);
        CSnrBuffer reader(&join);
        reader.SetVariables(&vars);
        ASSERT_TRUE(reader.Read(name));
        std::vector<int> opcodes;
        std::vector<std::string> values;
        // The walk must end after END: the three trailing bytes are fewer than the four of a
        // command header and must not show up as another opcode.
        for (; !reader.IsFinish(); reader.NextCommand()) {
            opcodes.push_back(reader.GetCmdID());
            const SnrParam* p = reader.GetParam();
            for (int i = 0; i < reader.GetNumParam(); ++i, p = reader.NextParam(p))
                values.push_back(reader.IsStringParam(p) ? reader.GetStringParam(p)
                                                         : std::to_string(reader.GetValueParam(p)));
            // The body 01 02 starts an integer parameter but has one of its four value bytes. The
            // reader reports it as bad parameter 1, yet still counts it, and it adds a "0" to the
            // values.
            if (reader.GetCmdID() == 1234) {
                EXPECT_EQ(reader.GetBadParam(), 1);
            }
        }
        EXPECT_EQ(opcodes, (std::vector<int>{1, 5, 5, 5, 5, 6, 1000, 1005, 1, 0, 1234, 10, 3, 4, 10000}));
        // One entry per parameter in file order. In the message, "&&" has become "&" and the
        // reference to string variable 0 its text. The unknown kind ?9, the variable $-1 and the
        // cut-off parameter of opcode 1234 each read as 0, and string variable 3 is empty.
        const std::vector<std::string> expected = {
            "0",
            "10",
            "16",
            "10",
            "5",
            "11",
            "5",
            "12",
            "2",
            "4",
            "<",
            "3",
            "2",
            "\x83\x69\x83\x8c\x81\x5b\x83\x5e\x81\x5b",
            "",
            "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x41\x91\xbe\x98\x59\x82\xb3\x82\xf1\x81\x42"
            "A&B \"q\" \\ \t\n \x81",
            "",
            "1",
            "3",
            "20",
            "WND",
            "0",
            "-5",
            "-1",
            "0",
            "0",
            "a",
            "\x91\xbe\x98\x59",
            "1",
            "0",
            "0",
            "1",
            "2",
            "0"};
        EXPECT_EQ(values, expected);
        // The loop above has run to the end, so this also shows that a finished reader can be
        // moved back. Label 0 is done, although it stands last in the code, because labels go by
        // their place in the table.
        ASSERT_TRUE(reader.JumpToLabel(0));
        EXPECT_EQ(reader.GetCmdID(), SNR_END);
        // Table 3 has its own numbering: its entry 0 marks the same place as entry 1 of table 0,
        // the LPT whose parameter is 1.
        ASSERT_TRUE(reader.JumpToLoadPoint(3, 0));
        EXPECT_EQ(reader.GetCmdID(), SNR_LPT);
        EXPECT_EQ(reader.GetValueParam(reader.GetParam()), 1);
        EXPECT_TRUE(reader.JumpToLoadPoint(0, 1));
        // Table 0 holds two load points, so index 2 is the first one past its end.
        EXPECT_FALSE(reader.JumpToLoadPoint(0, 2));
    }
}

TEST_F(SnrTool, BuildErrorsNameTheLine)
{
    struct Case {
        std::string text;
        const char* error;  // part of the message after "in.txt:LINE: "
        int line;
    };
    // Each "(1 + " leaves a 1 waiting on the stack until its parenthesis closes, so 51 of them and
    // the innermost 1 need 52 values at once. The depth of 51 stays below the nesting limit of
    // 256, so it is the value limit of 50 that is hit.
    std::string deep = "MOV 1, ";
    for (int i = 0; i < 51; ++i) deep += "(1 + ";
    deep += "1" + std::string(51, ')');
    // The limits on string variables follow from the encoding, "&" and then a low byte of index +
    // 1. Index 37 gives 38, which is "&" itself and would read as an escaped "&&"; index 255 gives
    // the byte 00, which ends the text.
    const Case cases[] = {
        {"END\nMOVE 1, 2\n", "unknown command MOVE", 2},
        {"JP nowhere\n", "label nowhere is not defined", 1},
        {"LPT @nowhere\n", "load point @nowhere is not defined", 1},
        {"a:\nEND\na: END\n", "label a is defined twice (first on line 1)", 3},
        {"MSG \"&{255}\"\n", "a text can refer to string variables 0 to 254 but 37", 1},
        {"MSG \"&{37}\"\n", "a text can refer to string variables 0 to 254 but 37", 1},
        {"MSG \"open\n", "text without its closing", 1},
        {"MSG \"\xF0\x9F\x98\x80\"\n", "without a Shift-JIS form", 1},  // an emoji
        {"MSG \"a\\x00\"\n", "cannot hold the byte 00", 1},
        {"MOV 1, 4294967296\n", "number out of range", 1},
        // The whole number is quoted, not the digits read when it overflowed.
        {"MOV 1, 99999999999\n", "number out of range (at most 32 bits): 99999999999\n", 1},
        {"MOV 1, -0x1234567890\n", "number out of range (at most 32 bits): -0x1234567890\n", 1},
        // Texts are UTF-8: Shift-JIS "あ", an overlong "/", a surrogate, a lone continuation byte.
        {"END\nMSG \"\x82\xA0\"\n", "the line is not UTF-8 text", 2},
        {"MSG \"\xC0\xAF\"\n", "the line is not UTF-8 text", 1},
        {"MSG \"\xED\xA0\x80\"\n", "the line is not UTF-8 text", 1},
        {"\n; \x80\n", "the line is not UTF-8 text", 2},
        {"MOV 1, -2147483649\n", "out of range", 1},
        {"MSG \"" + std::string(70000, 'x') + "\"\n", "at most 65535 fit", 1},
        {deep + "\n", "at most 50 fit", 1},
        {"MOV ?3\n", "a kind byte the reader does not know", 1},
        {"MOV 1 2x\n", "not a number", 1},
        {"MOV 1,\n", "a parameter is missing after ','", 1},
        {"MOV (1 +\n", "the expression is cut off", 1},
        {"MOV [1 2 -1:0 3]\n", "nothing may follow the end pair", 1},
        {".include x\n", "unknown directive .include", 1},
        {"\n\n.labels a\n", "a is not a label", 3},
        {"a: b:\n.labels a b a\n", "a is listed twice", 2},
        {"OP70000\n", "opcode out of range", 1},
        // Parentheses are levels of recursion: 100000 of them once overflowed the stack.
        {"END\nMOV 1, " + std::string(100000, '(') + "1" + std::string(100000, ')') + "\n", "nest more than 256 deep",
         2},
        {"MOV 1, " + std::string(257, '(') + "1" + std::string(257, ')') + "\n", "nest more than 256 deep", 1},
        {"MOV 1, (" + std::string(100000, '-') + "$3)\n", "holds 100001 values at once; at most 50 fit", 1},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters because some of the texts are 100000 characters and longer.
        SCOPED_TRACE(c.text.substr(0, 60));
        std::string err;
        EXPECT_EQ(Build(c.text, {}, &err), "");
        const std::string where = "in.txt:" + std::to_string(c.line) + ": ";
        EXPECT_NE(err.find(where), std::string::npos) << err;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
    // An expression the game would read as 0 builds, with a warning.
    std::string err;
    EXPECT_NE(Build("MOV 1, [+]\n", {}, &err), "");
    EXPECT_NE(err.find("in.txt:1: the expression pops more values than it pushed"), std::string::npos) << err;
}

// Deep expressions build to what their plain postfix form builds: 256 levels of parentheses, and
// runs of signs of any length (each '-' is 0 - operand; a number takes its signs at once).
TEST_F(SnrTool, DeepExpressionsBuildAsTheirPostfixForm)
{
    const auto repeat = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    const std::string minus(100000, '-');
    // The signs are checked by parity: 100000 of them before 7 cancel out, one more gives -7, and
    // a plus changes nothing. Before a variable each minus pushes a 0 first, so 49 signs and $3
    // hold exactly 50 values, the most allowed.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(256, '(') + "$3" + std::string(256, ')'), "[$3]"},
        {"(" + minus + "7)", "[7]"},
        {"(-" + minus + "7)", "[-7]"},
        {"(-+-+-7)", "[-7]"},
        {"(- - -$3)", "[0 0 0 $3 - - -]"},
        {"(2 * --$3 - -(1 + $4))", "[2 0 0 $3 - - * 0 1 $4 + - -]"},
        {"(" + std::string(49, '-') + "$3)", "[" + repeat("0 ", 49) + "$3" + repeat(" -", 49) + "]"},
    };
    for (const auto& [infix, postfix] : cases) {
        SCOPED_TRACE(infix.substr(0, 40) + " = " + postfix.substr(0, 40));
        std::string err;
        const std::string built = Build("MOV 1, " + infix + "\n", {}, &err);
        // Must stop here on failure: the comparison below would otherwise accept two failed
        // builds, both "", as equal.
        ASSERT_NE(built, "") << err;
        EXPECT_EQ(built, Build("MOV 1, " + postfix + "\n"));
    }
}

TEST_F(SnrTool, DumpRefusesWhatTheGameRefusesAndNotesUnusedFields)
{
    std::string file = Build("END\n");
    // The smallest program: the header without any labels or load points, then END as an opcode
    // and a zero length, two bytes each.
    ASSERT_EQ(file.size(), 1112u + 4u);
    // Byte 16 is in the field right after the magic, and byte 1100 is in the 64 bytes that close
    // the header (1048 to 1111). The writer fills both with zeros. The dump mentions such data
    // only in a note, so building it again gives zeros there, as the comparison below expects.
    file[16] = 1;
    file[1100] = 2;
    WriteBytes(Path("odd.pxs"), file);
    const std::string dump = Dump("odd.pxs");
    EXPECT_NE(dump.find("held data, which the game does not read"), std::string::npos) << dump;
    std::string rebuilt = Build(dump);
    file[16] = 0;
    file[1100] = 0;
    EXPECT_EQ(rebuilt, file);

    // Too short for the header, the magic there or not: said so, with the sizes.
    test_process::Result r;
    // One byte short of a header, just long enough to contain the 16-byte magic, and too short
    // even for that; the message must be the same apart from the size.
    for (size_t size : {size_t{1111}, size_t{20}, size_t{3}}) {
        WriteBytes(Path("short.pxs"), file.substr(0, size));
        r = Data({"snr-dump", Path("short.pxs")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "pelorus-data snr-dump: " + Path("short.pxs") + ": the file is " + std::to_string(size) +
                             " bytes long, shorter than a scenario file's header (1112 bytes)\n");
    }
    // Sets the label count at offset 20 to 2. The table would need 8 bytes after the header, but
    // only the 4 of END are there. The length is given to the string because the literal contains
    // zero bytes and would otherwise end at the first.
    WriteBytes(Path("tables.pxs"), file.substr(0, 20) + std::string("\x02\0\0\0", 4) + file.substr(24));
    r = Data({"snr-dump", Path("tables.pxs")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("run past the end of the file"), std::string::npos) << r.err;
    // Exit code 2 stands for a wrong command line (no file, no output name, an unknown option), as
    // against 1 for a file that was refused.
    EXPECT_EQ(Data({"snr-dump"}).exitCode, 2);
    EXPECT_EQ(Data({"snr-build", Path("x.txt")}).exitCode, 2);
    EXPECT_EQ(Data({"snr-build", Path("x.txt"), Path("y.pxs"), "--fast"}).exitCode, 2);
}
