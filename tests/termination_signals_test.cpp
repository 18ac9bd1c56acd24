// SIGTERM and SIGINT as requests to end: the first one becomes a message on the event loop, a
// second one ends the process by the signal's own action, and stopping puts the old handlers back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/TerminationSignals.h"

namespace {

// Waits (bounded) for the next message the watcher thread posts.
bool NextMessage(platform::EventLoop& events, platform::Message& m)
{
    for (int i = 0; i < 2000; ++i) {
        if (events.Peek(m)) return true;
        usleep(1000);
    }
    return false;
}

// Runs in a death-test child: a process of its own whose handlers the test may change.
void FirstSignalPostsTerminateThenSecondEnds(int sig)
{
    platform::DrivenClock clock;
    platform::HeadlessEventLoop events(clock, true);
    if (!platform::WatchTerminationSignals(events)) _exit(10);
    if (platform::WatchTerminationSignals(events)) _exit(11);  // one watcher a process
    raise(sig);
    platform::Message m;
    if (!NextMessage(events, m)) _exit(12);
    if (m.id != platform::msg::Terminate || m.wParam != static_cast<uintptr_t>(sig)) _exit(13);
    // The game did not end on the first: the second one ends the process.
    raise(sig);
    _exit(14);
}

TEST(TerminationSignalsDeathTest, FirstPostsTerminateSecondEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int sig : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(FirstSignalPostsTerminateThenSecondEnds(sig), ::testing::KilledBySignal(sig), "") << sig;
    }
}

TEST(TerminationSignalsDeathTest, StoppingPutsThePreviousHandlersBack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            signal(SIGINT, SIG_IGN);
            platform::DrivenClock clock;
            platform::HeadlessEventLoop events(clock, true);
            if (!platform::WatchTerminationSignals(events)) _exit(10);
            platform::StopWatchingTerminationSignals();
            raise(SIGINT);  // ignored again
            platform::Message m;
            if (events.Peek(m)) _exit(11);
            // Watching again starts afresh: one signal is one request.
            if (!platform::WatchTerminationSignals(events)) _exit(12);
            raise(SIGTERM);
            if (!NextMessage(events, m) || m.id != platform::msg::Terminate) _exit(13);
            platform::StopWatchingTerminationSignals();
            raise(SIGTERM);  // the default action again
            _exit(14);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
