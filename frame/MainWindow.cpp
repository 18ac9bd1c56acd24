#include "frame/MainWindow.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/DataSourceId.h"
#include "base/ExecLog.h"
#include "base/Input.h"
#include "base/SystemTexts.h"
#include "frame/App.h"
#include "frame/ScreenKinds.h"
#include "frame/WindowPlacement.h"
#include "graphics/ScreenSurface.h"
#include "graphics/SpriteCache.h"
#include "interpreter/DIBSnrScreen.h"
#include "platform/FileSystem.h"
#include "platform/Geometry.h"
#include "platform/Profile.h"
#include "platform/Services.h"
#include "scenario/SaveData.h"
#include "screens/DIBBaseScreen.h"
#include "screens/DIBConfScreen.h"
#include "screens/DIBMesWnd.h"
#include "screens/DIBOmakeScreen.h"
#include "screens/DIBOptionScreen.h"
#include "screens/DIBSaveLoadScreen.h"
#include "screens/DIBTitleScreen.h"
#include "screens/RootFlow.h"

namespace {

constexpr char kSectionSystem[] = "System";
constexpr char kSectionMainWindow[] = "MainWindow";

// Settings are numbers written with "%d". A number at *text (after blanks) is read and text moved
// past it; a number beyond int's range is held at its end. A text that does not start with one does
// not parse.
bool ParseLeadingInt(const char*& text, int& value)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text) return false;
    text = end;
    value = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
    return true;
}

bool ParseInt(const std::string& text, int& value)
{
    const char* p = text.c_str();
    return ParseLeadingInt(p, value);
}

int ReadIniInt(const char* section, const char* key, const char* def, int fallback)
{
    int v = fallback;
    ParseInt(platform::ProfileGetString(section, key, def, GetIniPath()), v);
    return v;
}

bool ReadIniBool(const char* section, const char* key, const char* def)
{
    int v = 0;
    if (!ParseInt(platform::ProfileGetString(section, key, def, GetIniPath()), v)) return false;
    return v != 0;
}

void WriteIniInt(const char* section, const char* key, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    platform::ProfileSetString(section, key, text, GetIniPath());
}

}  // namespace

CMainWindow::CMainWindow()
    // The services this window implements itself and what it owns from the start; Create fills in
    // the others as it makes them.
    : mScreenServices{.errors = this,
                      .clock = this,
                      .sources = this,
                      .sound = this,
                      .cursor = this,
                      .options = this,
                      .factory = &mScreenFactory,
                      .setups = &mScreenSetups,
                      .debug = &mDebugPlugin,
                      .close = this,
                      .display = this}
{
    RegisterScreenKinds(mScreenFactory);
}

CMainWindow::~CMainWindow()
{
    // The services go when the window is destroyed; a window that never got that far (start-up
    // failed) frees what it made here, in the same order.
    EndGame();
    DeleteServices();
}

void CMainWindow::DeleteServices()
{
    AddExecLog("CMainWindow::DeleteServices");
    // The configuration save file is written before this (OnDestroy); then the game state.
    mScreenServices.game = nullptr;
    mpSaveData.reset();
    // The movie, voice, music and effect players, then the sound device.
    DeleteMediaServices();
    // Input, the back buffer, the image cache, then the data sources, DATA to VOICE.
    mScreenServices.input = nullptr;
    mpInput.reset();
    mScreenServices.backBuffer = nullptr;
    mpScreenSurface.reset();
    mScreenServices.images = nullptr;
    mpSpriteCache.reset();
    for (std::unique_ptr<CFileJoin>& source : mpFileJoin) source.reset();
    ForgetCursors();
}

