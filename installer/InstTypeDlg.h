#pragma once
// CInstTypeDlg: the install options. The player chooses the install folder (the default one, or
// one picked with the folder chooser, each with the default sub-folder name appended) and four
// options; the dialog shows the total and free space of the folder's file system and the space the
// installation needs. Folders longer than the game can use, and folders that are not absolute, are
// refused with a message.
#include <cstdint>
#include <string>

#include "installer/SetupDlg.h"

// The longest install folder, '\' included: the game keeps the install folder in 256 bytes and
// refuses one longer than this, which leaves room for the names it adds.
constexpr size_t kMaxInstallFolder = 250;

class CInstTypeDlg : public CSetupDlg {
public:
    static constexpr int kItems = 15;
    static const int kIds[kItems];

    explicit CInstTypeDlg(SetupContext& context);
    ~CInstTypeDlg() override;

    intptr_t OnInitDialog(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnCommand(uintptr_t wParam, intptr_t lParam) override;
    int GetTemplateId() override;

    const std::string& GetFolder() const { return mFolder; }
    uint8_t GetStartMenu() const { return mStartMenu; }
    uint8_t GetQuickLaunch() const { return mQuickLaunch; }
    uint8_t GetDesktop() const { return mDesktop; }
    uint8_t GetUninstallEntry() const { return mUninstallEntry; }

    // A size text with exactly one "%d" and no other '%': the only form used as a format.
    static bool IsSizeFormat(const std::string& text);
    // The size text shown for megabytes: the format filled in, or the text as it is when it is no
    // size format.
    static std::string SizeText(const std::string& format, int32_t megabytes);

private:
    void Refresh(bool full);
    bool Acceptable(const std::string& folder);

    DlgSetting mSetting;
    std::string mDefaultFolder;
    std::string mFolder;
    uint8_t mStartMenu = 0;
    uint8_t mQuickLaunch = 0;
    uint8_t mDesktop = 0;
    uint8_t mUninstallEntry = 0;
};
