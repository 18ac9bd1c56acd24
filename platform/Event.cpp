#include "platform/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

// One lock and one condition for every event of the process. Events are few and rarely set (a
// few times a second per stream), so waking every waiter on each Set costs nothing worth a
// finer scheme, and a wait on several events needs no registration with each of them.
std::mutex& Lock()
{
    static std::mutex m;
    return m;
}

std::condition_variable& Cond()
{
    static std::condition_variable c;
    return c;
}

}  // namespace

Event::Event(bool manualReset, bool initiallySet) : mManual(manualReset), mSet(initiallySet) {}

void Event::Set()
{
    {
        std::lock_guard<std::mutex> g(Lock());
        mSet = true;
    }
    Cond().notify_all();
}

void Event::Reset()
{
    {
        std::lock_guard<std::mutex> g(Lock());
        mSet = false;
    }
    Cond().notify_all();
}

bool Event::IsSet() const
{
    std::lock_guard<std::mutex> g(Lock());
    return mSet;
}

bool Event::Wait(uint32_t timeoutMs)
{
    Event* self = this;
    return WaitAny(std::span<Event* const>(&self, 1), timeoutMs) == 0;
}

int Event::WaitAny(std::span<Event* const> events, uint32_t timeoutMs)
{
    if (events.empty()) return -1;
    auto pick = [&]() -> int {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i] && events[i]->mSet) {
                if (!events[i]->mManual) events[i]->mSet = false;
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    std::unique_lock<std::mutex> g(Lock());
    int found = pick();
    if (found >= 0 || timeoutMs == 0) return found;
    if (timeoutMs == kInfinite) {
        Cond().wait(g, [&] { return (found = pick()) >= 0; });
        return found;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Cond().wait_until(g, until, [&] { return (found = pick()) >= 0; });
    return found;
}

bool Event::WaitCleared(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> g(Lock());
    if (!mSet || timeoutMs == 0) return !mSet;
    if (timeoutMs == kInfinite) {
        Cond().wait(g, [&] { return !mSet; });
        return true;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return Cond().wait_until(g, until, [&] { return !mSet; });
}

}  // namespace platform
