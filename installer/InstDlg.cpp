/*
 * Runs an installation from start to finish behind a progress bar. The options dialog fills the
 * folder and the choices, OnInitDialog measures every source file and allocates one packet buffer,
 * and then a worker thread does the copying. The worker never ends the dialog itself: it reports
 * through a stop or a done message, and OnMessage answers on the dialog's side with a rollback or
 * a successful end. The file list, the list of made folders and the buffer are filled before or by
 * the worker, so they must stay untouched by other code until it has stopped.
 */
#include "installer/InstDlg.h"

#include <new>

#include "base/ExecLog.h"
#include "installer/InstTypeDlg.h"
#include "installer/SetupIds.h"
#include "installer/SetupPath.h"
#include "installer/SetupText.h"
#include "installer/Shortcut.h"
#include "platform/FileMode.h"
#include "platform/FileSystem.h"

namespace {

// What a worker's stop message says.
constexpr uintptr_t kStopFailed = 1;
constexpr uintptr_t kStopCancelled = 0;

}  // namespace

// The default factory makes plain CFile objects for the copy. The size check in OnInitDialog makes
// its own CFile and does not go through the factory.
CInstDlg::CInstDlg(SetupContext& context)
    : CProgressDlg(context), mFactory([] { return std::make_unique<CFile>(); }), mSetting(DefaultProgressDlgSetting())
{
    AddExecLog("CInstDlg::CInstDlg");
}

CInstDlg::~CInstDlg() { AddExecLog("CInstDlg::~CInstDlg"); }

void CInstDlg::SetOptions(const std::string& folder, bool startMenu, bool quickLaunch, bool desktop,
                          bool uninstallEntry)
{
    AddExecLog("CInstDlg::SetOptions");
    mFolder = folder;
    mStartMenu = startMenu ? 1 : 0;
    mQuickLaunch = quickLaunch ? 1 : 0;
    mDesktop = desktop ? 1 : 0;
    mUninstallEntry = uninstallEntry ? 1 : 0;
}

// A cancelled options dialog returns 0 before any file is touched. The choices are copied into
// this object, because the options dialog is a local that is gone once this method returns.
int CInstDlg::DoModalWithOptions(platform::DialogWindow* parent)
{
    AddExecLog("CInstDlg::DoModalWithOptions");
    CInstTypeDlg options(mContext);
    if (options.DoModal(parent) == 0) return 0;
    SetOptions(options.GetFolder(), options.GetStartMenu() != 0, options.GetQuickLaunch() != 0,
               options.GetDesktop() != 0, options.GetUninstallEntry() != 0);
    return DoModal(parent);
}

// The parts are joined as they are, with nothing put between them, so mFolder must already end in
// a separator. CopyFile and Rollback build their paths the same way.
std::string CInstDlg::GamePath() const { return mFolder + mContext.settings.gameFName; }

std::string CInstDlg::InstallerPath() const { return mFolder + mContext.programFile; }

intptr_t CInstDlg::OnInitDialog(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CInstDlg::OnInitDialog");
    CProgressDlg::OnInitDialog(wParam, lParam);
    // The defaults are loaded first, so the dialog still has a usable layout when the setup file
    // cannot be opened.
    mSetting = DefaultProgressDlgSetting();
    CSetupIni ini;
    if (ini.Open(mContext.IniPath())) {
        ReadDlgSetting(ini, "InstDlg", false, mSetting);
        ini.Close();
    }
    LayOut(mSetting, kIds, false);

    mFiles.clear();
    // Each entry starts with started at 0 and size 0; the size is filled in below, and the flag is
    // set by CopyFile.
    for (const std::string& name : mContext.settings.installFiles) mFiles.push_back({0, name, 0});
    mCreated.clear();
    mTotalBytes = 0;
    mTotalPackets = 0;
    const uint32_t packet = static_cast<uint32_t>(mContext.settings.packetSize);
    uint64_t packets = 0;
    for (InstFileEntry& f : mFiles) {
        // A source that is missing ends the installation before anything is copied. Sizes are
        // 32-bit: a file of 4 GiB or more counts as one that cannot be read.
        CFile source;
        // The size stays -1 when the open fails, so one test below covers both a missing file and
        // one whose size is out of range.
        int64_t size = -1;
        if (source.Open((mContext.programFolder + f.name).c_str(), platform::Access::Read,
                        platform::Disposition::OpenExisting))
            size = source.Size();
        if (size < 0 || size > int64_t{UINT32_MAX}) {
            mWnd->EndDialog(0);
            return 1;
        }
        f.size = static_cast<uint32_t>(size);
        mTotalBytes += f.size;
        // A partial last packet counts as one. With packets of 4096 bytes, a file of 10000 bytes
        // gives 2 full packets and a rest of 1808, so 3; an empty file gives 0. CopyFile calls
        // Step once for each of these, which is what brings the bar exactly to its end.
        packets += f.size / packet + (f.size % packet != 0 ? 1 : 0);
    }
    // The sum is kept in 64 bits so that it can be tested here before it is narrowed for the
    // progress bar's signed range.
    if (mFolder.empty() || packets > INT32_MAX) {
        mWnd->EndDialog(0);
        return 1;
    }
    mTotalPackets = static_cast<uint32_t>(packets);
    try {
        // One buffer of a full packet serves every file, since the worker copies them one after
        // another.
        mBuffer.assign(packet, 0);
    } catch (const std::bad_alloc&) {
        mWnd->EndDialog(0);
        return 1;
    }
    // A range wider than 16 bits: the bar shows every packet however many there are.
    mWnd->SetProgressRange(kIdProgressBar, mTotalPackets > 0 ? static_cast<int32_t>(mTotalPackets) : 1);
    mWnd->SetProgressPos(kIdProgressBar, 0);
    mWnd->CentreOver(mParent);
    // This comes last because the worker uses the file list, the buffer and the bar's range as
    // soon as it runs.
    mWnd->StartWorker([this] { Worker(); });
    return 1;
}

