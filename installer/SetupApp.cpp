/*
 * Carries the installer from a parsed mode to its dialogs. SetupMain takes the instance lock, then
 * puts one SetupContext on its stack, which LocateSetupProgram fills with the folder and file
 * names and RunSetup with the settings and the registry record. The dialogs work on that same
 * context by reference, so it has to outlive them; it does, because DoModal returns only when the
 * dialog has ended.
 */
#include "installer/SetupApp.h"

#include <cstdio>

#include "base/ExecLog.h"
#include "installer/SetupPath.h"
#include "installer/SetupText.h"
#include "installer/TeatherDlg.h"
#include "installer/UnInstDlg.h"
#include "installer/UninstallRelaunch.h"
#include "platform/DialogToolkit.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/SingleInstance.h"

// For a program \APP\SETUP.EXE the context gets the folder \APP\, the file SETUP.EXE and the
// settings name SETUP.INI.
bool LocateSetupProgram(const std::string& programNativePath, SetupContext& context)
{
    AddExecLog("LocateSetupProgram");
    std::optional<std::string> engine = platform::EnginePath(programNativePath);
    if (!engine || engine->empty()) return false;
    context.programFolder = setup_path::FolderOf(*engine);
    context.programFile = setup_path::FileNameOf(*engine);
    if (context.programFolder.empty() || context.programFile.empty()) return false;
    // The settings file shares the program's base name; the name it has on disk (whatever the
    // letter case of ".INI") is the one installed and copied with the program.
    context.iniFile = setup_path::BaseNameOf(context.programFile) + ".INI";
    // When no such file is found the name ending in .INI stays, and it is left to RunSetup to
    // report the failed read.
    if (std::optional<std::string> native = platform::NativePath(context.IniPath())) {
        if (std::optional<std::string> found = platform::EnginePath(*native);
            found && platform::StatPath(*found) == platform::EntryKind::File)
            context.iniFile = setup_path::FileNameOf(*found);
    }
    return true;
}

void RunSetup(SetupContext& context, SetupCommandLine::Mode mode)
{
    AddExecLog("RunSetup");
    platform::DialogToolkit& toolkit = *context.toolkit;
    std::string why;
    const bool read = ReadSetupSettings(context.IniPath(), context.programFile, context.iniFile, context.settings);
    // The check runs only after a successful read, so why is shown only when read is true.
    if (!read || !CheckSetupSettings(context.settings, why)) {
        std::string text = kTextIniReadFailed;
        if (read) {
            std::fprintf(stderr, "installer: %s\n", why.c_str());
            text += "\n" + platform::Utf8ToSjis(why).value_or("");
        }
        toolkit.MessageBox(nullptr, text, kTextError, platform::BoxIcon::Error, platform::BoxButtons::Ok);
        return;
    }
    // The key name comes from the settings, so the record is made only once they have passed the
    // check.
    context.registry = std::make_unique<CSetupRegistry>(context.settings.appKeyName);
    switch (mode) {
    case SetupCommandLine::Mode::AskUninstall: {
        UnInstDlgSetting setting;
        ReadUnInstDlgSetting(context.IniPath(), setting);
        if (toolkit.MessageBox(nullptr, setting.msgBoxMessage, setting.msgBoxTitle, platform::BoxIcon::Question,
                               platform::BoxButtons::YesNo) == platform::BoxAnswer::Yes)
            RelaunchForUninstall(context, nullptr);
        break;
    }
    case SetupCommandLine::Mode::Uninstall: {
        CUnInstDlg uninstall(context);
        uninstall.DoModal(nullptr);
        break;
    }
    case SetupCommandLine::Mode::Menu: {
        CTeatherDlg menu(context);
        menu.DoModal(nullptr);
        break;
    }
    }
}

int SetupMain(platform::DialogToolkit& toolkit, SetupCommandLine::Mode mode, const std::string& programNativePath)
{
    AddExecLog("SetupMain");
    platform::SingleInstance instance;
    // A second instance leaves here without a message; the failures below are shown in a box and
    // still end with status 0.
    if (!instance.Acquire(kSetupInstanceName, nullptr)) return -1;
    SetupContext context;
    context.toolkit = &toolkit;
    context.instance = &instance;
    if (!LocateSetupProgram(programNativePath, context)) {
        toolkit.MessageBox(nullptr, kTextIniReadFailed, kTextError, platform::BoxIcon::Error, platform::BoxButtons::Ok);
    } else {
        RunSetup(context, mode);
    }
    instance.Release();
    return 0;
}
