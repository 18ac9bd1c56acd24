#pragma once
// The scripted dialog backend: dialogs that keep their real state in memory (caption, client size,
// items with their places, texts, checks, progress, stacking, the last picture drawn) and are
// played by a dialog script (dialog_script.h) instead of a person. Message boxes are answered by
// the script and written to standard error as "message box [caption] text"; the folder chooser
// takes the script's folder, which must exist. Worker threads and their blocking sends are real;
// pauses advance a count of driven milliseconds instead of sleeping. Programs started from a
// dialog are waited for, so that a run ends when everything it started has ended; a copy of this
// program gets the options that chose this backend and plays the rest of the same script.
//
// When the run goes out of step with the script (a dialog with nothing to handle and no running
// worker whose next step is not its own, a box or a chooser whose step is missing, an item that
// cannot be clicked, a copy of the program that failed) the backend says why on standard error,
// ends the open dialog with 0, ends later dialogs at once with 0, answers later boxes OK or No,
// cancels later choosers, and Failed() is true.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DialogThreads.h"
#include "platform/DialogToolkit.h"
#include "platform/headless/dialog_script.h"

namespace platform {

class ScriptedDialogToolkit;

class ScriptedDialogWindow final : public DialogWindow {
public:
    struct Item {
        ItemTemplate tmpl;
        bool shown = true;
        bool enabled = true;
        Rect rect;
        std::string text;
        bool checked = false;
        int32_t progressMax = 100;
        int32_t progressPos = 0;
    };

    ScriptedDialogWindow(ScriptedDialogToolkit& toolkit, const DialogTemplate& tmpl, DialogHandler& handler,
                         DialogWindow* parent);
    ~ScriptedDialogWindow() override;

    void SetClientSize(int32_t width, int32_t height) override;
    void SetTitle(const std::string& sjis) override { mTitle = sjis; }
    std::string GetTitle() const override { return mTitle; }
    void CentreOver(DialogWindow* parent) override { mCentredOver = parent; }
    void SetIcon(const uint32_t* pixels, int32_t width, int32_t height) override;
    bool HasItem(int id) const override { return Find(id) != nullptr; }
    void ShowItem(int id, bool shown) override;
    void EnableItem(int id, bool enabled) override;
    void PlaceItem(int id, const Rect& rect) override;
    void SetItemText(int id, const std::string& sjis) override;
    std::string GetItemText(int id) const override;
    void SetCheck(int id, bool checked) override;
    bool GetCheck(int id) const override;
    void SetProgressRange(int id, int32_t maximum) override;
    void SetProgressPos(int id, int32_t position) override;
    void SetStacking(const std::vector<int>& topFirst) override;
    void Invalidate() override { mNeedsPaint = true; }
    void DrawPicture(const uint32_t* pixels, int32_t width, int32_t height) override;
    void EndDialog(int code) override;
    void PostCommand(int id) override { mPosted.push_back(id); }
    void StartWorker(std::function<void()> fn) override;
    bool HasWorker() const override { return mWorker.Started(); }
    void JoinWorker() override;
    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void SendItem(int id, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // What tests look at.
    const std::string& Name() const { return mTemplate.name; }
    int32_t ClientWidth() const { return mWidth; }
    int32_t ClientHeight() const { return mHeight; }
    const std::vector<Item>& Items() const { return mItems; }
    const Item* Find(int id) const;
    // Item ids, the top first.
    const std::vector<int>& Stacking() const { return mStacking; }
    const std::vector<uint32_t>& Picture() const { return mPicture; }
    int32_t PictureWidth() const { return mPictureWidth; }
    int32_t PictureHeight() const { return mPictureHeight; }
    int32_t IconWidth() const { return mIconWidth; }
    DialogWindow* CentredOver() const { return mCentredOver; }
    DialogWindow* Parent() const { return mParent; }
    bool Ended() const { return mEnded; }
    int EndCode() const { return mCode; }
    // The furthest position of the dialog's progress bars.
    int32_t ProgressPosition() const;

private:
    friend class ScriptedDialogToolkit;
    Item* FindMutable(int id);
    intptr_t Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam);