// Walks the path from separator to separator and tests the part before each one. A false result
// makes CopyFile stop the installation; true does not promise that the folders exist, since a
// folder that could not be made shows up when the destination file is opened.
bool CInstDlg::MakeFolders(const std::string& path)
{
    AddExecLog("CInstDlg::MakeFolders");
    const std::string folder = setup_path::FolderOf(path);
    for (size_t i : setup_path::Separators(folder)) {
        if (i == 0) continue;  // the root
        const std::string part = folder.substr(0, i);
        platform::EntryKind kind = platform::StatPath(part);
        // Folders that already existed are not recorded, so a rollback leaves them in place.
        if (kind == platform::EntryKind::Directory) continue;
        if (kind != platform::EntryKind::None) return true;  // a file in the way: the open fails
        if (static_cast<int32_t>(mCreated.size()) >= kMaxListEntries) return false;
        if (!platform::MakeDirectory(part)) return true;
        mCreated.push_back(part);
    }
    return true;
}

// Copies one file and returns true when all of it was written. On false it has already sent the
// stop message, so the caller must return without sending another.
bool CInstDlg::CopyFile(InstFileEntry& entry)
{
    AddExecLog("CInstDlg::CopyFile");
    const std::string source = mContext.programFolder + entry.name;
    const std::string destination = mFolder + entry.name;
    std::unique_ptr<CFile> in = mFactory();
    std::unique_ptr<CFile> out = mFactory();
    // A destination that is the source itself would be emptied by opening it for writing.
    if (!MakeFolders(destination) || platform::IsSameFile(source, destination) ||
        !in->Open(source.c_str(), platform::Access::Read, platform::Disposition::OpenExisting) ||
        !out->Open(destination.c_str(), platform::Access::Write, platform::Disposition::CreateAlways)) {
        mWnd->Send(kMsgWorkerStopped, kStopFailed, 0);
        return false;
    }
    // Set only after the destination has been opened. A file that failed before this point may be
    // one that was there already, and Rollback will not delete it.
    entry.started = 1;
    const uint32_t packet = static_cast<uint32_t>(mContext.settings.packetSize);
    const uint32_t full = entry.size / packet;
    const uint32_t rest = entry.size % packet;
    for (uint32_t k = 0; k < full; ++k) {
        // The cancel flag is polled before each full packet, so a cancel takes effect between
        // packets and not in the middle of a write.
        if (CancelRequested()) {
            in->Close();
            out->Close();
            mWnd->Send(kMsgWorkerStopped, kStopCancelled, 0);
            return false;
        }
        // Every count is checked: a short read or a full disk stops the installation.
        if (in->Read(mBuffer.data(), packet) != packet || out->Write(mBuffer.data(), packet) != packet) {
            in->Close();
            out->Close();
            mWnd->Send(kMsgWorkerStopped, kStopFailed, 0);
            return false;
        }
        Step(1);
    }
    // The rest is written with its own length, so the destination gets exactly entry.size bytes
    // and not a whole packet.
    if (rest != 0) {
        if (in->Read(mBuffer.data(), rest) != rest || out->Write(mBuffer.data(), rest) != rest) {
            in->Close();
            out->Close();
            mWnd->Send(kMsgWorkerStopped, kStopFailed, 0);
            return false;
        }
        Step(1);
    }
    in->Close();
    out->Close();
    // Programs stay programs.
    if (platform::IsExecutableFile(source)) platform::MakeExecutable(destination);
    return true;
}

