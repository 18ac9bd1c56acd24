// The frame function of the main window: pacing, the frame tick, pause and the paint handlers.
#include "base/ExecLog.h"
#include "base/Input.h"
#include "frame/MainWindow.h"
#include "graphics/ScreenSurface.h"
#include "platform/Services.h"
#include "scenario/SaveData.h"
#include "screens/RootFlow.h"

namespace {
constexpr int kFramePeriod = 30;
// A late frame carries at most this much lateness in its tick; anything later is dropped.
constexpr int kMaxLostTime = 30;
}  // namespace

void CMainWindow::OnIdle()
{
    AddExecLog("CMainWindow::OnIdle");
    if (!mpRootFlow) return;
    platform::Clock& clock = *platform::Get().clock;

    // Signed difference of two wrapping millisecond readings.
    int32_t elapsed = static_cast<int32_t>(clock.NowMs() - mFrameStart);
    // A full-screen movie in image mode runs a frame on every pass: its Draw waits for the movie's
    // next frame, so the movie sets the pace.
    const bool movieRate = MovieSetsFrameRate();
    if (elapsed < kFramePeriod && !movieRate) {
        // Not due yet: sleep the rest of the period (messages still end the sleep) rather than
        // letting the message loop spin until it is.
        if (elapsed >= 0) platform::Get().events->Wait(static_cast<uint32_t>(kFramePeriod - elapsed));
        PumpSound();
        return;
    }
    mLostTime = elapsed < kFramePeriod ? 0 : elapsed - kFramePeriod;
    if (mLostTime > kMaxLostTime) mLostTime = kMaxLostTime;
    mFrameTick = kFramePeriod + mLostTime;
    mFrameStart = clock.NowMs();

    if (!mPaused) {
        mpInput->Poll();
        const bool alt = mpInput->GetKey(platform::key::LMenu).down || mpInput->GetKey(platform::key::RMenu).down;
        if (mAltAndEnter && alt && mpInput->GetKey(platform::key::Return).pressed) {
            // The frame that sees Alt+Enter switches the display and moves nothing; the player's
            // options take the new mode.
            SendMsg(0x600, mFullScreen ? 0 : 1, 0);
            if (mpSaveData) mpSaveData->ConfigData.fullScreen = mFullScreen ? 1 : 0;
            ++mFramesRun;
            WaitForNextFrame();
            return;
        }
        mpScreenSurface->NextFrame(mFrameTick);
        MoveMediaServices(mFrameTick);
        if (mRunning) {
            mpRootFlow->Move();
            if (mRunning && mpRootFlow) mpScreenSurface->BuildRgnData();
        }
        if (mpRootFlow) mpRootFlow->Draw(mpScreenSurface->GetImage());
        if (!DrawMovie()) mpScreenSurface->Present();
        ++mFramesRun;
    }
    // The movie's next frame is the wait. In window mode, or while the movie rests, the period is.
    if (MovieSetsFrameRate()) return;
    WaitForNextFrame();
}

void CMainWindow::WaitForNextFrame()
{
    uint32_t spent = platform::Get().clock->NowMs() - mFrameStart;
    if (spent < static_cast<uint32_t>(kFramePeriod)) {
        platform::Get().events->Wait(static_cast<uint32_t>(kFramePeriod) - spent);
    }
    PumpSound();
}

void CMainWindow::PauseGame(bool pause)
{
    AddExecLog("CMainWindow::PauseGame");
    if (pause) {
        if (++mPauseCount > 1) return;
    } else {
        if (--mPauseCount > 0) return;
    }
    PausePlayers(pause);
    mPaused = pause;
    mFrameStart = platform::Get().clock->NowMs();
}

void CMainWindow::ResetLossTime()
{
    AddExecLog("CMainWindow::ResetLossTime");
    mLostTime = 0;
    mFrameStart = platform::Get().clock->NowMs();
}

intptr_t CMainWindow::OnPaint(uintptr_t wParam)
{
    AddExecLog("CMainWindow::OnPaint");
    if (PaintMovie()) return 0;
    if (!mpScreenSurface) return CAppBaseWindow::OnPaint(wParam);
    mpScreenSurface->Present();
    return 0;
}

intptr_t CMainWindow::OnEraseBkGnd(uintptr_t)
{
    AddExecLog("CMainWindow::OnEraseBkGnd");
    // The whole picture is presented again instead of erasing.
    if (mpScreenSurface) mpScreenSurface->AddAll();
    return 0;
}
