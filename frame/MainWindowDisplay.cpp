// Display modes and activation of the main window. Full screen is the desktop's own mode with the
// 800x600 picture scaled onto it, so no display mode is ever changed and the desktop needs no
// restoring; the window system's taskbar and other windows are left as they are.
#include "base/ExecLog.h"
#include "base/Input.h"
#include "frame/MainWindow.h"
#include "graphics/ScreenSurface.h"
#include "platform/Services.h"

intptr_t CMainWindow::SetDisplayMode(uintptr_t mode, intptr_t)
{
    AddExecLog("CMainWindow::SetDisplayMode");
    if (mode == 1) {
        if (mDisplayState != 1 && mWnd) mWnd->SetFullScreen(true);
        mDisplayState = 1;
        mFullScreen = true;
    } else {
        if (mDisplayState != 0 && mWnd) mWnd->SetFullScreen(false);
        mDisplayState = 0;
        mFullScreen = false;
        if (mWnd) mWnd->MoveOuter(mWindowRect.left, mWindowRect.top);
    }
    return 0;
}

void CMainWindow::ChangeActivate(bool active)
{
    AddExecLog("CMainWindow::ChangeActivate");
    if (active) {
        if (mActivationApplied == 0) return;
        if (mLeftFullScreen) {
            SetDisplayMode(1, 0);
            mLeftFullScreen = false;
        }
        // No input method while the game has the keyboard.
        if (mWnd) mWnd->SetTextInput(false);
        mActivationApplied = 0;
    } else {
        if (mActivationApplied == 1) return;
        if (mFullScreen) {
            SetDisplayMode(0, 0);
            if (mWnd) mWnd->Minimise();
            mLeftFullScreen = true;
        }
        if (mWnd) mWnd->SetTextInput(true);
        mActivationApplied = 1;
    }
}

intptr_t CMainWindow::OnActivate(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CMainWindow::OnActivate");
    intptr_t result = CAppBaseWindow::OnActivate(wParam, lParam);
    uintptr_t state = wParam & 0xFFFF;
    bool minimised = ((wParam >> 16) & 0xFFFF) != 0;
    bool active = state != platform::ActiveNone && !minimised;
    if (active != mLastActive) {
        // Input forgets what it saw and ignores the first moments after activation; the whole picture
        // is presented again; the players pause or resume unless NonePause keeps them going.
        if (mpInput) {
            mpInput->Clear();
            mpInput->SetActive(active);
            if (active) mpInput->SetActivateTime(platform::Get().clock->NowMs());
        }
        if (mpScreenSurface) mpScreenSurface->AddAll();
        if (!mNonePause) PauseServices(!active);
    }
    if (state == platform::ActiveNone) {
        mWindowActive = false;
        if (!mAppActive) ChangeActivate(false);
    } else if (!minimised) {
        mWindowActive = true;
        if (mAppActive) ChangeActivate(true);
    }
    mLastActive = active;
    if (!mNonePause) mRunning = active;
    return result;
}

intptr_t CMainWindow::OnActivateApp(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CMainWindow::OnActivateApp");
    intptr_t result = CAppBaseWindow::OnActivateApp(wParam, lParam);
    if (wParam != 0) {
        mAppActive = true;
        if (mWindowActive) ChangeActivate(true);
    } else {
        mAppActive = false;
        if (!mWindowActive) ChangeActivate(false);
    }
    return result;
}

void CMainWindow::PauseServices(bool pause)
{
    AddExecLog("CMainWindow::PauseServices");
    PausePlayersOnActivation(pause);
}
