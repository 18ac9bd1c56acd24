#pragma once
// The installer's program entry after its command line: one instance at a time (its own lock,
// "NovelGame", not the game's), its own folder and file, its settings, then the main menu, the
// uninstall question or the uninstallation.
#include <string>

#include "installer/SetupCommandLine.h"
#include "installer/SetupContext.h"

namespace platform {
class DialogToolkit;
}

// The name of the installer's instance lock.
inline constexpr char kSetupInstanceName[] = "NovelGame";

// Returns the exit status: 0, or -1 when another instance runs.
int SetupMain(platform::DialogToolkit& toolkit, SetupCommandLine::Mode mode, const std::string& programNativePath);

// The program's folder, file and settings file from its native path; false when the path has no
// engine form.
bool LocateSetupProgram(const std::string& programNativePath, SetupContext& context);

// Steps after the lock: reads and checks the settings (a message box when they cannot be used) and
// runs what mode asks for. The context's toolkit and location are set.
void RunSetup(SetupContext& context, SetupCommandLine::Mode mode);
