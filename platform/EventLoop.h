#pragma once
// The main thread's message queue. Posted messages are handed out in FIFO order, after the window
// backend's pending system events have been translated into messages. Wait ends early on a posted
// message, a paint request or a timer, never on keyboard or mouse input, which the engine polls.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/Messages.h"

namespace platform {

class Clock;

class EventLoop {
public:
    virtual ~EventLoop() = default;

    // Any thread.
    void Post(uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0);
    void PostThreadMessage(uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0);
    void PostQuit(int exitCode);

    // Main thread: takes the next message without blocking. False when there is none.
    bool Peek(Message& out);

    // Main thread: waits up to timeoutMs for a message that ends the wait.
    virtual void Wait(uint32_t timeoutMs) = 0;

    bool HasPending();

protected:
    // Translates the backend's pending events into posted messages (main thread).
    virtual void PumpSystemEvents() = 0;
    // Wakes a Wait in progress (any thread).
    virtual void Wake() = 0;

    std::mutex mMutex;
    std::deque<Message> mQueue;
};

// Headless: no system events; Wait blocks on the queue's condition for real time with a system
// clock, or advances a driven clock by the time that would have been slept.
class HeadlessEventLoop final : public EventLoop {
public:
    explicit HeadlessEventLoop(Clock& clock, bool drivenClock) : mClock(clock), mDriven(drivenClock) {}
    void Wait(uint32_t timeoutMs) override;

protected:
    void PumpSystemEvents() override {}
    void Wake() override;

private:
    Clock& mClock;
    bool mDriven;
    std::condition_variable mCond;
};

}  // namespace platform
