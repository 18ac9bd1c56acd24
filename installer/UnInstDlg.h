#pragma once
// CUnInstDlg: an uninstallation, run by the temporary copy of the installer (or from a main menu
// that does not run from the install folder). Its worker deletes, inside the recorded install
// folder, every entry of the uninstall list (an entry that is a folder the installation made loses
// its files and goes when empty), then the folders the installation recorded, the registry key, the
// launchers and the uninstall entry, and reports completion. Nothing outside the install folder is
// deleted but the empty folders the installation recorded on the way to it and its own launchers;
// without a usable recorded folder the list is not touched.
#include <string>
#include <vector>

#include "installer/ProgressDlg.h"

class CUnInstDlg : public CProgressDlg {
public:
    explicit CUnInstDlg(SetupContext& context);
    ~CUnInstDlg() override;

    intptr_t OnInitDialog(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnDestroy(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnOK(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnCancel(uintptr_t wParam, intptr_t lParam) override;

    // A recorded folder the uninstallation may remove: the install folder itself, a folder inside
    // it, or one on the way to it (folder without a trailing '\', installFolder with one).
    static bool MayRemoveFolder(const std::string& folder, const std::string& installFolder);

private:
    void Worker();
    void DeleteEntry(const std::string& installFolder, const std::string& name, const std::vector<std::string>& made);

    UnInstDlgSetting mSetting;
};
