#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/resource.h>

#include "platform/CrashGuard.h"

namespace {

using platform::RaiseTestFault;
using platform::RunGuarded;

// Each fault is caught with its description, and the guard still works after it: the handlers and
// the signal mask survive the jump out of a fault.
TEST(CrashGuard, CatchesEachFaultAndKeepsWorking)
{
    struct Case {
        const char* kind;
        const char* what;
    };
    const Case cases[] = {{"segv", "SIGSEGV"}, {"fpe", "SIGFPE"}, {"throw", "test fault"}};
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            std::string what;
            EXPECT_FALSE(RunGuarded([&] { RaiseTestFault(c.kind); }, &what));
            EXPECT_EQ(what, c.what);
        }
    }
    int calls = 0;
    std::string what = "untouched";
    EXPECT_TRUE(RunGuarded([&] { ++calls; }, &what));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(what, "untouched");
}

TEST(CrashGuard, DescribesThrownValuesThatAreNoStdException)
{
    std::string what;
    EXPECT_FALSE(RunGuarded([] { throw 42; }, &what));
    EXPECT_EQ(what, "unknown exception");
    EXPECT_FALSE(RunGuarded([] { RaiseTestFault("segv"); }));
}

volatile int gNeverReached = -1;

int Recurse(int depth)
{
    if (depth == gNeverReached) return 0;
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + frame[0];
}

// Run in a child: overflows the stack inside the guard and exits with 3 when that was caught.
[[noreturn]] void OverflowTheStackGuarded()
{
    // An unlimited stack would grow through memory instead of overflowing.
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > (64u << 20))) {
        limit.rlim_cur = 8u << 20;
        setrlimit(RLIMIT_STACK, &limit);
    }
    std::string what;
    const bool ok = RunGuarded([] { Recurse(0); }, &what);
    std::_Exit(!ok && what == "SIGSEGV" ? 3 : 4);
}

// The handler runs on its own stack, so running out of stack is caught like any other fault.
TEST(CrashGuardDeathTest, CatchesStackOverflow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OverflowTheStackGuarded(), ::testing::ExitedWithCode(3), "");
}

// Outside guarded code, and on any thread but the guarded one, a fault ends the process as before.
TEST(CrashGuardDeathTest, FaultsOutsideTheGuardStillEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            platform::InstallCrashHandlers();
            RaiseTestFault("segv");
        },
        "");
    EXPECT_DEATH(
        {
            RunGuarded([] {
                std::thread other([] { RaiseTestFault("segv"); });
                other.join();
            });
            std::_Exit(0);
        },
        "");
}

}  // namespace
