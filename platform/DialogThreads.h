#pragma once
// The UI thread's traffic with worker threads, shared by the dialog backends: blocking calls that a
// worker hands to the UI thread, and the worker threads themselves. Each backend supplies a wake
// function that makes its UI thread look at the queue (a condition variable headless, an idle
// source of the main context with GTK); the function is called on the worker's thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class DialogCalls {
public:
    explicit DialogCalls(std::function<void()> wake) : mWake(std::move(wake)) {}

    // Marks the calling thread as the UI thread.
    void SetUiThread() { mUi = std::this_thread::get_id(); }
    bool OnUiThread() const { return std::this_thread::get_id() == mUi; }

    // Runs fn on the UI thread and returns its result; at once when called there. Blocks the
    // worker until the UI thread has run it.
    intptr_t Call(const std::function<intptr_t()>& fn);
    // UI thread: runs every call that waits, in the order they came; true when it ran any.
    bool RunPending();
    bool HasPending();

private:
    struct Request {
        const std::function<intptr_t()>* fn;
        intptr_t result = 0;
        bool done = false;
    };

    std::function<void()> mWake;
    std::thread::id mUi;
    std::mutex mMutex;
    std::condition_variable mDone;
    std::deque<Request*> mQueue;
};

// One worker thread: started once, ends when its function returns. wake is called when it ends.
class DialogWorker {
public:
    explicit DialogWorker(std::function<void()> wake) : mWake(std::move(wake)) {}
    ~DialogWorker();
    DialogWorker(const DialogWorker&) = delete;
    DialogWorker& operator=(const DialogWorker&) = delete;

    void Start(std::function<void()> fn);
    bool Started() const { return mThread.joinable(); }
    // Started and its function has not returned yet.
    bool Running() const { return Started() && !mFinished.load(); }
    // After the function returned: joins the thread. Nothing when none was started.
    void Join();

private:
    std::function<void()> mWake;
    std::thread mThread;
    std::atomic<bool> mFinished{false};
};

}  // namespace platform
