/*
 * Checks CFileJoin, which serves named members out of one source, either an archive in one of
 * three layouts or a plain folder. The archive cases are a table: each builds a valid archive in
 * memory, may damage its bytes, writes it to a temporary folder and then expects either a failed
 * Initialize with a given reason or a list of lookups. A lookup that should succeed is read twice,
 * once through Open, Read and Close and once through an id from OpenMulti and a file handle. The
 * later tests cover invalid ids, folder sources, the path length limit and switching an object to
 * another source.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/FileJoin.h"
#include "support/ArchiveFixture.h"

using archive_fixture::Layout;
using archive_fixture::MemberList;
using archive_fixture::TempDir;

namespace {

// One lookup: the name a reader asks for and the member bytes it must get (nullopt: Open fails).
struct Lookup {
    std::string name;
    std::optional<std::string> data;
};

// The error field decides how a case is judged: when it is set, Initialize must fail and lookups
// is ignored; when it is null, Initialize must succeed and each lookup is tried.
struct ArchiveCase {
    const char* title;
    Layout layout;
    const char* source;                        // the source's name in the install folder
    const char* ext;                           // its default extension
    MemberList members;                        // directory order as stored
    std::function<void(std::string&)> damage;  // applied to the archive bytes; nullptr: none
    std::vector<Lookup> lookups;               // for an archive that must open
    const char* error = nullptr;               // for one that must not: a part of the reason
};

// Gives repeatable binary data. Seed 1 starts 31, 38, 45, and because 7 is odd the values pass
// through all 256 bytes before repeating. The 300-byte member therefore contains zeros and
// newlines, and a reader that stops at a terminator would return too little.
std::string Binary(size_t n, int seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed * 31) & 0xFF);
    return s;
}

// Shift-JIS: "ア" is 83 41 and "ヂ" is 83 61, equal only under a fold that ignores lead bytes.
const std::string kA = "\x83\x41";
const std::string kDi = "\x83\x61";

// Changes only the stored count. The directory and data stay as built, so the count is the one
// thing that disagrees with the file.
void SetCount(std::string& b, Layout l, uint32_t n)
{
    archive_fixture::PutU32At(b, archive_fixture::GeometryOf(l).countOffset, n);
}
// Byte offset of directory entry i, counted from 0. With i equal to the member count it gives the
// first byte after the directory, which is where the QVPAK name table starts.
size_t Entry(Layout l, size_t i)
{
    auto g = archive_fixture::GeometryOf(l);
    return g.headerSize + i * g.entrySize;
}

std::vector<ArchiveCase> Cases()
{
    std::vector<ArchiveCase> c;
    // In QVPAK these names take 11 + 8 + 10 = 29 bytes with their terminators. The damage cases
    // below depend on that: 28 is the index of the last terminator and 29 is the first offset
    // outside the table. Changing a name here means changing those numbers.
    const MemberList three = {{"CURSOR.DAT", "cursor"}, {"HIT.DAT", Binary(300, 1)}, {"MOVIE.DAT", Binary(77, 2)}};

    // Well-formed archives: every layout, default extension, letter case.
    for (Layout l : {Layout::QVPAK, Layout::VX2ARC10, Layout::PXCFILE}) {
        // A name without an extension gets the default one, so "movie" finds MOVIE.DAT. A name
        // that has its own extension keeps it, so "MOVIE.PXF" must miss and not fall back to .DAT.
        c.push_back({"three members",
                     l,
                     "DATA",
                     ".DAT",
                     three,
                     nullptr,
                     {{"CURSOR.DAT", "cursor"},
                      {"cursor", "cursor"},
                      {"Hit.Dat", Binary(300, 1)},
                      {"movie", Binary(77, 2)},
                      {"MOVIE.PXF", std::nullopt},
                      {"NONE", std::nullopt},
                      {"", std::nullopt}}});
        // With a single entry, the misses lie on both sides of it: "BG00" and "A" sort before
        // BG01, "BG02" and "ZZZZ" after. This tries both ends of a search whose range is one
        // element.
        c.push_back({"one member",
                     l,
                     "PXF",
                     ".PXF",
                     {{"BG01.PXF", "only"}},
                     nullptr,
                     {{"bg01", "only"},
                      {"BG00", std::nullopt},
                      {"BG02", std::nullopt},
                      {"A", std::nullopt},
                      {"ZZZZ", std::nullopt}}});
        // Sorted the way the authoring system's locale sorts (punctuation before letters), which
        // is not our order: a binary search over the stored order misses "~END" and "B_1".
        c.push_back({"directory not in our order",
                     l,
                     "SE",
                     ".OGG",
                     {{"~END.OGG", "e"},
                      {"-X.OGG", "x"},
                      {"B_1.OGG", "b_1"},
                      {"A.OGG", "a"},
                      {"B1.OGG", "b1"},
                      {"BA.OGG", "ba"},
                      {"C.OGG", "c"}},
                     nullptr,
                     {{"~end", "e"}, {"-x", "x"}, {"b_1", "b_1"}, {"a", "a"}, {"B1", "b1"}, {"ba", "ba"}, {"c", "c"}}});
        // The entry for 83 61 is stored before the one for 83 41, so a fold that treats the trail
        // byte as a letter would return "di" when "a" is asked for. In 95 5C the trail byte equals
        // a backslash and must not be taken for a separator. 95 7C differs from it only by 0x20,
        // the distance between upper and lower case, and must still miss.
        c.push_back({"double-byte names",
                     l,
                     "PXS",
                     ".PXS",
                     {{kDi + ".PXS", "di"}, {kA + ".PXS", "a"}, {"\x95\x5c.PXS", "hyo"}},
                     nullptr,
                     {{kA, "a"}, {kDi, "di"}, {kA + ".pxs", "a"}, {"\x95\x5c", "hyo"}, {"\x95\x7c", std::nullopt}}});
        // The names differ only in case, so they are the same to a lookup, and the one stored
        // earlier must be returned whatever case is asked for. The member list still counts both.
        c.push_back({"first of two equal names wins",
                     l,
                     "BGM",
                     ".OGG",
                     {{"TUNE.OGG", "first"}, {"B.OGG", "b"}, {"tune.ogg", "second"}},
                     nullptr,
                     {{"tune", "first"}, {"TUNE.OGG", "first"}}});
        // The archive really holds a member called "..\A.DAT", so the first miss shows a refusal
        // of the name and not just an absent entry. The last lookup shows that a backslash inside
        // a name is allowed as long as it does not lead out.
        c.push_back({"names that leave the source are refused",
                     l,
                     "DATA",
                     ".DAT",
                     {{"A.DAT", "a"}, {"..\\A.DAT", "up"}, {"SUB\\A.DAT", "sub"}},
                     nullptr,
                     {{"..\\A", std::nullopt},
                      {"\\A", std::nullopt},
                      {"/A", std::nullopt},
                      {"C:A", std::nullopt},
                      {"SUB\\..\\A", std::nullopt},
                      {"sub\\a", "sub"}}});
        // Malformed archives.
        c.push_back(
            {"member count 0", l, "DATA", ".DAT", three, [l](std::string& b) { SetCount(b, l, 0); }, {}, "count is 0"});
        // The count times the entry size does not fit in 32 bits. A PXCFILE entry, for example,
        // has a 64-bit value at offset 24 and so takes at least 32 bytes. The product has to be
        // formed in 64 bits before it is compared with the file size.
        c.push_back({"huge count in a small file",
                     l,
                     "DATA",
                     ".DAT",
                     three,
                     [l](std::string& b) { SetCount(b, l, 0x7FFFFFFF); },
                     {},
                     "past the end"});
        // Three entries end at Entry(l, 3), so this cut leaves the last entry one byte short, the
        // smallest possible damage to the directory.
        c.push_back({"count beyond the directory",
                     l,
                     "DATA",
                     ".DAT",
                     three,
                     [l](std::string& b) { b.resize(Entry(l, 3) - 1); },
                     {},
                     "past the end"});
        // One byte short of a full header, but the magic is still intact. The expected reason
        // therefore differs from the "too short" of a file cut inside its magic.
        c.push_back({"truncated header",
                     l,
                     "DATA",
                     ".DAT",
                     three,
                     [l](std::string& b) { b.resize(archive_fixture::GeometryOf(l).headerSize - 1); },
                     {},
                     "header truncated"});
        // Dropping the last byte of the file shortens the last member, MOVIE.DAT, from 77 bytes to
        // 76. The whole archive must be refused by Initialize, with the member named, and not only
        // when that member is read.
        c.push_back({"member past the end",
                     l,
                     "DATA",
                     ".DAT",
                     three,
                     [](std::string& b) { b.pop_back(); },
                     {},
                     "MOVIE.DAT\" lies past the end"});
    }
    // "ABCDEFGH.PXF" is exactly 12 characters and must work without room for a terminator. The
    // 13-character name does not fit, so asking for it in full must miss, while "abcdefgh" plus
    // .PXF must still reach the first entry.
    c.push_back({"12-character VX2ARC10 name",
                 Layout::VX2ARC10,
                 "PXF",
                 ".PXF",
                 {{"ABCDEFGH.PXF", "twelve"}, {"ABCDEFGH.PX", "eleven"}, {"ABCDEFGH.PXFZ", "cut"}},
                 nullptr,
                 {{"abcdefgh", "twelve"}, {"ABCDEFGH.PX", "eleven"}, {"ABCDEFGH.PXFZ", std::nullopt}}});
    // 15 letters plus ".PXF" make 19 characters, the longest name that leaves space for the
    // terminator this layout requires.
    c.push_back({"19-character PXCFILE name",
                 Layout::PXCFILE,
                 "PXF",
                 ".PXF",
                 {{"ABCDEFGHIJKLMNO.PXF", "nineteen"}},
                 nullptr,
                 {{"abcdefghijklmno", "nineteen"}}});
    // 16 letters plus ".PXF" make 20 characters, one more than fits with a terminator. A single
    // bad name refuses the archive, although A.PXF before it is valid.
    c.push_back({"PXCFILE name without terminator",
                 Layout::PXCFILE,
                 "PXF",
                 ".PXF",
                 {{"A.PXF", "a"}, {"ABCDEFGHIJKLMNOP.PXF", "b"}},
                 nullptr,
                 {},
                 "no terminator"});
    // The value written is 2^64 - 9, so adding 9 or more wraps to a small number: with 300 the sum
    // is 291, less than the file size. A check of the form offset + size <= file size would accept
    // this entry.
    c.push_back({"offset + size wraps around",
                 Layout::PXCFILE,
                 "DATA",
                 ".DAT",
                 three,
                 [](std::string& b) { archive_fixture::PutU64At(b, Entry(Layout::PXCFILE, 1) + 24, ~0ull - 8); },
                 {},
                 "HIT.DAT\" lies past the end"});
    // Far outside the 29-byte name table, though the offset is written into an otherwise valid
    // entry.
    c.push_back({"QVPAK name offset outside the table",
                 Layout::QVPAK,
                 "DATA",
                 ".DAT",
                 three,
                 [](std::string& b) { archive_fixture::PutU32At(b, Entry(Layout::QVPAK, 2), 1000); },
                 {},
                 "outside the name table"});
    // Offset 29 is the first one past the table, so this catches a bounds check that uses > in
    // place of >=.
    c.push_back({"QVPAK name offset at the table's end",
                 Layout::QVPAK,
                 "DATA",
                 ".DAT",
                 three,
                 [](std::string& b) { archive_fixture::PutU32At(b, Entry(Layout::QVPAK, 2), 29); },
                 {},
                 "outside the name table"});
    // Index 28 holds the terminator of "MOVIE.DAT". Without it, reading that name would run on
    // into the bytes after the table.
    c.push_back({"QVPAK name table without final terminator",
                 Layout::QVPAK,
                 "DATA",
                 ".DAT",
                 three,
                 [](std::string& b) { b[Entry(Layout::QVPAK, 3) + 28] = 'X'; },
                 {},
                 "terminator"});
    // The table's byte size is stored at offset 12. 0x10000 is 65536, while this archive is only
    // some hundreds of bytes long.
    c.push_back({"QVPAK name table past the end",
                 Layout::QVPAK,
                 "DATA",
                 ".DAT",
                 three,
                 [](std::string& b) { archive_fixture::PutU32At(b, 12, 0x10000); },
                 {},
                 "name table runs past"});
    // The count still says three members, but with a table of size 0 no name offset can be valid,
    // so this gets its own reason.
    c.push_back({"QVPAK empty name table",
                 Layout::QVPAK,
                 "DATA",
                 ".DAT",
                 three,
                 [](std::string& b) { archive_fixture::PutU32At(b, 12, 0); },
                 {},
                 "name table is empty"});
    // Only the fifth byte is changed, so comparing just the first four would let this file
    // through.
    c.push_back(
        {"bad magic", Layout::QVPAK, "DATA", ".DAT", three, [](std::string& b) { b[4] = 'X'; }, {}, "unknown magic"});
    // Member names ignore case, but the magic must match exactly.
    c.push_back({"VX2ARC10 magic in the wrong case",
                 Layout::VX2ARC10,
                 "DATA",
                 ".DAT",
                 three,
                 [](std::string& b) { b[0] = 'v'; },
                 {},
                 "unknown magic"});
    // Five bytes cannot hold a complete magic, so the length has to be tested before the magic is
    // compared.
    c.push_back({"shorter than a magic",
                 Layout::PXCFILE,
                 "DATA",
                 ".DAT",
                 three,
                 [](std::string& b) { b.resize(5); },
                 {},
                 "too short"});
    c.push_back(
        {"empty file", Layout::PXCFILE, "DATA", ".DAT", three, [](std::string& b) { b.clear(); }, {}, "too short"});
    return c;
}

// Used only to label failures. Anything other than the first two layouts is reported as PXCFILE.
const char* Name(Layout l) { return l == Layout::QVPAK ? "QVPAK" : l == Layout::VX2ARC10 ? "VX2ARC10" : "PXCFILE"; }

}  // namespace

// Each case gets a fresh temporary folder and a fresh CFileJoin, so no state passes from one case
// to the next. A failed ASSERT ends the whole test and the remaining cases are not run, while a
// failed EXPECT lets the loop go on.
TEST(FileJoin, ArchiveCases)
{
    for (const ArchiveCase& tc : Cases()) {
        SCOPED_TRACE(std::string(Name(tc.layout)) + ": " + tc.title);
        TempDir dir;
        std::string bytes = archive_fixture::BuildArchive(tc.layout, tc.members);
        // The damage is done in memory before the file is written, so CFileJoin only ever sees the
        // final bytes. An empty std::function means the archive stays valid.
        if (tc.damage) tc.damage(bytes);
        ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/" + tc.source, bytes));

        CFileJoin join;
        bool ok = join.Initialize(dir.engine().c_str(), tc.source, tc.ext);
        if (tc.error) {
            EXPECT_FALSE(ok);
            // Only a part of the message is compared, so its wording may change as long as this
            // fragment stays.
            EXPECT_NE(join.GetLastError().find(tc.error), std::string::npos) << join.GetLastError();
            // After a failed Initialize the object must behave as if it had no source: mode None,
            // no member that opens, size 0.
            EXPECT_EQ(join.GetMode(), CFileJoin::Mode::None);
            EXPECT_FALSE(join.Open("CURSOR"));
            EXPECT_EQ(join.GetSize(), 0u);
            continue;
        }
        ASSERT_TRUE(ok) << join.GetLastError();
        EXPECT_EQ(join.GetMode(), CFileJoin::Mode::Archive);
        EXPECT_EQ(join.GetMembers().size(), tc.members.size());
        for (const Lookup& lookup : tc.lookups) {
            SCOPED_TRACE("lookup \"" + lookup.name + "\"");
            bool opened = join.Open(lookup.name.c_str());
            // This must be an ASSERT, because the code below dereferences lookup.data whenever the
            // member opened.
            ASSERT_EQ(opened, lookup.data.has_value());
            if (!opened) {
                EXPECT_EQ(join.GetSize(), 0u);
                // 0 is the failure value of OpenMulti, so no valid id may be 0.
                EXPECT_EQ(join.OpenMulti(lookup.name.c_str()), 0);
                continue;
            }
            ASSERT_EQ(join.GetSize(), lookup.data->size());
            // Asking for more than the member holds gives the member and nothing of its neighbour.
            std::string got(lookup.data->size() + 64, '\0');
            uint32_t n = join.Read(got.data(), static_cast<uint32_t>(got.size()));
            got.resize(n);
            EXPECT_EQ(got, *lookup.data);
            char more;
            // The read position is now at the member's end. Another read must give 0 even when
            // more archive bytes follow.
            EXPECT_EQ(join.Read(&more, 1), 0u);
            join.Close();
            EXPECT_EQ(join.GetSize(), 0u);

            // The same member through a handle of the caller's own.
            intptr_t id = join.OpenMulti(lookup.name.c_str());
            ASSERT_NE(id, 0);
            EXPECT_EQ(join.GetSizeMulti(id), lookup.data->size());
            std::unique_ptr<platform::File> handle = join.GetHandleMulti(id);
            ASSERT_TRUE(handle);
            std::string viaHandle(lookup.data->size(), '\0');
            // The handle is on the archive file, not on the member, so the caller has to add the
            // member's begin offset itself.
            EXPECT_EQ(handle->ReadAt(viaHandle.data(), viaHandle.size(), join.GetBeginOffsetMulti64(id)),
                      static_cast<int64_t>(viaHandle.size()));
            EXPECT_EQ(viaHandle, *lookup.data);
            join.CloseMulti(id);
        }
    }
}

// Two members give the valid ids 1 and 2. The loop tries the values just outside that range, 0 and
// 3, as well as a negative and the largest id; each must give a neutral result. The last line
// confirms that id 2 is still accepted, so the upper bound is not one too low.
TEST(FileJoin, MultiIdsOutsideTheDirectoryAreRefused)
{
    TempDir dir;
    ASSERT_TRUE(archive_fixture::WriteBytes(
        dir.native() + "/DATA", archive_fixture::BuildArchive(Layout::QVPAK, {{"A.DAT", "a"}, {"B.DAT", "b"}})));
    CFileJoin join;
    ASSERT_TRUE(join.Initialize(dir.engine().c_str(), "DATA", ".DAT"));
    for (intptr_t id : {intptr_t{0}, intptr_t{-1}, intptr_t{3}, INTPTR_MAX}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(join.GetSizeMulti(id), 0u);
        EXPECT_EQ(join.GetBeginOffsetMulti64(id), 0u);
        EXPECT_EQ(join.GetHandleMulti(id), nullptr);
    }
    EXPECT_EQ(join.GetSizeMulti(2), 1u);
}

// There is neither a file nor a folder called VOICE, so Initialize must fail and leave a reason
// behind.
TEST(FileJoin, MissingSourceFails)
{
    TempDir dir;
    CFileJoin join;
    EXPECT_FALSE(join.Initialize(dir.engine().c_str(), "VOICE", ".OGG"));
    EXPECT_EQ(join.GetMode(), CFileJoin::Mode::None);
    EXPECT_FALSE(join.GetLastError().empty());
}

// Folder mode: members are files of the folder, found whatever their letter case, and never
// outside it.
TEST(FileJoin, FolderMode)
{
    TempDir dir;
    ASSERT_TRUE(archive_fixture::MakeDir(dir.native() + "/Data"));
    ASSERT_TRUE(archive_fixture::MakeDir(dir.native() + "/Data/Sub"));
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/Data/Cursor.dat", "cursor"));
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/Data/Sub/In.dat", "in"));
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/Data/\xE3\x82\xA2.dat", "a"));  // ア
    // Lies next to the source folder and really exists. Without it the lookups that try to leave
    // the folder would miss anyway and prove nothing.
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/SECRET.DAT", "secret"));

    CFileJoin join;
    // The folder on disk is called "Data", so the source name itself is also matched without
    // regard to case.
    ASSERT_TRUE(join.Initialize(dir.engine().c_str(), "DATA", ".DAT")) << join.GetLastError();
    EXPECT_EQ(join.GetMode(), CFileJoin::Mode::Folder);

    // The entry built from dir.engine() is the full path of the existing SECRET.DAT: substr(1)
    // drops the leading backslash, which is then put back. It must miss because absolute names are
    // refused.
    const std::vector<Lookup> lookups = {
        {"CURSOR", "cursor"},
        {"cursor.DAT", "cursor"},
        {"SUB\\IN", "in"},
        {"sub/in.dat", "in"},
        {kA, "a"},
        {kDi, std::nullopt},
        {"NONE", std::nullopt},
        {"SUB", std::nullopt},
        {"..\\SECRET", std::nullopt},
        {"SUB\\..\\..\\SECRET", std::nullopt},
        {"../SECRET", std::nullopt},
        {"\\" + dir.engine().substr(1) + "SECRET", std::nullopt},
        {"C:SECRET", std::nullopt},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE("lookup \"" + lookup.name + "\"");
        ASSERT_EQ(join.Open(lookup.name.c_str()), lookup.data.has_value());
        if (!lookup.data) continue;
        ASSERT_EQ(join.GetSize(), lookup.data->size());
        std::string got(64, '\0');
        got.resize(join.Read(got.data(), 64));
        EXPECT_EQ(got, *lookup.data);
        join.Close();

        intptr_t id = join.OpenMulti(lookup.name.c_str());
        ASSERT_NE(id, 0);
        EXPECT_EQ(join.GetSizeMulti(id), lookup.data->size());
        // In folder mode each member is a file of its own, so its data starts at 0 and not at an
        // offset inside an archive.
        EXPECT_EQ(join.GetBeginOffsetMulti64(id), 0u);
        std::unique_ptr<platform::File> handle = join.GetHandleMulti(id);
        ASSERT_TRUE(handle);
        std::string viaHandle(lookup.data->size(), '\0');
        EXPECT_EQ(handle->ReadAt(viaHandle.data(), viaHandle.size(), 0), static_cast<int64_t>(viaHandle.size()));
        EXPECT_EQ(viaHandle, *lookup.data);
        join.CloseMulti(id);
        // A closed id must stop working at once: it gives size 0 and no handle.
        EXPECT_EQ(join.GetSizeMulti(id), 0u);
        EXPECT_EQ(join.GetHandleMulti(id), nullptr);
    }
}

// Install folder + source name + separator + member name may take 259 bytes, and not one more,
// even when the file exists.
TEST(FileJoin, PathLengthLimit)
{
    TempDir dir;
    ASSERT_TRUE(archive_fixture::MakeDir(dir.native() + "/DATA"));
    // The 5 is the length of "DATA" plus one separator. If the engine path took 21 bytes, prefix
    // would be 26 and fit 259 - 26 = 233: the fitting name is 229 letters plus ".DAT", the long
    // one has one letter more.
    const size_t prefix = dir.engine().size() + 5;  // "DATA\"
    // Keeps the unsigned subtraction below from wrapping and leaves room for a name with its
    // extension.
    ASSERT_LT(prefix + 8, CFileJoin::kMaxPath);
    const size_t fit = CFileJoin::kMaxPath - prefix;
    // A single file name may take at most 255 bytes on common Linux file systems, so a very short
    // temporary folder would make the longer file impossible to create.
    ASSERT_LE(fit + 1, 255u) << "temporary folder too short for this test";
    const std::string fitting = std::string(fit - 4, 'F') + ".DAT";
    const std::string tooLong = std::string(fit - 3, 'L') + ".DAT";
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/DATA/" + fitting, "fits"));
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/DATA/" + tooLong, "long"));

    CFileJoin folder;
    ASSERT_TRUE(folder.Initialize(dir.engine().c_str(), "DATA", ".DAT"));
    EXPECT_TRUE(folder.Open(fitting.c_str()));
    EXPECT_FALSE(folder.Open(tooLong.c_str()));
    EXPECT_EQ(folder.OpenMulti(tooLong.c_str()), 0);

    // The same limit holds for an archive in the same place.
    TempDir other;
    // The names were sized for the first folder, so the exact limit is only met here if this
    // folder's path has the same length.
    std::string archiveFolder = other.engine();
    ASSERT_TRUE(archive_fixture::WriteBytes(
        other.native() + "/DATA",
        archive_fixture::BuildArchive(Layout::QVPAK, {{fitting, "fits"}, {tooLong, "long"}})));
    CFileJoin archive;
    ASSERT_TRUE(archive.Initialize(archiveFolder.c_str(), "DATA", ".DAT"));
    EXPECT_TRUE(archive.Open(fitting.c_str()));
    EXPECT_FALSE(archive.Open(tooLong.c_str()));

    // A source path that cannot take any member fails at once.
    CFileJoin deep;
    // 302 bytes, already over the limit before a source or member name is added.
    std::string longFolder = "\\" + std::string(300, 'x') + "\\";
    EXPECT_FALSE(deep.Initialize(longFolder.c_str(), "DATA", ".DAT"));
    EXPECT_FALSE(deep.GetLastError().empty());
    // The source folder is fine here, so it is the eight-byte extension that makes Initialize
    // fail.
    EXPECT_FALSE(deep.Initialize(dir.engine().c_str(), "DATA", ".TOOLONG"));
}

// A second Initialize replaces everything from the first: the member left open is dropped, so the
// size is 0, and names from the archive no longer resolve. The member list is empty because the
// new source is a folder, which has no stored directory.
TEST(FileJoin, ReinitializeSwitchesSource)
{
    TempDir dir;
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/PXF",
                                            archive_fixture::BuildArchive(Layout::VX2ARC10, {{"A.PXF", "one"}})));
    ASSERT_TRUE(archive_fixture::MakeDir(dir.native() + "/PXS"));
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/PXS/B.PXS", "two"));
    CFileJoin join;
    ASSERT_TRUE(join.Initialize(dir.engine().c_str(), "PXF", ".PXF"));
    ASSERT_TRUE(join.Open("A"));
    ASSERT_TRUE(join.Initialize(dir.engine().c_str(), "PXS", ".PXS"));
    EXPECT_EQ(join.GetSize(), 0u);
    EXPECT_FALSE(join.Open("A"));
    EXPECT_TRUE(join.Open("B"));
    EXPECT_TRUE(join.GetMembers().empty());
}
