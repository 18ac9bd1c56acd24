/*
 * Times the opening and closing of a window by the frame clock. Open and Close set the same three
 * fields (elapsed time, direction, running flag) and take the controls' input away; Move then adds
 * each frame's tick until the duration is reached. Only a finished opening gives the input back,
 * so a closed window's controls stay without it.
 */
#include "screens/DIBBaseWnd.h"

#include <algorithm>

#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "screens/ScreenServices.h"

CDIBBaseWnd::CDIBBaseWnd(ScreenServices& services, CBaseGame* parent) : CBaseGame(services, parent) {}

void CDIBBaseWnd::Move()
{
    AddExecLog("CDIBBaseWnd::Move");
    MoveOpenClose();
}

void CDIBBaseWnd::Open(bool animate)
{
    AddExecLog("CDIBBaseWnd::Open");
    mElapsed = 0;
    mOpening = 1;
    mMoving = animate;
    if (!animate) mElapsed = mDuration;
    SetAllCtrlInput(false);
}

void CDIBBaseWnd::Close(bool animate)
{
    AddExecLog("CDIBBaseWnd::Close");
    mElapsed = 0;
    mOpening = 0;
    mMoving = animate;
    if (!animate) mElapsed = mDuration;
    SetAllCtrlInput(false);
}

void CDIBBaseWnd::Blt(CDIBImage*) { AddExecLog("CDIBBaseWnd::Blt"); }

void CDIBBaseWnd::MoveOpenClose()
{
    AddExecLog("CDIBBaseWnd::MoveOpenClose");
    if (!mMoving) return;
    if (mElapsed < mDuration) {
        // The frame that reaches the duration ends here; the controls get their input on the next.
        int64_t elapsed = int64_t{mElapsed} + Services().clock->GetFrameTick();
        // Summed in 64 bits so that a large tick cannot overflow before the cap: 190 of 200 plus a
        // tick of 16 gives 200, not 206.
        mElapsed = static_cast<int32_t>(std::min<int64_t>(elapsed, mDuration));
        return;
    }
    if (mOpening) SetAllCtrlInput(true);
    mMoving = 0;
}

bool CDIBBaseWnd::IsOpen() { return mOpening != 0; }

bool CDIBBaseWnd::IsMoveOpenClose() { return mMoving != 0; }
