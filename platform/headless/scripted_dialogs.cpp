#include "platform/headless/scripted_dialogs.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Programs.h"

namespace platform {

// ---- the window ----

ScriptedDialogWindow::ScriptedDialogWindow(ScriptedDialogToolkit& toolkit, const DialogTemplate& tmpl,
                                           DialogHandler& handler, DialogWindow* parent)
    : mToolkit(toolkit),
      mTemplate(tmpl),
      mHandler(handler),
      mParent(parent),
      mTitle(tmpl.captionSjis),
      mWidth(tmpl.width),
      mHeight(tmpl.height),
      mWorker([&toolkit] { toolkit.Wake(); })
{
    for (const ItemTemplate& t : tmpl.items) {
        Item item;
        item.tmpl = t;
        item.enabled = !t.disabled;
        item.rect = t.rect;
        item.text = t.textSjis;
        mItems.push_back(item);
        mStacking.push_back(t.id);
    }
}

ScriptedDialogWindow::~ScriptedDialogWindow() { JoinWorker(); }

const ScriptedDialogWindow::Item* ScriptedDialogWindow::Find(int id) const
{
    for (const Item& item : mItems)
        if (item.tmpl.id == id) return &item;
    return nullptr;
}

ScriptedDialogWindow::Item* ScriptedDialogWindow::FindMutable(int id)
{
    for (Item& item : mItems)
        if (item.tmpl.id == id) return &item;
    return nullptr;
}

void ScriptedDialogWindow::SetClientSize(int32_t width, int32_t height)
{
    mWidth = width;
    mHeight = height;
}

void ScriptedDialogWindow::SetIcon(const uint32_t* pixels, int32_t width, int32_t)
{
    mIconWidth = pixels != nullptr ? width : 0;
}

void ScriptedDialogWindow::ShowItem(int id, bool shown)
{
    if (Item* item = FindMutable(id)) item->shown = shown;
}

void ScriptedDialogWindow::EnableItem(int id, bool enabled)
{
    if (Item* item = FindMutable(id)) item->enabled = enabled;
}

void ScriptedDialogWindow::PlaceItem(int id, const Rect& rect)
{
    if (Item* item = FindMutable(id)) item->rect = rect;
}

void ScriptedDialogWindow::SetItemText(int id, const std::string& sjis)
{
    if (Item* item = FindMutable(id)) item->text = sjis;
}

std::string ScriptedDialogWindow::GetItemText(int id) const
{
    const Item* item = Find(id);
    return item != nullptr ? item->text : std::string();
}

void ScriptedDialogWindow::SetCheck(int id, bool checked)
{
    if (Item* item = FindMutable(id); item != nullptr && item->tmpl.kind == ItemKind::CheckBox) item->checked = checked;
}

bool ScriptedDialogWindow::GetCheck(int id) const
{
    const Item* item = Find(id);
    return item != nullptr && item->checked;
}

void ScriptedDialogWindow::SetProgressRange(int id, int32_t maximum)
{
    if (Item* item = FindMutable(id)) {
        item->progressMax = maximum > 0 ? maximum : 1;
        if (item->progressPos > item->progressMax) item->progressPos = item->progressMax;
    }
}

void ScriptedDialogWindow::SetProgressPos(int id, int32_t position)
{
    if (Item* item = FindMutable(id)) {
        item->progressPos = position < 0 ? 0 : (position > item->progressMax ? item->progressMax : position);
    }
}

int32_t ScriptedDialogWindow::ProgressPosition() const
{
    int32_t best = 0;
    for (const Item& item : mItems)
        if (item.tmpl.kind == ItemKind::ProgressBar && item.progressPos > best) best = item.progressPos;
    return best;
}

void ScriptedDialogWindow::SetStacking(const std::vector<int>& topFirst)
{
    std::vector<int> order;
    for (int id : mStacking) {
        bool listed = false;
        for (int t : topFirst) listed = listed || t == id;
        if (!listed) order.push_back(id);
    }
    for (int id : topFirst)
        if (Find(id) != nullptr) order.push_back(id);
    mStacking = order;
}

void ScriptedDialogWindow::DrawPicture(const uint32_t* pixels, int32_t width, int32_t height)
{
    if (!mInPaint || pixels == nullptr || width <= 0 || height <= 0) return;
    mPictureWidth = mWidth;
    mPictureHeight = mHeight;
    mPicture.assign(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), 0);
    for (int32_t y = 0; y < mHeight && y < height; ++y)
        for (int32_t x = 0; x < mWidth && x < width; ++x)
            mPicture[static_cast<size_t>(y) * mWidth + x] = pixels[static_cast<size_t>(y) * width + x] | 0xFF000000u;
}

