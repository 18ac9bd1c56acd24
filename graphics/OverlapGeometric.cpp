// The transition kinds: the rotating, twisting, bouncing and "kacchin" kinds and the 3-D glass and rotating-door kinds.
#include <algorithm>
#include <cstdint>

#include "frame/ExecLog.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"

void CDIBOverlap::InitRotate(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitRotate");
    Start(from, to, kOverlapRotate, duration);
    m_effect.emplace<RotateEffect>().mode = mode;
}

void CDIBOverlap::InitTwist(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitTwist");
    Start(from, to, kOverlapTwist, duration);
    m_effect.emplace<TwistEffect>().mode = mode;
}

void CDIBOverlap::InitBound(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode, int32_t count,
                            int32_t dx, int32_t dy)
{
    AddExecLog("CDIBOverlap::InitBound");
    Start(from, to, kOverlapBound, duration);
    BoundEffect& e = m_effect.emplace<BoundEffect>();
    e.mode = mode;
    e.count = count;
    e.dx = dx;
    e.dy = dy;
}

void CDIBOverlap::InitKacchin(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitKacchin");
    Start(from, to, kOverlapKacchin, duration);
    m_effect.emplace<KacchinEffect>().mode = mode;
}

void CDIBOverlap::InitGlass(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitGlass");
    Start(from, to, kOverlapGlass, duration);
    m_effect.emplace<GlassEffect>().mode = mode;
}

void CDIBOverlap::InitRotDoor(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitRotDoor");
    Start(from, to, kOverlapRotDoor, duration);
    m_effect.emplace<RotDoorEffect>().mode = mode;
}

void CDIBOverlap::DrawRotate(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawRotate");
    DrawBlt(target);
}

void CDIBOverlap::DrawTwist(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawTwist");
    DrawBlt(target);
}

void CDIBOverlap::DrawBound(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawBound");
    DrawBlt(target);
}

void CDIBOverlap::DrawKacchin(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawKacchin");
    DrawBlt(target);
}

void CDIBOverlap::DrawGlass(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawGlass");
    DrawBlt(target);
}

void CDIBOverlap::DrawRotDoor(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawRotDoor");
    DrawBlt(target);
}

void CDIBOverlap::MoveGlass(int32_t)
{
    AddExecLog("CDIBOverlap::MoveGlass");
}

void CDIBOverlap::MoveRotDoor(int32_t)
{
    AddExecLog("CDIBOverlap::MoveRotDoor");
}

void CDIBOverlap::ReleaseRotate() { AddExecLog("CDIBOverlap::ReleaseRotate"); }

void CDIBOverlap::ReleaseTwist() { AddExecLog("CDIBOverlap::ReleaseTwist"); }

void CDIBOverlap::ReleaseBound() { AddExecLog("CDIBOverlap::ReleaseBound"); }

void CDIBOverlap::ReleaseKacchin() { AddExecLog("CDIBOverlap::ReleaseKacchin"); }

void CDIBOverlap::ReleaseGlass() { AddExecLog("CDIBOverlap::ReleaseGlass"); }

void CDIBOverlap::ReleaseRotDoor() { AddExecLog("CDIBOverlap::ReleaseRotDoor"); }
