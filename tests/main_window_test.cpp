// The main window in-process on the headless platform with a driven clock: start-up from a
// temporary install folder, frame pacing and the tick, the pause, and the close question.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/GameRandom.h"
#include "base/Input.h"
#include "base/SystemTexts.h"
#include "frame/App.h"
#include "frame/MainWindow.h"
#include "graphics/ScreenSurface.h"
#include "platform/Cursors.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/headless/headless_window.h"
#include "platform/headless/scripted_input.h"
#include "screens/MesWndSetup.h"
#include "screens/RootFlow.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"
#include "support/ArchiveFixture.h"
#include "support/GameInstall.h"

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void TearDown() override { ReleaseApp(); }

    static platform::DrivenClock& Clock() { return GameInstall::Clock(); }
    static platform::RecordingDialogs& Dialogs() { return GameInstall::Dialogs(); }

    // One pass of the message loop: one message, then the frame function. False after the quit.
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

    // Handles the messages start-up left in the queue (the window's move and paint).
    static void Settle()
    {
        platform::Message m;
        while (platform::Get().events->Peek(m)) {
            if (m.id != platform::msg::Quit && GetMainWindow()) GetMainWindow()->SendMsg(m.id, m.wParam, m.lParam);
        }
    }

    // Runs frames until the first screen has come in (its entry transition takes two).
    static void EnterFirstScreen()
    {
        Settle();
        for (int i = 0; i < 3; ++i) {
            GetMainWindow()->ResetLossTime();
            Clock().Advance(30);
            GetMainWindow()->OnIdle();
        }
        ASSERT_TRUE(GetMainWindow()->GetRootFlow()->HasCurrentScreen());
    }

    std::string Ini(const char* section, const char* key)
    {
        return platform::ProfileGetString(section, key, "(none)", mInstall.engine() + "Novel.ini");
    }

    GameInstall mInstall;
};

TEST_F(MainWindowTest, StartsFromTheRegistryFolderWithDefaults)
{
    ASSERT_TRUE(InitApp());
    CMainWindow* w = GetMainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetInstallFolder(), mInstall.engine());
    EXPECT_EQ(GetIniPath(), mInstall.engine() + "Novel.ini");
    EXPECT_FALSE(w->GetNoneEffect());
    EXPECT_EQ(w->GetFrameSpeed(), 1);
    EXPECT_TRUE(w->GetSystemSE());
    ASSERT_NE(w->GetWnd(), nullptr);
    EXPECT_TRUE(w->GetWnd()->Exists());
    // The headless desktop is 1920x1080: the window is centred.
    EXPECT_EQ(w->GetWindowRect().left, 560);
    EXPECT_EQ(w->GetWindowRect().top, 240);
    for (int i = 0; i < DS_COUNT; ++i) EXPECT_EQ(w->GetFileJoin(DataSourceId(i))->GetMode(), CFileJoin::Mode::Folder);
}

// Start-up reads the message window's setup with the screens' own: its buttons stand where the
// game's file puts them, and what the file leaves out keeps its default.
TEST_F(MainWindowTest, StartUpReadsTheMessageWindowSetup)
{
    mInstall.WriteScenario("MESWND", "SETUP 3, 35, 460, 440\nSETUP 3, 114, 15, 466\nEND\n");
    ASSERT_TRUE(InitApp());
    EnterFirstScreen();
    const MesWndSetup& setup = GetMainWindow()->GetScreenServices().setups->mesWnd;
    EXPECT_EQ(setup.control[5].x, 460);
    EXPECT_EQ(setup.control[5].y, 440);
    EXPECT_EQ(setup.windowX, 15);
    EXPECT_EQ(setup.windowY, 466);
    EXPECT_EQ(setup.control[0].x, 180) << "a button the file does not place keeps its default place";
    EXPECT_EQ(setup.control[0].y, 429);
}

TEST_F(MainWindowTest, MissingDataSourceFailsStartUpWithItsMessage)
{
    ASSERT_EQ(rmdir((mInstall.native() + "/VOICE").c_str()), 0);
    EXPECT_FALSE(InitApp());
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    char expected[256];
    std::snprintf(expected, sizeof expected, kFileJoinError, "VOICE");
    EXPECT_EQ(Dialogs().Records()[0].text, expected);
    EXPECT_EQ(Dialogs().Records()[0].caption, kGameTitle);
}

