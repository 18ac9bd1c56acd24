// The installer's settings file: the start-up sections as the program reads and checks them, every
// dialog's section, and the scanner of numbers and points on each line. What must hold: a refused
// file says why; an accepted one has lists within their bound, a packet size of at least 1 and
// only names that stay inside their folder; every dialog keeps the number of items it started
// with; the scanner never ends past its text.
#include <cstdio>
#include <string>
#include <vector>

#include "installer/SetupIni.h"
#include "installer/SetupPath.h"
#include "installer/SetupSettings.h"
#include "platform/Profile.h"
#include "support/FuzzSupport.h"

namespace {

const char* const kDialogs[] = {"InstDlg", "UnInstDlg", "InstTypeDlg", "TeatherDlg_inst", "TeatherDlg_uninst"};

std::string IniPath() { return fuzz::Install::Get().Engine() + "installer.ini"; }

void CheckList(const std::vector<std::string>& list)
{
    if (list.size() > static_cast<size_t>(kMaxListEntries)) __builtin_trap();
    for (const std::string& name : list)
        if (!setup_path::IsContainedName(name, setup_path::NameKind::File)) __builtin_trap();
}

void ReadDialog(const CSetupIni& ini, const char* section, bool withCheck, DlgSetting setting)
{
    const size_t items = setting.ctrls.size();
    ReadDlgSetting(ini, section, withCheck, setting);
    if (setting.ctrls.size() != items) __builtin_trap();
    for (const DlgCtrlSetting& c : setting.ctrls) {
        if (c.show > 1 || c.enable > 1) __builtin_trap();
        if (!withCheck && c.check != -1) __builtin_trap();
    }
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    // Written by the profile writer into a file of the install, then taken whole.
    const std::string path = IniPath();
    const fuzz::Install& install = fuzz::Install::Get();
    struct Value {
        const char* section;
        const char* key;
        const char* value;
    };
    const std::vector<std::vector<Value>> files = {
        {{"Shortcut", "TitleName", "Title"},
         {"Shortcut", "AppKeyName", "pelorus"},
         {"Shortcut", "GameFName", "game"},
         {"Shortcut", "StartMenuDir", "Company\\Game\\"},
         {"InstInfo", "NumFile", "2"},
         {"InstInfo", "File00", "DATA"},
         {"InstInfo", "File01", "SUB\\TWO"},
         {"InstInfo", "PacketSize", "4096"},
         {"UnInstInfo", "NumFile", "1"},
         {"UnInstInfo", "File00", "DATA"}},
        {{"InstDlg", "WndSize", "320,120"},
         {"InstDlg", "WndTitle", "Installing"},
         {"InstDlg", "Show1012", "1"},
         {"InstDlg", "Pos1012", "10, 20"},
         {"InstDlg", "Size1019", "80,24"},
         {"InstTypeDlg", "Check1003", "1"},
         {"InstTypeDlg", "Text1003", "\x83\x65\x83\x58\x83\x67"},
         {"UnInstDlg", "MsgBoxTitle", "Remove"},
         {"UnInstDlg", "MsgBoxMessage", "Sure?"}},
        {{"TeatherDlg_inst", "Enable1", "0"},
         {"TeatherDlg_inst", "ZPos2", "-3"},
         {"TeatherDlg_uninst", "EndConfEnable", "1"},
         {"TeatherDlg_uninst", "EndConfText", "Quit?"},
         {"InstInfo", "NumFile", "-1"},
         {"InstInfo", "NeedSize", "+2147483647"}},
    };
    std::vector<std::string> seeds;
    for (const auto& values : files) {
        install.PutFile("installer.ini", "");
        for (const Value& v : values)
            if (!platform::ProfileSetString(v.section, v.key, v.value, path)) __builtin_trap();
        // The file as written.
        seeds.emplace_back();
        FILE* f = std::fopen((install.Native() + "/installer.ini").c_str(), "rb");
        if (f == nullptr) __builtin_trap();
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) seeds.back().append(buffer, n);
        std::fclose(f);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes = fuzz::Bytes(data, size);
    if (!fuzz::Install::Get().PutFile("installer.ini", bytes)) __builtin_trap();
    const std::string path = IniPath();

    SetupSettings settings;
    if (!ReadSetupSettings(path, "installer", "installer.ini", settings)) __builtin_trap();
    std::string why;
    if (CheckSetupSettings(settings, why)) {
        CheckList(settings.installFiles);
        CheckList(settings.uninstallFiles);
        if (settings.packetSize < 1) __builtin_trap();
        if (!setup_path::IsContainedName(settings.gameFName, setup_path::NameKind::File) ||
            !setup_path::IsContainedName(settings.startMenuDir, setup_path::NameKind::Folder))
            __builtin_trap();
    } else if (why.empty()) {
        __builtin_trap();
    }

    CSetupIni ini;
    if (!ini.Open(path)) __builtin_trap();
    ReadDialog(ini, "InstDlg", false, DefaultProgressDlgSetting());
    ReadDialog(ini, "InstTypeDlg", true, DefaultInstTypeDlgSetting());
    UnInstDlgSetting uninst;
    if (!ReadUnInstDlgSetting(path, uninst)) __builtin_trap();
    TeatherDlgSetting inst(false), installed(true);
    if (!ReadTeatherDlgSettings(path, inst, installed)) __builtin_trap();
    if (inst.endConfEnable > 1 || installed.endConfEnable > 1) __builtin_trap();

    // Every line's value, as a number and as a point, under a section of its own.
    size_t start = 0;
    for (int line = 0; line < 64 && start < bytes.size(); ++line) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string text = bytes.substr(start, end - start);
        for (size_t offset = 0; offset < text.size();) {
            size_t next = offset;
            int32_t value = 0;
            if (!CSetupIni::ScanInt(text, next, value)) break;
            if (next <= offset || next > text.size()) __builtin_trap();
            offset = next + 1;
        }
        start = end + 1;
    }
    for (const char* section : kDialogs) {
        int32_t x = 7, y = 9;
        ini.ReadPoint(section, "WndSize", x, y);
        int32_t n = 0;
        ini.ReadInt(section, "NumFile", n);
    }
    return 0;
}
