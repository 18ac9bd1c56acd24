// Engine paths of the installer: separators outside double-byte characters, the names that stay
// inside their folder, and folder containment without letter case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/SetupPath.h"
#include "platform/Encoding.h"

namespace {

using setup_path::NameKind;

// Test text is written in UTF-8 and converted here. The result is unwrapped without a check, so
// pass only text that Shift-JIS can hold.
std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

TEST(SetupPath, TrailBytesAreNeverSeparators)
{
    // "表" is 95 5C and "ソ" 83 5C: their second bytes are '\' and separate nothing.
    const std::string hyou = Sjis("表");
    // The offsets below count bytes, so the encoding is pinned first.
    ASSERT_EQ(hyou, "\x95\x5c");
    const std::string path = "\\a\\" + hyou + "\\" + Sjis("ソ");
    // The bytes are 5C 61 5C 95 5C 5C 83 5C. A plain byte search would also report offsets 4 and
    // 7, which are trail bytes.
    EXPECT_EQ(setup_path::Separators(path), (std::vector<size_t>{0, 2, 5}));
    EXPECT_EQ(setup_path::FileNameOf(path), Sjis("ソ"));
    EXPECT_EQ(setup_path::FolderOf(path), "\\a\\" + hyou + "\\");
    // A name ending in 表 does not end in a separator.
    std::string folder = "\\" + hyou;
    // The last byte is already 5C, but as a trail byte, so a test of that byte alone would add
    // nothing here.
    setup_path::AddBackslash(folder);
    EXPECT_EQ(folder, "\\" + hyou + "\\");
    // Just the added separator goes. Cutting every 5C at the end would leave half of 表 behind.
    EXPECT_EQ(setup_path::WithoutBackslash(folder), "\\" + hyou);
    // The root keeps its backslash, since removing it would leave an empty path.
    EXPECT_EQ(setup_path::WithoutBackslash("\\"), "\\");
}

TEST(SetupPath, BaseNames)
{
    // The cut is at the last dot, so "a.b.c" gives "a.b". A dot in first place belongs to the
    // name, and ".hidden" stays whole.
    const struct {
        const char* file;
        const char* base;
    } cases[] = {
        {"installer", "installer"}, {"SETUP.EXE", "SETUP"}, {"a.b.c", "a.b"}, {".hidden", ".hidden"}, {"x.", "x"}};
    for (const auto& c : cases) EXPECT_EQ(setup_path::BaseNameOf(c.file), c.base) << c.file;
}

TEST(SetupPath, NamesThatStayInsideTheirFolder)
{
    // The kinds differ at the end of the name and when it is empty: a File needs a name without a
    // final separator, a Folder is empty or ends in one, and a Component holds no separator of
    // either sort.
    const struct {
        std::string name;
        NameKind kind;
        bool ok;
    } cases[] = {
        {"DATA", NameKind::File, true},
        {"BGM\\01.OGG", NameKind::File, true},
        {"a/b", NameKind::File, true},
        {Sjis("表示"), NameKind::File, true},
        {"", NameKind::File, false},
        {"\\etc\\passwd", NameKind::File, false},
        {"/etc/passwd", NameKind::File, false},
        {"..", NameKind::File, false},
        {"..\\x", NameKind::File, false},
        {"a\\..\\..\\x", NameKind::File, false},
        {"a\\.\\x", NameKind::File, false},
        {"a\\\\x", NameKind::File, false},
        {"DATA\\", NameKind::File, false},
        {"C:\\x", NameKind::File, false},
        {"C:x", NameKind::File, true},  // no drive on this system: one odd name
        {"a\nb", NameKind::File, false},
        {"\x95", NameKind::File, false},  // half a character
        {"", NameKind::Folder, true},
        {"Company\\Game\\", NameKind::Folder, true},
        {"Company\\Game", NameKind::Folder, false},
        {"..\\", NameKind::Folder, false},
        {"\\x\\", NameKind::Folder, false},
        {"game", NameKind::Component, true},
        {"a\\b", NameKind::Component, false},
        {"a/b", NameKind::Component, false},
        {"", NameKind::Component, false},
        {".", NameKind::Component, false},
    };
    // The kind is printed too because "" and "a/b" occur under more than one.
    for (const auto& c : cases)
        EXPECT_EQ(setup_path::IsContainedName(c.name, c.kind), c.ok) << c.name << " kind " << int(c.kind);
}

TEST(SetupPath, InstallFoldersAndContainment)
{
    // An install folder starts and ends with a backslash, is not the root, and has no ".." or
    // empty part.
    const struct {
        const char* folder;
        bool ok;
    } folders[] = {{"\\home\\me\\game\\", true}, {"\\", false},           {"\\home\\me\\game", false},
                   {"home\\me\\", false},        {"\\home\\..\\", false}, {"\\home\\\\x\\", false}};
    for (const auto& f : folders) EXPECT_EQ(setup_path::IsInstallFolder(f.folder), f.ok) << f.folder;

    // The folder itself counts as inside even without its final backslash. That backslash also
    // keeps "gamex" out of "game\", though the letters before it match.
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"\\home\\me\\game", "\\home\\me\\game\\", true},
        {"\\home\\me\\game\\DATA", "\\home\\me\\game\\", true},
        {"\\HOME\\ME\\Game\\data", "\\home\\me\\game\\", true},
        {"\\home\\me\\gamex", "\\home\\me\\game\\", false},
        {"\\home\\me", "\\home\\me\\game\\", false},
        {"\\home\\me\\game\\x", "\\home\\me\\game", false},  // a folder ends in '\'
    };
    for (const auto& c : cases) EXPECT_EQ(setup_path::IsInside(c.path, c.folder), c.inside) << c.path;
}

}  // namespace