void ScriptedDialogWindow::EndDialog(int code)
{
    if (mEnded) return;
    mEnded = true;
    mCode = code;
}

void ScriptedDialogWindow::StartWorker(std::function<void()> fn)
{
    if (!mWorker.Started()) mWorker.Start(std::move(fn));
}

void ScriptedDialogWindow::JoinWorker()
{
    while (mWorker.Running()) {
        uint64_t seen = mToolkit.Events();
        if (!mToolkit.mCalls.RunPending() && mWorker.Running()) mToolkit.WaitForEvent(seen);
    }
    mToolkit.mCalls.RunPending();
    mWorker.Join();
}

intptr_t ScriptedDialogWindow::Dispatch(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    intptr_t r = mHandler.DialogProc(*this, message, wParam, lParam);
    if (message == dlgmsg::SetText && r == 0 && lParam != 0) mTitle = reinterpret_cast<const char*>(lParam);
    return r;
}

intptr_t ScriptedDialogWindow::Send(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return mToolkit.mCalls.Call([&]() -> intptr_t { return Dispatch(message, wParam, lParam); });
}

void ScriptedDialogWindow::SendItem(int id, uint32_t message, uintptr_t wParam, intptr_t)
{
    mToolkit.mCalls.Call([&]() -> intptr_t {
        if (message == dlgmsg::ProgressSetPos) {
            SetProgressPos(id, static_cast<int32_t>(wParam));
            // A step that waits for this position is taken before the worker goes on.
            while (!mEnded && mToolkit.TakeStep(*this, true)) {}
        }
        return 0;
    });
}

// ---- the toolkit ----

ScriptedDialogToolkit::ScriptedDialogToolkit(std::vector<DialogStep> steps, std::vector<std::string> passOn)
    : mSteps(std::move(steps)), mPassOn(std::move(passOn)), mCalls([this] { Wake(); })
{
    mCalls.SetUiThread();
}

ScriptedDialogToolkit::~ScriptedDialogToolkit() = default;

void ScriptedDialogToolkit::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mEventMutex);
        ++mEvents;
    }
    mEventCond.notify_all();
}

uint64_t ScriptedDialogToolkit::Events()
{
    std::lock_guard<std::mutex> lock(mEventMutex);
    return mEvents;
}

void ScriptedDialogToolkit::WaitForEvent(uint64_t seen)
{
    std::unique_lock<std::mutex> lock(mEventMutex);
    mEventCond.wait(lock, [&] { return mEvents != seen; });
}

std::string ScriptedDialogToolkit::Describe(const DialogStep* s) const
{
    if (s == nullptr) return "the script has ended";
    return "line " + std::to_string(s->line) + " is for '" + s->target + "'";
}

void ScriptedDialogToolkit::Fail(const std::string& why)
{
    if (mFailed) return;
    mFailed = true;
    mFailure = why;
    std::fprintf(stderr, "dialog script: %s\n", why.c_str());
}

