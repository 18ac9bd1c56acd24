// The game program as a player starts it, headless: a temporary install folder, its own registry
// store and runtime folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "support/ArchiveFixture.h"
#include "support/Process.h"
#include "support/TitleFixture.h"
#include "tools/SnrAssembler.h"

namespace {

using archive_fixture::TempDir;

class GameProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_ = dir_.native() + "/install";
        archive_fixture::MakeDir(install_);
        for (const char* s : {"DATA", "PXF", "PXS", "SE", "BGM", "VOICE"}) archive_fixture::MakeDir(install_ + "/" + s);
        SnrAssembly start;
        std::string error;
        ASSERT_TRUE(AssembleScenario("END\n", start, error)) << error;
        ASSERT_TRUE(archive_fixture::WriteBytes(install_ + "/PXS/START.PXS", start.image));
        title_fixture::PutTitle(install_, false);
        archive_fixture::MakeDir(dir_.native() + "/run");
    }

    test_process::Command Game(std::vector<std::string> args)
    {
        test_process::Command cmd;
        cmd.args = {PELORUS_GAME_BIN, "--headless"};
        cmd.args.insert(cmd.args.end(), args.begin(), args.end());
        cmd.cwd = install_;
        cmd.env = {{"XDG_CONFIG_HOME", dir_.native() + "/config"},
                   {"XDG_RUNTIME_DIR", dir_.native() + "/run"},
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
        return cmd;
    }

    TempDir dir_;
    std::string install_;
};

TEST_F(GameProgramTest, RunsFramesAsksAndWritesNovelIni)
{
    test_process::Result r = test_process::Run(Game({"--frames", "5"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("message box [ミラヴェル] 終了しますか？"), std::string::npos) << r.err;
    std::string ini = archive_fixture::ReadBytes(install_ + "/Novel.ini");
    for (const char* line : {"[System]", "NoneEffect=0", "FrameSpeed=1", "AltAndEnter=0", "SystemSE=1", "NonePause=0",
                             "BGMSmallVolume=0", "AlphaFlip=0", "[MainWindow]", "Pos=560,240"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    }
}

TEST_F(GameProgramTest, DumpsEveryPresentedFrame)
{
    std::string frames = dir_.native() + "/frames";
    archive_fixture::MakeDir(frames);
    test_process::Result r = test_process::Run(Game({"--frames", "4", "--dump-frames", frames}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (int i = 1; i <= 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", i);
        std::string png = archive_fixture::ReadBytes(frames + name);
        ASSERT_GE(png.size(), 24u) << name;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // IHDR: 800 x 600.
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\x20\0\0\x02\x58", 8));
    }
}

TEST_F(GameProgramTest, PlaysAnInputScript)
{
    std::string script = dir_.native() + "/input.txt";
    ASSERT_TRUE(archive_fixture::WriteBytes(
        script, "# a click in the middle of the picture\n20 mouse 400 300\n20 tap LBUTTON\n"));
    test_process::Result r = test_process::Run(Game({"--frames", "30", "--input", script}));
    EXPECT_EQ(r.exitCode, 0) << r.err;

    ASSERT_TRUE(archive_fixture::WriteBytes(script, "20 mouse 400 300\n21 press NOSUCHKEY\n"));
    r = test_process::Run(Game({"--frames", "30", "--input", script}));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 2:"), std::string::npos) << r.err;
}

TEST_F(GameProgramTest, MissingSourceEndsWithItsMessage)
{
    ASSERT_EQ(rmdir((install_ + "/SE").c_str()), 0);
    test_process::Result r = test_process::Run(Game({"--frames", "5"}));
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_NE(r.err.find("MainWindow:FileJoin\n連結ファイル SE を読み込めません。"), std::string::npos) << r.err;
}

// A fault inside a frame writes the trace ring to PLLog.txt and tells the player where it is.
TEST_F(GameProgramTest, FaultInsideAFrameWritesTheCrashLog)
{
    for (const char* kind : {"segv", "throw"}) {
        test_process::Command cmd = Game({"--frames", "50"});
        cmd.env.push_back({"PELORUS_TEST_FAULT", std::string("3:") + kind});
        // The sanitizer runtime would report the fault itself; the game's own handler must see it.
        cmd.env.push_back({"ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:allow_user_segv_handler=1"});
        test_process::Result r = test_process::Run(cmd);
        EXPECT_EQ(r.exitCode, 255) << kind << "\n" << r.err;
        EXPECT_NE(r.err.find("予期せぬエラーが発生しました。\nエラーログを出力しました。\n"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("PLLog.txt"), std::string::npos);
        std::string log = archive_fixture::ReadBytes(install_ + "/PLLog.txt");
        // "【実行ログ】\nOld\n" in Shift-JIS.
        EXPECT_EQ(log.substr(0, 17), std::string("\x81\x79\x8E\xC0\x8D\x73\x83\x8D\x83\x4F\x81\x7A\nOld\n"));
        EXPECT_NE(log.find(":CMainWindow::OnIdle\n"), std::string::npos) << kind;
        EXPECT_EQ(log.substr(log.size() - 4), "New\n");
        unlink((install_ + "/PLLog.txt").c_str());
    }
}

TEST_F(GameProgramTest, SecondInstanceRaisesTheFirstAndExits)
{
    test_process::Background first(Game({}));
    // Wait for the first to hold the instance lock.
    std::string lock = dir_.native() + "/run/MIRAVERU.sock";
    struct stat st;
    for (int i = 0; i < 500 && stat(lock.c_str(), &st) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(stat(lock.c_str(), &st), 0) << first.ReadErr();
    test_process::Result second = test_process::Run(Game({"--frames", "5"}));
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.err.find("message box"), std::string::npos) << "the second instance makes no window";
    std::string err;
    for (int i = 0; i < 500; ++i) {
        err = first.ReadErr();
        if (err.find("window raised") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(err.find("window raised"), std::string::npos) << err;
    EXPECT_TRUE(first.Running());
}

TEST_F(GameProgramTest, LoadsTheDebuggerPlugInFromTheInstallFolder)
{
    std::string plugin = archive_fixture::ReadBytes(PELORUS_TEST_DEBUG_PLUGIN);
    ASSERT_FALSE(plugin.empty());
    ASSERT_TRUE(archive_fixture::WriteBytes(install_ + "/PLDebug.so", plugin));
    test_process::Command cmd = Game({"--frames", "3"});
    std::string log = dir_.native() + "/plugin.log";
    cmd.env.push_back({"PELORUS_TEST_PLUGIN_LOG", log});
    test_process::Result r = test_process::Run(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(archive_fixture::ReadBytes(log), "PLDInitialize none\nPLDRelease\n");
}

}  // namespace