void CMainWindow::ReadWindowPos(int& x, int& y)
{
    AddExecLog("CMainWindow::ReadWindowPos");
    platform::Rect desktop = platform::Get().window->GetDesktopRect();
    // The centred position; divisions truncate toward zero.
    x = (desktop.Width() - platform::kPictureWidth) / 2 + desktop.left;
    y = (desktop.Height() - platform::kPictureHeight) / 2 + desktop.top;
    std::string pos = platform::ProfileGetString(kSectionMainWindow, "Pos", "", GetIniPath());
    int px = 0, py = 0;
    const char* p = pos.c_str();
    if (ParseLeadingInt(p, px) && *p++ == ',' && ParseLeadingInt(p, py)) {
        // Any number parses; the window's corners must still be numbers. The place is brought onto
        // a display once the window exists.
        x = std::clamp(px, -32768, 32767);
        y = std::clamp(py, -32768, 32767);
    }
}

bool CMainWindow::Create()
{
    AddExecLog("CMainWindow::Create");
    platform::Services& services = platform::Get();

    // 1. There is no component system to start here.
    // 2. Window position.
    int x = 0, y = 0;
    ReadWindowPos(x, y);
    mWindowRect = platform::Rect{x, y, x + platform::kPictureWidth, y + platform::kPictureHeight};

    // 3. Settings.
    ReadSystemIni();

    // 4. The six data sources.
    for (int i = 0; i < DS_COUNT; ++i) {
        mpFileJoin[i] = std::make_unique<CFileJoin>();
        if (!mpFileJoin[i]->Initialize(GetInstallFolder().c_str(), kDataSources[i].name, kDataSources[i].ext)) {
            const std::string& folder = GetInstallFolder();
            std::fprintf(stderr, "game: cannot start: the data source %s in %s: %s\n", kDataSources[i].name,
                         platform::NativePath(folder).value_or(folder).c_str(), mpFileJoin[i]->GetLastError().c_str());
            ErrorMsg(kFileJoinError, kDataSources[i].name);
            return false;
        }
    }

    // 5. The game state; it reads the gallery lists (its result is not tested).
    mpSaveData = std::make_unique<CSaveData>(mpFileJoin[DS_PXS].get());
    mpSaveData->SetSaveFolder(GetInstallFolder());
    mpSaveData->Initialize();
    mScreenServices.game = mpSaveData.get();
    // A slot is loadable only with a work block the scenario screen can resume from.
    mpSaveData->SetSaveWorkCheck(
        [this](const uint8_t* work, uint32_t size) { return CDIBSnrScreen::CheckWork(mScreenServices, work, size); });

    // 6. The display probe, which may change the player's choice of display.
    if (!ProbeDisplay()) return false;

    // 7. The window, its client area 800x600 with its outer corner at Pos.
    if (!CreateWnd(kGameTitle, x, y, platform::kPictureWidth, platform::kPictureHeight)) return false;
    mWnd->MoveOuter(x, y);
    // A saved place that would hide the window (a monitor since unplugged, a smaller desktop) is
    // brought onto a display.
    const platform::Rect outer = mWnd->GetOuterRect();
    const platform::Rect kept = KeepOnDisplay(outer, mWnd->GetDisplayRects());
    if (kept.left != outer.left || kept.top != outer.top) mWnd->MoveOuter(kept.left, kept.top);
    mWindowRect = mWnd->GetOuterRect();

    // 8. The image cache, over the PXF source.
    mpSpriteCache = std::make_unique<CSpriteCache>();
    if (!mpSpriteCache->Initialize(mpFileJoin[DS_PXF].get())) return false;
    mpSaveData->SetImageCache(mpSpriteCache.get());
    mScreenServices.images = mpSpriteCache.get();
    // 9. The back buffer, presented into this window.
    mpScreenSurface = std::make_unique<CScreenSurface>();
    if (!mpScreenSurface->Initialize(mWnd)) return false;
    mpScreenSurface->SetAlphaFlip(mAlphaFlip);
    mScreenServices.backBuffer = mpScreenSurface.get();
    // 10. Input.
    mpInput = std::make_unique<CInput>();
    if (!mpInput->Initialize(mWnd, mpFileJoin[DS_DATA].get())) return false;
    mScreenServices.input = mpInput.get();
    // 11-15. Sound and video.
    if (!CreateMediaServices()) return false;
    // 16. Every cursor entry the system arrow; cursor 0 selected.
    InitCursors();

    // 17. Full screen when the player chose it.
    if (mFullScreen) SetDisplayMode(1, 0);

    // 18. The screen manager and the first screen; the outcome does not fail start-up.
    StartGame();

    // 19. Show the window.
    mWnd->Show();

    // 20. The debugger plug-in.
    int attach = ReadIniInt(kSectionMainWindow, "DebugWndAttach", "0", 0);
    if (mDebugPlugin.Load(GetInstallFolder())) mDebugPlugin.Initialize(attach != 0 ? mWnd : nullptr);
    (void)services;
    return true;
}

