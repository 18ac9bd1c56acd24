/*
 * Asks the clock anew on every call; no tick is stored.
 */
#include "scenario/VVramServices.h"

#include "base/ExecLog.h"
#include "base/FrameClock.h"

int VVramServices::FrameTick() const
{
    AddExecLog("VVramServices::FrameTick");
    return clock != nullptr ? clock->GetFrameTick() : 0;
}