// Runs on the worker thread. Each path out of it ends with exactly one message: CopyFile sends it
// on a stop, and the last line sends it on success.
void CInstDlg::Worker()
{
    AddExecLog("CInstDlg::Worker");
    for (InstFileEntry& f : mFiles) {
        SendCaption(Caption(kTextCopying, mSetting.title, f.name));
        if (!CopyFile(f)) return;
    }
    const SetupSettings& s = mContext.settings;
    // The record and the launchers come after the last file, so a stopped copy never gets as far
    // as making them.
    mContext.registry->WriteInstInfo(mFolder, mCreated);
    const std::string game = GamePath();
    const std::string installer = InstallerPath();
    if (mDesktop) CShortcut::CreateDesktopLink(game, s.gameName);
    if (mQuickLaunch) CShortcut::CreateQuickLaunchLink(game, s.gameName);
    if (mUninstallEntry) CShortcut::CreateUninstallEntry(s.appKeyName, installer, s.appDispName, "-U");
    if (mStartMenu) {
        CShortcut::CreateStartMenuLink(installer, s.uninstName, s.startMenuDir, "-U");
        CShortcut::CreateStartMenuLink(game, s.gameName, s.startMenuDir, nullptr);
    }
    mWnd->Send(kMsgInstallDone, 0, 0);
}

// Runs while the worker's stop message is being handled, when the worker has no more copying to
// do. A failure is told to the user first; a cancel, which the user asked for, is undone without a
// box.
void CInstDlg::Rollback(bool failed)
{
    AddExecLog("CInstDlg::Rollback");
    if (failed) {
        mContext.toolkit->MessageBox(mWnd, kTextInstallAborted, kTextError, platform::BoxIcon::Error,
                                     platform::BoxButtons::Ok);
    }
    for (const InstFileEntry& f : mFiles) {
        if (!f.started) continue;
        mWnd->SetTitle(Caption(kTextDeletingFile, mSetting.title, f.name));
        platform::RemoveFile(mFolder + f.name);
    }
    mWnd->SetTitle(Caption(kTextDeletingFolders, mSetting.title));
    // Files are removed before folders, and inner folders before the ones that hold them, so that
    // each folder can be empty when its turn comes. With A and then A\B recorded, A\B goes first.
    for (size_t i = mCreated.size(); i-- > 0;) platform::RemoveEmptyFolder(mCreated[i]);
    const SetupSettings& s = mContext.settings;
    const std::string game = GamePath();
    const std::string installer = InstallerPath();
    CShortcut::DeleteDesktopLink(s.gameName, game);
    CShortcut::DeleteQuickLaunchLink(s.gameName);
    CShortcut::DeleteUninstallEntry(s.appKeyName, installer, s.appDispName, "-U");
    CShortcut::DeleteStartMenuLink(s.gameName, s.startMenuDir, game, nullptr);
    CShortcut::DeleteStartMenuLink(s.uninstName, s.startMenuDir, installer, "-U");
    mContext.registry->DeleteInstInfo();
    mWnd->EndDialog(0);
}

intptr_t CInstDlg::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CInstDlg::OnMessage");
    if (message == kMsgWorkerStopped) {
        // Both kinds of stop are rolled back; wParam only decides whether the error box is shown.
        Rollback(wParam == kStopFailed);
        return 1;
    }
    if (message == kMsgInstallDone) {
        mWnd->EndDialog(1);
        return 1;
    }
    return CProgressDlg::OnMessage(message, wParam, lParam);
}

// Swallows the default button, so pressing Enter cannot end the dialog while files are being
// copied.
intptr_t CInstDlg::OnOK(uintptr_t, intptr_t)
{
    AddExecLog("CInstDlg::OnOK");
    return 1;
}

intptr_t CInstDlg::OnCancel(uintptr_t, intptr_t)
{
    AddExecLog("CInstDlg::OnCancel");
    // Escape and the like stop the copy as the cancel button does: the dialog ends only through
    // its worker's last message, never while the worker may still send to it.
    mCancel = true;
    return 1;
}

intptr_t CInstDlg::OnDestroy(uintptr_t wParam, intptr_t lParam)
{
    AddExecLog("CInstDlg::OnDestroy");
    // The worker may still be in its last send; the wait goes on handling sends.
    mWnd->JoinWorker();
    // The buffer may be freed only after the join, because the worker reads and writes through it.
    mBuffer.clear();
    mBuffer.shrink_to_fit();
    return CProgressDlg::OnDestroy(wParam, lParam);
}
