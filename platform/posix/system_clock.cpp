/*
 * Reads the POSIX clocks: ticks come from the monotonic clock, which setting the system time does
 * not move, while calendar time comes from the real-time clock, shown in the local time zone.
 */
#include <ctime>
#include <thread>

#include "platform/Clock.h"

namespace platform {
namespace {

class SystemClock final : public Clock {
public:
    uint32_t NowMs() override
    {
        // The count wraps after 2^32 ms, about 49.7 days.
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Milliseconds since an arbitrary start, wrapping like a 32-bit tick counter.
        return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                     static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
    }

    LocalTime Local() override
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm parts{};
        localtime_r(&ts.tv_sec, &parts);
        LocalTime t;
        // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
        t.year = parts.tm_year + 1900;
        t.month = parts.tm_mon + 1;
        t.day = parts.tm_mday;
        t.hour = parts.tm_hour;
        t.minute = parts.tm_min;
        t.second = parts.tm_sec;
        t.milliseconds = static_cast<int>(ts.tv_nsec / 1000000);
        return t;
    }

    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

std::unique_ptr<Clock> CreateSystemClock() { return std::make_unique<SystemClock>(); }

}  // namespace platform