// The frame function runs a frame once 30 ms have passed; a late frame's tick carries the
// lateness, at most 30 ms of it.
TEST_F(MainWindowTest, FramePacingAndTick)
{
    ASSERT_TRUE(InitApp());
    CMainWindow* w = GetMainWindow();
    struct Case {
        uint32_t elapsed;
        bool frame;
        int tick;
    };
    const Case cases[] = {{10, false, 0}, {29, false, 0}, {30, true, 30},
                          {45, true, 45}, {60, true, 60}, {200, true, 60}};
    for (const Case& c : cases) {
        w->ResetLossTime();
        uint32_t before = w->GetFramesRun();
        Clock().Advance(c.elapsed);
        w->OnIdle();
        EXPECT_EQ(w->GetFramesRun() - before, c.frame ? 1u : 0u) << "elapsed " << c.elapsed;
        if (c.frame) {
            EXPECT_EQ(w->GetFrameTick(), c.tick) << "elapsed " << c.elapsed;
        }
    }
}

TEST_F(MainWindowTest, FrameWaitsOutTheRestOfThePeriod)
{
    // The game starts a little before the clock wraps (the sound device keeps time from its
    // first reading, so the clock moves on as a clock does, never jumping).
    Clock().Set(0xFFFFFE00u);
    ASSERT_TRUE(InitApp());
    Settle();
    CMainWindow* w = GetMainWindow();
    w->ResetLossTime();
    uint32_t start = Clock().NowMs();
    Clock().Advance(30);
    w->OnIdle();  // a frame at 30 that took no time: it sleeps 30 more
    EXPECT_EQ(Clock().NowMs() - start, 60u);
    // The clock wraps: a frame is still due 30 ms after a start just below 2^32.
    ASSERT_LT(Clock().NowMs(), 0xFFFFFFF0u);
    Clock().Advance(0xFFFFFFF0u - Clock().NowMs());
    w->ResetLossTime();
    Clock().Advance(40);
    uint32_t before = w->GetFramesRun();
    w->OnIdle();
    EXPECT_EQ(w->GetFramesRun(), before + 1);
    EXPECT_EQ(w->GetFrameTick(), 40);
}

TEST_F(MainWindowTest, NestedPause)
{
    ASSERT_TRUE(InitApp());
    CMainWindow* w = GetMainWindow();
    w->PauseGame(true);
    w->PauseGame(true);
    w->PauseGame(false);
    EXPECT_TRUE(w->IsPaused());
    uint32_t before = w->GetFramesRun();
    Clock().Advance(100);
    w->OnIdle();
    EXPECT_EQ(w->GetFramesRun(), before) << "a paused game moves nothing";
    w->PauseGame(false);
    EXPECT_FALSE(w->IsPaused());
    Clock().Advance(30);
    w->OnIdle();
    EXPECT_EQ(w->GetFramesRun(), before + 1);
}