bool CMainWindow::ProbeDisplay()
{
    AddExecLog("CMainWindow::ProbeDisplay");
    int width = 0, height = 0, bits = 0, refresh = 0;
    if (!platform::Get().window->GetDesktopMode(width, height, bits, refresh)) return false;
    mWindowPlayPossible = width >= 850 && height >= 650 && bits >= 16;
    // Full screen is an 800x600 picture scaled onto the desktop at its own depth and refresh rate,
    // so the mode exists whenever the desktop has 16 bits or more.
    mFullScreenModeFound = bits >= 16;
    if (!mFullScreenModeFound && !mWindowPlayPossible) return false;
    uint8_t& option = mpSaveData->ConfigData.fullScreen;
    if (option && !mFullScreenModeFound) option = 0;
    if (!option && !mWindowPlayPossible) option = 1;
    mFullScreen = option != 0;
    return true;
}

std::unique_ptr<CDIBBaseScreen> CMainWindow::GetStartGameScreen()
{
    AddExecLog("CMainWindow::GetStartGameScreen");
    // The screens' setup readers, in their order (their results are not tested); then the title
    // screen is made, its opening first.
    CFileJoin* scenarios = mpFileJoin[DS_PXS].get();
    CDIBTitleScreen::SetupStatic(mScreenSetups.title, scenarios);
    CDIBConfScreen::SetupStatic(mScreenSetups.conf, scenarios);
    CDIBOptionScreen::SetupStatic(mScreenSetups.option, scenarios);
    CDIBSaveLoadScreen::SetupStatic(mScreenSetups.saveLoad, scenarios);
    CDIBOmakeScreen::SetupStatic(mScreenSetups.omake, scenarios);
    CDIBMesWnd::SetupStatic(mScreenSetups.mesWnd, scenarios);
    if (!GetStartScenario().empty()) {
        // A new game of the named scenario, as the title's Start begins one.
        mpSaveData->sceneReplay = 0;
        const SnrScreenParam start = CDIBTitleScreen::MakeStartParam(mScreenSetups.title, GetStartScenario().c_str());
        return mScreenFactory.Create(ScreenKind::Scenario, mScreenServices, nullptr, start);
    }
    return mScreenFactory.Create(ScreenKind::Title, mScreenServices, nullptr, TitleScreenParam{});
}

