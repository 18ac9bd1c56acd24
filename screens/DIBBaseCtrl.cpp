/*
 * Runs the input handling that controls build on: Move turns the polled key or mouse state into at
 * most one handler call, and the handlers change the focus, lock and decision flags. An accepted
 * press locks the owner's input; the release unlocks it first, because OnGetForcus and
 * OnKillForcus refuse under a lock. Handlers never take the focus themselves but ask the owner
 * through SetForcusReq. Save and Load walk the same fields in the same order, so a new field must
 * go into both and into kBaseSaveBytes.
 */
#include "screens/DIBBaseCtrl.h"

#include <algorithm>
#include <cstring>

#include "base/DataSources.h"
#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FileJoin.h"
#include "base/Input.h"
#include "base/LittleEndian.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/ScreenSurface.h"
#include "graphics/SpriteCache.h"
#include "platform/KeyCodes.h"
#include "screens/ScreenServices.h"
#include "screens/SystemSound.h"

namespace {

// Copies a name field of 256 bytes that need not end in a zero: at most 255 bytes are kept.
void CopyName(char (&dst)[256], const char* src)
{
    // A null source counts as an empty name; the bound keeps strnlen inside the field when it has
    // no terminator.
    const size_t n = src ? strnlen(src, sizeof dst - 1) : 0;
    if (n) std::memcpy(dst, src, n);
    // Clearing the whole tail both ends the string and keeps stale bytes out of the record, since
    // Save writes all 256 bytes of the name.
    std::memset(dst + n, 0, sizeof dst - n);
}

}  // namespace

CDIBBaseCtrl::CDIBBaseCtrl(CBaseGame* owner) : mpParent(owner) {}

CDIBBaseCtrl::~CDIBBaseCtrl() { CDIBBaseCtrl::Release(); }

ScreenServices& CDIBBaseCtrl::Services() const { return mpParent->Services(); }

CInput* CDIBBaseCtrl::Input() const
{
    AddExecLog("CDIBBaseCtrl::Input");
    return Services().input;
}

void CDIBBaseCtrl::PlaySE(int index)
{
    AddExecLog("CDIBBaseCtrl::PlaySE");
    Services().sound->PlaySysSE(index);
}

void CDIBBaseCtrl::ErrorRead(const char* object, const char* file)
{
    AddExecLog("CDIBBaseCtrl::ErrorRead");
    Services().errors->ErrorRead(object, file);
}

bool CDIBBaseCtrl::ReadParts(const char* name)
{
    AddExecLog("CDIBBaseCtrl::ReadParts");
    // Only sprites carry cells; a movie image under that name cannot be drawn as parts.
    mParts = CSpriteRef::Read(Services().images, name);
    return static_cast<bool>(mParts);
}

bool CDIBBaseCtrl::Initialize(const DIBCTRLINFO* info)
{
    AddExecLog("CDIBBaseCtrl::Initialize");
    // This call is virtual, so a class's own Release runs too and a control can be initialised
    // again over its old state.
    Release();
    if (!info) return false;
    char parts[256];
    CopyName(parts, info->parts);
    if (!ReadParts(parts)) {
        ErrorRead("CDIBBaseCtrl", parts);
        return false;
    }
    CopyName(mHitFName, info->hitMap);
    mID = info->id;
    mHitNo = info->hitNo;
    mShow = info->show;
    mEnable = info->enable;
    mPos = platform::Point{info->x, info->y};
    mColor = info->color;
    mEnterSE = info->enterSE;
    mOncurSE = info->oncurSE;
    mJumpRows = info->jumpRows;
    std::memcpy(mJumpTbl, info->jumpTbl, sizeof mJumpTbl);
    mCancelSE = info->cancelSE;
    mType = 0;
    mForcus = 0;
    mClicked = 0;
    mInputEnable = 1;
    return true;
}

void CDIBBaseCtrl::Release()
{
    AddExecLog("CDIBBaseCtrl::Release");
    mParts.Reset();
}

