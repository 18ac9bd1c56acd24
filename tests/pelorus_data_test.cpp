// pelorus-data, run as a program. Archives are made (and the expected bytes of `pack` computed)
// by a writer of their own in python3 with struct.
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ArchiveFixture.h"
#include "support/Process.h"

using archive_fixture::TempDir;

namespace {

// Holds one finished run: exit code and both captured streams. The code starts at -1, which no
// normal exit yields, so an unfilled Result cannot pass for success.
struct Result {
    int code = -1;
    std::string out, err;
};

// Runs args[0] (found on PATH when it has no '/') with the arguments.
Result Run(const TempDir&, const std::vector<std::string>& args)
{
    // Only the arguments are set here. A test that needs its own environment variables builds a
    // test_process::Command itself, as ErrorsSayWhatIsWrong does.
    test_process::Command cmd;
    cmd.args = args;
    test_process::Result p = test_process::Run(cmd);
    return Result{p.exitCode, p.out, p.err};
}

Result Data(const TempDir& dir, std::vector<std::string> args)
{
    // The program goes in front because Run takes args[0] as what to execute. args is a by-value
    // copy, so the caller's vector stays as it was and can be reused.
    args.insert(args.begin(), PELORUS_DATA_BIN);
    return Run(dir, args);
}

// python3 writer.py LAYOUT OUT [--sort] HEXNAME FILE ...: the directory in the order given (or
// sorted with ASCII letters folded to lower case), members after the directory and name table.
const char* kWriter = R"(import struct, sys
layout, out, args = sys.argv[1], sys.argv[2], sys.argv[3:]
sort = bool(args) and args[0] == '--sort'
if sort: args = args[1:]
members = [(bytes.fromhex(args[i]), open(args[i + 1], 'rb').read()) for i in range(0, len(args), 2)]
if sort: members.sort(key=lambda m: m[0].lower())
n = len(members)
if layout == 'qvpak':
    table, offs = b'', []
    for name, _ in members:
        offs.append(len(table)); table += name + b'\0'
    pos = 84 + 16 * n + len(table)
    head = b'QVPAK\0\0\0' + struct.pack('<III', 0, len(table), n) + bytes(64)
    for (name, data), no in zip(members, offs):
        head += struct.pack('<IIQ', no, len(data), pos); pos += len(data)
    head += table
elif layout == 'vx2arc10':
    pos = 32 + 20 * n
    head = b'VX2ARC10' + struct.pack('<I', n) + bytes(20)
    for name, data in members:
        head += name.ljust(12, b'\0') + struct.pack('<II', pos, len(data)); pos += len(data)
else:
    pos = 32 + 32 * n
    head = b'PXCFILE\0' + struct.pack('<II', 0, n) + bytes(16)
    for name, data in members:
        head += name.ljust(20, b'\0') + struct.pack('<IQ', len(data), pos); pos += len(data)
open(out, 'wb').write(head + b''.join(d for _, d in members))
)";

// Two lower-case digits per byte, so 0x95 becomes "95". It carries Shift-JIS names to the python
// writer as plain ASCII arguments, and makes archive mismatches printable.
std::string Hex(const std::string& s)
{
    static const char* digits = "0123456789abcdef";
    std::string h;
    // The loop variable must be unsigned: as a signed char, 0x95 would be negative and c >> 4
    // would index before the digits.
    for (unsigned char c : s) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

// A directory entry as the writer stores it: sjisName holds the raw name bytes, not UTF-8, and
// data may contain zero bytes or be empty.
struct Member {
    std::string sjisName;
    std::string data;
};

// Writes each member's bytes to a file and the archive through python; returns its path.
std::string PythonArchive(const TempDir& dir, const std::string& layout, const std::string& out,
                          const std::vector<Member>& members, bool sort = false)
{
    const std::string script = dir.native() + "/writer.py";
    archive_fixture::WriteBytes(script, kWriter);
    // Debian's own interpreter when there is one: a version manager's shim starts slowly.
    std::vector<std::string> args = {access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3", script,
                                     layout, out};
    // --sort has to precede the name and file pairs, because the script looks for it only in its
    // first remaining argument.
    if (sort) args.push_back("--sort");
    for (size_t i = 0; i < members.size(); ++i) {
        // Content files are numbered rather than named after the member, so Shift-JIS bytes or
        // names differing only in case never reach the file system. A later call in the same
        // folder overwrites them.
        const std::string file = dir.native() + "/.member" + std::to_string(i);
        archive_fixture::WriteBytes(file, members[i].data);
        args.push_back(Hex(members[i].sjisName));
        args.push_back(file);
    }
    Result r = Run(dir, args);
    // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void. After
    // a failed writer the path is still returned and the calling test goes on.
    EXPECT_EQ(r.code, 0) << r.err;
    return out;
}

// Every byte value once, then three zeros, 259 bytes in all. Text conversion, stopping at a zero
// or trimming trailing zeros would each change it.
std::string AllBytes()
{
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s + std::string(3, '\0');
}

// These words serve both as the writer's LAYOUT argument and as the --layout value of pack. The
// script treats any word other than the first two as pxcfile, so a misspelling there raises no
// error.
const char* kLayouts[] = {"qvpak", "vx2arc10", "pxcfile"};

}  // namespace

