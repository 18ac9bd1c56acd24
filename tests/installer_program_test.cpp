// The installer program as a player runs it: the demo's installer folder installs into a home of
// its own, the game starts from the install folder the registry store names and plays, and the
// uninstallation by the installed installer's "-U" and its temporary copy leaves the home as it
// was but for the game's saves. Headless with dialog scripts, and on an X display (Xvfb) with the
// real GTK dialogs driven by xdotool. Also: the lock against a second installer, a missing
// settings file, no display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "installer/SetupApp.h"
#include "platform/SingleInstance.h"
#include "support/Process.h"
#include "support/SetupFixture.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> HomeOnly(const std::map<std::string, std::string>& all)
{
    std::map<std::string, std::string> out;
    for (const auto& [path, bytes] : all)
        if (path.rfind("home/", 0) == 0) out[path] = bytes;
    return out;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool OnPath(const char* program)
{
    test_process::Command which;
    which.args = {"sh", "-c", std::string("command -v ") + program};
    return test_process::Run(which).exitCode == 0;
}

class InstallerProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A store that another game already uses, as a player's would.
        fs::create_directories(fx.Home() + "/.config/pelorus");
        std::ofstream(fx.Home() + "/.config/pelorus/registry") << "; Pelorus registry store\n"
                                                                  "[HKCU\\SOFTWARE\\another]\nInstPath=\\x\\\n";
    }

    std::string Store() const { return fx.Home() + "/.config/pelorus/registry"; }
    std::string InstallFolder() const { return fx.Home() + "/.local/share/pelorus-demo"; }

    test_process::Result Installer(const std::string& program, std::vector<std::string> args, const std::string& script)
    {
        const std::string path = fx.Root() + "/script" + std::to_string(++scripts) + ".txt";
        std::ofstream(path) << script;
        test_process::Command cmd;
        cmd.args = {program};
        cmd.args.insert(cmd.args.end(), args.begin(), args.end());
        cmd.args.insert(cmd.args.end(), {"--headless", "--script", path});
        cmd.cwd = fx.Home();
        return test_process::Run(cmd);
    }

    // The game from the install folder the store names, started somewhere else.
    void PlayTheInstalledGame()
    {
        const std::string store = Read(Store());
        ASSERT_NE(store.find("InstPath=" + SetupFixture::Engine(InstallFolder(), true) + "\n"), std::string::npos)
            << store;
        test_process::Command game;
        game.args = {InstallFolder() + "/game", "--headless", "--frames", "60"};
        game.cwd = fx.Home();
        test_process::Result r = test_process::Run(game);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // It found its folder: its settings file is made there on the first run.
        EXPECT_TRUE(fs::exists(InstallFolder() + "/Novel.ini"));
    }

    // After uninstalling, the home is as it was but for the player's saves: the demo's uninstall
    // list leaves the folder SAVE, where the game wrote its configuration file when it closed, so
    // that folder and the install folder around it stay.
    void ExpectOnlyTheSavesLeft(const std::map<std::string, std::string>& before)
    {
        std::map<std::string, std::string> after = HomeOnly(fx.Snapshot());
        const std::string folder = "home/.local/share/pelorus-demo/";
        EXPECT_EQ(after.erase(folder + "SAVE/CONFIG.SAV"), 1u);
        EXPECT_EQ(after.erase(folder + "SAVE/"), 1u);
        EXPECT_EQ(after.erase(folder), 1u);
        EXPECT_EQ(after, before);
    }

    SetupFixture fx;
    int scripts = 0;
};

