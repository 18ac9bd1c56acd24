#pragma once
// The clock: a millisecond counter that wraps every 2^32 ms (callers take signed or unsigned
// differences of two readings), local time, and sleeping. The system clock is the real one; the
// driven clock moves only when a test advances it or someone sleeps on it. Any thread.
#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

struct LocalTime {
    int year = 0;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t NowMs() = 0;
    virtual LocalTime Local() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

std::unique_ptr<Clock> CreateSystemClock();

// A clock for tests and headless runs: NowMs returns the driven time; SleepMs advances it at once.
class DrivenClock final : public Clock {
public:
    explicit DrivenClock(uint32_t startMs = 0) : mNow(startMs) {}
    uint32_t NowMs() override { return mNow.load(); }
    LocalTime Local() override { return mLocal; }
    void SleepMs(uint32_t ms) override { mNow.fetch_add(ms); }

    void Advance(uint32_t ms) { mNow.fetch_add(ms); }
    void Set(uint32_t ms) { mNow.store(ms); }
    void SetLocal(const LocalTime& t) { mLocal = t; }

private:
    std::atomic<uint32_t> mNow;
    LocalTime mLocal{2000, 1, 1, 0, 0, 0, 0};
};

}  // namespace platform