// Archives from another writer, their directory in an order that is not ours, are listed in
// directory order and every member comes out byte for byte.
TEST(PelorusData, ListsAndCatsForeignArchives)
{
    // The order is deliberately unsorted. The list also covers an empty member, one of 70000 bytes
    // that would not fit a 16-bit size, and a Shift-JIS name whose second byte, 0x5c, is an ASCII
    // backslash.
    const std::vector<Member> members = {
        {"~END.DAT", AllBytes()}, {"B_1.DAT", "b underscore"}, {"A.DAT", ""}, {"B1.DAT", std::string(70000, 'x')},
        {"\x95\x5c.DAT", "hyo"},  // 表
    };
    for (const char* layout : kLayouts) {
        SCOPED_TRACE(layout);
        TempDir dir;
        const std::string source = PythonArchive(dir, layout, dir.native() + "/DATA", members);

        Result list = Data(dir, {"list", source});
        ASSERT_EQ(list.code, 0) << list.err;
        // Each line is size, tab, name in UTF-8: the stored bytes 95 5c come out as E8 A1 A8.
        EXPECT_EQ(list.out, "259\t~END.DAT\n12\tB_1.DAT\n0\tA.DAT\n70000\tB1.DAT\n3\t\xE8\xA1\xA8.DAT\n");

        for (const Member& m : members) {
            // Names on the command line are UTF-8, so the one Shift-JIS name is swapped for its
            // UTF-8 form before the lookup.
            Result cat = Data(dir, {"cat", source, m.sjisName == "\x95\x5c.DAT" ? "\xE8\xA1\xA8.DAT" : m.sjisName});
            EXPECT_EQ(cat.code, 0) << cat.err;
            EXPECT_EQ(cat.out, m.data);
        }
        // The source's rules: letter case ignored, ".DAT" added to a name without a dot.
        Result cat = Data(dir, {"cat", source, "b_1"});
        EXPECT_EQ(cat.code, 0) << cat.err;
        EXPECT_EQ(cat.out, "b underscore");
        cat = Data(dir, {"cat", "--ext", ".DAT", source, "~end"});
        EXPECT_EQ(cat.out, AllBytes());
        // An empty extension turns the completion off: "b_1" is looked up as it stands, and the
        // archive has only B_1.DAT.
        cat = Data(dir, {"cat", "--ext=", source, "b_1"});
        EXPECT_NE(cat.code, 0);
        EXPECT_NE(cat.err.find("no such member"), std::string::npos) << cat.err;
    }
}

TEST(PelorusData, DefaultExtensionFollowsTheSourceName)
{
    TempDir dir;
    for (const char* source : {"SE", "BGM", "VOICE", "PXF", "PXS"}) {
        SCOPED_TRACE(source);
        const std::string path = dir.native() + "/" + source;
        // The same four members go under every source name, each holding its own extension as
        // text, so the output of "m" shows which extension was added.
        PythonArchive(dir, "pxcfile", path, {{"M.OGG", "ogg"}, {"M.PXF", "pxf"}, {"M.PXS", "pxs"}, {"M.DAT", "dat"}});
        Result cat = Data(dir, {"cat", path, "m"});
        EXPECT_EQ(cat.code, 0) << cat.err;
        const std::string s = source;
        // PXF and PXS add their own name as the extension, while SE, BGM and VOICE add .OGG. "dat"
        // is never expected, so falling back to .DAT would fail here.
        EXPECT_EQ(cat.out, s == "PXF" ? "pxf" : s == "PXS" ? "pxs" : "ogg");
    }
}

