/*
 * Producers append to one mutex-guarded queue, then call Wake; the main thread drains it with Peek
 * and idles in Wait. Wait removes nothing, so Peek must follow it. The headless Wake takes the
 * same non-recursive mutex, so posting releases it first.
 */
#include "platform/EventLoop.h"

#include <chrono>

#include "platform/Clock.h"

namespace platform {

void EventLoop::Post(uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueue.push_back(Message{id, wParam, lParam, true});
    }
    Wake();
}

void EventLoop::PostThreadMessage(uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueue.push_back(Message{id, wParam, lParam, false});
    }
    Wake();
}

void EventLoop::PostQuit(int exitCode)
{
    // Queued behind earlier messages; -1 is sign-extended to all ones, so narrowing to int
    // restores it.
    PostThreadMessage(msg::Quit, static_cast<uintptr_t>(static_cast<intptr_t>(exitCode)), 0);
}

bool EventLoop::Peek(Message& out)
{
    // Pumped before locking, since translated events are posted through the same mutex.
    PumpSystemEvents();
    std::lock_guard<std::mutex> lock(mMutex);
    if (mQueue.empty()) return false;
    out = mQueue.front();
    mQueue.pop_front();
    return true;
}

bool EventLoop::HasPending()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return !mQueue.empty();
}

void HeadlessEventLoop::Wait(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mQueue.empty() || timeoutMs == 0) return;
    if (mDriven) {
        // Nothing can arrive while a driven clock stands still: sleeping is advancing it.
        lock.unlock();
        mClock.SleepMs(timeoutMs);
        return;
    }
    // The predicate ignores spurious wakeups.
    mCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !mQueue.empty(); });
}

void HeadlessEventLoop::Wake()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCond.notify_all();
}

}  // namespace platform