uint8_t* CDIBBaseCtrl::Save(uint8_t* dst, size_t capacity)
{
    AddExecLog("CDIBBaseCtrl::Save");
    CLittleEndianWriter out(dst, capacity);
    // The record is written whole or not at all.
    if (out.Remaining() < kBaseSaveBytes) return nullptr;
    out.U8(mUpdate);
    out.I32(mLastInputMode);
    out.U8(mDecided);
    char parts[256];
    // Only the sprite's name is stored, empty when there is none; Load fetches the picture again
    // by that name.
    CopyName(parts, mParts ? mParts->GetName() : "");
    out.Bytes(parts, sizeof parts);
    out.Bytes(mHitFName, sizeof mHitFName);
    out.I32(mType);
    out.I32(mID);
    out.I32(mHitNo);
    out.U8(mForcus);
    out.U8(mShow);
    out.U8(mEnable);
    out.I32(mPos.x);
    out.I32(mPos.y);
    out.U32(mColor);
    out.U8(mEnterSE);
    out.U8(mOncurSE);
    out.I32(mJumpRows);
    for (const auto& row : mJumpTbl) {
        for (int32_t id : row) out.I32(id);
    }
    out.U8(mClicked);
    out.U8(mInputEnable);
    out.U8(mCancelSE);
    return out.End();
}

const uint8_t* CDIBBaseCtrl::Load(const uint8_t* src, size_t length)
{
    AddExecLog("CDIBBaseCtrl::Load");
    CLittleEndianReader in(src, length);
    // A record cut short changes nothing.
    if (in.Remaining() < kBaseSaveBytes) return nullptr;
    mUpdate = in.U8();
    mLastInputMode = in.I32();
    mDecided = in.U8();
    char parts[256];
    // The name waits in a local buffer until all the fields are read, because the sprite is
    // exchanged last.
    CopyName(parts, reinterpret_cast<const char*>(in.Take(sizeof parts)));
    CopyName(mHitFName, reinterpret_cast<const char*>(in.Take(sizeof mHitFName)));
    mType = in.I32();
    mID = in.I32();
    mHitNo = in.I32();
    mForcus = in.U8();
    mShow = in.U8();
    mEnable = in.U8();
    mPos.x = in.I32();
    mPos.y = in.I32();
    mColor = in.U32();
    mEnterSE = in.U8();
    mOncurSE = in.U8();
    mJumpRows = in.I32();
    for (auto& row : mJumpTbl) {
        for (int32_t& id : row) id = in.I32();
    }
    mClicked = in.U8();
    mInputEnable = in.U8();
    mCancelSE = in.U8();
    // The qualified call drops the base's sprite alone and leaves out any override of Release.
    CDIBBaseCtrl::Release();
    ReadParts(parts);
    return in.End();
}

bool CDIBBaseCtrl::IsHit()
{
    AddExecLog("CDIBBaseCtrl::IsHit");
    int region = -1;
    if (mHitFName[0] != '\0') {
        if (CInput* input = Input()) region = input->GetHitMapNo(mHitFName);
    }
    // With hit number 3, region 3 is a hit and region -1 is not. A hit number of -1 matches
    // wherever the map gives no region, and at all times when there is no map.
    return region == mHitNo;
}

bool CDIBBaseCtrl::IsHitQuad(const DIBVERTEX& quad)
{
    AddExecLog("CDIBBaseCtrl::IsHitQuad");
    if (mHitFName[0] != '\0') return CDIBBaseCtrl::IsHit();
    CInput* input = Input();
    const bool inside = input && InQuad(quad, input->GetMouseX(), input->GetMouseY());
    // Keeps the rule of IsHit: inside, the hit number equals itself; outside, -1 matches only a
    // control whose hit number is -1.
    return (inside ? mHitNo : -1) == mHitNo;
}

bool CDIBBaseCtrl::InQuad(const DIBVERTEX& quad, int32_t px, int32_t py)
{
    AddExecLog("CDIBBaseCtrl::InQuad");
    for (int k = 0; k < 4; ++k) {
        const DIBVERTEX::Corner& a = quad.pos[k];
        const DIBVERTEX::Corner& b = quad.pos[(k + 1) % 4];
        // The sign tells on which side of the edge a to b the point lies. The corners must run
        // clockwise on screen, with y growing downwards: for the edge (0,0) to (10,0), the point
        // (5,5) gives -50 and passes, while (5,-1) gives 10 and is outside. Zero means on the
        // edge's line. Widening before the subtraction keeps the differences from overflowing.
        const int64_t cross = (int64_t{b.y} - a.y) * (int64_t{px} - a.x) - (int64_t{b.x} - a.x) * (int64_t{py} - a.y);
        if (cross > 0) return false;
    }
    return true;
}

platform::Rect CDIBBaseCtrl::QuadBox(const DIBVERTEX& quad)
{
    AddExecLog("CDIBBaseCtrl::QuadBox");
    platform::Rect r{quad.pos[0].x, quad.pos[0].y, quad.pos[0].x, quad.pos[0].y};
    for (const DIBVERTEX::Corner& c : quad.pos) {
        r.left = std::min<int32_t>(r.left, c.x);
        r.top = std::min<int32_t>(r.top, c.y);
        r.right = std::max<int32_t>(r.right, c.x);
        r.bottom = std::max<int32_t>(r.bottom, c.y);
    }
    // Corners are pixels that belong to the quad, so the exclusive edges lie one further: x from
    // 10 to 19 gives left 10 and right 20, a width of 10.
    ++r.right;
    ++r.bottom;
    return r;
}

