/*
 * Supplies the installer's settings: built-in defaults first, then whatever the settings file
 * gives in their place. A caller makes a structure that holds the defaults, and a read function
 * opens the file, overwrites the fields whose keys are present and closes it; ReadDlgSetting
 * instead works on a file its caller has opened. A control's place in ctrls is its number in the
 * file, so the order of the default lists is part of the file format. Reading does not judge
 * values: CheckSetupSettings is the separate step that refuses those unfit for paths and keys.
 */
#include "installer/SetupSettings.h"

#include <cstdio>

#include "base/ExecLog.h"
#include "installer/SetupPath.h"
#include "installer/SetupText.h"
#include "platform/Encoding.h"

namespace {

// Defaults for File00 to File06, used for each one the section lacks. Their number, 7, is written
// out again in ReadList as the default count and as the bound of the index, so all three change
// together.
const char* const kDefaultFiles[] = {"BGM", "DATA", "PXF", "PXS", "SE", "VOICE", "GAME.EXE"};

// The format must take exactly one int. %02d pads to two digits and grows beyond them: 3 gives
// File03, 120 gives File120. The longest name used here, from Ctrl%02dEnable, fits the 32 bytes
// with any int; snprintf would cut a longer one.
std::string Key(const char* format, int n)
{
    char key[32];
    std::snprintf(key, sizeof key, format, n);
    return key;
}

// NumFile and File%02d of a list section, then the two names of the program.
void ReadList(const CSetupIni& ini, const char* section, const std::string& programFile, const std::string& iniFile,
              std::vector<std::string>& out)
{
    // Stands when NumFile is missing: the section then gives seven names plus the two appended
    // below, nine entries.
    int32_t count = 7;
    ini.ReadInt(section, "NumFile", count);
    out.clear();
    // A count beyond the list is refused by CheckSetupSettings; reading stops one past the limit so
    // that the check sees it without reading a million keys.
    const int32_t reading = count < 0 ? 0 : (count > kMaxListEntries ? kMaxListEntries + 1 : count);
    for (int32_t i = 0; i < reading; ++i) {
        // From index 7 on there is no default. With NumFile=9 and no File07, an empty name takes
        // that place, so File08 keeps index 8 and an error message names the right key.
        std::string name = i < 7 ? kDefaultFiles[i] : "";
        ini.ReadString(section, Key("File%02d", i).c_str(), name);
        out.push_back(name);
    }
    // Appended whatever NumFile says, even when it is 0 or negative. CheckSetupSettings relies on
    // these two being the last entries and leaves them out of its name check.
    out.push_back(programFile);
    out.push_back(iniFile);
}

// show and enable keep the structure's initial 1. The stacking number comes before the text, and
// check is passed only for check boxes.
DlgCtrlSetting Ctrl(int32_t x, int32_t y, int32_t w, int32_t h, int32_t z, const char* text, int32_t check = -1)
{
    DlgCtrlSetting c;
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    c.zPos = z;
    c.text = text;
    c.check = check;
    return c;
}

// Reads one key of one item, chosen by number so that ReadTeatherDlgSettings can take the same key
// from two sections before going on to the next. Values are read straight into their fields, so a
// missing key leaves the default there.
void ReadCtrlKey(const CSetupIni& ini, const char* section, int n, int key, bool withCheck, DlgCtrlSetting& c)
{
    switch (key) {
    case 0:
        ini.ReadBool(section, Key("Ctrl%02dShow", n).c_str(), c.show);
        break;
    case 1:
        ini.ReadBool(section, Key("Ctrl%02dEnable", n).c_str(), c.enable);
        break;
    case 2:
        ini.ReadPoint(section, Key("Ctrl%02dPos", n).c_str(), c.x, c.y);
        break;
    case 3:
        ini.ReadPoint(section, Key("Ctrl%02dSize", n).c_str(), c.width, c.height);
        break;
    case 4:
        ini.ReadString(section, Key("Ctrl%02dText", n).c_str(), c.text);
        break;
    case 5:
        ini.ReadInt(section, Key("Ctrl%02dZPos", n).c_str(), c.zPos);
        break;
    case 6:
        if (withCheck) ini.ReadInt(section, Key("Ctrl%02dCheck", n).c_str(), c.check);
        break;
    }
}

// The number of cases in ReadCtrlKey. A new case is reached only if this grows with it, since both
// reading loops stop here.
constexpr int kCtrlKeys = 7;

// why is written only on refusal. The value is Shift-JIS and the reason UTF-8; the lossy
// conversion still yields a message when the name holds bytes that cannot be converted.
bool CheckName(const std::string& value, setup_path::NameKind kind, const std::string& where, std::string& why)
{
    if (setup_path::IsContainedName(value, kind)) return true;
    why = where + " \"" + platform::SjisToUtf8Lossy(value) + "\" must be a name inside its folder";
    return false;
}

}  // namespace

