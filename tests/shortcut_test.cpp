// Launchers as freedesktop desktop entries: Exec quoting and value escaping by the rules of the
// desktop-entry specification, the desktop and menu places, the uninstall entry, and launchers
// that belong to someone else.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "installer/Shortcut.h"
#include "platform/Encoding.h"
#include "platform/Registry.h"
#include "support/SetupFixture.h"

namespace {

namespace fs = std::filesystem;

std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

// A missing file reads as an empty string, so comparing with expected text also proves that the
// file exists.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ShortcutTest : public ::testing::Test {
protected:
    // CShortcut takes engine paths with backslashes, while the entries it writes hold native ones.
    // The tests therefore build native paths and convert them only for the call.
    std::string E(const std::string& native) const { return SetupFixture::Engine(native, false); }
    SetupFixture fx;
};

TEST(DesktopEntry, ExecArgumentsAndValuesAreEscapedByTheEntryRules)
{
    // Quoting: double quotes around the argument, a backslash before ", `, $ and \, and %% for %.
    const struct {
        // A lone % would start a field code in Exec, so "100%" becomes "100%%". One backslash
        // becomes two here, and the value escaping doubles them again when the entry is written.
        const char* in;
        const char* quoted;
    } args[] = {
        {"/usr/games/game", "\"/usr/games/game\""},
        {"/my games/a b", "\"/my games/a b\""},
        {"say\"hi\"", "\"say\\\"hi\\\"\""},
        {"$HOME", "\"\\$HOME\""},
        {"a`b`", "\"a\\`b\\`\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"100%", "\"100%%\""},
        {"-U", "\"-U\""},
    };
    for (const auto& a : args) EXPECT_EQ(CShortcut::QuoteExecArgument(a.in), a.quoted) << a.in;
    // String values: \\ \n \t \r, and \s for a leading space.
    const struct {
        // Only a space at the start needs \s, because a reader ignores blanks after the equals
        // sign. The space inside "mid space" stays as it is.
        const char* in;
        const char* escaped;
    } values[] = {{"plain", "plain"}, {"a\\b", "a\\\\b"},   {"two\nlines", "two\\nlines"}, {"t\tab", "t\\tab"},
                  {"cr\r", "cr\\r"},  {" lead", "\\slead"}, {"mid space", "mid space"}};
    for (const auto& v : values) EXPECT_EQ(CShortcut::EscapeValue(v.in), v.escaped) << v.in;
}

TEST_F(ShortcutTest, TheDesktopLauncherStartsTheGameInItsFolder)
{
    // The space and the $ in the folder make the quoting matter: in Exec the $ gets its
    // backslashes, while Path is not a command line and holds the same folder unquoted.
    const std::string game = fx.Root() + "/my games/a$b/game";
    ASSERT_TRUE(CShortcut::CreateDesktopLink(E(game), Sjis("テスト表示")));
    // The name goes in as Shift-JIS and comes out as UTF-8, both in the file name and in the Name
    // line.
    const std::string link = fx.Home() + "/Desktop/テスト表示.desktop";
    // $ is escaped by the quoting (\$), whose backslash the value escaping doubles (\\$).
    EXPECT_EQ(Read(link), "[Desktop Entry]\nType=Application\nName=テスト表示\nExec=\"" + fx.Root() +
                              "/my games/a\\\\$b/game\"\nPath=" + fx.Root() + "/my games/a$b\nTerminal=false\n");
    struct stat st;
    ASSERT_EQ(stat(link.c_str(), &st), 0);
    // The mask picks the execute bits of owner, group and others, and all three must be set.
    EXPECT_EQ(st.st_mode & 0111, 0111u) << "desktop launchers are started only when executable";
    ASSERT_TRUE(CShortcut::DeleteDesktopLink(Sjis("テスト表示"), E(game)));
    EXPECT_FALSE(fs::exists(link));
}

TEST_F(ShortcutTest, LaunchersOfOthersAreNeitherReplacedNorDeleted)
{
    const std::string link = fx.Home() + "/Desktop/game.desktop";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the calls below look at it.
    std::ofstream(link) << "[Desktop Entry]\nName=mine\n";
    EXPECT_FALSE(CShortcut::CreateDesktopLink(E(fx.Root() + "/inst/game"), "game"));
    EXPECT_EQ(Read(link), "[Desktop Entry]\nName=mine\n");
    // The result is not checked here; what counts is that the foreign file keeps its content.
    CShortcut::DeleteDesktopLink("game", E(fx.Root() + "/inst/game"));
    EXPECT_EQ(Read(link), "[Desktop Entry]\nName=mine\n");
    // Ours for another target is not ours for this one.
    fs::remove(link);
    // Both targets would use the same file, game.desktop. Only the target recorded in it tells
    // them apart, which is why deletion is given the target as well as the name.
    ASSERT_TRUE(CShortcut::CreateDesktopLink(E(fx.Root() + "/one/game"), "game"));
    CShortcut::DeleteDesktopLink("game", E(fx.Root() + "/two/game"));
    EXPECT_TRUE(fs::exists(link));
}