int ScriptedDialogToolkit::RunModal(const DialogTemplate& tmpl, DialogHandler& handler, DialogWindow* parent)
{
    if (mFailed) return 0;
    ScriptedDialogWindow w(*this, tmpl, handler, parent);
    w.Dispatch(dlgmsg::InitDialog, 0, 0);
    while (!w.mEnded) {
        uint64_t seen = Events();
        if (mCalls.RunPending()) continue;
        if (!w.mPosted.empty()) {
            int id = w.mPosted.front();
            w.mPosted.erase(w.mPosted.begin());
            w.Dispatch(dlgmsg::Command, static_cast<uintptr_t>(id), 0);
            continue;
        }
        if (w.mNeedsPaint || w.mNeedsErase) {
            if (w.mNeedsErase) w.Dispatch(dlgmsg::EraseBackground, 0, 0);
            w.mNeedsErase = false;
            w.mNeedsPaint = false;
            w.mInPaint = true;
            w.Dispatch(dlgmsg::Paint, 0, 0);
            w.mInPaint = false;
            continue;
        }
        if (TakeStep(w, false)) continue;
        if (w.mWorker.Running()) {
            WaitForEvent(seen);
            continue;
        }
        if (!mFailed) Fail("the dialog '" + tmpl.name + "' waits, but " + Describe(NextStep()));
        w.EndDialog(0);
    }
    w.Dispatch(dlgmsg::Destroy, 0, 0);
    w.JoinWorker();
    return w.mCode;
}

bool ScriptedDialogToolkit::TakeStep(ScriptedDialogWindow& w, bool onlyWaiting)
{
    const DialogStep* s = NextStep();
    if (mFailed || s == nullptr || s->target != w.Name()) return false;
    if (onlyWaiting && s->at < 0) return false;
    if (s->at >= 0 && w.ProgressPosition() < s->at) return false;
    ++mNext;
    if (mObserver) mObserver(w, *s);
    Perform(w, *s);
    return true;
}

void ScriptedDialogToolkit::Click(ScriptedDialogWindow& w, const DialogStep& s, int id)
{
    ScriptedDialogWindow::Item* item = w.FindMutable(id);
    const std::string where = "line " + std::to_string(s.line) + ": item " + std::to_string(id) + " of '" + w.Name();
    if (item == nullptr) return Fail(where + "' does not exist");
    if (!item->shown || !item->enabled) return Fail(where + "' is not shown and enabled");
    ItemKind kind = item->tmpl.kind;
    if (kind == ItemKind::CheckBox) {
        item->checked = !item->checked;
    } else if (kind != ItemKind::PushButton && kind != ItemKind::DefaultPushButton) {
        return Fail(where + "' is not a button");
    }
    w.Dispatch(dlgmsg::Command, static_cast<uintptr_t>(id), 0);
}

void ScriptedDialogToolkit::Perform(ScriptedDialogWindow& w, const DialogStep& s)
{
    using A = DialogStep::Action;
    auto move = [&](int32_t x, int32_t y) {
        w.mPointerX = x;
        w.mPointerY = y;
        w.Dispatch(dlgmsg::MouseMove, w.mButtonDown ? MouseButtonPrimary : 0, MakePoint(x, y));
    };
    auto down = [&] {
        w.mButtonDown = true;
        w.Dispatch(dlgmsg::LButtonDown, MouseButtonPrimary, MakePoint(w.mPointerX, w.mPointerY));
    };
    auto up = [&] {
        w.mButtonDown = false;
        w.Dispatch(dlgmsg::LButtonUp, 0, MakePoint(w.mPointerX, w.mPointerY));
    };
    switch (s.action) {
    case A::Click:
        return Click(w, s, s.id);
    case A::Check: {
        const ScriptedDialogWindow::Item* item = w.Find(s.id);
        if (item == nullptr || item->tmpl.kind != ItemKind::CheckBox)
            return Fail("line " + std::to_string(s.line) + ": item " + std::to_string(s.id) + " of '" + w.Name() +
                        "' is not a check box");
        if (item->checked != (s.value != 0)) Click(w, s, s.id);
        return;
    }
    case A::Mouse:
        return move(s.x, s.y);
    case A::Down:
        return down();
    case A::Up:
        return up();
    case A::Tap:
        move(s.x, s.y);
        if (!w.mEnded) down();
        if (!w.mEnded) up();
        return;
    case A::Enter: {
        int id = kIdOk;
        for (const ScriptedDialogWindow::Item& item : w.mItems) {
            if (item.tmpl.kind == ItemKind::DefaultPushButton && item.shown && item.enabled) {
                id = item.tmpl.id;
                break;
            }
        }
        w.Dispatch(dlgmsg::Command, static_cast<uintptr_t>(id), 0);
        return;
    }
    case A::Close:
        if (!w.mTemplate.systemMenu)
            return Fail("line " + std::to_string(s.line) + ": '" + w.Name() + "' has no close box");
        [[fallthrough]];
    case A::Escape:
        w.Dispatch(dlgmsg::Command, static_cast<uintptr_t>(kIdCancel), 0);
        return;
    default:
        return Fail("line " + std::to_string(s.line) + ": not a dialog action");
    }
}

