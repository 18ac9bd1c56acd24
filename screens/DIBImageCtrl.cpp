/*
 * Draws one cell of the parts sprite as a control that ignores the mouse. UpdateVertex turns cell,
 * position and colour into the quad mVertex, which UpdateRGN, Blt and GetDrawRect then read. While
 * mUpdate is set, UpdateRGN reports the changed area and Draw paints and clears the flag, so
 * UpdateRGN has to come before Draw in a frame.
 */
#include "screens/DIBImageCtrl.h"

#include <algorithm>
#include <iterator>

#include "base/ExecLog.h"
#include "base/LittleEndian.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"

CDIBImageCtrl::CDIBImageCtrl(CBaseGame* owner) : CDIBBaseCtrl(owner) {}

CDIBImageCtrl::~CDIBImageCtrl() = default;

bool CDIBImageCtrl::Initialize(const DIBCTRLINFO* info)
{
    AddExecLog("CDIBImageCtrl::Initialize");
    if (!CDIBBaseCtrl::Initialize(info)) return false;
    mType = DIBCTRL_IMAGE;
    mCell = info->image.cell;
    // The cell comes from setup files and scenarios: it must be a picture of the sprite.
    if (!CheckCells(&mCell, 1, "CDIBImageCtrl")) return false;
    mUpdate = 1;
    UpdateVertex();
    return true;
}

uint8_t* CDIBImageCtrl::Save(uint8_t* dst, size_t capacity)
{
    AddExecLog("CDIBImageCtrl::Save");
    if (capacity < kSaveBytes) return nullptr;
    // The base writes its part first and returns where it ended; the cell goes there. The capacity
    // test above covers both parts.
    CLittleEndianWriter out(CDIBBaseCtrl::Save(dst, capacity), kSaveBytes - kBaseSaveBytes);
    out.I32(mCell);
    return out.End();
}

const uint8_t* CDIBImageCtrl::Load(const uint8_t* src, size_t length)
{
    AddExecLog("CDIBImageCtrl::Load");
    if (src == nullptr || length < kSaveBytes) return nullptr;
    CLittleEndianReader in(src + kBaseSaveBytes, kSaveBytes - kBaseSaveBytes);
    const int32_t cell = in.I32();
    if (!CDIBBaseCtrl::Load(src, length)) return nullptr;
    // Stored after the base has accepted the record, so a refused one leaves the old cell in
    // place.
    mCell = cell;
    UpdateVertex();
    return in.End();
}

void CDIBImageCtrl::UpdateVertex()
{
    AddExecLog("CDIBImageCtrl::UpdateVertex");
    if (mParts) mParts->SetVertex(&mVertex, mCell, mPos.x, mPos.y, mColor);
}

void CDIBImageCtrl::UpdateRGN(CDIBImage* image)
{
    AddExecLog("CDIBImageCtrl::UpdateRGN");
    if (image && !mUpdate) return;
    // The old quad is reported first, then the rebuilt one, so both the place left and the place
    // taken are repainted. A hidden control reports just the old quad, which erases it.
    AddDirty(image, mVertex);
    if (!mShow) return;
    UpdateVertex();
    AddDirty(image, mVertex);
}

void CDIBImageCtrl::Draw(CDIBImage* target, bool force)
{
    AddExecLog("CDIBImageCtrl::Draw");
    if (mUpdate || force) Blt(target);
    mUpdate = 0;
}

void CDIBImageCtrl::Blt(CDIBImage* target)
{
    AddExecLog("CDIBImageCtrl::Blt");
    if (!mShow || !mParts || !target) return;
    mParts->StretchBltBlend(target, &mVertex, false);
}

bool CDIBImageCtrl::GetDrawRect(platform::Rect* rect)
{
    AddExecLog("CDIBImageCtrl::GetDrawRect");
    if (!mParts) return false;
    *rect = QuadBox(mVertex);
    return true;
}

void CDIBImageCtrl::OnLockInput() { AddExecLog("CDIBImageCtrl::OnLockInput"); }

bool CDIBImageCtrl::OnMouseLBtnDown()
{
    AddExecLog("CDIBImageCtrl::OnMouseLBtnDown");
    return false;
}

bool CDIBImageCtrl::OnMouseLBtnUp()
{
    AddExecLog("CDIBImageCtrl::OnMouseLBtnUp");
    return false;
}

bool CDIBImageCtrl::OnMouseMove()
{
    AddExecLog("CDIBImageCtrl::OnMouseMove");
    return false;
}