void CMainWindow::StartGame()
{
    AddExecLog("CMainWindow::StartGame");
    mpRootFlow = std::make_unique<CRootFlow>(mScreenServices);
    mScreenServices.flow = mpRootFlow.get();
    mpRootFlow->SetMusic(mpFlowMusic.get());
    if (!mpRootFlow->Initialize()) {
        // The player saw the box; whoever started the game learns which file and why.
        const SnrReadError error = mpRootFlow->GetStartReadError();
        if (error != SnrReadError::None) {
            const std::string source = GetInstallFolder() + kDataSources[DS_PXS].name;
            std::fprintf(stderr, "game: cannot start: the first scenario START%s in %s: %s\n", kDataSources[DS_PXS].ext,
                         platform::NativePath(source).value_or(source).c_str(), DescribeSnrReadError(error));
        } else {
            std::fprintf(stderr, "game: cannot start: the screen manager cannot be made\n");
        }
        FailStart();
        return;
    }
    std::unique_ptr<CDIBBaseScreen> first = GetStartGameScreen();
    if (!first) {
        std::fprintf(stderr, "game: cannot start: the first screen cannot be made\n");
        FailStart();
        return;
    }
    OverlapParam effect;
    first->GetCallEffectParam(&effect);
    if (effect.type == 0) {
        effect.type = 1;
        effect.timed.duration = 1;
    }
    mpRootFlow->ChangeScreen(&effect, nullptr, nullptr, std::move(first), false);
    mRunning = true;
    mFrameStart = platform::Get().clock->NowMs();
}

void CMainWindow::FailStart()
{
    AddExecLog("CMainWindow::FailStart");
    // The window closes without the question before any frame runs, and the game ends as a failed
    // start does.
    mStartFailed = true;
    mForcedClose = true;
    PostMsg(platform::msg::Close);
}

void CMainWindow::EndGame()
{
    AddExecLog("CMainWindow::EndGame");
    mpRootFlow.reset();
    mScreenServices.flow = nullptr;
}

void CMainWindow::PostQuit()
{
    AddExecLog("CMainWindow::PostQuit");
    mForcedClose = true;
    PostMsg(platform::msg::Close);
}

void CMainWindow::ReadSystemIni()
{
    AddExecLog("CMainWindow::ReadSystemIni");
    mNoneEffect = ReadIniBool(kSectionSystem, "NoneEffect", "0");
    mFrameSpeed = ReadIniInt(kSectionSystem, "FrameSpeed", "1", mFrameSpeed);
    if (mFrameSpeed < 1) mFrameSpeed = 1;
    mAltAndEnter = ReadIniBool(kSectionSystem, "AltAndEnter", "0");
    mSystemSE = ReadIniBool(kSectionSystem, "SystemSE", "1");
    mNonePause = ReadIniBool(kSectionSystem, "NonePause", "0");
    mBGMSmallVolume = ReadIniBool(kSectionSystem, "BGMSmallVolume", "0");
    mAlphaFlip = ReadIniBool(kSectionSystem, "AlphaFlip", "0");
}

void CMainWindow::WriteSystemIni()
{
    AddExecLog("CMainWindow::WriteSystemIni");
    WriteIniInt(kSectionSystem, "NoneEffect", mNoneEffect ? 1 : 0);
    WriteIniInt(kSectionSystem, "FrameSpeed", mFrameSpeed);
    WriteIniInt(kSectionSystem, "AltAndEnter", mAltAndEnter ? 1 : 0);
    WriteIniInt(kSectionSystem, "SystemSE", mSystemSE ? 1 : 0);
    WriteIniInt(kSectionSystem, "NonePause", mNonePause ? 1 : 0);
    WriteIniInt(kSectionSystem, "BGMSmallVolume", mBGMSmallVolume ? 1 : 0);
    WriteIniInt(kSectionSystem, "AlphaFlip", mAlphaFlip ? 1 : 0);
}

bool CMainWindow::MouseOutsidePicture() const
{
    if (!mpInput) return false;
    return !platform::InPicture(mpInput->GetMouseX(), mpInput->GetMouseY());
}

intptr_t CMainWindow::WndProc(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CMainWindow::WndProc");
    if (msg == kMsgSetDisplayMode) return SetDisplayMode(wParam, lParam);
    if (msg == kMsgShowCursor) return OnShowCursor(wParam);
    if (msg == platform::msg::Terminate) return OnTerminate(wParam);
    return CAppBaseWindow::WndProc(msg, wParam, lParam);
}

