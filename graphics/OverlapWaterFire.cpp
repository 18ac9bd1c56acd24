// The transition kinds: the water and fire kinds.
#include <algorithm>
#include <cstdint>

#include "frame/ExecLog.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"

void CDIBOverlap::InitFire(CDIBImage* from, CDIBImage* to, int32_t duration)
{
    AddExecLog("CDIBOverlap::InitFire");
    Start(from, to, kOverlapFire, duration);
    m_effect.emplace<FireEffect>();
}

void CDIBOverlap::InitWater(CDIBImage* from, CDIBImage* to, int32_t duration)
{
    AddExecLog("CDIBOverlap::InitWater");
    Start(from, to, kOverlapWater, duration);
    m_effect.emplace<WaterEffect>();
}

void CDIBOverlap::DrawFire(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawFire");
    DrawBlt(target);
}

void CDIBOverlap::DrawWater(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawWater");
    DrawBlt(target);
}

void CDIBOverlap::MoveFire(int32_t)
{
    AddExecLog("CDIBOverlap::MoveFire");
}

void CDIBOverlap::MoveWater(int32_t)
{
    AddExecLog("CDIBOverlap::MoveWater");
}

void CDIBOverlap::ReleaseFire() { AddExecLog("CDIBOverlap::ReleaseFire"); }

void CDIBOverlap::ReleaseWater() { AddExecLog("CDIBOverlap::ReleaseWater"); }
