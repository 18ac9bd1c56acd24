/*
 * Carries out an uninstallation in a worker while the dialog shows its progress. OnInitDialog lays
 * the window out and starts Worker, which deletes the listed entries, the recorded folders, the
 * registry record and the launchers, then sends kMsgWorkerStopped; OnMessage answers with the
 * closing box and ends the dialog with 1. OK and Cancel are swallowed meanwhile. Worker reads the
 * install path and the recorded folders first, because DeleteInstInfo removes the record they come
 * from.
 */
#include "installer/UnInstDlg.h"

#include "base/ExecLog.h"
#include "installer/SetupIds.h"
#include "installer/SetupPath.h"
#include "installer/SetupText.h"
#include "installer/Shortcut.h"
#include "platform/FileMode.h"
#include "platform/FileSystem.h"

CUnInstDlg::CUnInstDlg(SetupContext& context) : CProgressDlg(context) { AddExecLog("CUnInstDlg::CUnInstDlg"); }

CUnInstDlg::~CUnInstDlg() { AddExecLog("CUnInstDlg::~CUnInstDlg"); }

intptr_t CUnInstDlg::OnInitDialog(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CUnInstDlg::OnInitDialog");
    CProgressDlg::OnInitDialog(wParam, lParam);
    mSetting = UnInstDlgSetting();
    ReadUnInstDlgSetting(mContext.IniPath(), mSetting);
    LayOut(mSetting.dlg, kIds, false);
    const size_t n = mContext.settings.uninstallFiles.size();
    // One step per list entry, so 12 entries give a range of 12; an empty list still gets a range
    // of 1, not 0.
    mWnd->SetProgressRange(kIdProgressBar, n > 0 ? static_cast<int32_t>(n) : 1);
    mWnd->SetProgressPos(kIdProgressBar, 0);
    mWnd->CentreOver(mParent);
    // Started last: the worker uses mSetting for its captions and moves the progress bar, so both
    // must be ready.
    mWnd->StartWorker([this] { Worker(); });
    return 1;
}

bool CUnInstDlg::MayRemoveFolder(const std::string& folder, const std::string& installFolder)
{
    // For an install folder X\Games\Foo\, the recorded X\Games\Foo\data passes the first test
    // below and X\Games the second, since the install folder lies inside it; X\Other passes
    // neither. The '\' is added because folder comes without one.
    if (!setup_path::IsInstallFolder(folder + "\\")) return false;
    return setup_path::IsInside(folder, installFolder) || setup_path::IsInside(installFolder, folder + "\\");
}

void CUnInstDlg::DeleteEntry(const std::string& installFolder, const std::string& name,
                             const std::vector<std::string>& made)
{
    AddExecLog("CUnInstDlg::DeleteEntry");
    // The name is joined to the folder as plain text, so one that would lead out of it is refused
    // before a path is built.
    if (!setup_path::IsContainedName(name, setup_path::NameKind::File)) return;
    const std::string path = installFolder + name;
    // A missing entry also takes this branch; the result of RemoveFile is ignored, so a file
    // already gone does not stop the run.
    if (platform::StatPath(path) != platform::EntryKind::Directory) {
        platform::RemoveFile(path);
        return;
    }
    // A folder entry is emptied of its files only when the installation made the folder: one that
    // was there before holds what others put in it.
    bool recorded = false;
    for (const std::string& m : made) recorded = recorded || CSetupRegistry::SameFolder(m, path);
    if (!recorded) return;
    if (std::optional<std::vector<platform::DirEntry>> entries = platform::ListDirectory(path)) {
        std::string prefix = path;
        setup_path::AddBackslash(prefix);
        // Only files directly inside go. A sub-folder stays and keeps this folder in place, since
        // only an empty one is removed.
        for (const platform::DirEntry& e : *entries)
            if (e.kind == platform::EntryKind::File) platform::RemoveFile(prefix + e.name);
    }
    platform::RemoveEmptyFolder(path);
}

void CUnInstDlg::Worker()
{
    AddExecLog("CUnInstDlg::Worker");
    const SetupSettings& s = mContext.settings;
    CSetupRegistry& registry = *mContext.registry;
    std::string folder;
    registry.GetInstPath(folder);
    // Names in the list are relative to the install folder; without a usable one they name nothing.
    const bool usable = setup_path::IsInstallFolder(folder);
    std::vector<std::string> made;
    for (int32_t i = 0, n = registry.GetNumDir(); i < n; ++i) {
        // A record that GetMakeDir does not fill in stays an empty string, which the removal loop
        // passes over.
        std::string m;
        registry.GetMakeDir(i, m);
        made.push_back(m);
    }
    for (const std::string& name : s.uninstallFiles) {
        SendCaption(Caption(kTextUninstDeleting, mSetting.dlg.title, name));
        if (usable) DeleteEntry(folder, name, made);
        mContext.toolkit->Pause(100);
        Step(1);
    }
    // Last recorded first: if X\Games was recorded before X\Games\Foo, the inner folder goes first
    // and leaves the outer one empty. The test precedes the decrement, so three records are
    // visited as 2, 1, 0.
    for (size_t i = made.size(); i-- > 0;) {
        if (made[i].empty()) continue;
        if (usable && MayRemoveFolder(made[i], folder)) platform::RemoveEmptyFolder(made[i]);
    }
    registry.DeleteInstInfo();
    // Launchers are known by what they start; without a folder only the entry's key can go.
    const std::string game = folder + s.gameFName;
    // The installed program's path, not that of the temporary copy now running: a launcher is
    // deleted only when its target matches.
    const std::string installer = folder + mContext.programFile;
    if (usable) CShortcut::DeleteDesktopLink(s.gameName, game);
    CShortcut::DeleteQuickLaunchLink(s.gameName);
    CShortcut::DeleteUninstallEntry(s.appKeyName, installer, s.appDispName, "-U");
    if (usable) {
        CShortcut::DeleteStartMenuLink(s.gameName, s.startMenuDir, game, nullptr);
        CShortcut::DeleteStartMenuLink(s.uninstName, s.startMenuDir, installer, "-U");
    }
    mWnd->Send(kMsgWorkerStopped, 0, 0);
}

intptr_t CUnInstDlg::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CUnInstDlg::OnMessage");
    if (message == kMsgWorkerStopped) {
        mContext.toolkit->MessageBox(mWnd, kTextUninstallDone, mContext.settings.titleName,
                                     platform::BoxIcon::Information, platform::BoxButtons::Ok);
        mWnd->EndDialog(1);
        return 1;
    }
    return CProgressDlg::OnMessage(message, wParam, lParam);
}

intptr_t CUnInstDlg::OnOK(uintptr_t, intptr_t)
{
    AddExecLog("CUnInstDlg::OnOK");
    return 1;
}

intptr_t CUnInstDlg::OnCancel(uintptr_t, intptr_t)
{
    AddExecLog("CUnInstDlg::OnCancel");
    // An uninstallation runs to its end: Escape and the like are ignored until it reports.
    return 1;
}

intptr_t CUnInstDlg::OnDestroy(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CUnInstDlg::OnDestroy");
    // The worker uses the window and this object until it returns, so it must finish before either
    // is torn down.
    mWnd->JoinWorker();
    return CProgressDlg::OnDestroy(wParam, lParam);
}
