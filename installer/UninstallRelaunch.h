#pragma once
// Handing an uninstallation over to a temporary copy of the installer: the installer in the install
// folder is itself among what goes, so it never uninstalls from there.
#include "installer/SetupContext.h"

namespace platform {
class DialogWindow;
}

// Copies the running program and its settings file into a new private folder under the temporary
// folder, gives up the instance lock and starts the copy there with "-d". When either copy fails a
// message box owned by owner says so and nothing is started: false.
bool RelaunchForUninstall(SetupContext& context, platform::DialogWindow* owner);

// Copies one file whole (keeping it executable when it was); false on any failure, with the
// partial copy removed.
bool CopyWholeFile(const std::string& source, const std::string& destination);
