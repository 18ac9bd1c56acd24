#pragma once
// The base of every screen and of every window inside a screen. It owns the controls, kept as a
// singly linked list in creation order, moves the keyboard focus between them through a one-frame focus
// request, holds the input lock that one control takes between a press and its release, carries a
// busy flag with a process number and a step for the derived class's own state machine, receives
// the answers of yes/no questions and drives SPRTMOTION timers by the frame tick. It keeps the
// screen services it was made for; its controls reach them through it.
//
// The screen manager calls a current screen each frame in the order Move, UpdateForcus, Update
// (CDIBBaseScreen), then Draw into the back buffer; CopyImage paints the screen for a transition.
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "screens/SprtMotion.h"

class CDIBBaseCtrl;
class CDIBImage;
struct DIBCTRLINFO;
struct ScreenServices;

class CBaseGame {
public:
    // Focus request values besides a control id (0 or more).
    static constexpr int32_t kForcusNone = -1;
    static constexpr int32_t kForcusKillAll = -2;

    // services: what the game hands its screens (not owned; they outlive the object). parent: the
    // object that created this one; not owned, may be null.
    CBaseGame(ScreenServices& services, CBaseGame* parent);
    CBaseGame(const CBaseGame&) = delete;
    CBaseGame& operator=(const CBaseGame&) = delete;
    // Deletes any controls left.
    virtual ~CBaseGame();

    // Release, then no focus request. Always true in the base.
    virtual bool Initialize();
    // Deletes every control in list order; the list is empty afterwards.
    virtual void Release();
    // Makes a control of type (DIBCtrlType), initialised from info when given, and appends it to
    // the list. Null, with the list unchanged, for an unknown type, a failed allocation or a
    // failed initialisation.
    virtual CDIBBaseCtrl* MakeControl(int32_t type, const DIBCTRLINFO* info);
    // Unlinks and deletes the first control with that id; nothing when none has it.
    virtual void DeleteControl(int32_t id);
    virtual int32_t GetCtrlCount();
    // Once a frame; nothing in the base.
    virtual void Move();
    // Applies the focus request after every control has moved.
    virtual void UpdateForcus();
    // Draws the object into target; nothing in the base.
    virtual void Draw(CDIBImage* target);
    // First control in list order with that id, or null.
    virtual CDIBBaseCtrl* GetCtrl(int32_t id);
    // A focus change is pending or some control has the focus.
    virtual bool IsForcusInAll();
    // Every control that has the focus drops it.
    virtual void ResetForcusInAll();
    virtual void SetAllCtrlInput(bool enable);
    // Busy with process; the step starts at 0.
    virtual void SetBusy(int32_t process);
    virtual bool IsBusy();
    virtual CBaseGame* GetParent();
    virtual bool IsLockInput();
    virtual void SetLockInput(bool lock);
    virtual int32_t GetForcusReq();
    virtual void SetForcusReq(int32_t request);
    // Head of the control list, or null.
    virtual CDIBBaseCtrl* GetTopCtrl();
    // Paints the whole object into target; nothing in the base.
    virtual void CopyImage(CDIBImage* target);
    // The answer of a confirmation screen asked with this kind (1 OK, 0 Cancel); the base ignores
    // it and returns 0.
    virtual int32_t Reaction(int32_t kind, int32_t answer);
    // Starts motion (kind and end in milliseconds, loop) and returns it.
    virtual SPRTMOTION* SetSprtMotion(SPRTMOTION* motion, int32_t kind, int32_t endMs, bool loop);
    // Advances motion by the frame tick and returns it.
    virtual SPRTMOTION* MoveSprtMotion(SPRTMOTION* motion);

    ScreenServices& Services() const { return *mpServices; }

protected:
    // Appends ctrl, already made for this owner, at the tail of the list.
    void LinkControl(std::unique_ptr<CDIBBaseCtrl> ctrl);

    uint8_t mBusy = 0;     // cleared by the derived class when its process ends
    int32_t mProcess = 0;  // meaning belongs to the derived class
    int32_t mStep = 0;     // step within the process
    CBaseGame* mpParent = nullptr;
    uint8_t mLockInput = 0;
    int32_t mForcusReq = 0;  // kForcusNone, kForcusKillAll or the id that is to take the focus
    // The controls in list order; each one's link names the next.
    std::vector<std::unique_ptr<CDIBBaseCtrl>> mControls;

private:
    ScreenServices* mpServices;
};
