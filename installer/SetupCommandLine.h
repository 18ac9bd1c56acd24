#pragma once
// The installer's command line:
//
//   installer [-u | -U | -d | -D | -OTHER] [--headless --script FILE [--script-line N]]
//
// The first argument that is not one of the backend options decides what runs: "-u" or "-U" (the
// uninstall entry's command and the Start menu's uninstall launcher) asks whether to uninstall and
// hands over to a temporary copy; "-d" or "-D" (what that copy is started with) uninstalls; any
// other text, or none, shows the main menu. Only its first two characters count ("-Uninstall" is
// "-U"); later arguments are ignored.
//
// Backend options, anywhere on the line: --headless plays the dialogs from the dialog script FILE
// (platform/headless/dialog_script.h) instead of showing them, from the step on line N on.
#include <string>
#include <vector>

struct SetupCommandLine {
    enum class Mode { Menu, AskUninstall, Uninstall };
    Mode mode = Mode::Menu;
    bool headless = false;
    std::string script;  // native path as given
    int scriptLine = 1;
};

// args: without the program's own name. False with a reason for options of ours that are wrong.
bool ParseSetupCommandLine(const std::vector<std::string>& args, SetupCommandLine& out, std::string& why);
