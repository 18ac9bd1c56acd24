/*
 * Keeps a linear fade as a kind, a duration and elapsed milliseconds; Scale works the level out
 * afresh from these at each call.
 */
#include "media/VolumeFade.h"

#include <algorithm>

#include "base/ExecLog.h"

void CVolumeFade::Start(int mode, uint32_t ms)
{
    AddExecLog("CVolumeFade::Start");
    mElapsed = 0;
    mMode = ms > 0 ? mode : kNone;
    mDuration = ms;
}

void CVolumeFade::Clear()
{
    AddExecLog("CVolumeFade::Clear");
    mMode = kNone;
    mDuration = 0;
    mElapsed = 0;
}

int64_t CVolumeFade::Scale(int64_t base) const
{
    AddExecLog("CVolumeFade::Scale");
    const int64_t duration = std::max<uint32_t>(mDuration, 1);
    if (mMode == kIn) return base * mElapsed / duration;
    if (mMode == kOut) return base - base * mElapsed / duration;
    return base;
}

int CVolumeFade::Advance(uint32_t ms)
{
    AddExecLog("CVolumeFade::Advance");
    if (mMode == kNone) return kNone;
    // Tested before time is added, so the target level stands for a frame: with duration 100,
    // ticks of 60 reach 60, then 100, and the third call ends the fade.
    if (mElapsed >= mDuration) {
        const int ended = mMode;
        mMode = kNone;
        return ended;
    }
    mElapsed = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{mElapsed} + ms, mDuration));
    return kNone;
}
