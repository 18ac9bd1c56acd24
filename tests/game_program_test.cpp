// The game program as a player starts it, headless: a temporary install folder, its own registry
// store and runtime folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include "scenario/SnrFormat.h"
#include "scenario/SnrKeyStream.h"
#include "support/ArchiveFixture.h"
#include "support/Process.h"
#include "support/XvfbDisplay.h"
#include "tools/SnrAssembler.h"

namespace {

using archive_fixture::TempDir;

// Polls until the condition holds; the bound only keeps a broken test from hanging.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The names in a folder that start with `prefix`.
int CountFiles(const std::string& dir, const std::string& prefix)
{
    int count = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) count += std::string(e->d_name).rfind(prefix, 0) == 0 ? 1 : 0;
        closedir(d);
    }
    return count;
}

std::string Assembled(const std::string& text)
{
    SnrAssembly assembly;
    std::string error;
    EXPECT_TRUE(AssembleScenario(text, assembly, error)) << error;
    return assembly.image;
}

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
                             "BGMSmallVolume=0", "AlphaFlip=0"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    }
    // The headless window's place on its imaginary desktop would misplace the next real window.
    EXPECT_EQ(ini.find("Pos="), std::string::npos) << ini;

    // A place a real run saved is left as it was.
    ASSERT_TRUE(archive_fixture::WriteBytes(install_ + "/Novel.ini", "[MainWindow]\nPos=12,34\n"));
    r = test_process::Run(Game({"--frames", "5"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ini = archive_fixture::ReadBytes(install_ + "/Novel.ini");
    EXPECT_NE(ini.find("Pos=12,34"), std::string::npos) << ini;
    EXPECT_NE(ini.find("AlphaFlip=0"), std::string::npos) << ini;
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

// Headless runs have no window to raise: they take no single-instance lock, so a test or a script
// runs beside another run of the same game.
TEST_F(GameProgramTest, HeadlessRunsTakeNoLock)
{
    const std::string frames = dir_.native() + "/frames";
    test_process::Background first(Game({"--dump-frames", frames}));
    ASSERT_TRUE(WaitFor([&] { return Exists(frames + "/frame-000002.png"); })) << first.ReadErr();
    test_process::Result second = test_process::Run(Game({"--frames", "5"}));
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("終了しますか"), std::string::npos) << "the second run played its frames\n" << second.err;
    EXPECT_EQ(second.err.find("already running"), std::string::npos) << second.err;
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(CountFiles(dir_.native() + "/run", "MIRAVERU"), 0);
}

// A signal is the forced close: no question, the usual shut-down order, the settings written, exit 0.
TEST_F(GameProgramTest, SignalEndsTheGameInItsShutDownOrder)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const std::string frames = dir_.native() + "/frames-" + std::to_string(sig);
        unlink((install_ + "/Novel.ini").c_str());
        test_process::Background game(Game({"--dump-frames", frames}));
        ASSERT_TRUE(WaitFor([&] { return Exists(frames + "/frame-000002.png"); })) << game.ReadErr();
        test_process::Result r = game.Stop(sig);
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("game: signal " + std::to_string(sig) + " received"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("message box"), std::string::npos) << "no question\n" << r.err;
        const std::string ini = archive_fixture::ReadBytes(install_ + "/Novel.ini");
        for (const char* line : {"[System]", "NoneEffect=0", "FrameSpeed=1", "AlphaFlip=0"})
            EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
    }
}

// A folder for the frames that does not exist is made; one that cannot be made or is no folder
// ends the run at once with one message.
TEST_F(GameProgramTest, DumpFolderIsMadeOrRefusedAtStart)
{
    const std::string made = dir_.native() + "/new-frames";
    test_process::Result r = test_process::Run(Game({"--frames", "3", "--dump-frames", made}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Exists(made + "/frame-000003.png"));
    ASSERT_EQ(unlink((install_ + "/Novel.ini").c_str()), 0);

    ASSERT_TRUE(archive_fixture::WriteBytes(dir_.native() + "/a-file", "x"));
    struct Case {
        std::string dir;
        const char* why;
    };
    const Case cases[] = {
        {dir_.native() + "/no/such/parent", "No such file or directory"},
        {dir_.native() + "/a-file", "not a folder"},
    };
    for (const Case& c : cases) {
        r = test_process::Run(Game({"--frames", "3", "--dump-frames", c.dir}));
        EXPECT_EQ(r.exitCode, 2) << c.dir;
        EXPECT_EQ(r.err, "game: --dump-frames " + c.dir + ": " + c.why + "\n");
        EXPECT_FALSE(Exists(install_ + "/Novel.ini")) << "the game did not start";
    }
}

// A first scenario that cannot be read: the player's box stays, the run fails, and standard error
// names the file and why.
TEST_F(GameProgramTest, FailedStartNamesTheFileAndWhy)
{
    std::string scrambled = Assembled("END\n");
    SnrScramble(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size(), "another game");
    std::string damaged = Assembled("END\n");
    damaged[kSnrLabelCountOffset + 3] = '\x7F';  // 2^30 labels and more in a file of a few bytes
    struct Case {
        const char* what;
        std::string bytes;  // empty: no START at all
        const char* why;
    };
    const Case cases[] = {
        {"missing", "", "not found"},
        {"short", std::string(kSnrHeaderSize - 1, 'P'), "damaged: shorter than a scenario file's header"},
        {"another key", scrambled, "not a scenario file, or scrambled with another game's key"},
        {"tables past the end", damaged, "damaged: its label and load-point tables run past the end of the file"},
    };
    const std::string start = install_ + "/PXS/START.PXS";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(start.c_str());
        if (!c.bytes.empty()) {
            ASSERT_TRUE(archive_fixture::WriteBytes(start, c.bytes));
        }
        test_process::Result r = test_process::Run(Game({"--frames", "5"}));
        EXPECT_EQ(r.exitCode, 255) << r.err;
        EXPECT_NE(r.err.find("message box [ミラヴェル] データを読み込めませんでした。"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("game: cannot start: the first scenario START.PXS in ") + install_ +
                             "/PXS: " + c.why + "\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("終了しますか"), std::string::npos) << "no question on a failed start";
    }
}

// Without a display a window cannot be had, and a driver that shows nothing is no display: the
// game says so at once instead of running unseen.
TEST_F(GameProgramTest, WithoutADisplayTheWindowBackendRefusesToStart)
{
    for (const char* driver : {"", "offscreen", "dummy"}) {
        SCOPED_TRACE(driver);
        test_process::Command cmd = Game({});
        cmd.args = {PELORUS_GAME_BIN};
        cmd.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
        if (*driver) {
            cmd.env.push_back({"SDL_VIDEODRIVER", driver});
        } else {
            cmd.unset.push_back("SDL_VIDEODRIVER");
        }
        test_process::Result r = test_process::Run(cmd);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.err.rfind("game: cannot open a display", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("use --headless"), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(install_ + "/Novel.ini"));
    }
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
