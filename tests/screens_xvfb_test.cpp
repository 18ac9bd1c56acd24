// The demo in a real SDL window on a virtual X server (Xvfb), driven by xdotool: pointer moves and
// button presses at the title's buttons reach the option, save/load and extras screens, and a right
// click brings each back to the title; Start begins a new game, whose message window's SAVE button
// opens the save/load screen. The test runs this test program again under xvfb-run, where
// the child test of the same name plays the demo with the SDL backend and the real clock and checks
// the screen the game's screen stack holds after each click.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "frame/App.h"
#include "frame/MainWindow.h"
#include "interpreter/DIBSnrScreen.h"
#include "platform/Services.h"
#include "screens/DIBOmakeScreen.h"
#include "screens/DIBOptionScreen.h"
#include "screens/DIBSaveLoadScreen.h"
#include "screens/DIBTitleScreen.h"
#include "screens/RootFlow.h"
#include "support/ArchiveFixture.h"
#include "support/GameInstall.h"
#include "support/Process.h"

namespace {

constexpr char kChildVariable[] = "PELORUS_XVFB_SCREENS_CHILD";

bool OnPath(const char* program)
{
    test_process::Command which;
    which.args = {"sh", "-c", std::string("command -v ") + program};
    return test_process::Run(which).exitCode == 0;
}

TEST(ScreensOnAnXDisplay, TheTitlesButtonsOpenTheirScreens)
{
    if (!OnPath("xvfb-run") || !OnPath("Xvfb") || !OnPath("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is missing (Debian packages xvfb, xauth, xdotool)";
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    test_process::Command cmd;
    cmd.args = {"xvfb-run", "-a",
                "-s",       "-screen 0 1280x1024x24",
                self,       "--gtest_filter=ScreensOnAnXDisplayChild.ClicksReachTheScreens"};
    cmd.env = {{kChildVariable, "1"}, {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    const test_process::Result r = test_process::Run(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out << r.err;
}

class ScreensOnAnXDisplayChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by ScreensOnAnXDisplay under xvfb-run";
        namespace fs = std::filesystem;
        mInstall = std::make_unique<GameInstall>();
        // The demo's data in place of the test install's own.
        for (const char* s : {"DATA", "PXF", "PXS", "SE", "BGM", "VOICE"}) {
            std::error_code ec;
            fs::remove_all(mInstall->native() + "/" + s, ec);
            fs::copy(std::string(PELORUS_DEMO_SETUP) + "/" + s, mInstall->native() + "/" + s, ec);
            ASSERT_FALSE(ec) << s << ": " << ec.message();
        }
        // Every transition ends at once.
        mInstall->WriteFile("Novel.ini", "[System]\r\nNoneEffect=1\r\n");
        platform::Uninstall();
        platform::Services services;
        std::string error;
        ASSERT_TRUE(platform::MakeSdlServices(services, error)) << error;
        services.dialogs = std::make_unique<platform::RecordingDialogs>();
        platform::Install(std::move(services));
        ASSERT_TRUE(InitApp());
    }
    void TearDown() override
    {
        if (!mInstall) return;
        ReleaseApp();
        mInstall.reset();
    }

    static bool Pass()
    {
        platform::Message m;
        if (platform::Get().events->Peek(m)) {
            if (m.id == platform::msg::Quit) return false;
            if (GetMainWindow()) GetMainWindow()->SendMsg(m.id, m.wParam, m.lParam);
        }
        if (GetMainWindow()) GetMainWindow()->OnIdle();
        return true;
    }
    static void Frames(int n)
    {
        const uint32_t until = GetMainWindow()->GetFramesRun() + static_cast<uint32_t>(n);
        while (GetMainWindow()->GetFramesRun() < until) ASSERT_TRUE(Pass());
    }
    static CDIBBaseScreen* Current()
    {
        CRootFlow* flow = GetMainWindow()->GetRootFlow();
        return flow && !flow->IsChanging() ? flow->GetCurrentScreen() : nullptr;
    }
    // Frames until the current screen is of class T (at most about ten seconds of frames).
    template <class T>
    static bool WaitFor()
    {
        for (int i = 0; i < 600; ++i) {
            if (dynamic_cast<T*>(Current())) return true;
            Frames(1);
        }
        return false;
    }
    static bool Xdo(const std::string& args)
    {
        test_process::Command cmd;
        cmd.args = {"sh", "-c", "xdotool " + args};
        const test_process::Result r = test_process::Run(cmd);
        return r.exitCode == 0;
    }
    // The pointer to (x, y) of the window's picture, then the button pressed and released, each
    // step in frames of its own so that the game's input sees the press.
    void Click(int x, int y, int button = 1)
    {
        ASSERT_TRUE(Xdo("mousemove --window " + mWindow + " " + std::to_string(x) + " " + std::to_string(y)));
        Frames(4);
        ASSERT_TRUE(Xdo("mousedown " + std::to_string(button)));
        Frames(4);
        ASSERT_TRUE(Xdo("mouseup " + std::to_string(button)));
        Frames(4);
    }

    std::unique_ptr<GameInstall> mInstall;
    std::string mWindow;
};

TEST_F(ScreensOnAnXDisplayChild, ClicksReachTheScreens)
{
    Frames(5);
    test_process::Command search;
    search.args = {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(getpid())};
    const test_process::Result found = test_process::Run(search);
    std::istringstream ids(found.out);
    ASSERT_TRUE(static_cast<bool>(ids >> mWindow)) << found.out << found.err;
    ASSERT_TRUE(WaitFor<CDIBTitleScreen>());
    // The menu is up once the logos have passed.
    Frames(120);
    // The demo's TITLE places: Load, Option and Extras in the column at x 80..240.
    const struct {
        const char* name;
        int y;
        bool (*opened)();
    } buttons[] = {
        {"option", 485, &WaitFor<CDIBOptionScreen>},
        {"save/load", 440, &WaitFor<CDIBSaveLoadScreen>},
        {"extras", 530, &WaitFor<CDIBOmakeScreen>},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        Click(150, b.y);
        ASSERT_TRUE(b.opened());
        Frames(10);
        Click(400, 300, 3);  // a right click is the cancel key
        ASSERT_TRUE(WaitFor<CDIBTitleScreen>());
        Frames(10);
    }
    // Start begins a new game; once the message window is up, its SAVE button (the demo's MESWND
    // row at y 440) opens the save/load screen over the game, and a right click returns to it.
    Click(150, 398);
    ASSERT_TRUE(WaitFor<CDIBSnrScreen>());
    Frames(120);
    Click(480, 450);
    ASSERT_TRUE(WaitFor<CDIBSaveLoadScreen>());
    Frames(10);
    Click(400, 300, 3);
    ASSERT_TRUE(WaitFor<CDIBSnrScreen>());
}

}  // namespace