TEST_F(MainWindowTest, CloseAnsweredNoResumes)
{
    ASSERT_TRUE(InitApp());
    EnterFirstScreen();
    CMainWindow* w = GetMainWindow();
    Dialogs().ScriptAnswer(platform::BoxAnswer::No);
    platform::Get().events->Post(platform::msg::Close);
    ASSERT_TRUE(Pass());
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].text, kQuitQuestion);
    EXPECT_EQ(Dialogs().Records()[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_FALSE(w->IsPaused());
    EXPECT_TRUE(w->GetWnd() && w->GetWnd()->Exists());
    uint32_t before = w->GetFramesRun();
    Clock().Advance(30);
    w->OnIdle();
    EXPECT_EQ(w->GetFramesRun(), before + 1);
}

// A close posted before a frame is due is handled first: no frame runs on a closed game, and the
// settings are written on the way out.
TEST_F(MainWindowTest, CloseAnsweredYesEndsBeforeTheNextFrame)
{
    ASSERT_TRUE(InitApp());
    EnterFirstScreen();
    CMainWindow* w = GetMainWindow();
    w->ResetLossTime();
    uint32_t before = w->GetFramesRun();
    Clock().Advance(30);
    platform::Get().events->Post(platform::msg::Close);
    ASSERT_TRUE(Pass());
    EXPECT_EQ(w->GetFramesRun(), before);
    EXPECT_EQ(w->GetRootFlow(), nullptr);
    EXPECT_EQ(w->GetWnd(), nullptr);
    EXPECT_FALSE(Pass()) << "the quit message follows the destruction";
    EXPECT_EQ(Dialogs().Records().size(), 1u);
    // A headless window has no place on a desktop to keep.
    EXPECT_EQ(Ini("MainWindow", "Pos"), "(none)");
    for (const char* key : {"NoneEffect", "AltAndEnter", "NonePause", "BGMSmallVolume", "AlphaFlip"}) {
        EXPECT_EQ(Ini("System", key), "0") << key;
    }
    EXPECT_EQ(Ini("System", "FrameSpeed"), "1");
    EXPECT_EQ(Ini("System", "SystemSE"), "1");
}

TEST_F(MainWindowTest, ForcedCloseDoesNotAsk)
{
    ASSERT_TRUE(InitApp());
    EnterFirstScreen();
    GetMainWindow()->PostQuit();
    while (Pass()) {}
    EXPECT_TRUE(Dialogs().Records().empty());
}

// A request from outside (a signal, the session ending) closes without the question, even while a
// screen runs, and the shut-down writes the settings; the game ends as a normal end does.
TEST_F(MainWindowTest, TerminateClosesWithoutTheQuestion)
{
    for (uintptr_t from : {uintptr_t{15}, uintptr_t{0}}) {
        SCOPED_TRACE(from);
        unlink((mInstall.native() + "/Novel.ini").c_str());
        ASSERT_TRUE(InitApp());
        EnterFirstScreen();
        platform::Get().events->Post(platform::msg::Terminate, from);
        platform::Message m;
        bool quit = false;
        for (int i = 0; i < 100 && !quit; ++i) {
            while (platform::Get().events->Peek(m)) {
                if (m.id == platform::msg::Quit) {
                    quit = true;
                    break;
                }
                if (GetMainWindow()) GetMainWindow()->SendMsg(m.id, m.wParam, m.lParam);
            }
        }
        ASSERT_TRUE(quit);
        EXPECT_EQ(static_cast<intptr_t>(m.wParam), 0);
        EXPECT_TRUE(Dialogs().Records().empty());
        EXPECT_EQ(Ini("System", "SystemSE"), "1");
        ReleaseApp();
    }
}

// A first scenario that cannot be read: its box, the window closes without the question before
// any frame, and the quit code is the failed start's.
TEST_F(MainWindowTest, FailedStartEndsWithTheFailedStartCode)
{
    ASSERT_EQ(unlink((mInstall.native() + "/PXS/START.PXS").c_str()), 0);
    ASSERT_TRUE(InitApp()) << "the window exists; the game cannot start in it";
    CMainWindow* w = GetMainWindow();
    EXPECT_TRUE(w->IsStartFailed());
    EXPECT_TRUE(w->IsForcedClose());
    EXPECT_EQ(w->GetRootFlow()->GetStartReadError(), SnrReadError::NotFound);
    platform::Message m;
    bool quit = false;
    for (int i = 0; i < 100 && !quit; ++i) {
        if (!platform::Get().events->Peek(m)) continue;
        if (m.id == platform::msg::Quit) {
            quit = true;
        } else if (GetMainWindow()) {
            GetMainWindow()->SendMsg(m.id, m.wParam, m.lParam);
        }
    }
    ASSERT_TRUE(quit);
    EXPECT_EQ(static_cast<intptr_t>(m.wParam), -1);
    EXPECT_EQ(w->GetFramesRun(), 0u);
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].text, kDataReadError);
}

