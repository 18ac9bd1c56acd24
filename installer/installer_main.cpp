// The installer program: chooses the dialog backend from the command line and runs the installer.
//
//   installer [-u | -U | -d | -D] [--headless --script FILE [--script-line N]]
//
// -u, -U         ask whether to uninstall, then hand over to a temporary copy
// -d, -D         uninstall (what the temporary copy is started with)
// --headless     no display: the dialogs are played from the dialog script FILE
//                (platform/headless/dialog_script.h), message boxes go to standard error
// --script-line N
//                start at the script's step on line N (how a copy of the program goes on)
//
// Exit status: 0; 255 when another installer runs; 1 without a display; 2 for a bad command line or
// script; 3 when a headless run went out of step with its script.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "installer/SetupApp.h"
#include "installer/SetupCommandLine.h"
#include "platform/DialogToolkit.h"
#include "platform/Programs.h"
#include "platform/headless/dialog_script.h"
#include "platform/headless/scripted_dialogs.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    SetupCommandLine cmd;
    std::string why;
    if (!ParseSetupCommandLine(args, cmd, why)) {
        std::fprintf(stderr, "installer: %s\nusage: installer [-u | -d] [--headless --script FILE]\n", why.c_str());
        return 2;
    }
    std::optional<std::string> program = platform::RunningProgramPath();
    if (!program) {
        std::fprintf(stderr, "installer: cannot find its own program file\n");
        return 1;
    }

    std::unique_ptr<platform::DialogToolkit> toolkit;
    if (cmd.headless) {
        platform::DialogScript script;
        if (!script.Read(cmd.script)) {
            std::fprintf(stderr, "installer: dialog script: %s\n", script.GetError().c_str());
            return 2;
        }
        std::vector<platform::DialogStep> steps;
        for (const platform::DialogStep& s : script.GetSteps())
            if (s.line >= cmd.scriptLine) steps.push_back(s);
        // A copy of the program runs elsewhere and needs the script's full path.
        char resolved[PATH_MAX];
        std::string path = realpath(cmd.script.c_str(), resolved) != nullptr ? std::string(resolved) : cmd.script;
        toolkit = std::make_unique<platform::ScriptedDialogToolkit>(
            std::move(steps), std::vector<std::string>{"--headless", "--script", path});
    } else {
        std::string error;
        toolkit = platform::CreateGtkDialogToolkit(error);
        if (!toolkit) {
            std::fprintf(stderr, "installer: %s (use --headless --script FILE to run without a display)\n",
                         error.c_str());
            return 1;
        }
    }
    int code = SetupMain(*toolkit, cmd.mode, *program);
    if (toolkit->Failed()) return 3;
    return code;
}
