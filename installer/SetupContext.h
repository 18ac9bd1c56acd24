#pragma once
// What the whole installer shares, set once at start: its folder and file, its settings, the
// registry record, the dialog toolkit and the instance lock, which is given up before the program
// hands over to the game or to a copy of itself.
#include <memory>
#include <string>

#include "installer/SetupRegistry.h"
#include "installer/SetupSettings.h"

namespace platform {
class DialogToolkit;
class SingleInstance;
}  // namespace platform

struct SetupContext {
    platform::DialogToolkit* toolkit = nullptr;
    std::string programFolder;  // engine path ending in '\'
    std::string programFile;    // the program's file name
    std::string iniFile;        // the settings file's name, beside the program
    SetupSettings settings;
    std::unique_ptr<CSetupRegistry> registry;
    platform::SingleInstance* instance = nullptr;

    std::string IniPath() const { return programFolder + iniFile; }
    // Gives up the instance lock, so that the program started next may take it.
    void ReleaseInstance();
};