void CDIBBaseCtrl::AddDirty(CDIBImage* image, const DIBVERTEX& quad)
{
    AddExecLog("CDIBBaseCtrl::AddDirty");
    if (image) {
        image->AddRGN(&quad);
        return;
    }
    Services().backBuffer->AddQuad(&quad);
}

bool CDIBBaseCtrl::CellExists(const CDIBSprite* sprite, int32_t cell)
{
    AddExecLog("CDIBBaseCtrl::CellExists");
    return sprite != nullptr && sprite->GetSprtInfo(cell) != nullptr;
}

bool CDIBBaseCtrl::CheckCells(const int32_t* cells, int count, const char* object)
{
    AddExecLog("CDIBBaseCtrl::CheckCells");
    for (int i = 0; i < count; ++i) {
        // The loop ends at the first missing cell, so a bad set of cells raises one error box, not
        // one for each cell.
        if (CellExists(mParts.Get(), cells[i])) continue;
        ErrorRead(object, mParts ? mParts->GetName() : "");
        return false;
    }
    return true;
}

void CDIBBaseCtrl::UpdateVertex() { AddExecLog("CDIBBaseCtrl::UpdateVertex"); }

bool CDIBBaseCtrl::SetParts(const char* name)
{
    AddExecLog("CDIBBaseCtrl::SetParts");
    CDIBBaseCtrl::Release();
    char parts[256];
    CopyName(parts, name);
    return ReadParts(parts);
}

bool CDIBBaseCtrl::SetHitFName(const char* name)
{
    AddExecLog("CDIBBaseCtrl::SetHitFName");
    CopyName(mHitFName, name);
    CFileJoin* data = Services().sources->GetFileJoin(DS_DATA);
    // The member is opened only to learn whether it exists. The name stays stored even when the
    // answer is false.
    if (!data || mHitFName[0] == '\0' || !data->Open(mHitFName)) return false;
    data->Close();
    return true;
}

void CDIBBaseCtrl::SetShow(bool show)
{
    AddExecLog("CDIBBaseCtrl::SetShow");
    mShow = show;
    mUpdate = 1;
}

void CDIBBaseCtrl::SetEnable(bool enable)
{
    AddExecLog("CDIBBaseCtrl::SetEnable");
    // A press may be held on this control, and OnKeyEnterUp does nothing once it is disabled, so
    // the lock would outlast the key. The byte is reduced to a bool first, as a loaded record may
    // hold any nonzero value.
    if ((mEnable != 0) != enable && mForcus) mpParent->SetLockInput(false);
    mEnable = enable;
    mUpdate = 1;
}

void CDIBBaseCtrl::SetPos(int32_t x, int32_t y)
{
    AddExecLog("CDIBBaseCtrl::SetPos");
    mPos = platform::Point{x, y};
    mUpdate = 1;
}

void CDIBBaseCtrl::SetColor(uint32_t color)
{
    AddExecLog("CDIBBaseCtrl::SetColor");
    mColor = color;
    mUpdate = 1;
}

int32_t CDIBBaseCtrl::GetJumpToCtrlID(int32_t direction)
{
    AddExecLog("CDIBBaseCtrl::GetJumpToCtrlID");
    if (direction < 0 || direction >= DIBCTRLINFO::kJumpDirs) return -1;
    // The row count comes from setup data: the table has no more rows than it holds.
    const int32_t rows = std::min(mJumpRows, static_cast<int32_t>(DIBCTRLINFO::kJumpRowMax));
    // Later rows are fallbacks: if row 0 names a hidden control 5 and row 1 a shown control 7, the
    // answer is 7. A zero or negative row count skips the loop and gives -1.
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t target = mJumpTbl[row][direction];
        CDIBBaseCtrl* ctrl = mpParent->GetCtrl(target);
        if (ctrl && ctrl->IsShow()) return target;
    }
    return -1;
}

