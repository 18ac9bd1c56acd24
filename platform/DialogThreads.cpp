#include "platform/DialogThreads.h"

namespace platform {

intptr_t DialogCalls::Call(const std::function<intptr_t()>& fn)
{
    if (OnUiThread()) return fn();
    Request request{&fn};
    std::unique_lock<std::mutex> lock(mMutex);
    mQueue.push_back(&request);
    lock.unlock();
    mWake();
    lock.lock();
    mDone.wait(lock, [&] { return request.done; });
    return request.result;
}

bool DialogCalls::RunPending()
{
    bool ran = false;
    for (;;) {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mQueue.empty()) return ran;
        Request* request = mQueue.front();
        mQueue.pop_front();
        lock.unlock();
        // The worker waits meanwhile; the call may open a box or end the dialog.
        intptr_t result = (*request->fn)();
        lock.lock();
        request->result = result;
        request->done = true;
        mDone.notify_all();
        ran = true;
    }
}

bool DialogCalls::HasPending()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return !mQueue.empty();
}

DialogWorker::~DialogWorker()
{
    // A dialog always joins its worker; a thread still joinable here would end the process.
    if (mThread.joinable()) mThread.join();
}

void DialogWorker::Start(std::function<void()> fn)
{
    mFinished = false;
    mThread = std::thread([this, fn = std::move(fn)] {
        fn();
        mFinished = true;
        mWake();
    });
}

void DialogWorker::Join()
{
    if (mThread.joinable()) mThread.join();
}

}  // namespace platform