TEST(PelorusData, ListsAndCatsFolders)
{
    TempDir dir;
    ASSERT_TRUE(archive_fixture::MakeDir(dir.native() + "/PXS"));
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/PXS/start.pxs", "scenario"));
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/PXS/TITLE.PXS", "setup!"));
    // The subfolder must not appear in the listing below, which holds files only.
    ASSERT_TRUE(archive_fixture::MakeDir(dir.native() + "/PXS/sub"));
    Result list = Data(dir, {"list", dir.native() + "/PXS/"});
    ASSERT_EQ(list.code, 0) << list.err;
    // The order ignores case: "start" precedes "TITLE" because s comes before t. Comparing raw
    // bytes would put the capital T first.
    EXPECT_EQ(list.out, "8\tstart.pxs\n6\tTITLE.PXS\n");
    // START finds start.pxs: the folder's name PXS supplies the extension, and case is ignored.
    // The path works here without the trailing slash that list was given.
    Result cat = Data(dir, {"cat", dir.native() + "/PXS", "START"});
    EXPECT_EQ(cat.code, 0) << cat.err;
    EXPECT_EQ(cat.out, "scenario");
    // With the backslashes taken as separators, this would lead out of the folder and back to
    // start.pxs, a file that exists. It must still fail and print nothing.
    cat = Data(dir, {"cat", dir.native() + "/PXS", "..\\PXS\\START"});
    EXPECT_NE(cat.code, 0);
    EXPECT_TRUE(cat.out.empty());
}

// pack writes exactly what the independent writer writes for the same files, sorted.
TEST(PelorusData, PackMatchesAnIndependentWriter)
{
    for (const char* layout : kLayouts) {
        SCOPED_TRACE(layout);
        TempDir dir;
        const std::vector<std::pair<std::string, std::string>> files = {
            {"README.TXT", "read me"},         {"b_1.dat", AllBytes()},     {"B1.DAT", "b1"}, {"~Z.DAT", ""},
            {"A.DAT", std::string(1000, 'a')}, {"\xE8\xA1\xA8.DAT", "hyo"},
        };
        ASSERT_TRUE(archive_fixture::MakeDir(dir.native() + "/in"));
        std::vector<std::string> args = {"pack", "--layout", layout, dir.native() + "/OUT"};
        std::vector<Member> expected;
        for (const auto& [name, data] : files) {
            ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/in/" + name, data));
            args.push_back(dir.native() + "/in/" + name);
            // The file on disk has a UTF-8 name, but the archive must store it in Shift-JIS, so
            // the expected member is given those bytes. Letter case is kept: b_1.dat stays lower
            // case.
            expected.push_back({name == "\xE8\xA1\xA8.DAT" ? "\x95\x5c.DAT" : name, data});
        }
        Result pack = Data(dir, args);
        ASSERT_EQ(pack.code, 0) << pack.err;
        // The files were passed unsorted, so the writer sorts: A.DAT, B1.DAT, b_1.dat, README.TXT,
        // ~Z.DAT, then the name starting with 0x95. That last place depends on comparing bytes as
        // unsigned.
        PythonArchive(dir, layout, dir.native() + "/EXPECTED", expected, true);
        EXPECT_EQ(Hex(archive_fixture::ReadBytes(dir.native() + "/OUT")),
                  Hex(archive_fixture::ReadBytes(dir.native() + "/EXPECTED")));
    }
}