// Settings as the file gives them: numbers parse with "%d"; a bool that does not parse is off.
TEST_F(MainWindowTest, SettingsFromNovelIni)
{
    struct Case {
        const char* frameSpeed;
        int expectSpeed;
        const char* noneEffect;
        bool expectNoneEffect;
        const char* pos;
        int expectLeft;
        int expectTop;
        const char* flags;  // AlphaFlip and BGMSmallVolume
        bool expectFlags;
    };
    const Case cases[] = {
        {"abc", 1, "1", true, "10", 560, 240, "1", true},     // Pos with one number falls back to the centre
        {"0", 1, "abc", false, "10,20", 10, 20, "x", false},  // FrameSpeed below 1 becomes 1
        {"-3", 1, "0", false, "x,5", 560, 240, "0", false},
        {"4", 4, "7", true, " -5,-7", 0, 0, "2", true},           // parsed, then moved wholly onto the desktop
        {"2", 2, "0", false, "1120,480", 1120, 480, "0", false},  // the bottom-right corner of the desktop
        {"2", 2, "0", false, "99999999999,-99999999999", 1120, 0, "0", false},  // beyond int: held, then moved on
    };
    for (const Case& c : cases) {
        std::string ini = mInstall.engine() + "Novel.ini";
        platform::ProfileSetString("System", "FrameSpeed", c.frameSpeed, ini);
        platform::ProfileSetString("System", "NoneEffect", c.noneEffect, ini);
        platform::ProfileSetString("MainWindow", "Pos", c.pos, ini);
        platform::ProfileSetString("System", "AlphaFlip", c.flags, ini);
        platform::ProfileSetString("System", "BGMSmallVolume", c.flags, ini);
        ASSERT_TRUE(InitApp());
        CMainWindow* w = GetMainWindow();
        EXPECT_EQ(w->GetFrameSpeed(), c.expectSpeed) << c.frameSpeed;
        EXPECT_EQ(w->GetNoneEffect(), c.expectNoneEffect) << c.noneEffect;
        EXPECT_EQ(w->GetWindowRect().left, c.expectLeft) << c.pos;
        EXPECT_EQ(w->GetWindowRect().top, c.expectTop) << c.pos;
        EXPECT_EQ(w->GetAlphaFlip(), c.expectFlags) << c.flags;
        EXPECT_EQ(w->GetScreenSurface()->GetAlphaFlip(), c.expectFlags) << "the back buffer presents by it";
        EXPECT_EQ(w->GetBGMSmallVolume(), c.expectFlags) << c.flags;
        w->PostQuit();
        while (Pass()) {}
        EXPECT_EQ(Ini("System", "FrameSpeed"), std::to_string(c.expectSpeed));
        EXPECT_EQ(Ini("System", "AlphaFlip"), c.expectFlags ? "1" : "0");
        EXPECT_EQ(Ini("System", "BGMSmallVolume"), c.expectFlags ? "1" : "0");
        ReleaseApp();
    }
}

// The cursor table: entries 0..255, the pointer follows the selected entry, an entry set while it is
// selected shows at once, and an entry without a cursor hides the pointer until one with a cursor
// is selected again.
TEST_F(MainWindowTest, CursorTable)
{
    ASSERT_TRUE(InitApp());
    CMainWindow* w = GetMainWindow();
    auto& cursors = static_cast<platform::RecordingCursors&>(*platform::Get().cursors);
    auto shownSystem = [&]() -> int {
        const auto* r = platform::RecordingCursors::Describe(cursors.Shown());
        return r && r->system ? static_cast<int>(r->systemId) : -1;
    };
    EXPECT_EQ(shownSystem(), static_cast<int>(platform::SystemCursor::Arrow));

    const uint32_t cross = platform::SystemCursorId(platform::SystemCursor::Cross);
    w->SetCursorListId(3, cross);
    EXPECT_EQ(shownSystem(), static_cast<int>(platform::SystemCursor::Arrow)) << "entry 3 is not selected";
    w->ChangeCursor(3);
    EXPECT_EQ(shownSystem(), static_cast<int>(platform::SystemCursor::Cross));
    w->SetCursorListSystem(3, 5);  // the hand, while selected: shows at once
    EXPECT_EQ(shownSystem(), static_cast<int>(platform::SystemCursor::Hand));

    w->SetCursorList(4, "NOSUCH.CUR");  // cannot be read: no cursor
    w->ChangeCursor(4);
    EXPECT_FALSE(cursors.PointerVisible());
    w->ChangeCursor(3);
    EXPECT_TRUE(cursors.PointerVisible()) << "a hidden pointer comes back";
    EXPECT_EQ(w->GetCurrentCursor(), 3);

    w->ChangeCursor(256);
    w->ChangeCursor(-1);
    EXPECT_EQ(w->GetCurrentCursor(), 3);
    EXPECT_TRUE(w->SetCursorListId(300, cross));
}

