/*
 * Holds the controls in two forms that must agree: a vector that owns them and the next links that
 * the walks follow. LinkControl and DeleteControl update both together. Focus changes asked for
 * through SetForcusReq wait in a single field until UpdateForcus applies and clears it, so a later
 * request replaces one still waiting.
 */
#include "screens/BaseGame.h"

#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "screens/ControlFactory.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/ScreenServices.h"

CBaseGame::CBaseGame(ScreenServices& services, CBaseGame* parent) : mpParent(parent), mpServices(&services) {}

// The derived part is already destroyed here, so a derived override of Release does not run from
// this call; a derived class must release its own resources itself.
CBaseGame::~CBaseGame() { CBaseGame::Release(); }

bool CBaseGame::Initialize()
{
    AddExecLog("CBaseGame::Initialize");
    // A virtual call, so a derived Release runs too and must cope with an object that holds
    // nothing yet.
    Release();
    // The field is constructed as 0, which is a valid control id; until this line runs, a focus
    // change to control 0 counts as pending.
    mForcusReq = kForcusNone;
    return true;
}

void CBaseGame::Release()
{
    AddExecLog("CBaseGame::Release");
    // Resetting one by one fixes the deletion order from head to tail, which clear alone does not
    // promise.
    for (std::unique_ptr<CDIBBaseCtrl>& ctrl : mControls) ctrl.reset();
    mControls.clear();
}

CDIBBaseCtrl* CBaseGame::MakeControl(int32_t type, const DIBCTRLINFO* info)
{
    AddExecLog("CBaseGame::MakeControl");
    std::unique_ptr<CDIBBaseCtrl> ctrl = CControlFactory::Create(this, type, info);
    if (!ctrl) return nullptr;
    // Taken before the move below, which leaves ctrl empty.
    CDIBBaseCtrl* made = ctrl.get();
    LinkControl(std::move(ctrl));
    return made;
}

void CBaseGame::LinkControl(std::unique_ptr<CDIBBaseCtrl> ctrl)
{
    AddExecLog("CBaseGame::LinkControl");
    ctrl->SetNext(nullptr);
    // The link stays valid when the vector grows, since only the owning pointers move and not the
    // controls themselves.
    if (!mControls.empty()) mControls.back()->SetNext(ctrl.get());
    mControls.push_back(std::move(ctrl));
}

void CBaseGame::DeleteControl(int32_t id)
{
    AddExecLog("CBaseGame::DeleteControl");
    for (size_t i = 0; i < mControls.size(); ++i) {
        if (mControls[i]->GetID() != id) continue;
        // The predecessor must skip the control while its next link can still be read: with ids 3,
        // 5, 7, deleting 5 links 3 to 7. The head needs no relinking because GetTopCtrl reads the
        // front of the vector.
        if (i > 0) mControls[i - 1]->SetNext(mControls[i]->GetNext());
        mControls.erase(mControls.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

int32_t CBaseGame::GetCtrlCount()
{
    AddExecLog("CBaseGame::GetCtrlCount");
    return static_cast<int32_t>(mControls.size());
}

void CBaseGame::Move() { AddExecLog("CBaseGame::Move"); }

void CBaseGame::UpdateForcus()
{
    AddExecLog("CBaseGame::UpdateForcus");
    if (mForcusReq == kForcusKillAll) {
        // The sweep starts at the control with id 0, not at the head of the list: controls linked
        // before it keep their focus.
        for (CDIBBaseCtrl* c = GetCtrl(0); c; c = c->GetNext()) {
            if (c->IsForcus()) c->OnKillForcus();
        }
        mForcusReq = kForcusNone;
        return;
    }
    // The kill-all value has been dealt with above, so a negative value here means no request.
    if (mForcusReq < 0) return;
    // The control losing the focus dropped it itself before it asked for the change.
    if (CDIBBaseCtrl* c = GetCtrl(mForcusReq)) c->OnGetForcus();
    // Cleared even when no control has the id, so a request for a deleted control is dropped and
    // not retried.
    mForcusReq = kForcusNone;
}

void CBaseGame::Draw(CDIBImage*) { AddExecLog("CBaseGame::Draw"); }

CDIBBaseCtrl* CBaseGame::GetCtrl(int32_t id)
{
    AddExecLog("CBaseGame::GetCtrl");
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) {
        if (c->GetID() == id) return c;
    }
    return nullptr;
}

bool CBaseGame::IsForcusInAll()
{
    AddExecLog("CBaseGame::IsForcusInAll");
    // A pending id counts as focus although no control may hold it yet. A pending kill-all does
    // not, and the controls' present state decides.
    if (mForcusReq >= 0) return true;
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) {
        if (c->IsForcus()) return true;
    }
    return false;
}

void CBaseGame::ResetForcusInAll()
{
    // Takes effect at once and from the head of the list, unlike kForcusKillAll, and leaves a
    // pending request in place.
    AddExecLog("CBaseGame::ResetForcusInAll");
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) {
        if (c->IsForcus()) c->OnKillForcus();
    }
}

void CBaseGame::SetAllCtrlInput(bool enable)
{
    AddExecLog("CBaseGame::SetAllCtrlInput");
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) c->SetInputEnable(enable);
}

void CBaseGame::SetBusy(int32_t process)
{
    AddExecLog("CBaseGame::SetBusy");
    mBusy = 1;
    mProcess = process;
    mStep = 0;
}

bool CBaseGame::IsBusy() { return mBusy != 0; }

CBaseGame* CBaseGame::GetParent() { return mpParent; }

bool CBaseGame::IsLockInput() { return mLockInput != 0; }

void CBaseGame::SetLockInput(bool lock) { mLockInput = lock; }

int32_t CBaseGame::GetForcusReq() { return mForcusReq; }

void CBaseGame::SetForcusReq(int32_t request) { mForcusReq = request; }

CDIBBaseCtrl* CBaseGame::GetTopCtrl() { return mControls.empty() ? nullptr : mControls.front().get(); }

void CBaseGame::CopyImage(CDIBImage*) { AddExecLog("CBaseGame::CopyImage"); }

int32_t CBaseGame::Reaction(int32_t, int32_t)
{
    AddExecLog("CBaseGame::Reaction");
    return 0;
}

SPRTMOTION* CBaseGame::SetSprtMotion(SPRTMOTION* motion, int32_t kind, int32_t endMs, bool loop)
{
    AddExecLog("CBaseGame::SetSprtMotion");
    motion->Start(kind, endMs, loop);
    return motion;
}

SPRTMOTION* CBaseGame::MoveSprtMotion(SPRTMOTION* motion)
{
    AddExecLog("CBaseGame::MoveSprtMotion");
    // Needs Services().clock to be set; it is used without a null test.
    motion->Advance(Services().clock->GetFrameTick());
    return motion;
}