TEST(PelorusData, RefusesWhatItCannotDo)
{
    TempDir dir;
    const std::string in = dir.native() + "/in";
    ASSERT_TRUE(archive_fixture::MakeDir(in));
    // The lengths sit just over the limits: ABCDEFGHI.DAT has 13 characters against 12, and
    // ABCDEFGHIJKLMNOP.DAT has 20 against 19. X.DAT and x.dat are two files only on a
    // case-sensitive file system, which the "same member" cases need.
    for (const char* name : {"ABCDEFGHI.DAT", "ABCDEFGHIJKLMNOP.DAT", "X.DAT", "x.dat"})
        ASSERT_TRUE(archive_fixture::WriteBytes(in + "/" + name, "d"));
    const std::string out = dir.native() + "/OUT";

    // Each case pairs a full argument list with a fragment that must occur in the error text, so
    // the rest of the wording may change freely.
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"pack", "--layout", "vx2arc10", out, in + "/ABCDEFGHI.DAT"}, "at most 12"},
        {{"pack", "--layout", "pxcfile", out, in + "/ABCDEFGHIJKLMNOP.DAT"}, "at most 19"},
        {{"pack", "--layout", "qvpak", out, in + "/X.DAT", in + "/x.dat"}, "same member"},
        {{"pack", "--layout", "zip", out, in + "/X.DAT"}, "unknown layout"},
        {{"pack", "--layout", "qvpak", out, in + "/none"}, "cannot be read"},
        {{"pack", "--layout", "qvpak", out, in}, "same member"},  // the folder's files, two of them one name
        {{"pack", "--layout", "qvpak", out}, "usage"},
        {{"list", dir.native() + "/missing"}, "not found"},
        {{"list"}, "usage"},
        {{"frobnicate"}, "unknown command"},
        {{}, "usage"},
    };
    for (const auto& c : cases) {
        // The empty list needs its own branch, because args[0] and back() are undefined on an
        // empty vector.
        SCOPED_TRACE(c.args.empty() ? "" : c.args[0] + " " + c.args.back());
        Result r = Data(dir, c.args);
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(archive_fixture::ReadBytes(out).size()) << "nothing written on failure";
    }
    // The successful pack comes last because it fills OUT, which every case above expects to hold
    // nothing.
    Result ok = Data(dir, {"pack", "--layout", "vx2arc10", out, in + "/X.DAT"});
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(Data(dir, {"cat", out, "X.DAT"}).out, "d");
}

// A folder given to pack stands for the files in it: the archive is the independent writer's for
// those files; a folder inside it or an empty one is refused with what is wrong.
TEST(PelorusData, PackGivenAFolderPacksItsFiles)
{
    TempDir dir;
    const std::string in = dir.native() + "/in";
    ASSERT_TRUE(archive_fixture::MakeDir(in));
    const std::vector<Member> files = {{"START.PXS", "scenario"}, {"b.dat", AllBytes()}, {"A.TXT", ""}};
    for (const Member& m : files) ASSERT_TRUE(archive_fixture::WriteBytes(in + "/" + m.sjisName, m.data));
    // It lies beside the input folder, not in it, so the folder packs in the loop do not include
    // it.
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/extra.dat", "x"));
    for (const char* layout : kLayouts) {
        SCOPED_TRACE(layout);
        // One temporary folder serves all three layouts, so from the second round on pack has to
        // replace an existing OUT completely.
        Result pack = Data(dir, {"pack", "--layout", layout, dir.native() + "/OUT", in + "/"});
        ASSERT_EQ(pack.code, 0) << pack.err;
        PythonArchive(dir, layout, dir.native() + "/EXPECTED", files, true);
        EXPECT_EQ(Hex(archive_fixture::ReadBytes(dir.native() + "/OUT")),
                  Hex(archive_fixture::ReadBytes(dir.native() + "/EXPECTED")));
    }
    // A folder and a file together.
    Result both = Data(dir, {"pack", "--layout", "qvpak", dir.native() + "/OUT", in, dir.native() + "/extra.dat"});
    ASSERT_EQ(both.code, 0) << both.err;
    // Files from the folder and the single file are merged into one order ignoring case: extra.dat
    // lands between b.dat and START.PXS.
    EXPECT_EQ(Data(dir, {"list", dir.native() + "/OUT"}).out, "0\tA.TXT\n259\tb.dat\n1\textra.dat\n8\tSTART.PXS\n");

    // Made only now: with a subfolder present, the packs above would have been refused.
    ASSERT_TRUE(archive_fixture::MakeDir(in + "/sub"));
    ASSERT_TRUE(archive_fixture::MakeDir(dir.native() + "/empty"));
    struct Case {
        std::string folder;
        std::string message;
    };
    const Case cases[] = {
        {in, "pelorus-data pack: " + in + "/sub: a folder inside a folder (archives hold files only)\n"},
        {dir.native() + "/empty", "pelorus-data pack: " + dir.native() + "/empty: the folder has no files\n"},
    };
    for (const Case& c : cases) {
        // A fresh output name is needed, since OUT already holds an archive and could not show
        // that nothing was written.
        Result r = Data(dir, {"pack", "--layout", "qvpak", dir.native() + "/REFUSED", c.folder});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_TRUE(archive_fixture::ReadBytes(dir.native() + "/REFUSED").empty());
    }
}