TEST_F(ShortcutTest, ADesktopThatIsMissingGetsNoLauncher)
{
    // A launcher that cannot be placed is a failure, and the call must not create the desktop
    // folder to get round it.
    fs::remove_all(fx.Home() + "/Desktop");
    EXPECT_FALSE(CShortcut::CreateDesktopLink(E(fx.Root() + "/inst/game"), "game"));
    EXPECT_FALSE(fs::exists(fx.Home() + "/Desktop"));
}

TEST_F(ShortcutTest, TheDesktopIsWhereTheUserDirectoriesSayItIs)
{
    fs::create_directories(fx.Home() + "/.config");
    // The file has shell syntax, and $HOME in it has to be replaced by the home folder.
    std::ofstream(fx.Home() + "/.config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    // The folder must exist before the launcher is made, since a missing desktop gets none.
    fs::create_directories(fx.Home() + "/Schreibtisch");
    std::string desktop;
    ASSERT_TRUE(CShortcut::DesktopFolder(desktop));
    // The returned folder ends in a backslash, which E() does not add.
    EXPECT_EQ(desktop, E(fx.Home() + "/Schreibtisch") + "\\");
    ASSERT_TRUE(CShortcut::CreateDesktopLink(E(fx.Root() + "/inst/game"), "game"));
    EXPECT_TRUE(fs::exists(fx.Home() + "/Schreibtisch/game.desktop"));
}

TEST_F(ShortcutTest, MenuFoldersComeAndGoInnermostFirst)
{
    const std::string apps = fx.Home() + "/.local/share/applications";
    // Each part of the engine path becomes one directory level below the applications folder, 会社
    // and then テスト.
    const std::string folder = Sjis("会社\\テスト\\");
    const std::string installer = E(fx.Root() + "/inst/installer");
    // The argument becomes a quoted word of its own in Exec, after the program.
    ASSERT_TRUE(CShortcut::CreateStartMenuLink(installer, Sjis("テストの削除"), folder, "-U"));
    const std::string link = apps + "/会社/テスト/テストの削除.desktop";
    EXPECT_EQ(Read(link), "[Desktop Entry]\nType=Application\nName=テストの削除\nExec=\"" + fx.Root() +
                              "/inst/installer\" \"-U\"\nPath=" + fx.Root() + "/inst\nTerminal=false\n");
    // Another program's entry in the outer folder keeps that folder.
    std::ofstream(apps + "/会社/other.desktop") << "x";
    // Deletion gets the same folder, target and argument as creation. Once the launcher is gone
    // テスト is empty and goes too, while 会社 still holds other.desktop and stays.
    CShortcut::DeleteStartMenuLink(Sjis("テストの削除"), folder, installer, "-U");
    EXPECT_FALSE(fs::exists(apps + "/会社/テスト"));
    EXPECT_TRUE(fs::exists(apps + "/会社/other.desktop"));
    // Without a folder the link lies in the menu folder itself.
    ASSERT_TRUE(CShortcut::CreateStartMenuLink(installer, "x", "", nullptr));
    EXPECT_TRUE(fs::exists(apps + "/x.desktop"));
}

TEST_F(ShortcutTest, TheUninstallEntryIsAStoreKeyAndAMenuLauncher)
{
    // The space in "my inst" makes the quotes around the path necessary in both places where the
    // command is stored.
    const std::string installer = E(fx.Root() + "/my inst/installer");
    ASSERT_TRUE(CShortcut::CreateUninstallEntry("pelorus", installer, Sjis("テスト表示"), "-U"));
    const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\pelorus";
    EXPECT_EQ(platform::RegistryGetString(platform::RegistryRoot::LocalMachine, key, "DisplayName"),
              Sjis("テスト表示"));
    // This is a command line in engine form: only the path is quoted and -U stands bare, while
    // Exec in the launcher quotes both and holds the native path.
    EXPECT_EQ(platform::RegistryGetString(platform::RegistryRoot::LocalMachine, key, "UninstallString"),
              "\"" + installer + "\" -U");
    // The launcher file is named after the key, not after the display name, so its name stays
    // plain ASCII here.
    const std::string launcher = fx.Home() + "/.local/share/applications/pelorus-uninstall.desktop";
    EXPECT_EQ(Read(launcher), "[Desktop Entry]\nType=Application\nName=テスト表示 (アンインストール)\nExec=\"" +
                                  fx.Root() + "/my inst/installer\" \"-U\"\nPath=" + fx.Root() +
                                  "/my inst\nTerminal=false\n");
    // One call has to remove both halves, the values in the store and the launcher in the menu.
    ASSERT_TRUE(CShortcut::DeleteUninstallEntry("pelorus", installer, Sjis("テスト表示"), "-U"));
    EXPECT_FALSE(platform::RegistryGetString(platform::RegistryRoot::LocalMachine, key, "DisplayName").has_value());
    EXPECT_FALSE(fs::exists(launcher));
}

TEST_F(ShortcutTest, QuickLaunchHasNoPlace)
{
    // Creating reports failure because no launcher is made, but deleting reports success, as there
    // is nothing to remove.
    EXPECT_FALSE(CShortcut::CreateQuickLaunchLink(E(fx.Root() + "/inst/game"), "game"));
    EXPECT_TRUE(CShortcut::DeleteQuickLaunchLink("game"));
}

}  // namespace
