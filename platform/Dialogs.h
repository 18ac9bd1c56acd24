#pragma once
// Message boxes. Texts are Shift-JIS; the SDL backend shows a modal box of its own, drawn with the
// game's fonts and centred on the game window (platform/sdl/sdl_message_box.h);
// the headless backend records every box, answers from a script (default: Yes / OK) and also
// writes each box to standard error as "message box [caption] text" in UTF-8. Main thread.
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class BoxIcon { Error, Question, Information, Warning };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual BoxAnswer MessageBox(const std::string& textSjis, const std::string& captionSjis, BoxIcon icon,
                                 BoxButtons buttons) = 0;
};

// Boxes shown over the SDL window when there is one (platform/sdl/sdl_dialogs.h), alone otherwise.
// A box that cannot be shown (no display) writes its text to standard error and answers OK, or No
// for a yes/no question, so that nothing is confirmed unseen.
std::unique_ptr<Dialogs> CreateSdlDialogs();

class RecordingDialogs final : public Dialogs {
public:
    struct Record {
        std::string text;  // Shift-JIS, as asked
        std::string caption;
        BoxIcon icon;
        BoxButtons buttons;
        BoxAnswer answer;
    };

    BoxAnswer MessageBox(const std::string& textSjis, const std::string& captionSjis, BoxIcon icon,
                         BoxButtons buttons) override;

    // Answers for the next yes/no boxes, in order; when none is left, yes/no boxes answer Yes.
    void ScriptAnswer(BoxAnswer a) { mScript.push_back(a); }
    void SetEcho(bool echo) { mEcho = echo; }
    const std::vector<Record>& Records() const { return mRecords; }

private:
    std::vector<Record> mRecords;
    std::deque<BoxAnswer> mScript;
    bool mEcho = true;
};

}  // namespace platform