void CDIBBaseCtrl::Move()
{
    AddExecLog("CDIBBaseCtrl::Move");
    // A decision is reported in the frame after it, and that frame takes no input; a control
    // hidden meanwhile still reports it.
    if (mDecided) {
        mClicked = 1;
        mDecided = 0;
        return;
    }
    // Cleared ahead of the tests below, so a control that is hidden or has its input disabled does
    // not go on reporting an old click.
    mClicked = 0;
    if (!mShow) return;
    if (!mInputEnable) {
        OnLockInput();
        return;
    }
    CInput* input = Input();
    // Without an input object the keyboard branch is taken, where OnKeyInput finds none and does
    // nothing.
    const int mode = input ? input->GetInputMode() : INPUTMODE_KEYBOARD;
    if (!mpParent->IsLockInput() || mForcus) {
        if (mode == INPUTMODE_KEYBOARD) {
            OnKeyInput();
        } else if (mode == INPUTMODE_MOUSE) {
            OnMouseInput();
        }
    }
    // Stored after the handlers, so while they run the field still holds the earlier mode and an
    // override can notice a switch between keyboard and mouse.
    mLastInputMode = mode;
}

void CDIBBaseCtrl::UpdateRGN(CDIBImage*) { AddExecLog("CDIBBaseCtrl::UpdateRGN"); }

void CDIBBaseCtrl::Draw(CDIBImage*, bool)
{
    AddExecLog("CDIBBaseCtrl::Draw");
    mUpdate = 0;
}

void CDIBBaseCtrl::Blt(CDIBImage*) { AddExecLog("CDIBBaseCtrl::Blt"); }

bool CDIBBaseCtrl::OnGetForcus()
{
    AddExecLog("CDIBBaseCtrl::OnGetForcus");
    // Refusing a control that already has the focus also keeps the cursor sound from repeating
    // when the request comes again frame after frame.
    if (mForcus || mpParent->IsLockInput()) return false;
    mForcus = 1;
    mUpdate = 1;
    // A control taking the focus back in the frame of its own decision stays silent.
    if (!mDecided && mOncurSE) PlaySE(2);
    return true;
}

bool CDIBBaseCtrl::OnKillForcus()
{
    AddExecLog("CDIBBaseCtrl::OnKillForcus");
    if (!mForcus || mpParent->IsLockInput()) return false;
    mForcus = 0;
    mUpdate = 1;
    return true;
}

void CDIBBaseCtrl::OnLockInput() { AddExecLog("CDIBBaseCtrl::OnLockInput"); }

bool CDIBBaseCtrl::OnKeyInput()
{
    AddExecLog("CDIBBaseCtrl::OnKeyInput");
    CInput* input = Input();
    if (!input) return false;
    namespace key = platform::key;
    // The first match wins. Enter stands before the arrows, so a release that falls in the same
    // poll as an arrow still ends the lock that the press set.
    if (input->GetKey(key::Return).pushed) return OnKeyEnterDown();
    if (input->GetKey(key::Return).released) return OnKeyEnterUp();
    if (input->GetKey(key::Up).repeat) return OnKeyUpBtn();
    if (input->GetKey(key::Down).repeat) return OnKeyDownBtn();
    if (input->GetKey(key::Left).repeat) return OnKeyLeftBtn();
    if (input->GetKey(key::Right).repeat) return OnKeyRightBtn();
    if (input->GetKey(key::Tab).repeat) return OnKeyTabBtn();
    return false;
}

bool CDIBBaseCtrl::OnMouseInput()
{
    AddExecLog("CDIBBaseCtrl::OnMouseInput");
    CInput* input = Input();
    if (!input) return false;
    // Button edges come before movement: a release made while the mouse moves must reach
    // OnMouseLBtnUp, or the decision would be lost.
    if (input->GetKey(platform::key::LButton).pushed) return OnMouseLBtnDown();
    if (input->GetKey(platform::key::LButton).released) return OnMouseLBtnUp();
    if (input->IsMouseActive()) return OnMouseMove();
    return false;
}

bool CDIBBaseCtrl::OnChangeInputType()
{
    AddExecLog("CDIBBaseCtrl::OnChangeInputType");
    if (mpParent->IsLockInput()) mpParent->SetLockInput(false);
    // Cleared directly, without OnKillForcus, so that the control is marked dirty and the answer
    // is true even when it had no focus.
    mForcus = 0;
    mUpdate = 1;
    return true;
}

bool CDIBBaseCtrl::OnKeyEnterDown()
{
    AddExecLog("CDIBBaseCtrl::OnKeyEnterDown");
    if (!mEnable || !mForcus) return false;
    // From here until the release other controls see no input, and the focus cannot move away from
    // the pressed control.
    mpParent->SetLockInput(true);
    mUpdate = 1;
    return true;
}

void CDIBBaseCtrl::PlayEnterSE()
{
    AddExecLog("CDIBBaseCtrl::PlayEnterSE");
    if (mEnterSE) PlaySE(mCancelSE ? 0 : 1);
}