// A cursor selected while the mouse of the last poll lies outside the picture is neither applied
// nor remembered. The picture's pixels are x 0..799 and y 0..599: a mouse at x = 800 is outside.
TEST_F(MainWindowTest, CursorChangesOnlyOverThePicture)
{
    ASSERT_TRUE(InitApp());
    Settle();
    CMainWindow* w = GetMainWindow();
    auto& input = static_cast<platform::ScriptedInput&>(*platform::Get().input);
    Clock().Advance(600);  // past the dead time after start-up
    w->SetCursorListId(3, platform::SystemCursorId(platform::SystemCursor::Cross));
    struct Case {
        int x, y;
        bool applied;
    };
    const Case cases[] = {
        {0, 0, true},      {799, 599, true},  {400, 300, true}, {800, 300, false},
        {400, 600, false}, {800, 600, false}, {-1, 300, false}, {400, -1, false},
    };
    for (const Case& c : cases) {
        input.SetPointerClient(100, 100);
        w->GetInput()->Poll();
        w->ChangeCursor(0);
        ASSERT_EQ(w->GetCurrentCursor(), 0);
        input.SetPointerClient(c.x, c.y);
        w->GetInput()->Poll();
        w->ChangeCursor(3);
        EXPECT_EQ(w->GetCurrentCursor(), c.applied ? 3 : 0) << c.x << ", " << c.y;
    }
}

// Window play needs a desktop of 850x650 at 16 bits or more; full screen is the desktop's own mode
// with the picture scaled onto it, so it exists at 16 bits or more.
TEST_F(MainWindowTest, DisplayProbe)
{
    struct Case {
        int width, height, bits;
        bool starts;
        bool fullScreen;
    };
    const Case cases[] = {
        {1920, 1080, 32, true, false}, {850, 650, 16, true, false},  {849, 650, 32, true, true},
        {800, 600, 24, true, true},    {1024, 768, 8, false, false},
    };
    for (const Case& c : cases) {
        auto& window = static_cast<platform::HeadlessWindow&>(*platform::Get().window);
        window.SetDesktop(platform::Rect{0, 0, c.width, c.height}, c.bits);
        ASSERT_EQ(InitApp(), c.starts) << c.width << "x" << c.height << "x" << c.bits;
        if (c.starts) {
            EXPECT_EQ(GetMainWindow()->IsFullScreen(), c.fullScreen) << c.width << "x" << c.height;
            EXPECT_EQ(window.IsFullScreen(), c.fullScreen);
            GetMainWindow()->PostQuit();
            while (Pass()) {}
        }
        ReleaseApp();
    }
}

// The display message switches the display; the mouse maps to the picture in both modes.
TEST_F(MainWindowTest, DisplaySwitchAndMouseMapping)
{
    ASSERT_TRUE(InitApp());
    Settle();
    CMainWindow* w = GetMainWindow();
    auto& input = static_cast<platform::ScriptedInput&>(*platform::Get().input);
    Clock().Advance(600);  // past the dead time after start-up
    auto pollAt = [&](int cx, int cy) {
        input.SetPointerClient(cx, cy);
        w->GetInput()->Poll();
        return std::make_pair(w->GetInput()->GetMouseX(), w->GetInput()->GetMouseY());
    };
    EXPECT_EQ(pollAt(100, 200), std::make_pair(100, 200));
    w->SendMsg(CMainWindow::kMsgSetDisplayMode, 1, 0);
    EXPECT_TRUE(w->IsFullScreen());
    // The 1920x1080 desktop shows the picture 1440x1080 wide, from x = 240.
    EXPECT_EQ(pollAt(960, 540), std::make_pair(400, 300));
    EXPECT_EQ(pollAt(240, 0), std::make_pair(0, 0));
    EXPECT_EQ(pollAt(1679, 1079), std::make_pair(799, 599));
    EXPECT_LT(pollAt(100, 540).first, 0) << "the bar left of the picture is outside it";
    w->SendMsg(CMainWindow::kMsgSetDisplayMode, 0, 0);
    EXPECT_FALSE(w->IsFullScreen());
    EXPECT_EQ(pollAt(960, 540), std::make_pair(960, 540));
}

