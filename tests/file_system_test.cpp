/*
 * Checks the layer that lets engine paths, which are Shift-JIS with backslashes and ignore case,
 * work on a file system with UTF-8 names, forward slashes and exact case. It starts with the text
 * conversions and the case-blind compare, goes on to path resolution built on the same rules, and
 * ends with directory, whole-file and handle operations. Tests that touch the disk work in their
 * own TempDir, using its native path to prepare files and its engine path to call the code under
 * test. Characters whose second byte looks like a letter or a backslash are used throughout the
 * name tests, since treating bytes singly would break on them.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <string>

#include "base/File.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "support/ArchiveFixture.h"

using archive_fixture::TempDir;

namespace {

// Shift-JIS and UTF-8 spellings (from the code page 932 table) of the characters that trip a
// byte-wise treatment: "ア" 83 41 and "ヂ" 83 61 have ASCII letters as trail bytes, "表" 95 5C has a
// backslash, "ソ" 83 5C too.
const std::string kSjisA = "\x83\x41", kUtf8A = "\xE3\x82\xA2";
const std::string kSjisDi = "\x83\x61", kUtf8Di = "\xE3\x83\x82";
const std::string kSjisHyo = "\x95\x5C", kUtf8Hyo = "\xE8\xA1\xA8";
const std::string kSjisSo = "\x83\x5C", kUtf8So = "\xE3\x82\xBD";

}  // namespace

// Valid text must survive in both directions, so each pair is converted both ways. Input that
// cannot be converted gives nullopt from the strict functions, while the lossy one puts a question
// mark in its place.
TEST(Encoding, ConvertsCodePage932)
{
    struct {
        std::string sjis, utf8;
    } cases[] = {
        {"ABC\\~", "ABC\\~"},  // 5C stays a backslash and 7E a tilde (not a yen sign, not an overline)
        {kSjisA + kSjisDi + kSjisHyo + kSjisSo, kUtf8A + kUtf8Di + kUtf8Hyo + kUtf8So},
        {"\x81\x60", "\xEF\xBD\x9E"},  // the wave dash of 932 is U+FF5E
        {"\x87\x40", "\xE2\x91\xA0"},  // a vendor row: circled digit one
        {"\xB1", "\xEF\xBD\xB1"},      // half-width katakana
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::SjisToUtf8(c.sjis), c.utf8);
        EXPECT_EQ(platform::Utf8ToSjis(c.utf8), c.sjis);
    }
    EXPECT_EQ(platform::SjisToUtf8("A\x81"), std::nullopt);             // cut after a lead byte
    EXPECT_EQ(platform::SjisToUtf8("\x81\x20"), std::nullopt);          // not a trail byte
    EXPECT_EQ(platform::Utf8ToSjis("\xF0\x9F\x98\x80"), std::nullopt);  // not in the code page
    EXPECT_EQ(platform::Utf8ToSjis("\xFF"), std::nullopt);              // not UTF-8
    // The literal is split before "B" because B is a hex digit: written together, "\xFDB" would be
    // read as one escape. FD is not valid here and 81 at the end lacks its trail byte, so each
    // becomes one "?".
    EXPECT_EQ(platform::SjisToUtf8Lossy("A\xFD"
                                        "B" +
                                        kSjisA + "\x81"),
              "A?B" + kUtf8A + "?");
}

// Only the sign of the result has a meaning, so it is reduced to -1, 0 or 1 before comparing.
// Swapping the arguments must give the opposite sign, or sorting with this function would not be
// consistent.
TEST(FileSystem, CompareNoCaseFoldsOnlySingleByteLetters)
{
    struct {
        std::string a, b;
        int sign;
    } cases[] = {
        {"README.TXT", "readme.txt", 0},
        {kSjisA, kSjisDi, -1},              // a fold of the trail byte would call these equal
        {kSjisA + "X", kSjisA + "x", 0},    // letters after a double-byte character still fold
        {kSjisSo + "A", kSjisSo + "a", 0},  // a 5C trail byte does not end the character
        {"A", "AB", -1},
        {"B", "a", 1},
        {"A_B", "AAB", -1},  // '_' sorts below the letters once they are folded to lower case
        {"", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        int r = platform::CompareNoCase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        int back = platform::CompareNoCase(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

TEST(FileSystem, NativePathResolvesCaseAndDoubleByteNames)
{
    TempDir dir;
    const std::string n = dir.native();
    ASSERT_TRUE(archive_fixture::MakeDir(n + "/Data"));
    ASSERT_TRUE(archive_fixture::MakeDir(n + "/" + kUtf8Hyo));
    ASSERT_TRUE(archive_fixture::WriteBytes(n + "/" + kUtf8Hyo + "/File.dat", "x"));
    ASSERT_TRUE(archive_fixture::WriteBytes(n + "/Data/" + kUtf8A + ".dat", "a"));
    ASSERT_TRUE(archive_fixture::WriteBytes(n + "/Data/" + kUtf8Di + ".DAT", "di"));
    // These two names differ only in case and must exist side by side, so the test needs a
    // case-sensitive file system.
    ASSERT_TRUE(archive_fixture::WriteBytes(n + "/Data/exact.dat", "lower"));
    ASSERT_TRUE(archive_fixture::WriteBytes(n + "/Data/EXACT.DAT", "upper"));
    const std::string e = dir.engine();

    // Each path component is resolved separately against what is on disk. For "DATA\New\Made.TXT"
    // the existing folder gets its real spelling "Data", and the rest, which does not exist yet,
    // is kept so that it can be created.
    struct {
        std::string engine, native;
    } cases[] = {
        {e + "DATA\\" + kSjisA + ".DAT", n + "/Data/" + kUtf8A + ".dat"},
        {e + "data\\" + kSjisDi + ".dat", n + "/Data/" + kUtf8Di + ".DAT"},
        {e + kSjisHyo + "\\FILE.DAT", n + "/" + kUtf8Hyo + "/File.dat"},
        {e + "Data/EXACT.DAT", n + "/Data/EXACT.DAT"},  // an exact match wins
        {e + "Data\\exact.dat", n + "/Data/exact.dat"},
        {e + "Data\\Exact.Dat", n + "/Data/EXACT.DAT"},         // of two folds the byte-wise smallest
        {e + "DATA\\New\\Made.TXT", n + "/Data/New/Made.TXT"},  // missing parts are kept as given
        {e + "Data\\\\", n + "/Data/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        EXPECT_EQ(platform::NativePath(c.engine), c.native);
    }
    // 81 20 is not a valid double-byte character, so the path has no native form and the call
    // reports that rather than guess.
    EXPECT_EQ(platform::NativePath(e + "\x81\x20"), std::nullopt);

    // The reverse direction turns slashes into backslashes. The trail byte 5C of the double-byte
    // folder name stays part of the character.
    EXPECT_EQ(platform::EnginePath(n + "/" + kUtf8Hyo + "/a"), e + kSjisHyo + "\\a");
    EXPECT_EQ(platform::EnginePath("rel/" + kUtf8So), "rel\\" + kSjisSo);
    EXPECT_EQ(platform::EnginePath("\xF0\x9F\x98\x80"), std::nullopt);

    EXPECT_EQ(platform::StatPath(e + "data"), platform::EntryKind::Directory);
    EXPECT_EQ(platform::StatPath(e + kSjisHyo + "\\file.dat"), platform::EntryKind::File);
    EXPECT_EQ(platform::StatPath(e + "nothing"), platform::EntryKind::None);

    auto list = platform::ListDirectory(e + "DATA");
    ASSERT_TRUE(list);
    // Four files were written into this folder. Both spellings of "exact.dat" are counted, because
    // a listing does not merge names that differ only in case.
    EXPECT_EQ(list->size(), 4u);
    bool sawA = false;
    // Searches the entire list, so no order of entries is assumed. Names come back in Shift-JIS,
    // ready to be compared with engine names.
    for (const auto& entry : *list)
        if (entry.name == kSjisA + ".dat") sawA = entry.kind == platform::EntryKind::File && entry.size == 1;
    EXPECT_TRUE(sawA);
}

// A relative path stays relative and is not joined to the current directory. A lone backslash is
// the root.
TEST(FileSystem, RelativePathsAndCurrentDirectory)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(platform::CurrentDirectory(), platform::EnginePath(cwd));
    EXPECT_EQ(platform::NativePath("no-such-dir\\x"), "no-such-dir/x");
    EXPECT_EQ(platform::NativePath("\\"), "/");
}

// MakeDirectory succeeds if the folder is there afterwards, even when it already existed under
// another case. It does not create missing parents, and a file of the same name makes it fail.
// Removing a file twice fails the second time.
TEST(FileSystem, MakeAndRemove)
{
    TempDir dir;
    const std::string e = dir.engine();
    EXPECT_TRUE(platform::MakeDirectory(e + "SAVE"));
    EXPECT_TRUE(platform::MakeDirectory(e + "save"));  // already there, under another case
    EXPECT_FALSE(platform::MakeDirectory(e + "none\\deeper"));
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/SAVE/GAME01.SAV", "s"));
    EXPECT_FALSE(platform::MakeDirectory(e + "SAVE\\GAME01.SAV"));
    EXPECT_TRUE(platform::RemoveFile(e + "save\\game01.sav"));
    EXPECT_EQ(platform::StatPath(e + "SAVE\\GAME01.SAV"), platform::EntryKind::None);
    EXPECT_FALSE(platform::RemoveFile(e + "SAVE\\GAME01.SAV"));
}

TEST(FileSystem, WriteFileAtomicReplacesWholeFiles)
{
    TempDir dir;
    const std::string path = dir.native() + "/Novel.ini";
    // Far longer than the "small" written afterwards, so any remainder of the old content would
    // show.
    const std::string big(200000, 'b');
    ASSERT_TRUE(platform::WriteFileAtomic(path, big));
    EXPECT_EQ(platform::ReadWholeFile(path), big);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // A new file gets mode 0644, but replacing a file must keep the mode it had: after the chmod
    // to 0600 the second write may not widen it again.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(platform::WriteFileAtomic(path, "small"));
    EXPECT_EQ(platform::ReadWholeFile(path), "small");
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto list = platform::ListDirectory(dir.engine());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 1u) << "no temporary file may be left behind";
    EXPECT_FALSE(platform::WriteFileAtomic(dir.native() + "/missing/x", "x"));
    EXPECT_EQ(platform::ReadWholeFile(dir.native() + "/missing/x"), std::nullopt);
    EXPECT_EQ(platform::ReadWholeFile(dir.native()), std::nullopt);  // a folder is not a file
}

TEST(FileSystem, FileReadsWritesAndSeeks)
{
    TempDir dir;
    const std::string name = dir.engine() + "F.BIN";
    platform::File f;
    // OpenExisting does not create the file, and the object can still be used for the next Open.
    EXPECT_FALSE(f.Open(name, platform::Access::Read, platform::Disposition::OpenExisting));
    ASSERT_TRUE(f.Open(name, platform::Access::ReadWrite, platform::Disposition::CreateAlways));
    EXPECT_EQ(f.Write("0123456789", 10), 10);
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(f.Seek(2, platform::SeekFrom::Begin), 2);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "234");
    // One byte before the end of ten is position 9, so the next read can only return the final
    // byte.
    EXPECT_EQ(f.Seek(-1, platform::SeekFrom::End), 9);
    EXPECT_EQ(f.Read(buf, 16), 1);  // short at the end
    EXPECT_EQ(f.ReadAt(buf, 4, 6), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(f.Seek(0, platform::SeekFrom::Current), 10);  // ReadAt leaves the position alone
    // 10 - 20 would lie before the start of the file, which is reported as -1.
    EXPECT_EQ(f.Seek(-20, platform::SeekFrom::Current), -1);
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.Read(buf, 1), -1);

    ASSERT_TRUE(f.Open(name, platform::Access::Write, platform::Disposition::OpenAlways));
    EXPECT_EQ(f.Size(), 10);  // kept
    // Opening an object that is already open is allowed and moves it to the new file state, here
    // an empty file.
    ASSERT_TRUE(f.Open(name, platform::Access::Write, platform::Disposition::CreateAlways));
    EXPECT_EQ(f.Size(), 0);  // truncated
    EXPECT_FALSE(f.Open(dir.engine(), platform::Access::Read, platform::Disposition::OpenExisting));

    // Moving hands over the open file, and the source is deliberately looked at afterwards: it
    // must report itself closed.
    platform::File moved = std::move(f);
    EXPECT_FALSE(f.IsOpen());
}

// CFile moves all n bytes or reports 0.
TEST(FileSystem, CFileIsAllOrNothing)
{
    TempDir dir;
    const std::string name = dir.engine() + "SAVE.DAT";
    CFile f;
    ASSERT_TRUE(f.Open(name.c_str(), platform::Access::Write, platform::Disposition::CreateAlways));
    EXPECT_EQ(f.Write("hello", 5), 5u);
    EXPECT_EQ(f.Read(nullptr, 0), 0u);
    ASSERT_TRUE(f.Open(name.c_str(), platform::Access::Read, platform::Disposition::OpenExisting));
    EXPECT_EQ(f.Size(), 5);
    char buf[8];
    EXPECT_EQ(f.Read(buf, 3), 3u);
    // File::Read would return the 2 remaining bytes, but CFile counts a short read as a failure,
    // so callers need only compare with n or 0.
    EXPECT_EQ(f.Read(buf, 3), 0u);  // only 2 left
    // Goes back to a known position first, as the failed read may have moved it.
    EXPECT_EQ(f.Seek(0, platform::SeekFrom::Begin), 0);
    EXPECT_EQ(f.Read(buf, 5), 5u);
    EXPECT_EQ(f.Write("x", 1), 0u);  // opened for reading
    f.Close();
    EXPECT_EQ(f.Size(), -1);
    EXPECT_FALSE(f.Open((dir.engine() + "NONE").c_str(), platform::Access::Read, platform::Disposition::OpenExisting));
}
