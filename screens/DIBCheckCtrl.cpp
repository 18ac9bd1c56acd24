/*
 * Runs a check box whose state number is a button state from 0 to 4 plus 5 while checked, so the
 * state alone picks one of ten cells. The handlers let CDIBBaseCtrl accept an event first, then
 * set the state from the enabled flag, the focus and the checked flag. Since Row reads the checked
 * flag, a flip has to come before the state is worked out. UpdateVertex, UpdateRGN and Draw then
 * carry the state to the picture, in that dependence on the shared quad and update flag.
 */
#include "screens/DIBCheckCtrl.h"

#include <algorithm>
#include <iterator>

#include "base/ExecLog.h"
#include "base/LittleEndian.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"

CDIBCheckCtrl::CDIBCheckCtrl(CBaseGame* owner) : CDIBBaseCtrl(owner) {}

CDIBCheckCtrl::~CDIBCheckCtrl() = default;

// Enabled and unchecked gives 1; disabled and checked gives 4 + 5 = 9.
int32_t CDIBCheckCtrl::FocusState() const
{
    AddExecLog("CDIBCheckCtrl::FocusState");
    return (mEnable ? 1 : 4) + Row();
}

int32_t CDIBCheckCtrl::RestState() const
{
    AddExecLog("CDIBCheckCtrl::RestState");
    return (mEnable ? 0 : 3) + Row();
}

bool CDIBCheckCtrl::Initialize(const DIBCTRLINFO* info)
{
    AddExecLog("CDIBCheckCtrl::Initialize");
    if (!CDIBBaseCtrl::Initialize(info)) return false;
    mType = DIBCTRL_CHECK;
    std::copy(std::begin(info->check.cells), std::end(info->check.cells), mCells);
    mCheck = info->check.check;
    // The cells come from setup files and scenarios: each must be a picture of the sprite.
    if (!CheckCells(mCells, kCells, "CDIBCheckCtrl")) return false;
    // Comes after mCheck is taken from the record, because Row reads it: an enabled box that
    // starts checked rests in state 5.
    mState = RestState();
    mUpdate = 1;
    UpdateVertex();
    return true;
}

uint8_t* CDIBCheckCtrl::Save(uint8_t* dst, size_t capacity)
{
    AddExecLog("CDIBCheckCtrl::Save");
    if (capacity < kSaveBytes) return nullptr;
    CLittleEndianWriter out(CDIBBaseCtrl::Save(dst, capacity), kSaveBytes - kBaseSaveBytes);
    for (int32_t cell : mCells) out.I32(cell);
    out.I32(mState);
    out.U8(mCheck);
    return out.End();
}

const uint8_t* CDIBCheckCtrl::Load(const uint8_t* src, size_t length)
{
    AddExecLog("CDIBCheckCtrl::Load");
    if (src == nullptr || length < kSaveBytes) return nullptr;
    // The check box's own fields are checked before anything is taken over.
    CLittleEndianReader in(src + kBaseSaveBytes, kSaveBytes - kBaseSaveBytes);
    int32_t cells[kCells];
    for (int32_t& cell : cells) cell = in.I32();
    const int32_t state = in.I32();
    const uint8_t check = in.U8();
    // State 9 is the last cell, so 10 is refused. The base Load is tried last, as it changes the
    // control.
    if (state < 0 || state >= kCells || !CDIBBaseCtrl::Load(src, length)) return nullptr;
    std::copy(std::begin(cells), std::end(cells), mCells);
    mState = state;
    mCheck = check;
    UpdateVertex();
    return in.End();
}

bool CDIBCheckCtrl::IsHit()
{
    AddExecLog("CDIBCheckCtrl::IsHit");
    return IsHitQuad(mVertex);
}

void CDIBCheckCtrl::UpdateVertex()
{
    AddExecLog("CDIBCheckCtrl::UpdateVertex");
    if (mParts) mParts->SetVertex(&mVertex, mCells[mState], mPos.x, mPos.y, mColor);
}

void CDIBCheckCtrl::SetEnable(bool enable)
{
    AddExecLog("CDIBCheckCtrl::SetEnable");
    if ((mEnable != 0) == enable) return;
    CDIBBaseCtrl::SetEnable(enable);
    // The row is kept: a focused, checked box that is disabled goes from 6 to 9, without focus
    // from 5 to 8.
    mState = mForcus ? FocusState() : RestState();
}