// The two file lists start empty. Their defaults come from ReadList, because they include the
// program's names, which are passed in only when the file is read.
SetupSettings::SetupSettings()
    : titleName(kDefTitleName),
      gameName(kDefGameName),
      uninstName(kDefUninstName),
      appDispName(kDefAppDispName),
      appKeyName(kDefAppKeyName),
      gameFName("GAME.EXE"),
      startMenuDir(kDefStartMenuDir),
      directX("dxsetup.exe")
{
}

bool ReadSetupSettings(const std::string& iniPath, const std::string& programFile, const std::string& iniFile,
                       SetupSettings& out)
{
    AddExecLog("ReadSetupSettings");
    CSetupIni ini;
    // Nothing in out has been touched yet, so after a failure a freshly made structure still holds
    // its defaults, with both lists empty.
    if (!ini.Open(iniPath)) return false;
    ini.ReadString("Shortcut", "TitleName", out.titleName);
    ini.ReadString("Shortcut", "GameName", out.gameName);
    ini.ReadString("Shortcut", "UninstName", out.uninstName);
    ini.ReadString("Shortcut", "AppDispName", out.appDispName);
    ini.ReadString("Shortcut", "AppKeyName", out.appKeyName);
    ini.ReadString("Shortcut", "GameFName", out.gameFName);
    ini.ReadString("Shortcut", "StartMenuDir", out.startMenuDir);
    ReadList(ini, "InstInfo", programFile, iniFile, out.installFiles);
    ini.ReadInt("InstInfo", "PacketSize", out.packetSize);
    ini.ReadString("InstInfo", "DirectX", out.directX);
    ini.ReadInt("InstInfo", "NeedSize", out.needSize);
    ReadList(ini, "UnInstInfo", programFile, iniFile, out.uninstallFiles);
    ini.Close();
    return true;
}

// Stops at the first refusal, so why describes a single value. In each list the length is checked
// before the names.
bool CheckSetupSettings(const SetupSettings& s, std::string& why)
{
    AddExecLog("CheckSetupSettings");
    using setup_path::NameKind;
    const struct {
        const std::vector<std::string>* list;
        const char* section;
    } lists[] = {{&s.installFiles, "InstInfo"}, {&s.uninstallFiles, "UnInstInfo"}};
    for (const auto& l : lists) {
        // The limit counts the two appended names, so NumFile may reach 998: 998 + 2 = 1000 passes
        // and 999 + 2 = 1001 does not. A NumFile of 5000 arrives here as 1001 + 2 = 1003 entries
        // and is refused as well.
        if (static_cast<int32_t>(l.list->size()) > kMaxListEntries) {
            why = std::string("[") + l.section + "] NumFile: at most " + std::to_string(kMaxListEntries - 2) + " files";
            return false;
        }
        // Written as i + 2 < size and not i < size - 2: size is unsigned, and the subtraction
        // would wrap to a huge number for a list that was never filled.
        for (size_t i = 0; i + 2 < l.list->size(); ++i) {
            if (!CheckName((*l.list)[i], NameKind::File, std::string("[") + l.section + "] " + Key("File%02d", int(i)),
                           why))
                return false;
        }
    }
    if (s.packetSize < 1) {
        why = "[InstInfo] PacketSize must be at least 1";
        return false;
    }
    if (!CheckName(s.gameFName, NameKind::File, "[Shortcut] GameFName", why)) return false;
    if (!CheckName(s.directX, NameKind::File, "[InstInfo] DirectX", why)) return false;
    if (!CheckName(s.startMenuDir, NameKind::Folder, "[Shortcut] StartMenuDir", why)) return false;
    if (!CheckName(s.gameName, NameKind::Component, "[Shortcut] GameName", why)) return false;
    if (!CheckName(s.uninstName, NameKind::Component, "[Shortcut] UninstName", why)) return false;
    // A key path below SOFTWARE\: deleting an empty or rooted name would delete other keys.
    if (!CheckName(s.appKeyName, NameKind::File, "[Shortcut] AppKeyName", why)) return false;
    return true;
}

DlgSetting DefaultProgressDlgSetting()
{
    DlgSetting d;
    d.width = 200;
    d.height = 100;
    d.title = kTextInstalling;
    d.ctrls = {Ctrl(10, 10, 100, 40, 0, ""), Ctrl(100, 60, 100, 50, 1, kTextCancel)};
    return d;
}

