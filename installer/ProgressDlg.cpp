/*
 * Supplies what dialogs with a progress bar and a cancel button share. A derived dialog's worker
 * calls Step and SendCaption to report how far it is, while the cancel button only raises a flag
 * that the worker has to poll. OnInitDialog must run before the worker starts, because it resets
 * the position that Step adds to.
 */
#include "installer/ProgressDlg.h"

#include <cstdio>
#include <vector>

#include "base/ExecLog.h"
#include "installer/SetupIds.h"

const int CProgressDlg::kIds[2] = {kIdProgressBar, kIdProgressCancel};

CProgressDlg::CProgressDlg(SetupContext& context) : CSetupDlg(context) { AddExecLog("CProgressDlg::CProgressDlg"); }

CProgressDlg::~CProgressDlg() { AddExecLog("CProgressDlg::~CProgressDlg"); }

int CProgressDlg::GetTemplateId()
{
    AddExecLog("CProgressDlg::GetTemplateId");
    return kTemplateProgress;
}

intptr_t CProgressDlg::OnInitDialog(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CProgressDlg::OnInitDialog");
    CSetupDlg::OnInitDialog(wParam, lParam);
    mPosition = 0;
    mWnd->SetProgressPos(kIdProgressBar, 0);
    return 1;
}

// The dialog stays open after a cancel, since the worker may still be using it; ending it is left
// to the derived class.
intptr_t CProgressDlg::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CProgressDlg::OnCommand");
    if ((wParam & 0xFFFF) == kIdProgressCancel) {
        mCancel = true;
        return 0;
    }
    return CSetupDlg::OnCommand(wParam, lParam);
}

// Keeps the running total here and sends the bar an absolute position, so steps of 1, 1 and 1 send
// 1, 2 and 3.
void CProgressDlg::Step(int32_t n)
{
    AddExecLog("CProgressDlg::Step");
    mPosition += n;
    mWnd->SendItem(kIdProgressBar, platform::dlgmsg::ProgressSetPos, static_cast<uintptr_t>(mPosition), 0);
}

void CProgressDlg::SendCaption(const std::string& caption)
{
    AddExecLog("CProgressDlg::SendCaption");
    // The pointer belongs to the caller's string, so the text has to be taken before Send returns.
    mWnd->Send(platform::dlgmsg::SetText, 0, reinterpret_cast<intptr_t>(caption.c_str()));
}

std::string CProgressDlg::Caption(const char* format, const std::string& a, const std::string& b)
{
    // The extra 256 bytes are for the format's own text and the final zero. A longer result is cut
    // off by snprintf, not written past the end. A format with a single %s simply ignores b.
    std::vector<char> out(a.size() + b.size() + 256);
    std::snprintf(out.data(), out.size(), format, a.c_str(), b.c_str());
    return out.data();
}