bool CDIBBaseCtrl::OnKeyEnterUp()
{
    AddExecLog("CDIBBaseCtrl::OnKeyEnterUp");
    if (!mEnable || !mForcus) return false;
    PlayEnterSE();
    mpParent->SetLockInput(false);
    mDecided = 1;
    mUpdate = 1;
    return true;
}

bool CDIBBaseCtrl::JumpFocus(int32_t direction)
{
    AddExecLog("CDIBBaseCtrl::JumpFocus");
    if (!mForcus) return false;
    // Looked up before the focus is dropped, so a direction that leads nowhere leaves the focus
    // where it is.
    const int32_t target = GetJumpToCtrlID(direction);
    if (target == -1) return false;
    // Refused while the owner's input is locked; so is the request the owner applies later.
    OnKillForcus();
    mpParent->SetForcusReq(target);
    return true;
}

bool CDIBBaseCtrl::OnKeyUpBtn()
{
    AddExecLog("CDIBBaseCtrl::OnKeyUpBtn");
    return JumpFocus(DIBJUMP_UP);
}

bool CDIBBaseCtrl::OnKeyDownBtn()
{
    AddExecLog("CDIBBaseCtrl::OnKeyDownBtn");
    return JumpFocus(DIBJUMP_DOWN);
}

bool CDIBBaseCtrl::OnKeyLeftBtn()
{
    AddExecLog("CDIBBaseCtrl::OnKeyLeftBtn");
    return JumpFocus(DIBJUMP_LEFT);
}

bool CDIBBaseCtrl::OnKeyRightBtn()
{
    AddExecLog("CDIBBaseCtrl::OnKeyRightBtn");
    return JumpFocus(DIBJUMP_RIGHT);
}

bool CDIBBaseCtrl::OnKeyTabBtn()
{
    AddExecLog("CDIBBaseCtrl::OnKeyTabBtn");
    return JumpFocus(DIBJUMP_TAB);
}

bool CDIBBaseCtrl::LButtonDown()
{
    AddExecLog("CDIBBaseCtrl::LButtonDown");
    CInput* input = Input();
    return input && input->GetKey(platform::key::LButton).down;
}

bool CDIBBaseCtrl::OnMouseLBtnDown()
{
    AddExecLog("CDIBBaseCtrl::OnMouseLBtnDown");
    // The focus must already be here, normally from an earlier frame's OnMouseMove; a press does
    // not ask for it.
    if (!mEnable || !mForcus || !IsHit()) return false;
    mpParent->SetLockInput(true);
    mUpdate = 1;
    return true;
}

bool CDIBBaseCtrl::OnMouseLBtnUp()
{
    AddExecLog("CDIBBaseCtrl::OnMouseLBtnUp");
    if (!mEnable) return false;
    const bool hit = IsHit();
    // Releasing away from the control takes the press back: no sound and no decision, though the
    // lock and the focus are still given up below.
    if (hit && mForcus) {
        PlayEnterSE();
        mDecided = 1;
    }
    // Must come before OnKillForcus, which would refuse while the lock stands.
    if (mForcus) mpParent->SetLockInput(false);
    // Dropped and asked back: the owner gives the focus again in this frame's UpdateForcus, and
    // silently, since the control decided.
    OnKillForcus();
    if (hit) mpParent->SetForcusReq(mID);
    return true;
}

bool CDIBBaseCtrl::OnMouseMove()
{
    AddExecLog("CDIBBaseCtrl::OnMouseMove");
    if (mpParent->IsLockInput()) {
        // Only the focused control gets here while the owner is locked: a press held on it.
        if (LButtonDown()) {
            // During a held press the focus stays even if the cursor leaves the control, and the
            // control is redrawn each frame so that its look can follow the cursor.
            mUpdate = 1;
            return true;
        }
        // Locked with the button up means the release was not handled here; the lock is ended so
        // that the focus can move again.
        if (mForcus) mpParent->SetLockInput(false);
    }
    if (IsHit()) {
        // Asked for on each such frame that the cursor is over the control; OnGetForcus turns the
        // repeats down.
        mpParent->SetForcusReq(mID);
    } else {
        OnKillForcus();
    }
    return true;
}

bool CDIBBaseCtrl::GetDrawRect(platform::Rect*)
{
    AddExecLog("CDIBBaseCtrl::GetDrawRect");
    // With no box, the base takes no part in the overlap pass of CDIBBaseScreen::Update; a class
    // that draws must override this to be restored after an erase.
    return false;
}
