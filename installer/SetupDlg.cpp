/*
 * Runs a template as a modal dialog and routes its messages to virtual handlers. DoModal hands the
 * object to the toolkit as the message handler; DialogProc stores the window at InitDialog,
 * OnMessage picks the handler, and OnCommand splits off OK and Cancel, which end the dialog with
 * the code DoModal returns. The handlers here are plain defaults for subclasses to override.
 * LayOut and SetIcon use mWnd, so they can be called only from InitDialog on.
 */
#include "installer/SetupDlg.h"

#include <vector>

#include "base/ExecLog.h"
#include "graphics/DIBSprite.h"
#include "installer/SetupIds.h"
#include "installer/SetupResources.h"
#include "installer/SetupTemplates.h"

CSetupDlg::CSetupDlg(SetupContext& context) : mContext(context) { AddExecLog("CSetupDlg::CSetupDlg"); }

CSetupDlg::~CSetupDlg() { AddExecLog("CSetupDlg::~CSetupDlg"); }

int CSetupDlg::DoModal(platform::DialogWindow* parent)
{
    AddExecLog("CSetupDlg::DoModal");
    mParent = parent;
    // The template number comes from a virtual call, so the subclass decides which dialog is
    // shown.
    return mContext.toolkit->RunModal(SetupTemplate(GetTemplateId()), *this, parent);
}

intptr_t CSetupDlg::DialogProc(platform::DialogWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == platform::dlgmsg::InitDialog) mWnd = &window;
    // Messages that arrive before InitDialog are answered with 0, since the handlers use mWnd
    // without testing it.
    if (mWnd == nullptr) return 0;
    return OnMessage(message, wParam, lParam);
}

intptr_t CSetupDlg::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CSetupDlg::OnMessage");
    namespace m = platform::dlgmsg;
    switch (message) {
    case m::InitDialog:
        return OnInitDialog(wParam, lParam);
    case m::Destroy:
        return OnDestroy(wParam, lParam);
    case m::Paint:
        return OnPaint(wParam, lParam);
    case m::EraseBackground:
        return OnEraseBkgnd(wParam, lParam);
    case m::Command:
        return OnCommand(wParam, lParam);
    case m::MouseMove:
        return OnMouseMove(wParam, lParam);
    case m::LButtonDown:
        return OnLButtonDown(wParam, lParam);
    case m::LButtonUp:
        return OnLButtonUp(wParam, lParam);
    case m::DropFiles:
        return OnDropFiles(wParam, lParam);
    // Private messages such as kMsgWorkerStopped end here as unhandled unless a subclass overrides
    // OnMessage.
    default:
        return 0;
    }
}

intptr_t CSetupDlg::OnInitDialog(uintptr_t, intptr_t)
{
    AddExecLog("CSetupDlg::OnInitDialog");
    return 0;
}

intptr_t CSetupDlg::OnDestroy(uintptr_t, intptr_t)
{
    AddExecLog("CSetupDlg::OnDestroy");
    return 0;
}

intptr_t CSetupDlg::OnPaint(uintptr_t, intptr_t)
{
    AddExecLog("CSetupDlg::OnPaint");
    return 0;
}

intptr_t CSetupDlg::OnEraseBkgnd(uintptr_t, intptr_t)
{
    AddExecLog("CSetupDlg::OnEraseBkgnd");
    return 0;
}

intptr_t CSetupDlg::OnDropFiles(uintptr_t, intptr_t)
{
    AddExecLog("CSetupDlg::OnDropFiles");
    return 0;
}

intptr_t CSetupDlg::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CSetupDlg::OnCommand");
    // The low 16 bits are the item's number and the high ones a notification code: wParam
    // 0x000103FB is about item 0x3FB, which is 1019.
    switch (wParam & 0xFFFF) {
    case platform::kIdOk:
        return OnOK(wParam, lParam);
    case platform::kIdCancel:
        return OnCancel(wParam, lParam);
    default:
        return 0;
    }
}

intptr_t CSetupDlg::OnOK(uintptr_t, intptr_t)
{
    AddExecLog("CSetupDlg::OnOK");
    // End code 1 tells the caller of DoModal that the dialog was confirmed; OnCancel gives 0.
    mWnd->EndDialog(1);
    return 1;
}

intptr_t CSetupDlg::OnCancel(uintptr_t, intptr_t)
{
    AddExecLog("CSetupDlg::OnCancel");
    mWnd->EndDialog(0);
    return 1;
}

intptr_t CSetupDlg::OnMouseMove(uintptr_t, intptr_t)
{
    AddExecLog("CSetupDlg::OnMouseMove");
    return 0;
}

intptr_t CSetupDlg::OnLButtonDown(uintptr_t, intptr_t)
{
    AddExecLog("CSetupDlg::OnLButtonDown");
    return 0;
}

intptr_t CSetupDlg::OnLButtonUp(uintptr_t, intptr_t)
{
    AddExecLog("CSetupDlg::OnLButtonUp");
    return 0;
}

int CSetupDlg::GetTemplateId()
{
    AddExecLog("CSetupDlg::GetTemplateId");
    // No template has this number: a subclass that is to be run must override the method.
    return -1;
}

void CSetupDlg::LayOut(const DlgSetting& setting, const int* ids, bool withCheck)
{
    AddExecLog("CSetupDlg::LayOut");
    mWnd->SetClientSize(setting.width, setting.height);
    mWnd->SetTitle(setting.title);
    const size_t n = setting.ctrls.size();
    // Settings and items are paired by index, so ids must hold at least as many entries as
    // setting.ctrls, in the same order.
    for (size_t i = 0; i < n; ++i) {
        const DlgCtrlSetting& c = setting.ctrls[i];
        mWnd->ShowItem(ids[i], c.show != 0);
        mWnd->EnableItem(ids[i], c.enable != 0);
        // The rectangle is given by its edges, not its size: x 10 and width 80 make a right edge
        // of 90.
        mWnd->PlaceItem(ids[i], {c.x, c.y, c.x + c.width, c.y + c.height});
        mWnd->SetItemText(ids[i], c.text);
        if (withCheck && c.check != -1) mWnd->SetCheck(ids[i], c.check != 0);
    }
    // For r from 0 up, the first item of ZPos r goes to the bottom: ZPos 0 ends above ZPos 1 and
    // so on, and items whose ZPos no r reaches keep their places above them all.
    std::vector<int> stacked;
    // Only the first item with a given ZPos is taken. For ZPos 1, 0, 0, 2 the list becomes items
    // 1, 0 and 3; item 2 repeats a 0 and is left out.
    for (size_t r = 0; r < n; ++r) {
        for (size_t i = 0; i < n; ++i) {
            if (setting.ctrls[i].zPos == static_cast<int32_t>(r)) {
                stacked.push_back(ids[i]);
                break;
            }
        }
    }
    mWnd->SetStacking(stacked);
    mWnd->Invalidate();
}

void CSetupDlg::SetIcon()
{
    AddExecLog("CSetupDlg::SetIcon");
    SetupResource icon = FindSetupResource(kPictureIcon);
    CDIBSprite sprite;
    // A picture that is absent or cannot be decoded just leaves the icon unset; the dialog goes
    // on.
    if (icon.size != 0 && sprite.ReadMemory(icon.data, icon.size))
        mWnd->SetIcon(sprite.GetPixels(), sprite.GetWidth(), sprite.GetHeight());
}