void CDIBCheckCtrl::UpdateRGN(CDIBImage* image)
{
    AddExecLog("CDIBCheckCtrl::UpdateRGN");
    if (image && !mUpdate) return;
    // Marks the place drawn last before the quad is renewed; a hidden box stops after this, so its
    // old picture is erased and no new one is marked.
    AddDirty(image, mVertex);
    if (!mShow) return;
    UpdateVertex();
    AddDirty(image, mVertex);
}

void CDIBCheckCtrl::Draw(CDIBImage* target, bool force)
{
    AddExecLog("CDIBCheckCtrl::Draw");
    if (mUpdate || force) Blt(target);
    mUpdate = 0;
}

void CDIBCheckCtrl::Blt(CDIBImage* target)
{
    AddExecLog("CDIBCheckCtrl::Blt");
    if (!mShow || !mParts || !target) return;
    mParts->StretchBltBlend(target, &mVertex, false);
}

bool CDIBCheckCtrl::GetDrawRect(platform::Rect* rect)
{
    AddExecLog("CDIBCheckCtrl::GetDrawRect");
    if (!mParts) return false;
    *rect = QuadBox(mVertex);
    return true;
}

bool CDIBCheckCtrl::OnGetForcus()
{
    AddExecLog("CDIBCheckCtrl::OnGetForcus");
    if (!CDIBBaseCtrl::OnGetForcus()) return false;
    mState = FocusState();
    return true;
}

bool CDIBCheckCtrl::OnKillForcus()
{
    AddExecLog("CDIBCheckCtrl::OnKillForcus");
    if (!CDIBBaseCtrl::OnKillForcus()) return false;
    mState = RestState();
    return true;
}

void CDIBCheckCtrl::OnLockInput()
{
    AddExecLog("CDIBCheckCtrl::OnLockInput");
    OnKillForcus();
}

bool CDIBCheckCtrl::OnChangeInputType()
{
    AddExecLog("CDIBCheckCtrl::OnChangeInputType");
    if (!CDIBBaseCtrl::OnChangeInputType()) return false;
    mState = RestState();
    return true;
}

bool CDIBCheckCtrl::OnKeyEnterDown()
{
    AddExecLog("CDIBCheckCtrl::OnKeyEnterDown");
    if (!CDIBBaseCtrl::OnKeyEnterDown()) return false;
    // Pressing only shows the pushed cell of the present row; the flag waits for the release.
    mState = 2 + Row();
    return true;
}

bool CDIBCheckCtrl::OnKeyEnterUp()
{
    AddExecLog("CDIBCheckCtrl::OnKeyEnterUp");
    if (!CDIBBaseCtrl::OnKeyEnterUp()) return false;
    // Flipped first so that the state uses the new row: an unchecked box pressed in state 2
    // becomes checked and goes to 6.
    mCheck = !mCheck;
    mState = 1 + Row();
    return true;
}

bool CDIBCheckCtrl::OnMouseLBtnDown()
{
    AddExecLog("CDIBCheckCtrl::OnMouseLBtnDown");
    if (!CDIBBaseCtrl::OnMouseLBtnDown()) return false;
    mState = 2 + Row();
    return true;
}

bool CDIBCheckCtrl::OnMouseLBtnUp()
{
    AddExecLog("CDIBCheckCtrl::OnMouseLBtnUp");
    const bool hit = IsHit();
    if (!CDIBBaseCtrl::OnMouseLBtnUp()) return false;
    // Only a decision flips the box: the screen hears of decisions only, and a box flipped by a
    // release it never pressed would show a value the screen does not know.
    if (mDecided) mCheck = !mCheck;
    // Row is read after the possible flip. A decision on an unchecked box gives 1 + 5 = 6; a
    // release off a checked box leaves it checked in state 5.
    mState = (hit ? 1 : 0) + Row();
    return true;
}

bool CDIBCheckCtrl::OnMouseMove()
{
    AddExecLog("CDIBCheckCtrl::OnMouseMove");
    if (!CDIBBaseCtrl::OnMouseMove()) return false;
    // Dragging with the button held moves between pushed and normal within one row, 7 and 5 while
    // checked; the flag itself is not touched.
    if (mpParent->IsLockInput() && LButtonDown()) mState = (IsHit() ? 2 : 0) + Row();
    return true;
}

bool CDIBCheckCtrl::IsCheck()
{
    AddExecLog("CDIBCheckCtrl::IsCheck");
    return mCheck != 0;
}

void CDIBCheckCtrl::SetCheck(bool check)
{
    AddExecLog("CDIBCheckCtrl::SetCheck");
    // Set before the state, which reads it through Row. mDecided is left alone, so a value set by
    // the screen does not count as a decision by the player.
    mCheck = check;
    mUpdate = 1;
    mState = (mEnable ? 0 : 3) + Row();
}