intptr_t CMainWindow::OnClose()
{
    AddExecLog("CMainWindow::OnClose");
    if (!mForcedClose && mpRootFlow && mpRootFlow->HasCurrentScreen()) {
        PauseGame(true);
        bool leftFullScreen = false;
        if (mFullScreen) {
            ChangeActivate(false);
            leftFullScreen = true;
        }
        platform::BoxAnswer answer = platform::Get().dialogs->MessageBox(
            kQuitQuestion, kGameTitle, platform::BoxIcon::Question, platform::BoxButtons::YesNo);
        if (answer != platform::BoxAnswer::Yes) {
            // Shown again, the window is activated and returns to full screen.
            if (leftFullScreen && mWnd) mWnd->Raise();
            PauseGame(false);
            return 0;
        }
        EndGame();
    }
    return CAppBaseWindow::OnClose();
}

intptr_t CMainWindow::OnTerminate(uintptr_t signal)
{
    AddExecLog("CMainWindow::OnTerminate");
    // Asked from outside the game (a signal, the session ending): nobody may be there to answer the
    // question, so this is the close that does not ask, and the game ends in its usual order.
    if (signal != 0) {
        std::fprintf(stderr, "game: signal %u received: ending without the question\n", static_cast<unsigned>(signal));
    } else {
        std::fprintf(stderr, "game: asked to end by the window system: ending without the question\n");
    }
    PostQuit();
    return 0;
}

intptr_t CMainWindow::OnDestroy()
{
    AddExecLog("CMainWindow::OnDestroy");
    // 1. The plug-in goes first.
    if (mDebugPlugin.IsLoaded()) {
        mDebugPlugin.Release();
        mDebugPlugin.Free();
    }
    // 2. Any screens left.
    EndGame();
    // 3. Window position and settings. A headless window has no place on a real desktop, so it
    // leaves the one a real run saved.
    if (!platform::Get().headless) {
        char pos[32];
        std::snprintf(pos, sizeof pos, "%d,%d", mWindowRect.left, mWindowRect.top);
        platform::ProfileSetString(kSectionMainWindow, "Pos", pos, GetIniPath());
    }
    WriteSystemIni();
    // 4. The configuration save file (not reported when it cannot be written), then 4-8: the game
    // state, the players, input, the back buffer, the image cache, the data sources and the
    // cursors.
    if (mpSaveData) mpSaveData->SaveConfig();
    DeleteServices();
    // 9. End the message loop; a start that failed is no success.
    platform::Get().events->PostQuit(mStartFailed ? -1 : 0);
    return CAppBaseWindow::OnDestroy();
}

intptr_t CMainWindow::OnMove(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CMainWindow::OnMove");
    if (!mFullScreen && mWnd && !mWnd->IsMinimised()) mWindowRect = mWnd->GetOuterRect();
    return CAppBaseWindow::OnMove(wParam, lParam);
}

intptr_t CMainWindow::OnMouseWheel(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CMainWindow::OnMouseWheel");
    if (mpInput) {
        mpInput->OnMouseWheel(static_cast<uint16_t>(wParam & 0xFFFF),
                              static_cast<int16_t>(static_cast<uint16_t>((wParam >> 16) & 0xFFFF)),
                              platform::Point{platform::PointX(lParam), platform::PointY(lParam)});
    }
    return CAppBaseWindow::OnMouseWheel(wParam, lParam);
}

intptr_t CMainWindow::OnSysCommand(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CMainWindow::OnSysCommand");
    // No screen saver while the game runs.
    if (wParam == platform::SysCommandScreenSave) return 0;
    return CAppBaseWindow::OnSysCommand(wParam, lParam);
}

intptr_t CMainWindow::OnSysChar(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CMainWindow::OnSysChar");
    // Alt+Enter is the display switch's, not the window menu's.
    if (wParam == 13) return 0;
    return CAppBaseWindow::OnSysChar(wParam, lParam);
}
