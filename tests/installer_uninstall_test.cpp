// Uninstallations: install then uninstall leaves the tree and the store as they were; the
// uninstallation deletes only what the installation recorded, inside the install folder; the
// hand-over to a temporary copy; the start-up of the program (its lock, a missing or unusable
// settings file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "installer/InstDlg.h"
#include "installer/SetupApp.h"
#include "installer/TeatherDlg.h"
#include "installer/UnInstDlg.h"
#include "platform/Encoding.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "support/SetupFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::RegistryRoot;
using platform::ScriptedDialogToolkit;

std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

constexpr const char* kInstallAll =
    "menu tap 100 320\noptions check 1018 1\noptions check 1021 1\noptions check 1028 1\noptions click 1009\n";
constexpr const char* kExit = "menu tap 300 320\nbox yes\n";

class UninstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fx.WriteIni(TestIni());
        fx.WriteSrc("A.DAT", "0123456789");
        fx.WriteSrc("SUB/B.DAT", "abcdefgh");
        fx.WriteRecordingProgram("game");
        fx.WriteRecordingProgram("installer");
        platform::RegistrySetString(RegistryRoot::CurrentUser, "SOFTWARE\\other", "InstPath", "\\x\\");
    }

    std::string InstallFolder() const { return fx.Home() + "/.local/share/tovaleno"; }

    void Run(const std::string& script, SetupCommandLine::Mode mode = SetupCommandLine::Mode::Menu)
    {
        toolkit = fx.Toolkit(script);
        context = fx.Context(*toolkit, false);
        RunSetup(*context, mode);
        EXPECT_FALSE(toolkit->Failed()) << toolkit->FailureText();
        EXPECT_EQ(toolkit->StepsLeft(), 0u);
    }

    SetupFixture fx;
    std::unique_ptr<ScriptedDialogToolkit> toolkit;
    std::unique_ptr<SetupContext> context;
};

TEST_F(UninstallTest, InstallThenUninstallLeavesTheTreeAndTheStoreAsBefore)
{
    const auto before = fx.Snapshot();
    // From the menu of the installer's own folder the uninstallation runs here; Escape during it
    // is ignored.
    Run(std::string(kInstallAll) + "menu tap 100 320\nprogress at 1 escape\nbox ok\n" + kExit);
    ASSERT_GE(toolkit->Boxes().size(), 1u);
    EXPECT_EQ(toolkit->Boxes()[0].text, Sjis("アンインストール完了しました。"));
    EXPECT_EQ(toolkit->Boxes()[0].caption, Sjis("テスト"));
    EXPECT_EQ(toolkit->Boxes()[0].icon, platform::BoxIcon::Information);
    // One pause of 100 ms for each of the five entries.
    EXPECT_EQ(toolkit->PausedMs(), 500u);
    EXPECT_EQ(fx.Snapshot(), before);
}