    ScriptedDialogToolkit& mToolkit;
    DialogTemplate mTemplate;
    DialogHandler& mHandler;
    DialogWindow* mParent;
    DialogWindow* mCentredOver = nullptr;
    std::string mTitle;
    int32_t mWidth;
    int32_t mHeight;
    std::vector<Item> mItems;
    std::vector<int> mStacking;
    std::vector<int> mPosted;
    std::vector<uint32_t> mPicture;
    int32_t mPictureWidth = 0;
    int32_t mPictureHeight = 0;
    int32_t mIconWidth = 0;
    bool mNeedsErase = true;
    bool mNeedsPaint = true;
    bool mInPaint = false;
    bool mEnded = false;
    int mCode = 0;
    int32_t mPointerX = 0;
    int32_t mPointerY = 0;
    bool mButtonDown = false;
    DialogWorker mWorker;
};

class ScriptedDialogToolkit final : public DialogToolkit {
public:
    struct BoxRecord {
        std::string text;  // Shift-JIS, as asked
        std::string caption;
        BoxIcon icon;
        BoxButtons buttons;
        BoxAnswer answer;
        bool owned;
    };
    struct StartRecord {
        ProgramStart start;
        std::vector<std::string> nativeArgs;  // as the program got them
        int exitCode;                         // -1: not started or ended by a signal
    };

    // passOn: the options that chose this backend (such as --headless --script FILE), given to a
    // copy of this program together with "--script-line N", N the line of the step it starts at.
    ScriptedDialogToolkit(std::vector<DialogStep> steps, std::vector<std::string> passOn);
    ~ScriptedDialogToolkit() override;

    int RunModal(const DialogTemplate& tmpl, DialogHandler& handler, DialogWindow* parent) override;
    BoxAnswer MessageBox(DialogWindow* owner, const std::string& textSjis, const std::string& captionSjis, BoxIcon icon,
                         BoxButtons buttons) override;
    std::optional<std::string> BrowseFolder(DialogWindow* owner, const std::string& titleSjis) override;
    bool StartProgram(const ProgramStart& start) override;
    void Pause(uint32_t milliseconds) override { mPausedMs += milliseconds; }
    bool Failed() const override { return mFailed; }

    // Tests: called with the dialog and the step just before the dialog takes it.
    void SetObserver(std::function<void(const ScriptedDialogWindow&, const DialogStep&)> fn) { mObserver = fn; }
    void SetEcho(bool echo) { mEcho = echo; }
    const std::vector<BoxRecord>& Boxes() const { return mBoxes; }
    const std::vector<StartRecord>& Started() const { return mStarted; }
    uint64_t PausedMs() const { return mPausedMs; }
    // Steps not taken yet.
    size_t StepsLeft() const { return mSteps.size() - mNext; }
    const std::string& FailureText() const { return mFailure; }

private:
    friend class ScriptedDialogWindow;
    void Wake();
    uint64_t Events();
    void WaitForEvent(uint64_t seen);
    bool TakeStep(ScriptedDialogWindow& w, bool onlyWaiting);
    void Perform(ScriptedDialogWindow& w, const DialogStep& s);
    void Click(ScriptedDialogWindow& w, const DialogStep& s, int id);
    const DialogStep* NextStep() const { return mNext < mSteps.size() ? &mSteps[mNext] : nullptr; }
    void Fail(const std::string& why);
    std::string Describe(const DialogStep* s) const;

    std::vector<DialogStep> mSteps;
    size_t mNext = 0;
    std::vector<std::string> mPassOn;
    DialogCalls mCalls;
    std::mutex mEventMutex;
    std::condition_variable mEventCond;
    uint64_t mEvents = 0;
    bool mFailed = false;
    std::string mFailure;
    bool mEcho = true;
    std::atomic<uint64_t> mPausedMs{0};
    std::vector<BoxRecord> mBoxes;
    std::vector<StartRecord> mStarted;
    std::function<void(const ScriptedDialogWindow&, const DialogStep&)> mObserver;
};

}  // namespace platform
