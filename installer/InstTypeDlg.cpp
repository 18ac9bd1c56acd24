/*
 * Lets the user pick the install folder and the launchers, and keeps the choices for the caller to
 * read after the dialog ends with 1. OnInitDialog works out the default folder, and Browse and
 * Default replace the current one and call Refresh to show it with its disk figures. Install takes
 * the folder from the field and the options from the check boxes, and it ends the dialog only when
 * Acceptable agrees. Until then the option getters return their initial zeros.
 */
#include "installer/InstTypeDlg.h"

#include <cstdio>

#include "base/ExecLog.h"
#include "installer/SetupIds.h"
#include "installer/SetupPath.h"
#include "installer/SetupText.h"
#include "platform/DiskSpace.h"

// The order matters: the field constants below are positions in this list, and they also index the
// controls of mSetting.
const int CInstTypeDlg::kIds[kItems] = {
    kIdOptInstall,     kIdOptCancel,      kIdOptDefault,   kIdOptBrowse,         kIdOptFolder,
    kIdOptStartMenu,   kIdOptQuickLaunch, kIdOptDesktop,   kIdOptUninstallEntry, kIdOptMessage,
    kIdOptFolderGroup, kIdOptOtherGroup,  kIdOptTotalSize, kIdOptFreeSize,       kIdOptNeedSize,
};

namespace {

constexpr int kFolderField = 4;
constexpr int kMessageField = 9;
constexpr int kTotalField = 12;
constexpr int kFreeField = 13;
constexpr int kNeedField = 14;

// Rounds down to whole megabytes, so 1572864 bytes give 1. Values too large for the signed result
// are held at INT32_MAX and do not wrap to a negative number.
int32_t Megabytes(uint64_t bytes)
{
    uint64_t mb = bytes / 1048576u;
    return mb > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mb);
}

}  // namespace

CInstTypeDlg::CInstTypeDlg(SetupContext& context) : CSetupDlg(context), mSetting(DefaultInstTypeDlgSetting())
{
    AddExecLog("CInstTypeDlg::CInstTypeDlg");
}

CInstTypeDlg::~CInstTypeDlg() { AddExecLog("CInstTypeDlg::~CInstTypeDlg"); }

int CInstTypeDlg::GetTemplateId()
{
    AddExecLog("CInstTypeDlg::GetTemplateId");
    return kTemplateOptions;
}

// Accepts "%d MB" but refuses "%d%%", "%s" and a lone '%' at the end, as well as text with no "%d"
// or with two.
bool CInstTypeDlg::IsSizeFormat(const std::string& text)
{
    int conversions = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // '%' is never part of a double-byte character, so a plain scan finds every one.
        if (text[i] != '%') continue;
        if (i + 1 < text.size() && text[i + 1] == 'd') {
            ++conversions;
            // Steps over the 'd', which belongs to the conversion just counted.
            ++i;
        } else {
            return false;
        }
    }
    return conversions == 1;
}

// The number is spliced in by position and the text is never handed to a printf function. For
// "Free: %d MB" and 120, the mark is at 6, so the result is "Free: " + "120" + " MB".
std::string CInstTypeDlg::SizeText(const std::string& format, int32_t megabytes)
{
    if (!IsSizeFormat(format)) return format;
    const size_t at = format.find("%d");
    return format.substr(0, at) + std::to_string(megabytes) + format.substr(at + 2);
}

intptr_t CInstTypeDlg::OnInitDialog(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CInstTypeDlg::OnInitDialog");
    CSetupDlg::OnInitDialog(wParam, lParam);
    mSetting = DefaultInstTypeDlgSetting();
    CSetupIni ini;
    if (ini.Open(mContext.IniPath())) {
        ReadDlgSetting(ini, "InstTypeDlg", true, mSetting);
        ini.Close();
    }
    // The default folder: the programs folder + the folder field's text + '\'.
    CSetupRegistry::GetProgramFilesDir(mDefaultFolder);
    // When no programs folder is found the default stays empty, and the sub-folder name is not
    // left standing alone as a relative path.
    if (!mDefaultFolder.empty()) {
        mDefaultFolder += mSetting.ctrls[kFolderField].text;
        setup_path::AddBackslash(mDefaultFolder);
    }
    mFolder = mDefaultFolder;
    Refresh(true);
    mWnd->CentreOver(mParent);
    return 1;
}

