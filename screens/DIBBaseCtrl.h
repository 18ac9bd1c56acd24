#pragma once
// The base of every control a screen or window shows (buttons, check boxes, sliders, images).
// A control belongs to one owner (CBaseGame), which makes it with MakeControl, keeps it in its list
// through SetNext/GetNext, moves it, collects its dirty areas, draws it and deletes it. Controls
// never call their owner back except to lock its input and to ask for a focus change.
//
// This is the part the owner relies on; the control classes derive from it and fill in drawing,
// input and hit testing. Main thread only.
#include <cstdint>

#include "frame/ExecLog.h"
#include "frame/MainWindow.h"
#include "platform/Geometry.h"
#include "screens/BaseGame.h"

class CDIBImage;

// The control record that MakeControl reads; it belongs with the control classes.
struct DIBCTRLINFO;

// Control types: the value of GetType and the first argument of MakeControl.
enum DIBCtrlType : int32_t {
    DIBCTRL_BUTTON = 1,
    DIBCTRL_CHECK = 2,
    DIBCTRL_SCROLL = 3,
    DIBCTRL_IMAGE = 100,
};

class CDIBBaseCtrl {
public:
    explicit CDIBBaseCtrl(CBaseGame* owner) : mpParent(owner) {}
    CDIBBaseCtrl(const CDIBBaseCtrl&) = delete;
    CDIBBaseCtrl& operator=(const CDIBBaseCtrl&) = delete;
    virtual ~CDIBBaseCtrl() {}

    // The owner's list link.
    virtual void SetNext(CDIBBaseCtrl* next) { mpNext = next; }
    // While clear the control takes no input.
    virtual void SetInputEnable(bool enable) { mInputEnable = enable; }

    // Once a frame, from the owner's Move in list order: input handling and the clicked flag.
    virtual void Move() {}
    // Adds the area the control covered when last drawn and the area it covers now to the image's
    // dirty region (to the back buffer's when image is null). A clean control adds nothing.
    virtual void UpdateRGN(CDIBImage*) {}
    // Draws into target when dirty or when force is set, and clears the dirty flag.
    virtual void Draw(CDIBImage*, bool) { mUpdate = 0; }
    // Draws the control whole into target when shown, dirty or not.
    virtual void Blt(CDIBImage*) {}

    // Takes the focus. False when it already has it or while the owner's input is locked (a press
    // held on the focused control keeps the focus until its release).
    virtual bool OnGetForcus()
    {
        AddExecLog("CDIBBaseCtrl::OnGetForcus");
        if (mForcus || mpParent->IsLockInput()) return false;
        mForcus = 1;
        mUpdate = 1;
        // A control taking the focus back in the frame of its own decision stays silent.
        if (!mDecided && mOncurSE) GetMainWindow()->PlaySysSE(2);
        return true;
    }
    // Drops the focus. False when it has none or while the owner's input is locked.
    virtual bool OnKillForcus()
    {
        AddExecLog("CDIBBaseCtrl::OnKillForcus");
        if (!mForcus || mpParent->IsLockInput()) return false;
        mForcus = 0;
        mUpdate = 1;
        return true;
    }

    virtual CBaseGame* GetParent() { return mpParent; }
    virtual CDIBBaseCtrl* GetNext() { return mpNext; }
    virtual bool IsUpdate() { return mUpdate != 0; }
    virtual void SetUpdate(bool update) { mUpdate = update; }
    virtual int32_t GetType() { return mType; }
    virtual int32_t GetID() { return mID; }
    virtual bool IsForcus() { return mForcus != 0; }
    virtual bool IsShow() { return mShow != 0; }
    // Decided in the previous frame: true for exactly one Move.
    virtual bool IsClicked() { return mClicked != 0; }

    // The box holding every pixel the control draws where it stands now, right and bottom
    // exclusive. False when it draws nothing. The owner redraws a control whose box meets an area
    // it erased.
    virtual bool GetDrawRect(platform::Rect*) { return false; }

protected:
    CBaseGame* mpParent = nullptr;
    CDIBBaseCtrl* mpNext = nullptr;
    uint8_t mUpdate = 0;   // must be drawn again
    uint8_t mDecided = 0;  // decided in this frame; the next Move makes it the clicked flag
    int32_t mType = 0;
    int32_t mID = 0;
    uint8_t mForcus = 0;
    uint8_t mShow = 0;
    uint8_t mOncurSE = 0;  // cursor sound on taking the focus
    uint8_t mClicked = 0;
    uint8_t mInputEnable = 0;
};
