// The game program with its real window backend, on a virtual X display of the test's own: one game
// an install folder, the forced close by a signal, and a saved place off the display.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ArchiveFixture.h"
#include "support/MesWndInstall.h"
#include "support/Process.h"
#include "support/XvfbDisplay.h"
#include "tools/SnrAssembler.h"

namespace {

using archive_fixture::TempDir;

bool WaitFor(const std::function<bool()>& condition)
{
    // The bound only keeps a broken test from hanging.
    for (int i = 0; i < 1500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

class GameWindowTest : public ::testing::Test {
protected:
    static constexpr int kDisplayWidth = 1024;
    static constexpr int kDisplayHeight = 768;

    void SetUp() override
    {
        if (!XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
        mDisplay = std::make_unique<XvfbDisplay>(kDisplayWidth, kDisplayHeight);
        ASSERT_FALSE(mDisplay->name().empty()) << mDisplay->error();
        archive_fixture::MakeDir(mDir.native() + "/run");
    }

    // An install folder of its own under the test's folder, with a first scenario that waits for ever.
    std::string Install(const std::string& name)
    {
        const std::string folder = mDir.native() + "/" + name;
        archive_fixture::MakeDir(folder);
        for (const char* s : {"DATA", "PXF", "PXS", "SE", "BGM", "VOICE"}) archive_fixture::MakeDir(folder + "/" + s);
        SnrAssembly start;
        std::string error;
        EXPECT_TRUE(AssembleScenario("ATIMES -1\nAWAIT 0, 1995, 1996, 1997, 1998, 1999\n", start, error)) << error;
        EXPECT_TRUE(archive_fixture::WriteBytes(folder + "/PXS/START.PXS", start.image));
        meswnd_install::PutMesWnd(folder);
        return folder;
    }

    test_process::Command Game(const std::string& folder)
    {
        test_process::Command cmd;
        // The first scenario, which waits for ever, in the title's place (the install has no title).
        cmd.args = {PELORUS_GAME_BIN, "--start", "START"};
        cmd.cwd = folder;
        cmd.env = {{"DISPLAY", mDisplay->name()},
                   {"XDG_CONFIG_HOME", mDir.native() + "/config"},
                   {"XDG_RUNTIME_DIR", mDir.native() + "/run"},
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
        cmd.unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        return cmd;
    }

    // Games holding a single-instance lock: one socket each in the runtime folder.
    int Locks()
    {
        int count = 0;
        if (DIR* d = opendir((mDir.native() + "/run").c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                count += name.rfind("MIRAVERU-", 0) == 0 && name.size() > 5 && name.substr(name.size() - 5) == ".sock";
            }
            closedir(d);
        }
        return count;
    }

    // Stops a game as a session would and checks that it ended in its shut-down order: no
    // question, exit 0, the settings and its place written. Returns its Novel.ini.
    std::string EndBySignal(test_process::Background& game, const std::string& folder)
    {
        test_process::Result r = game.Stop();
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("game: signal 15 received"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("message box"), std::string::npos) << r.err;
        const std::string ini = archive_fixture::ReadBytes(folder + "/Novel.ini");
        for (const char* line : {"[System]", "AlphaFlip=0", "[MainWindow]", "Pos="})
            EXPECT_NE(ini.find(line), std::string::npos) << line << " in\n" << ini;
        return ini;
    }

    // The game's windows on the display (the game window and any box it shows), by xwininfo.
    struct Shown {
        int x, y, width, height;
    };
    std::vector<Shown> GameWindows()
    {
        test_process::Command cmd;
        cmd.args = {"xwininfo", "-root", "-tree"};
        cmd.env = {{"DISPLAY", mDisplay->name()}};
        const test_process::Result r = test_process::Run(cmd);
        std::vector<Shown> shown;
        // 0x600410 "ミラヴェル": ("game" "game")  300x109+362+329  +362+329
        std::istringstream lines(r.out);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("\"ミラヴェル\"") == std::string::npos) continue;
            std::istringstream words(line.substr(line.rfind(')') + 1));
            std::string size, at;
            Shown s{};
            if (words >> size >> at && std::sscanf(size.c_str(), "%dx%d", &s.width, &s.height) == 2 &&
                std::sscanf(at.c_str(), "+%d+%d", &s.x, &s.y) == 2)
                shown.push_back(s);
        }
        return shown;
    }

    // Moves the pointer into the box at (x, y) and presses a key there (the display has no window
    // manager: keys go to the window under the pointer).
    void PressIn(int x, int y, const char* key)
    {
        test_process::Command cmd;
        cmd.args = {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "key", key};
        cmd.env = {{"DISPLAY", mDisplay->name()}};
        EXPECT_EQ(test_process::Run(cmd).exitCode, 0) << key;
    }

    TempDir mDir;
    std::unique_ptr<XvfbDisplay> mDisplay;
};

// The lock belongs to one install folder: another game plays beside it, a second start of the same
// game raises the first, says so and ends.
TEST_F(GameWindowTest, OneRunningGameAnInstallFolder)
{
    const std::string a = Install("game-a"), b = Install("game-b");
    test_process::Background first(Game(a));
    ASSERT_TRUE(WaitFor([&] { return Locks() == 1; })) << first.ReadErr();
    test_process::Background other(Game(b));
    ASSERT_TRUE(WaitFor([&] { return Locks() == 2; })) << other.ReadErr();

    test_process::Result again = test_process::Run(Game(a));
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err, "game: this game (" + a + "/) is already running: its window was raised\n");
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(other.Running());

    EndBySignal(first, a);
    EndBySignal(other, b);
    EXPECT_EQ(Locks(), 0);
}

// A saved place that would hide the window is brought onto the display; one on it is kept. The
// display is 1024 x 768 and has no window manager, so the outer rectangle is the 800 x 600 client.
TEST_F(GameWindowTest, SavedPlaceOffTheDisplayIsBroughtOnIt)
{
    struct Case {
        const char* saved;
        const char* kept;
    };
    const Case cases[] = {
        {"5000,5000", "224,168"},  // the place a larger desktop gave, wholly off this one
        {"-900,100", "0,100"},
        {"100,50", "100,50"},
        {"224,168", "224,168"},
    };
    const std::string folder = Install("game");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        ASSERT_TRUE(
            archive_fixture::WriteBytes(folder + "/Novel.ini", std::string("[MainWindow]\nPos=") + c.saved + "\n"));
        test_process::Background game(Game(folder));
        ASSERT_TRUE(WaitFor([&] { return Locks() == 1; })) << game.ReadErr();
        const std::string ini = EndBySignal(game, folder);
        EXPECT_NE(ini.find(std::string("Pos=") + c.kept), std::string::npos) << ini;
    }
}

// --frames asks the close question in a real window too: the box is centred on the game window,
// Escape answers no (the game plays on) and Enter yes (the game ends in its usual order). A signal
// while the box is up takes it away and ends the game all the same.
TEST_F(GameWindowTest, CloseQuestionIsCentredOnTheGameWindowAndAnswered)
{
    for (const char* tool : {"/usr/bin/xwininfo", "/usr/bin/xdotool"}) {
        if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
    }
    const std::string folder = Install("game");
    for (const char* key : {"Escape", "Return", "(signal)"}) {
        SCOPED_TRACE(key);
        test_process::Command cmd = Game(folder);
        cmd.args.insert(cmd.args.end(), {"--frames", "5"});
        test_process::Background game(cmd);
        std::vector<Shown> shown;
        ASSERT_TRUE(WaitFor([&] { return (shown = GameWindows()).size() == 2; })) << game.ReadErr();
        const Shown& box = shown[0].width == 800 ? shown[1] : shown[0];
        const Shown& window = shown[0].width == 800 ? shown[0] : shown[1];
        ASSERT_EQ(window.width, 800);
        ASSERT_EQ(window.height, 600);
        EXPECT_LT(box.width, 800);
        // Centred: the halves that do not divide evenly may differ by one pixel.
        EXPECT_NEAR(box.x + box.width / 2.0, window.x + 400, 1.0);
        EXPECT_NEAR(box.y + box.height / 2.0, window.y + 300, 1.0);

        if (std::string(key) == "(signal)") {
            EndBySignal(game, folder);
            continue;
        }
        PressIn(box.x + box.width / 2, box.y + box.height / 2, key);
        ASSERT_TRUE(WaitFor([&] { return GameWindows().size() != 2; }));
        if (std::string(key) == "Escape") {
            EXPECT_TRUE(game.Running());
            EndBySignal(game, folder);
        } else {
            ASSERT_TRUE(WaitFor([&] { return !game.Running(); }));
            const test_process::Result r = game.Stop();
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_NE(archive_fixture::ReadBytes(folder + "/Novel.ini").find("Pos=112,84"), std::string::npos)
                << "the centred window's place is written";
        }
    }
}

}  // namespace