BoxAnswer ScriptedDialogToolkit::MessageBox(DialogWindow* owner, const std::string& textSjis,
                                            const std::string& captionSjis, BoxIcon icon, BoxButtons buttons)
{
    const bool yesNo = buttons == BoxButtons::YesNo;
    BoxAnswer answer = yesNo ? BoxAnswer::No : BoxAnswer::Ok;
    if (mEcho) {
        std::fprintf(stderr, "message box [%s] %s\n", SjisToUtf8Lossy(captionSjis).c_str(),
                     SjisToUtf8Lossy(textSjis).c_str());
    }
    if (!mFailed) {
        const DialogStep* s = NextStep();
        using A = DialogStep::Action;
        if (s == nullptr || s->target != "box") {
            Fail("a message box opened, but " + Describe(s));
        } else {
            ++mNext;
            if (yesNo && (s->action == A::Yes || s->action == A::No)) {
                answer = s->action == A::Yes ? BoxAnswer::Yes : BoxAnswer::No;
            } else if (!yesNo && s->action == A::Ok) {
                answer = BoxAnswer::Ok;
            } else {
                Fail("line " + std::to_string(s->line) + ": the box asks " + (yesNo ? "yes or no" : "ok"));
            }
        }
    }
    mBoxes.push_back({textSjis, captionSjis, icon, buttons, answer, owner != nullptr});
    return answer;
}

std::optional<std::string> ScriptedDialogToolkit::BrowseFolder(DialogWindow*, const std::string&)
{
    if (mFailed) return std::nullopt;
    const DialogStep* s = NextStep();
    if (s == nullptr || s->target != "folder") {
        Fail("the folder chooser opened, but " + Describe(s));
        return std::nullopt;
    }
    ++mNext;
    if (s->action != DialogStep::Action::Pick) return std::nullopt;
    char resolved[PATH_MAX];
    std::optional<std::string> engine;
    if (realpath(s->path.c_str(), resolved) != nullptr &&
        StatPath(EnginePath(resolved).value_or("")) == EntryKind::Directory) {
        engine = EnginePath(resolved);
    }
    if (!engine || engine->empty()) {
        Fail("line " + std::to_string(s->line) + ": no folder " + s->path);
        return std::nullopt;
    }
    return engine;
}

bool ScriptedDialogToolkit::StartProgram(const ProgramStart& start)
{
    StartRecord record{start, start.args, -1};
    if (start.ownProgram) {
        record.nativeArgs.insert(record.nativeArgs.end(), mPassOn.begin(), mPassOn.end());
        // The copy plays the rest of the script; this program is done with it.
        int line = mNext < mSteps.size() ? mSteps[mNext].line : (mSteps.empty() ? 1 : mSteps.back().line + 1);
        record.nativeArgs.push_back("--script-line");
        record.nativeArgs.push_back(std::to_string(line));
        mNext = mSteps.size();
    }
    std::optional<std::string> program = NativePath(start.program);
    std::optional<std::string> folder = NativePath(start.folder);
    int pid = program && folder ? StartProgramNative(*program, record.nativeArgs, *folder) : -1;
    if (pid >= 0) record.exitCode = WaitForProgram(pid);
    if (mEcho) {
        std::fprintf(stderr, "program %s %s (exit %d)\n", SjisToUtf8Lossy(start.program).c_str(),
                     pid >= 0 ? "ended" : "could not start", record.exitCode);
    }
    mStarted.push_back(record);
    if (start.ownProgram && record.exitCode != 0) Fail("the copy of the program ended with an error");
    return pid >= 0;
}

}  // namespace platform
