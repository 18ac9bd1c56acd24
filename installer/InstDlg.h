#pragma once
// CInstDlg: an installation. The install options come first; then the progress dialog's worker
// copies every file of the install list from the installer's folder into the chosen folder in
// packets of PacketSize bytes, making the folders it needs, records the installation, and makes the
// chosen launchers and the uninstall entry. A failure (a source or destination that cannot be
// opened, a short read, a short write) or a cancel rolls everything back on the dialog's thread:
// the files it began, the folders it made (the last made first), its launchers, the uninstall entry
// and the installation's registry key.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/File.h"
#include "installer/ProgressDlg.h"

class CInstDlg : public CProgressDlg {
public:
    struct InstFileEntry {
        uint8_t started = 0;  // the copy of this file has begun
        std::string name;
        uint32_t size = 0;
    };
    // Makes the file objects the copy reads and writes through (tests put failing ones in).
    using FileFactory = std::function<std::unique_ptr<CFile>()>;

    explicit CInstDlg(SetupContext& context);
    ~CInstDlg() override;

    // The install options, then the installation: 1 after a complete installation, 0 after a
    // rollback, a cancelled options dialog or a missing source file.
    virtual int DoModalWithOptions(platform::DialogWindow* parent);

    intptr_t OnInitDialog(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnDestroy(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnOK(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnCancel(uintptr_t wParam, intptr_t lParam) override;

    void SetFileFactory(FileFactory factory) { mFactory = std::move(factory); }
    // Set before DoModal when the options dialog is not run.
    void SetOptions(const std::string& folder, bool startMenu, bool quickLaunch, bool desktop, bool uninstallEntry);

    uint32_t GetTotalPackets() const { return mTotalPackets; }
    const std::vector<std::string>& GetCreatedFolders() const { return mCreated; }

private:
    void Worker();
    // Makes the missing folders of a destination file's path, recording each; false when the list
    // of created folders is full.
    bool MakeFolders(const std::string& path);
    bool CopyFile(InstFileEntry& entry);
    void Rollback(bool failed);
    std::string GamePath() const;
    std::string InstallerPath() const;

    FileFactory mFactory;
    DlgSetting mSetting;
    std::string mFolder;
    uint8_t mDesktop = 0;
    uint8_t mUninstallEntry = 0;
    uint8_t mStartMenu = 0;
    uint8_t mQuickLaunch = 0;
    std::vector<std::string> mCreated;
    std::vector<InstFileEntry> mFiles;
    uint64_t mTotalBytes = 0;
    uint32_t mTotalPackets = 0;
    std::vector<uint8_t> mBuffer;
};
