#pragma once
// Dialog scripts: what a player does in the installer's dialogs, step by step, for headless runs
// (installer --headless --script FILE) and tests. The scripted dialog backend plays them.
//
// A script is text, one step a line; '#' starts a comment, blank lines are skipped, words are
// separated by spaces or tabs and are not case-sensitive (paths are kept as written):
//
//   DIALOG [at N] ACTION ...   a step for the dialog of that name (the installer's are menu,
//                              options and progress)
//   box yes | no | ok          the answer to the next message box
//   folder pick PATH           the folder chooser picks PATH (a native path, the rest of the line)
//   folder cancel              the folder chooser is cancelled
//
// Dialog actions:
//   click ID        item ID is clicked: it must be shown and enabled; a check box toggles first
//   check ID 0|1    check box ID is clicked when its state differs
//   mouse X Y       the pointer moves to client position X, Y (-32768..32767)
//   down, up        the primary button goes down or up where the pointer is
//   tap X Y         mouse X Y, down, up: a click on a drawn button
//   enter           the Enter key; escape, the Escape key; close, the close box
//
// "at N" makes a step wait until the dialog's progress bar has reached position N (0..2147483647).
//
// Steps are taken in order. A dialog takes the next step when it has nothing else to handle and the
// step names it (and its "at" holds); a step for another dialog waits while the dialog's worker runs.
// Message boxes and the folder chooser take the next step when they open, which must be theirs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DialogStep {
    enum class Action { Click, Check, Mouse, Down, Up, Tap, Enter, Escape, Close, Yes, No, Ok, Pick, Cancel };

    int line = 0;        // of the script, from 1
    std::string target;  // "box", "folder" or a dialog name, lower case
    int32_t at = -1;     // progress position to wait for, -1 none
    Action action = Action::Click;
    int id = 0;     // Click, Check
    int value = 0;  // Check
    int32_t x = 0;  // Mouse, Tap
    int32_t y = 0;
    std::string path;  // Pick
};

class DialogScript {
public:
    // Replaces the steps with those of the text. False on the first bad line: nothing is kept and
    // GetError() says "line N: why".
    bool Parse(std::string_view text);
    // Reads a script file (a native path) and parses it.
    bool Read(const std::string& nativePath);

    const std::vector<DialogStep>& GetSteps() const { return mSteps; }
    const std::string& GetError() const { return mError; }

private:
    std::vector<DialogStep> mSteps;
    std::string mError;
};

}  // namespace platform
