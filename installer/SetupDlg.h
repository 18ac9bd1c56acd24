#pragma once
// CSetupDlg: a dialog of the installer bound to one of its templates. The dialog procedure keeps
// the object's window and hands every message to a virtual handler; the subclasses are the main
// menu (CTeatherDlg), the install options (CInstTypeDlg) and the progress dialogs (CProgressDlg,
// CInstDlg, CUnInstDlg). A dialog object lives on the stack of the code that runs it; DoModal
// returns when a handler ends the dialog.
#include <cstdint>

#include "installer/SetupContext.h"
#include "installer/SetupSettings.h"
#include "platform/DialogToolkit.h"

class CSetupDlg : public platform::DialogHandler {
public:
    explicit CSetupDlg(SetupContext& context);
    ~CSetupDlg() override;
    CSetupDlg(const CSetupDlg&) = delete;
    CSetupDlg& operator=(const CSetupDlg&) = delete;

    // Runs the dialog of GetTemplateId() over parent and returns its end code.
    virtual int DoModal(platform::DialogWindow* parent);
    virtual intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnInitDialog(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnDestroy(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnPaint(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnEraseBkgnd(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnDropFiles(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnCommand(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnOK(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnCancel(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnMouseMove(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnLButtonDown(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnLButtonUp(uintptr_t wParam, intptr_t lParam);
    virtual int GetTemplateId();

    // The dialog procedure: InitDialog binds the window to the object.
    intptr_t DialogProc(platform::DialogWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam) final;

    platform::DialogWindow* GetWindow() const { return mWnd; }

protected:
    // Lays the items of ids out from a dialog section: client size, caption, each item shown or
    // hidden, enabled or not, placed, given its text (and its check state when withCheck and Check
    // is not -1), then stacked by ZPos, 0 on top.
    void LayOut(const DlgSetting& setting, const int* ids, bool withCheck);
    // The window icon from the compiled-in picture.
    void SetIcon();

    SetupContext& mContext;
    platform::DialogWindow* mWnd = nullptr;
    platform::DialogWindow* mParent = nullptr;
};