// Alt+Enter switches the display only when AltAndEnter is on, and that frame moves nothing.
TEST_F(MainWindowTest, AltEnter)
{
    for (bool enabled : {false, true}) {
        platform::ProfileSetString("System", "AltAndEnter", enabled ? "1" : "0", mInstall.engine() + "Novel.ini");
        ASSERT_TRUE(InitApp());
        Settle();
        CMainWindow* w = GetMainWindow();
        auto& input = static_cast<platform::ScriptedInput&>(*platform::Get().input);
        Clock().Advance(600);  // past the dead time after start-up
        w->ResetLossTime();
        Clock().Advance(30);
        w->OnIdle();
        input.SetKey(platform::key::Menu, true);
        input.SetKey(platform::key::LMenu, true);
        input.SetKey(platform::key::Return, true);
        Clock().Advance(30);
        w->OnIdle();
        EXPECT_EQ(w->IsFullScreen(), enabled);
        input.SetKey(platform::key::Return, false);
        input.SetKey(platform::key::Menu, false);
        input.SetKey(platform::key::LMenu, false);
        w->PostQuit();
        while (Pass()) {}
        ReleaseApp();
        GameInstall::InstallPlatform();
    }
}

// Losing the focus in full screen leaves it and minimises; the next activation returns to it.
// Without NonePause an inactive game draws but does not move.
TEST_F(MainWindowTest, ActivationLeavesAndRestoresFullScreen)
{
    ASSERT_TRUE(InitApp());
    Settle();
    CMainWindow* w = GetMainWindow();
    auto& window = static_cast<platform::HeadlessWindow&>(*platform::Get().window);
    w->SendMsg(platform::msg::ActivateApp, 1, 0);
    w->SendMsg(platform::msg::Activate, platform::ActiveOn, 0);
    EXPECT_TRUE(w->IsRunning());
    EXPECT_FALSE(window.IsTextInputOn()) << "no input method while the game is active";
    w->SendMsg(CMainWindow::kMsgSetDisplayMode, 1, 0);
    w->SendMsg(platform::msg::Activate, platform::ActiveNone, 0);
    w->SendMsg(platform::msg::ActivateApp, 0, 0);
    EXPECT_FALSE(w->IsFullScreen());
    EXPECT_TRUE(window.IsMinimised());
    EXPECT_FALSE(w->IsRunning());
    EXPECT_TRUE(window.IsTextInputOn());
    window.Raise();
    w->SendMsg(platform::msg::ActivateApp, 1, 0);
    w->SendMsg(platform::msg::Activate, platform::ActiveOn, 0);
    EXPECT_TRUE(w->IsFullScreen());
    EXPECT_TRUE(w->IsRunning());
}

// The seed is taken from the local time in 32-bit arithmetic; the end of the year overflows it.
TEST_F(MainWindowTest, SeedsTheGeneratorFromTheLocalTime)
{
    Clock().SetLocal(platform::LocalTime{2026, 12, 31, 23, 59, 59, 999});
    ASSERT_TRUE(InitApp());
    // ((((12*30+31)*24+23)*60+59)*60+59)*1000+999 = 33868799999, modulo 2^32.
    EXPECT_EQ(GameRandSeed(), 3804028927u);
}

TEST_F(MainWindowTest, OverlongInstallFolderFailsWithAMessage)
{
    std::string folder = "\\" + std::string(300, 'a') + "\\";
    platform::RegistrySetString(platform::RegistryRoot::CurrentUser, "SOFTWARE\\pelorus", "InstPath", folder);
    EXPECT_FALSE(InitApp());
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].icon, platform::BoxIcon::Error);
    EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST(AddBackslash, WalksDoubleByteCharacters)
{
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},
        {"\\games\\mira", "\\games\\mira\\"},
        {"\\games\\mira\\", "\\games\\mira\\"},
        {"\\games\\\x95\x5C", "\\games\\\x95\x5C\\"},  // "表": its trail byte is no backslash
        {"\\\x83\x5C\\", "\\\x83\x5C\\"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        AddBackslash(s);
        EXPECT_EQ(s, c.out);
    }
}

}  // namespace