// --ext is the extension with or without its dot; empty adds none.
TEST(PelorusData, CatTakesTheExtensionWithOrWithoutItsDot)
{
    TempDir dir;
    const std::string path = dir.native() + "/DATA";
    // Three members share the stem M and differ in content, so the output tells which name the
    // lookup built.
    PythonArchive(dir, "qvpak", path, {{"M.OGG", "ogg"}, {"M.DAT", "dat"}, {"M", "bare"}});
    struct Case {
        const char* ext;
        const char* out;
    };
    // A null ext leaves the option out, and the source name DATA then gives .DAT. An empty string
    // passes an empty --ext, which finds the bare M.
    const Case cases[] = {{nullptr, "dat"}, {"OGG", "ogg"}, {".OGG", "ogg"}, {"ogg", "ogg"}, {"", "bare"}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"cat"};
        if (c.ext) args.insert(args.end(), {"--ext", c.ext});
        args.insert(args.end(), {path, "m"});
        Result cat = Data(dir, args);
        // The fallback text is needed because a null char pointer must not be streamed.
        EXPECT_EQ(cat.code, 0) << (c.ext ? c.ext : "(none)") << cat.err;
        EXPECT_EQ(cat.out, c.out) << (c.ext ? c.ext : "(none)");
    }
}

// Errors are English sentences that say what is wrong; the game's own text may follow.
TEST(PelorusData, ErrorsSayWhatIsWrong)
{
    TempDir dir;
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/bad.pxf", "xxxx"));
    Result r = Data(dir, {"pxf-info", dir.native() + "/bad.pxf"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "pelorus-data pxf-info: " + dir.native() +
                         "/bad.pxf: not a PXF picture, or a damaged one (its header, encoding or payload size is "
                         "wrong) (フォーマットエラー)\n");

    // An unknown word of the switch that turns fast pixel paths off is reported, whatever the command.
    test_process::Command cmd;
    cmd.args = {PELORUS_DATA_BIN, "list", dir.native()};
    // One known and one unknown word: only the unknown one is reported, and the listing still
    // succeeds with exit code 0.
    cmd.env = {{"PELORUS_DISABLE_SIMD", "avx2,avx-2"}};
    test_process::Result p = test_process::Run(cmd);
    EXPECT_EQ(p.exitCode, 0) << p.err;
    EXPECT_EQ(p.err, "PELORUS_DISABLE_SIMD: ignoring \"avx-2\" (the words are avx2 and sse2)\n");
}

// Damaged archives are refused with the reason and a non-zero exit, never read.
TEST(PelorusData, RefusesMalformedArchives)
{
    TempDir dir;
    const std::string good = PythonArchive(dir, "qvpak", dir.native() + "/GOOD", {{"A.DAT", "aaaa"}, {"B.DAT", "bb"}});
    const std::string bytes = archive_fixture::ReadBytes(good);
    // The cases edit a valid 134-byte archive: 84 header, 32 directory, 12 names, 6 data. The
    // count sits at offset 16. The huge one is 0x0FFFFFFF: times 16 plus 84 it would wrap to 68 in
    // 32-bit arithmetic and seem to fit. Dropping the last byte cuts B.DAT, which spans 132 to
    // 134.
    struct {
        const char* title;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"count 0", bytes.substr(0, 16) + std::string(4, '\0') + bytes.substr(20), "count is 0"},
        {"huge count", bytes.substr(0, 16) + "\xff\xff\xff\x0f" + bytes.substr(20), "past the end"},
        {"member past the end", bytes.substr(0, bytes.size() - 1), "lies past the end"},
        {"bad magic", "QVPAC" + bytes.substr(5), "unknown magic"},
        {"truncated", bytes.substr(0, 50), "header truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string path = dir.native() + "/DATA";
        ASSERT_TRUE(archive_fixture::WriteBytes(path, c.bytes));
        // Both commands must refuse. In the shortened archive A.DAT itself is still whole, yet cat
        // of it has to fail too, so one bad entry rejects the entire archive.
        for (std::vector<std::string> args : {std::vector<std::string>{"list", path}, {"cat", path, "A"}}) {
            Result r = Data(dir, args);
            EXPECT_NE(r.code, 0);
            EXPECT_TRUE(r.out.empty());
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        }
    }
}
