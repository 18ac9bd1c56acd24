#pragma once
// CProgressDlg: the progress dialog of an installation or an uninstallation (template 104): a
// progress bar, a cancel button that raises the cancel flag, and the step its worker reports
// progress with.
#include <atomic>
#include <cstdint>
#include <string>

#include "installer/SetupDlg.h"

class CProgressDlg : public CSetupDlg {
public:
    static const int kIds[2];

    explicit CProgressDlg(SetupContext& context);
    ~CProgressDlg() override;

    intptr_t OnInitDialog(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnCommand(uintptr_t wParam, intptr_t lParam) override;
    int GetTemplateId() override;

    // Worker thread: the bar moves on by n (a blocking send to the dialog).
    void Step(int32_t n);
    bool CancelRequested() const { return mCancel.load(); }

protected:
    // Worker thread: the dialog's caption (a blocking send).
    void SendCaption(const std::string& caption);
    // format with two %s, or one, filled in.
    static std::string Caption(const char* format, const std::string& a, const std::string& b = std::string());

    // Written by the dialog, read by the worker before each packet.
    std::atomic<bool> mCancel{false};
    int32_t mPosition = 0;
};