TEST_F(InstallerProgramTest, TheDemoInstallsPlaysAndUninstallsHeadless)
{
    const auto before = HomeOnly(fx.Snapshot());
    test_process::Result r = Installer(std::string(PELORUS_DEMO_SETUP) + "/installer", {},
                                       "menu tap 100 320\n"
                                       "options check 1018 1\noptions check 1021 1\noptions check 1028 1\n"
                                       "options click 1009\n"
                                       "menu tap 300 320\nbox yes\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(fx.Home() + "/Desktop/Pelorus デモ.desktop"));
    EXPECT_TRUE(fs::exists(fx.Home() + "/.local/share/applications/Pelorus/Pelorus デモ.desktop"));
    EXPECT_TRUE(fs::exists(fx.Home() + "/.local/share/applications/pelorus-uninstall.desktop"));
    PlayTheInstalledGame();

    // The uninstall entry's command: the installed installer with -U. It asks, hands over to a
    // copy in the temporary folder, which plays the rest of the script.
    r = Installer(InstallFolder() + "/installer", {"-U"}, "box yes\nbox ok\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("message box [Pelorus デモ] アンインストール完了しました。"), std::string::npos) << r.err;
    ExpectOnlyTheSavesLeft(before);
    // The copy and its settings stay in a folder of their own under the temporary folder.
    int copies = 0;
    for (const auto& e : fs::directory_iterator(fx.Root() + "/tmp")) {
        ++copies;
        EXPECT_TRUE(fs::exists(e.path() / "installer"));
        EXPECT_TRUE(fs::exists(e.path() / "installer.ini"));
    }
    EXPECT_EQ(copies, 1);
}

TEST_F(InstallerProgramTest, TheDemoInstallsPlaysAndUninstallsWithGtkDialogs)
{
    if (!OnPath("xvfb-run") || !OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is missing (Debian packages xvfb, xauth and xdotool)";
    const auto before = HomeOnly(fx.Snapshot());
    auto drive = [&](const char* phase) {
        test_process::Command cmd;
        cmd.args = {"xvfb-run",
                    "-a",
                    "-s",
                    "-screen 0 1280x1024x24",
                    "bash",
                    std::string(PELORUS_SOURCE_DIR) + "/tests/support/installer_xvfb.sh",
                    PELORUS_DEMO_SETUP,
                    Store(),
                    fx.Root() + "/run/NovelGame.lock",
                    phase,
                    InstallFolder()};
        cmd.cwd = fx.Home();
        cmd.env = {
            {"LSAN_OPTIONS", std::string("suppressions=") + PELORUS_SOURCE_DIR + "/tests/support/lsan-gtk.supp"}};
        return test_process::Run(cmd);
    };
    test_process::Result r = drive("install");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(fs::exists(fx.Home() + "/Desktop/Pelorus デモ.desktop"));
    EXPECT_TRUE(fs::exists(fx.Home() + "/.local/share/applications/Pelorus/Pelorus デモのアンインストール.desktop"));
    EXPECT_TRUE(fs::exists(fx.Home() + "/.local/share/applications/pelorus-uninstall.desktop"));
    PlayTheInstalledGame();
    r = drive("uninstall");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ExpectOnlyTheSavesLeft(before);
}

TEST_F(InstallerProgramTest, ASecondInstallerEndsAtOnceWithoutAWord)
{
    platform::SingleInstance first;
    ASSERT_TRUE(first.Acquire(kSetupInstanceName, nullptr));
    test_process::Result r = Installer(std::string(PELORUS_DEMO_SETUP) + "/installer", {}, "");
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, "");
}

TEST_F(InstallerProgramTest, AMissingSettingsFileIsSaidAndEndsTheProgram)
{
    fs::copy_file(PELORUS_INSTALLER_BIN, fx.Src() + "/setup");
    test_process::Result r = Installer(fx.Src() + "/setup", {}, "box ok\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("message box [エラー] INIファイルの読み込みに失敗しました。"), std::string::npos) << r.err;
}

TEST_F(InstallerProgramTest, CommandLinesAndScriptsThatCannotRun)
{
    const std::string installer = std::string(PELORUS_DEMO_SETUP) + "/installer";
    // Out of step with its script: the menu waits, the script is for the options dialog.
    test_process::Result r = Installer(installer, {}, "options click 1009\n");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("dialog script: the dialog 'menu' waits, but line 1 is for 'options'"), std::string::npos)
        << r.err;
    r = Installer(installer, {}, "menu fly\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 1: unknown action 'fly'"), std::string::npos) << r.err;

    test_process::Command bad;
    bad.args = {installer, "--script", "x"};
    EXPECT_EQ(test_process::Run(bad).exitCode, 2);

    // No display and no --headless: a loud failure, never an invisible installer.
    test_process::Command gtk;
    gtk.args = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", installer};
    r = test_process::Run(gtk);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("--headless --script FILE"), std::string::npos) << r.err;
}

}  // namespace