// Shows the current folder and its sizes. The full form, used once at the start, also lays out the
// controls and sets the icon; later folder changes need only the texts.
void CInstTypeDlg::Refresh(bool full)
{
    AddExecLog("CInstTypeDlg::Refresh");
    if (full) {
        LayOut(mSetting, kIds, true);
        SetIcon();
    }
    mWnd->SetItemText(kIdOptFolder, mFolder);
    mWnd->SetItemText(kIdOptMessage, mSetting.ctrls[kMessageField].text);
    platform::DiskSpace space;
    // A folder whose file system cannot be queried shows 0 for both the total and the free size.
    if (!platform::QueryDiskSpace(mWnd->GetItemText(kIdOptFolder), space)) space = {};
    mWnd->SetItemText(kIdOptTotalSize, SizeText(mSetting.ctrls[kTotalField].text, Megabytes(space.totalBytes)));
    mWnd->SetItemText(kIdOptFreeSize, SizeText(mSetting.ctrls[kFreeField].text, Megabytes(space.freeBytes)));
    // needSize is passed on without conversion, so it must already be in megabytes.
    mWnd->SetItemText(kIdOptNeedSize, SizeText(mSetting.ctrls[kNeedField].text, mContext.settings.needSize));
    mWnd->Invalidate();
}

// Tests the length before the form, and shows one message for the first rule broken. A folder of
// exactly 250 characters passes and one of 251 is refused.
bool CInstTypeDlg::Acceptable(const std::string& folder)
{
    AddExecLog("CInstTypeDlg::Acceptable");
    const char* refusal = nullptr;
    if (folder.size() > kMaxInstallFolder)
        refusal = kTextFolderTooLong;
    else if (!setup_path::IsInstallFolder(folder))
        refusal = kTextBrowseTitle;
    if (refusal == nullptr) return true;
    mContext.toolkit->MessageBox(mWnd, refusal, mSetting.title, platform::BoxIcon::Warning, platform::BoxButtons::Ok);
    return false;
}

intptr_t CInstTypeDlg::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CInstTypeDlg::OnCommand");
    // The control's identifier is in the low 16 bits of wParam; the high bits carry the
    // notification code and are masked off.
    switch (wParam & 0xFFFF) {
    case kIdOptBrowse: {
        std::optional<std::string> picked = mContext.toolkit->BrowseFolder(mWnd, kTextBrowseTitle);
        if (!picked) return 1;
        std::string folder = *picked;
        setup_path::AddBackslash(folder);
        // Picking D:\Games with a field text of Sample gives D:\Games\Sample\. The result is built
        // in a local, so a refused folder leaves mFolder and the display as they were.
        folder += mSetting.ctrls[kFolderField].text;
        setup_path::AddBackslash(folder);
        if (!Acceptable(folder)) return 1;
        mFolder = folder;
        Refresh(false);
        return 1;
    }
    case kIdOptDefault:
        // The default is not tested here; Install tests whatever the field holds.
        mFolder = mDefaultFolder;
        Refresh(false);
        return 1;
    case kIdOptInstall: {
        // The field's text is what counts, not mFolder, which may differ from it. Nothing is
        // stored until the folder has been accepted.
        const std::string folder = mWnd->GetItemText(kIdOptFolder);
        if (!Acceptable(folder)) return 1;
        mFolder = folder;
        mStartMenu = mWnd->GetCheck(kIdOptStartMenu) ? 1 : 0;
        mQuickLaunch = mWnd->GetCheck(kIdOptQuickLaunch) ? 1 : 0;
        mDesktop = mWnd->GetCheck(kIdOptDesktop) ? 1 : 0;
        mUninstallEntry = mWnd->GetCheck(kIdOptUninstallEntry) ? 1 : 0;
        mWnd->EndDialog(1);
        return 1;
    }
    case kIdOptCancel:
        mWnd->EndDialog(0);
        return 1;
    default:
        return CSetupDlg::OnCommand(wParam, lParam);
    }
}
