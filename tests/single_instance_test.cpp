#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/SingleInstance.h"

namespace {

namespace fs = std::filesystem;
using platform::SingleInstance;

// Sets an environment variable for the lifetime of the object and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : mName(name)
    {
        if (const char* old = std::getenv(name)) mOld = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (mOld)
            setenv(mName.c_str(), mOld->c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::optional<std::string> mOld;
};

// Every test gets a runtime folder of its own, so the lock and socket files can be looked at.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "pelorus-si-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        mDir = tmpl;
        mEnv.emplace("XDG_RUNTIME_DIR", mDir.string());
    }
    void TearDown() override
    {
        mEnv.reset();
        fs::remove_all(mDir);
    }

    fs::path mDir;
    std::optional<ScopedEnv> mEnv;
};

TEST_F(SingleInstanceTest, SecondHolderIsRefusedUntilTheFirstReleases)
{
    SingleInstance first, second;
    ASSERT_TRUE(first.Acquire("MIRAVERU", nullptr));
    EXPECT_TRUE(fs::exists(mDir / "MIRAVERU.lock"));
    EXPECT_TRUE(fs::is_socket(mDir / "MIRAVERU.sock"));

    EXPECT_FALSE(second.Acquire("MIRAVERU", nullptr));
    // Another name is another instance.
    SingleInstance other;
    EXPECT_TRUE(other.Acquire("OTHER", nullptr));

    first.Release();
    EXPECT_FALSE(fs::exists(mDir / "MIRAVERU.lock"));
    EXPECT_FALSE(fs::exists(mDir / "MIRAVERU.sock"));
    EXPECT_TRUE(second.Acquire("MIRAVERU", nullptr));
}

TEST_F(SingleInstanceTest, SignalRunsTheHoldersRaiseHandler)
{
    std::atomic<int> raised{0};
    SingleInstance holder;
    ASSERT_TRUE(holder.Acquire("MIRAVERU", [&] { ++raised; }));

    // The holder answers only after its handler ran, so the count is final when the signal returns.
    EXPECT_TRUE(SingleInstance::SignalRunning("MIRAVERU"));
    EXPECT_EQ(raised.load(), 1);
    EXPECT_TRUE(SingleInstance::SignalRunning("MIRAVERU"));
    EXPECT_EQ(raised.load(), 2);

    EXPECT_FALSE(SingleInstance::SignalRunning("NOBODY"));
    holder.Release();
    EXPECT_FALSE(SingleInstance::SignalRunning("MIRAVERU"));
    EXPECT_EQ(raised.load(), 2);
}

TEST_F(SingleInstanceTest, LeftoversOfADeadInstanceAreTakenOver)
{
    // A socket bound and never unlinked, and an unlocked lock file, as a crashed instance leaves them.
    const std::string sockPath = (mDir / "MIRAVERU.sock").string();
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(sockPath.size(), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    close(fd);
    std::FILE* lock = std::fopen((mDir / "MIRAVERU.lock").c_str(), "w");
    ASSERT_NE(lock, nullptr);
    std::fclose(lock);
    EXPECT_FALSE(SingleInstance::SignalRunning("MIRAVERU"));

    std::atomic<int> raised{0};
    SingleInstance holder;
    ASSERT_TRUE(holder.Acquire("MIRAVERU", [&] { ++raised; }));
    EXPECT_TRUE(SingleInstance::SignalRunning("MIRAVERU"));
    EXPECT_EQ(raised.load(), 1);
}

TEST_F(SingleInstanceTest, NameCannotLeaveTheRuntimeFolder)
{
    SingleInstance holder;
    ASSERT_TRUE(holder.Acquire("../x/ミ", nullptr));
    // '.', '/' and each of the three bytes of the UTF-8 character become '_'.
    EXPECT_TRUE(fs::exists(mDir / "___x____.lock"));
    EXPECT_TRUE(fs::is_socket(mDir / "___x____.sock"));
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir), fs::directory_iterator()), 2);
    EXPECT_TRUE(SingleInstance::SignalRunning("../x/ミ"));
}

// Another holder and a lock that cannot be had at all are told apart: only the second has a reason.
TEST_F(SingleInstanceTest, HeldLockAndUnusableLockFileAreToldApart)
{
    SingleInstance first, second;
    std::string error = "left over";
    ASSERT_TRUE(first.Acquire("GAME", nullptr, &error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(second.Acquire("GAME", nullptr, &error));
    EXPECT_EQ(error, "") << "held by another";

    // A folder where the lock file belongs cannot be opened as one.
    fs::create_directory(mDir / "BLOCKED.lock");
    EXPECT_FALSE(second.Acquire("BLOCKED", nullptr, &error));
    EXPECT_NE(error.find("cannot open " + (mDir / "BLOCKED.lock").string() + ": "), std::string::npos) << error;
}

TEST_F(SingleInstanceTest, UnusableRuntimeFolderFallsBackToTmpdir)
{
    const fs::path tmp = mDir / "tmp";
    fs::create_directory(tmp);
    for (const char* runtime : {"relative/run", "/nonexistent-pelorus-run"}) {
        SCOPED_TRACE(runtime);
        ScopedEnv xdg("XDG_RUNTIME_DIR", std::string(runtime));
        ScopedEnv tmpdir("TMPDIR", tmp.string());
        SingleInstance holder;
        ASSERT_TRUE(holder.Acquire("MIRAVERU", nullptr));
        EXPECT_TRUE(fs::exists(tmp / "MIRAVERU.lock"));
        EXPECT_TRUE(SingleInstance::SignalRunning("MIRAVERU"));
    }
}

}  // namespace