TEST_F(UninstallTest, AFolderEntryLosesItsFilesButKeepsWhatIsInsideFolders)
{
    Run(std::string(kInstallAll) + kExit);
    fs::create_directories(InstallFolder() + "/SUB/inner");
    std::ofstream(InstallFolder() + "/SUB/inner/save.dat") << "s";
    std::ofstream(InstallFolder() + "/SUB/extra.dat") << "e";
    Run("menu tap 100 320\nbox ok\n" + std::string(kExit));
    EXPECT_FALSE(fs::exists(InstallFolder() + "/SUB/B.DAT"));
    EXPECT_FALSE(fs::exists(InstallFolder() + "/SUB/extra.dat"));
    EXPECT_TRUE(fs::exists(InstallFolder() + "/SUB/inner/save.dat"));
    EXPECT_FALSE(fs::exists(InstallFolder() + "/A.DAT"));
    EXPECT_FALSE(fs::exists(InstallFolder() + "/installer"));
    // The install folder stays while SUB does.
    EXPECT_TRUE(fs::exists(InstallFolder() + "/SUB"));
    EXPECT_FALSE(platform::RegistryGetString(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus-test", "InstPath"));
}

TEST_F(UninstallTest, FoldersTheInstallationDidNotMakeKeepWhatIsInThem)
{
    // The install folder and its SUB were there before, with a file of the player's in SUB.
    fs::create_directories(InstallFolder() + "/SUB");
    std::ofstream(InstallFolder() + "/SUB/mine.txt") << "mine";
    Run(std::string(kInstallAll) + "menu tap 100 320\nbox ok\n" + kExit);
    EXPECT_TRUE(fs::exists(InstallFolder() + "/SUB/mine.txt"));
    EXPECT_TRUE(fs::exists(InstallFolder()));
    EXPECT_FALSE(fs::exists(InstallFolder() + "/A.DAT"));
}

TEST_F(UninstallTest, RecordedFoldersOutsideTheInstallFolderStay)
{
    Run(std::string(kInstallAll) + kExit);
    // A damaged record names folders that are not on the way to the install folder, nor in it.
    fs::create_directories(fx.Root() + "/elsewhere");
    fs::create_directories(fx.Home() + "/.local/share/applications/empty");
    const std::string key = "SOFTWARE\\pelorus-test";
    platform::RegistrySetString(RegistryRoot::CurrentUser, key, "NumDir", "4");
    platform::RegistrySetString(RegistryRoot::CurrentUser, key, "MakeDir002",
                                SetupFixture::Engine(fx.Root() + "/elsewhere", false));
    platform::RegistrySetString(RegistryRoot::CurrentUser, key, "MakeDir003",
                                SetupFixture::Engine(fx.Home() + "/.local/share/applications/empty", false));
    Run("menu tap 100 320\nbox ok\n" + std::string(kExit));
    EXPECT_TRUE(fs::exists(fx.Root() + "/elsewhere"));
    EXPECT_TRUE(fs::exists(fx.Home() + "/.local/share/applications/empty"));
    EXPECT_FALSE(fs::exists(InstallFolder()));
}

TEST_F(UninstallTest, WithoutARecordedFolderTheListIsNotTouched)
{
    // The working folder holds files of the list's names; a missing or unusable InstPath must not
    // make them the targets.
    for (const char* inst : {"", "\\", "relative\\", "\\home\\..\\"}) {
        SCOPED_TRACE(inst);
        platform::RegistryDeleteKey(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus-test");
        if (inst[0] != '\0')
            platform::RegistrySetString(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus-test", "InstPath", inst);
        const auto before = fx.Snapshot();
        Run("box ok\n", SetupCommandLine::Mode::Uninstall);
        EXPECT_TRUE(fs::exists(fx.Src() + "/A.DAT"));
        EXPECT_TRUE(fs::exists(fx.Src() + "/SUB/B.DAT"));
        EXPECT_EQ(toolkit->Boxes().size(), 1u);
    }
}

TEST_F(UninstallTest, TheUninstallQuestionAnsweredNoLeavesEverything)
{
    Run(std::string(kInstallAll) + kExit);
    const auto before = fx.Snapshot();
    Run("box no\n", SetupCommandLine::Mode::AskUninstall);
    ASSERT_EQ(toolkit->Boxes().size(), 1u);
    EXPECT_EQ(toolkit->Boxes()[0].text, Sjis("アンインストールしますか？"));
    EXPECT_EQ(toolkit->Boxes()[0].caption, Sjis("アンインストール"));
    EXPECT_TRUE(toolkit->Started().empty());
    EXPECT_EQ(fx.Snapshot(), before);
}

TEST_F(UninstallTest, TheInstalledInstallerHandsOverToATemporaryCopy)
{
    // Installed in its own folder: the menu's Uninstall and "-U" both copy the program and its
    // settings into a private temporary folder and start the copy there with -d.
    platform::RegistrySetString(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus-test", "InstPath",
                                SetupFixture::Engine(fx.Src(), true));
    for (bool menu : {true, false}) {
        SCOPED_TRACE(menu ? "menu" : "-U");
        fs::remove_all(fx.Root() + "/tmp");
        fs::create_directories(fx.Root() + "/tmp");
        if (menu)
            Run("menu tap 100 320\n");
        else
            Run("box yes\n", SetupCommandLine::Mode::AskUninstall);
        ASSERT_EQ(toolkit->Started().size(), 1u);
        const auto& started = toolkit->Started()[0];
        EXPECT_TRUE(started.start.ownProgram);
        ASSERT_FALSE(started.nativeArgs.empty());
        EXPECT_EQ(started.nativeArgs[0], "-d");
        std::vector<fs::path> copies;
        for (const auto& e : fs::directory_iterator(fx.Root() + "/tmp")) copies.push_back(e.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].filename().string().rfind("installer-", 0), 0u);
        EXPECT_EQ(fs::status(copies[0]).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_TRUE(fs::exists(copies[0] / "installer.ini"));
        EXPECT_TRUE(fs::exists(copies[0] / "installer"));
        // The copy ran in its folder with -d.
        const std::string record = fx.Started();
        EXPECT_EQ(record.substr(0, record.find('\n')), copies[0].string());
        EXPECT_NE(record.find("\n-d\n"), std::string::npos);
    }
}

TEST_F(UninstallTest, AHandOverThatCannotCopySaysSoAndStartsNothing)
{
    platform::RegistrySetString(RegistryRoot::CurrentUser, "SOFTWARE\\pelorus-test", "InstPath",
                                SetupFixture::Engine(fx.Src(), true));
    setenv("TMPDIR", (fx.Root() + "/no-such-folder").c_str(), 1);
    Run("box yes\nbox ok\n", SetupCommandLine::Mode::AskUninstall);
    setenv("TMPDIR", (fx.Root() + "/tmp").c_str(), 1);
    ASSERT_EQ(toolkit->Boxes().size(), 2u);
    EXPECT_EQ(toolkit->Boxes()[1].text, Sjis("アンインストーラを一時フォルダにコピーできませんでした。"));
    EXPECT_TRUE(toolkit->Started().empty());
}

TEST_F(UninstallTest, SettingsThatCannotBeReadEndTheProgramWithAMessage)
{
    fs::remove(fx.Src() + "/installer.ini");
    Run("box ok\n");
    ASSERT_EQ(toolkit->Boxes().size(), 1u);
    EXPECT_EQ(toolkit->Boxes()[0].text, Sjis("INIファイルの読み込みに失敗しました。"));
    EXPECT_EQ(toolkit->Boxes()[0].caption, Sjis("エラー"));

    fx.WriteIni("[InstInfo]\nNumFile=1\nFile00=..\\..\\etc\\passwd\n");
    Run("box ok\n");
    ASSERT_EQ(toolkit->Boxes().size(), 1u);
    EXPECT_EQ(toolkit->Boxes()[0].text.rfind(Sjis("INIファイルの読み込みに失敗しました。\n[InstInfo] File00"), 0), 0u)
        << platform::SjisToUtf8Lossy(toolkit->Boxes()[0].text);
}

TEST_F(UninstallTest, ASecondInstallerEndsAtOnce)
{
    platform::SingleInstance first;
    ASSERT_TRUE(first.Acquire(kSetupInstanceName, nullptr));
    // The game's lock is another one: the two run together.
    platform::SingleInstance game;
    EXPECT_TRUE(game.Acquire("MIRAVERU", nullptr));
    auto quiet = fx.Toolkit("");
    EXPECT_EQ(SetupMain(*quiet, SetupCommandLine::Mode::Menu, fx.Src() + "/installer"), -1);
    EXPECT_TRUE(quiet->Boxes().empty());
    EXPECT_FALSE(quiet->Failed());
}

}  // namespace
