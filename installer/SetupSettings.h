#pragma once
// The installer's settings file: the sections read once at start (Shortcut, InstInfo, UnInstInfo)
// and the sections each dialog reads when it opens, with every key's default.
//
// The settings file lies beside the program: program folder + the program's base name + ".INI".
#include <cstdint>
#include <string>
#include <vector>

#include "installer/SetupIni.h"

// Lists of files hold at most this many entries, the program and its settings file included.
constexpr int32_t kMaxListEntries = 1000;

struct SetupSettings {
    // Shortcut
    std::string titleName;
    std::string gameName;
    std::string uninstName;
    std::string appDispName;
    std::string appKeyName;
    std::string gameFName;
    std::string startMenuDir;
    // InstInfo
    std::vector<std::string> installFiles;  // the program and its settings file appended
    int32_t packetSize = 1048576;
    std::string directX;
    int32_t needSize = 100;
    // UnInstInfo
    std::vector<std::string> uninstallFiles;  // the program and its settings file appended

    SetupSettings();
};

// Reads Shortcut, InstInfo and UnInstInfo; false when the file cannot be opened. programFile and
// iniFile are the names appended to both lists.
bool ReadSetupSettings(const std::string& iniPath, const std::string& programFile, const std::string& iniFile,
                       SetupSettings& out);

// Checks the values the program builds paths and keys from; false with a reason (UTF-8, naming the
// section and key) for the first that cannot be used: a list longer than kMaxListEntries, a
// PacketSize below 1, a file, program, folder or launcher name that would leave its folder, an
// AppKeyName that is not a key name.
bool CheckSetupSettings(const SetupSettings& settings, std::string& why);

// One item of a dialog section.
struct DlgCtrlSetting {
    uint8_t show = 1;
    uint8_t enable = 1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string text;
    int32_t zPos = 0;
    int32_t check = -1;  // InstTypeDlg only: -1 not a check box, else the initial state
};

struct DlgSetting {
    int32_t width = 0;  // WndSize
    int32_t height = 0;
    std::string title;  // WndTitle
    std::vector<DlgCtrlSetting> ctrls;
};

// InstDlg and UnInstDlg: progress bar (item 1012) and cancel button (1019).
DlgSetting DefaultProgressDlgSetting();
// InstTypeDlg's 15 items.
DlgSetting DefaultInstTypeDlgSetting();
// The main menu's 5 buttons, for TeatherDlg_inst (installed false) or TeatherDlg_uninst.
DlgSetting DefaultTeatherDlgSetting(bool installed);

// Reads WndSize, WndTitle and each item's Show, Enable, Pos, Size, Text, ZPos (and Check when
// withCheck), keeping the defaults already in setting for what is missing.
void ReadDlgSetting(const CSetupIni& ini, const char* section, bool withCheck, DlgSetting& setting);

struct UnInstDlgSetting {
    DlgSetting dlg = DefaultProgressDlgSetting();
    std::string msgBoxTitle;
    std::string msgBoxMessage;
    UnInstDlgSetting();
};
// False when the file cannot be opened (the defaults stay).
bool ReadUnInstDlgSetting(const std::string& iniPath, UnInstDlgSetting& out);

struct TeatherDlgSetting {
    DlgSetting dlg;
    uint8_t endConfEnable = 1;
    std::string endConfText;
    explicit TeatherDlgSetting(bool installed);
};
// Both main-menu sections, each key of button n from TeatherDlg_inst and then from
// TeatherDlg_uninst, then EndConfEnable and EndConfText of both.
bool ReadTeatherDlgSettings(const std::string& iniPath, TeatherDlgSetting& inst, TeatherDlgSetting& uninst);
