/*
 * Steps a millisecond timer that Start rewinds and Advance moves, wrapping or stopping at the end
 * time.
 */
#include "screens/SprtMotion.h"

#include "base/ExecLog.h"

void SPRTMOTION::Start(int32_t kindValue, int32_t endMs, bool loopFlag)
{
    AddExecLog("SPRTMOTION::Start");
    kind = kindValue;
    endTime = endMs;
    nowTime = 0;
    loop = loopFlag;
    skip = 0;
}

void SPRTMOTION::Advance(int32_t tick)
{
    AddExecLog("SPRTMOTION::Advance");
    moving = 0;
    if (nowTime >= endTime) return;
    // A looping timer ignores the skip flag.
    int64_t now = (loop || !skip) ? int64_t{nowTime} + tick : int64_t{endTime};
    // A loop drops the overshoot: 90 plus 20 with end 100 gives 0, not 10.
    if (now >= endTime) now = loop ? 0 : endTime;
    nowTime = static_cast<int32_t>(now);
    moving = 1;
}
