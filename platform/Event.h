#pragma once
// A signal one thread sets and another waits for, with or without a time limit: the notification
// a sound buffer gives when its play cursor passes a position, and the hand-shakes of the players'
// stream threads. Manual-reset events stay set until Reset; auto-reset events wake one waiter and
// clear themselves. Any thread may call any operation.
#include <cstdint>
#include <span>

namespace platform {

class Event {
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    explicit Event(bool manualReset = true, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;

    // True when the event was set within timeoutMs (of real time); an auto-reset event is then
    // cleared again. 0 only tests; kInfinite waits without limit.
    bool Wait(uint32_t timeoutMs);

    // Waits until any of the events is set; returns the index of the lowest one set, or -1 when
    // timeoutMs passed first (or the list is empty). An auto-reset event that is chosen is cleared.
    static int WaitAny(std::span<Event* const> events, uint32_t timeoutMs);

    // True when the event was clear or was reset within timeoutMs: lets a producer wait until
    // the thread it signalled has taken the signal.
    bool WaitCleared(uint32_t timeoutMs);

private:
    bool mManual;
    bool mSet;
};

}  // namespace platform
