#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/ExecLog.h"
#include "platform/CrashGuard.h"
#include "platform/FileSystem.h"

namespace {

// "【実行ログ】\n" in CP932, as `printf '【実行ログ】' | iconv -f utf-8 -t cp932 | xxd` gives it.
const std::string kHeader = "\x81\x79\x8E\xC0\x8D\x73\x83\x8D\x83\x4F\x81\x7A\n";

class ExecLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SaveExecLog(nullptr);  // whatever an earlier test left running
        char pattern[] = "/tmp/pelorus-execlog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDir = pattern;
        auto engine = platform::EnginePath(mDir);
        ASSERT_TRUE(engine);
        mFolder = *engine + "\\";
    }
    void TearDown() override
    {
        SaveExecLog(nullptr);
        std::filesystem::remove_all(mDir);
    }

    bool LogExists() { return std::filesystem::exists(mDir + "/PLLog.txt"); }
    std::string Log()
    {
        std::ifstream in(mDir + "/PLLog.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The expected log of names first..last ("name<i>"), numbered from 1.
    static std::string Expected(int first, int last)
    {
        std::string s = kHeader + "Old\n";
        char number[16];
        for (int i = first, n = 1; i <= last; ++i, ++n) {
            std::snprintf(number, sizeof number, "%04d", n);
            s += std::string(number) + ":name" + std::to_string(i) + "\n";
        }
        return s + "New\n";
    }

    std::string mDir;
    std::string mFolder;  // engine path ending in '\'
};

TEST_F(ExecLogTest, LogListsTheRecordedNamesOldestFirst)
{
    struct Case {
        int count;
        int firstListed;
    };
    for (Case c : {Case{10, 1}, Case{256, 1}, Case{300, 45}, Case{0, 1}}) {
        SCOPED_TRACE(c.count);
        ASSERT_TRUE(InitExecLog());
        for (int i = 1; i <= c.count; ++i) AddExecLogText(("name" + std::to_string(i)).c_str());
        EXPECT_TRUE(SaveExecLog(mFolder.c_str()));
        EXPECT_EQ(Log(), Expected(c.firstListed, c.count));
    }
}

TEST_F(ExecLogTest, LongNamesAreCutAndEmptyNamesStillCount)
{
    ASSERT_TRUE(InitExecLog());
    AddExecLogText(std::string(2000, 'x').c_str());
    AddExecLogText("");
    AddExecLogText("CMainWindow::OnIdle");
    SaveExecLog(mFolder.c_str());
    EXPECT_EQ(Log(), kHeader + "Old\n0001:" + std::string(1022, 'x') + "\n0002:\n0003:CMainWindow::OnIdle\nNew\n");
}

TEST_F(ExecLogTest, StartsOnceAndStopsOnSave)
{
    EXPECT_TRUE(InitExecLog());
    EXPECT_FALSE(InitExecLog());
    AddExecLogText("before");

    // Without a folder nothing is written, and tracing stops.
    EXPECT_TRUE(SaveExecLog(nullptr));
    AddExecLogText("after");
    EXPECT_TRUE(SaveExecLog(mFolder.c_str()));
    EXPECT_FALSE(LogExists());

    // Started again, the ring is empty.
    ASSERT_TRUE(InitExecLog());
    AddExecLogText("name1");
    SaveExecLog(mFolder.c_str());
    EXPECT_EQ(Log(), Expected(1, 1));
}

TEST_F(ExecLogTest, ALogThatCannotBeCreatedIsSkipped)
{
    ASSERT_TRUE(InitExecLog());
    AddExecLogText("name1");
    std::string missing = mFolder + "no\\such\\";
    EXPECT_TRUE(SaveExecLog(missing.c_str()));
    EXPECT_FALSE(LogExists());
    EXPECT_TRUE(InitExecLog());  // tracing was stopped all the same
}

TEST_F(ExecLogTest, ConcurrentNamesStayWhole)
{
    // Names of very different lengths, so that a torn copy would show as a mixed or cut line.
    std::vector<std::string> names;
    for (int t = 0; t < 4; ++t) names.push_back(std::string(1 + t * 300, static_cast<char>('a' + t)));
    std::set<std::string> allowed(names.begin(), names.end());

    ASSERT_TRUE(InitExecLog());
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < 5000; ++i) AddExecLogText(names[t].c_str());
        });
    go = true;
    for (auto& th : threads) th.join();
    SaveExecLog(mFolder.c_str());

    std::string log = Log();
    std::string prefix = kHeader + "Old\n";
    ASSERT_EQ(log.compare(0, prefix.size(), prefix), 0);
    ASSERT_GE(log.size(), prefix.size() + 4);
    ASSERT_EQ(log.substr(log.size() - 4), "New\n");
    std::string body = log.substr(prefix.size(), log.size() - prefix.size() - 4);

    int n = 0;
    size_t pos = 0;
    while (pos < body.size()) {
        size_t nl = body.find('\n', pos);
        ASSERT_NE(nl, std::string::npos);
        std::string line = body.substr(pos, nl - pos);
        char number[16];
        std::snprintf(number, sizeof number, "%04d:", ++n);
        ASSERT_EQ(line.substr(0, 5), number);
        EXPECT_TRUE(allowed.count(line.substr(5))) << "line " << n << " is torn";
        pos = nl + 1;
    }
    EXPECT_EQ(n, 256);
}

// A fault inside AddExecLog leaves its lock taken on the thread that then writes the crash log.
TEST_F(ExecLogTest, SaveGoesOnWhenThisThreadHoldsTheLock)
{
    ASSERT_TRUE(InitExecLog());
    AddExecLogText("name1");
    ExecLogHoldLockForTest();
    EXPECT_TRUE(SaveExecLog(mFolder.c_str()));
    EXPECT_EQ(Log(), Expected(1, 1));

    // The lock was given back: the ring starts and records again.
    ASSERT_TRUE(InitExecLog());
    AddExecLogText("name1");
    AddExecLogText("name2");
    SaveExecLog(mFolder.c_str());
    EXPECT_EQ(Log(), Expected(1, 2));
}

// The same with a real fault: a name that runs into an unreadable page faults while the lock is
// held, and the crash path jumps out of AddExecLog.
TEST_F(ExecLogTest, SaveAfterAFaultInsideAddExecLog)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    char* mem = static_cast<char*>(map);
    ASSERT_EQ(mprotect(mem + page, page, PROT_NONE), 0);
    std::memset(mem, 'n', page);  // no terminator before the unreadable page
    const char* bad = mem + page - 10;

    ASSERT_TRUE(InitExecLog());
    AddExecLogText("name1");
    EXPECT_FALSE(platform::RunGuarded([bad] { AddExecLogText(bad); }));
    EXPECT_TRUE(SaveExecLog(mFolder.c_str()));
    EXPECT_EQ(Log(), Expected(1, 1));
    EXPECT_TRUE(InitExecLog());
    munmap(map, 2 * page);
}

TEST_F(ExecLogTest, SaveGoesOnWhenAnotherThreadKeepsTheLock)
{
    ASSERT_TRUE(InitExecLog());
    AddExecLogText("name1");
    std::atomic<bool> held{false}, saved{false};
    std::thread holder([&] {
        ExecLogHoldLockForTest();
        held = true;
        while (!saved.load()) std::this_thread::yield();
        ExecLogReleaseLockForTest();
    });
    while (!held.load()) std::this_thread::yield();
    EXPECT_TRUE(SaveExecLog(mFolder.c_str()));
    saved = true;
    holder.join();
    EXPECT_EQ(Log(), Expected(1, 1));
}

}  // namespace
