// Events: what stays set, what clears itself, which of several a wait picks, and waits that another
// thread ends (never a wait that has to run out of real time).
#include <gtest/gtest.h>

#include <thread>

#include "platform/Event.h"

namespace {

using platform::Event;

TEST(AudioEvent, ManualStaysSetAutoClearsOnTheWaitThatTakesIt)
{
    Event manual(true);
    Event automatic(false);
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    automatic.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());
    EXPECT_TRUE(Event(true, true).IsSet());
}

TEST(AudioEvent, WaitAnyPicksTheLowestSet)
{
    Event a;
    Event b;
    Event c(false);
    Event* all[] = {&a, &b, &c};
    EXPECT_EQ(Event::WaitAny(all, 0), -1);
    EXPECT_EQ(Event::WaitAny({}, 0), -1);
    c.Set();
    b.Set();
    EXPECT_EQ(Event::WaitAny(all, 0), 1);
    b.Reset();
    EXPECT_EQ(Event::WaitAny(all, Event::kInfinite), 2);
    EXPECT_FALSE(c.IsSet());  // taken
}

TEST(AudioEvent, AnotherThreadEndsWaitsWithoutLimit)
{
    Event go;
    Event done;
    Event* both[] = {&go, &done};
    std::thread t([&] {
        go.Wait(Event::kInfinite);
        done.Set();
        go.Reset();
    });
    go.Set();
    EXPECT_TRUE(done.Wait(Event::kInfinite));
    EXPECT_TRUE(go.WaitCleared(Event::kInfinite));
    t.join();
    EXPECT_EQ(Event::WaitAny(both, Event::kInfinite), 1);
    EXPECT_TRUE(go.WaitCleared(0));
    EXPECT_FALSE(done.WaitCleared(0));
}

}  // namespace