// The order of the list fixes the numbers in the file: Ctrl00 is Install, Ctrl04 the folder box,
// Ctrl14 the needed size. Add a new item at the end, or existing files would address the wrong
// controls. zPos does not follow that order; the 15 items use 0 to 14 once each. The four check
// boxes start with check 0, unticked.
DlgSetting DefaultInstTypeDlgSetting()
{
    DlgSetting d;
    d.width = 370;
    d.height = 300;
    d.title = kTextSetup;
    d.ctrls = {
        Ctrl(10, 240, 100, 40, 6, kTextInstall),
        Ctrl(110, 240, 100, 40, 7, kTextCancel),
        Ctrl(200, 60, 50, 30, 8, kTextDefaultFolder),
        Ctrl(250, 60, 50, 30, 9, kTextBrowse),
        Ctrl(20, 30, 300, 20, 10, "tovaleno"),
        Ctrl(20, 145, 200, 15, 11, kTextStartMenuCheck, 0),
        Ctrl(20, 160, 200, 15, 12, kTextQuickLaunchCheck, 0),
        Ctrl(20, 175, 200, 15, 13, kTextDesktopCheck, 0),
        Ctrl(20, 190, 200, 15, 14, kTextUninstallEntryCheck, 0),
        Ctrl(20, 220, 161, 20, 0, kTextMessage),
        Ctrl(10, 10, 350, 110, 4, kTextInstallFolderGroup),
        Ctrl(10, 130, 350, 80, 5, kTextOtherGroup),
        Ctrl(20, 60, 150, 15, 1, kTextTotalSize),
        Ctrl(20, 80, 150, 15, 2, kTextFreeSize),
        Ctrl(20, 100, 150, 15, 3, kTextNeedSize),
    };
    return d;
}

DlgSetting DefaultTeatherDlgSetting(bool installed)
{
    DlgSetting d;
    d.width = 400;
    d.height = 350;
    d.title = kTextSetup;
    d.ctrls = {
        Ctrl(50, 300, 100, 40, 0, kTextInstall),    Ctrl(50, 300, 100, 40, 1, kTextUninstall),
        Ctrl(150, 300, 100, 40, 2, "DirectX"),      Ctrl(250, 300, 100, 40, 3, kTextExit),
        Ctrl(150, 100, 100, 40, 4, kTextStartGame),
    };
    // Install only before an installation; Uninstall and Start game only after one.
    const uint8_t on[2][5] = {{1, 0, 1, 1, 0}, {0, 1, 1, 1, 1}};
    // Install and Uninstall have the same place and size, so the defaults show just one of them.
    // The columns of the table follow the order of ctrls, and a hidden button is disabled too.
    for (int i = 0; i < 5; ++i) {
        d.ctrls[i].show = on[installed ? 1 : 0][i];
        d.ctrls[i].enable = on[installed ? 1 : 0][i];
    }
    return d;
}

// The file must be open already. The items in setting decide what is read: 15 items mean Ctrl00 to
// Ctrl14, and an empty list leaves only the size and the title.
void ReadDlgSetting(const CSetupIni& ini, const char* section, bool withCheck, DlgSetting& setting)
{
    AddExecLog("ReadDlgSetting");
    ini.ReadPoint(section, "WndSize", setting.width, setting.height);
    ini.ReadString(section, "WndTitle", setting.title);
    for (size_t n = 0; n < setting.ctrls.size(); ++n)
        for (int key = 0; key < kCtrlKeys; ++key)
            ReadCtrlKey(ini, section, static_cast<int>(n), key, withCheck, setting.ctrls[n]);
}

UnInstDlgSetting::UnInstDlgSetting() : msgBoxTitle(kTextUninstall), msgBoxMessage(kTextUninstallQuestion) {}

bool ReadUnInstDlgSetting(const std::string& iniPath, UnInstDlgSetting& out)
{
    AddExecLog("ReadUnInstDlgSetting");
    CSetupIni ini;
    if (!ini.Open(iniPath)) return false;
    ReadDlgSetting(ini, "UnInstDlg", false, out.dlg);
    ini.ReadString("UnInstDlg", "MsgBoxTitle", out.msgBoxTitle);
    ini.ReadString("UnInstDlg", "MsgBoxMessage", out.msgBoxMessage);
    ini.Close();
    return true;
}

TeatherDlgSetting::TeatherDlgSetting(bool installed)
    : dlg(DefaultTeatherDlgSetting(installed)), endConfText(kTextEndConfirm)
{
}

// The number of buttons is taken from inst and used for both, so uninst must hold at least as
// many. Structures made by the TeatherDlgSetting constructor hold five each.
bool ReadTeatherDlgSettings(const std::string& iniPath, TeatherDlgSetting& inst, TeatherDlgSetting& uninst)
{
    AddExecLog("ReadTeatherDlgSettings");
    CSetupIni ini;
    if (!ini.Open(iniPath)) return false;
    TeatherDlgSetting* both[2] = {&inst, &uninst};
    const char* sections[2] = {"TeatherDlg_inst", "TeatherDlg_uninst"};
    for (int s = 0; s < 2; ++s) {
        ini.ReadPoint(sections[s], "WndSize", both[s]->dlg.width, both[s]->dlg.height);
        ini.ReadString(sections[s], "WndTitle", both[s]->dlg.title);
    }
    for (size_t n = 0; n < inst.dlg.ctrls.size(); ++n)
        for (int key = 0; key < kCtrlKeys; ++key)
            for (int s = 0; s < 2; ++s)
                ReadCtrlKey(ini, sections[s], static_cast<int>(n), key, false, both[s]->dlg.ctrls[n]);
    for (int s = 0; s < 2; ++s) {
        ini.ReadBool(sections[s], "EndConfEnable", both[s]->endConfEnable);
        ini.ReadString(sections[s], "EndConfText", both[s]->endConfText);
    }
    ini.Close();
    return true;
}
