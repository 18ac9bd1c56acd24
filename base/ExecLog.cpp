#include "base/ExecLog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "platform/FileSystem.h"

namespace {

constexpr int kLineCount = 256;
constexpr size_t kMaxName = 1022;
// How long the crash path waits for another thread to leave AddExecLog before it goes on.
constexpr auto kSaveLockWait = std::chrono::milliseconds(100);

// A line keeps the name's bytes and their count; the line feed is added when the log is written,
// so that recording a name copies only the name.
struct TraceLine {
    uint16_t size;
    bool used;
    char text[kMaxName];
};

// The ring lives in static storage: recording never allocates, and a thread that is still inside
// AddExecLog when the crash path gives up on the lock writes into memory that stays valid.
TraceLine gLines[kLineCount];
int gWriteIndex = -1;  // the line written next (the oldest once the ring is full); -1: tracing off
std::atomic<bool> gTracing{false};

// A spin lock rather than a mutex: the crash path must be able to tell that it holds it itself
// and to give up on it, neither of which a mutex allows.
std::atomic_flag gLock = ATOMIC_FLAG_INIT;
thread_local bool tHoldsLock = false;

void Lock()
{
    unsigned spins = 0;
    while (gLock.test_and_set(std::memory_order_acquire)) {
        if (++spins >= 64) {
            std::this_thread::yield();
            spins = 0;
        }
    }
    tHoldsLock = true;
}

void Unlock()
{
    tHoldsLock = false;
    gLock.clear(std::memory_order_release);
}

// The crash path's lock: true when it was taken and must be given back.
bool LockForSave()
{
    if (tHoldsLock) {
        // This thread was jumped out of AddExecLog; that call never finishes. The lock is taken
        // over and given back when the save is done.
        return true;
    }
    auto deadline = std::chrono::steady_clock::now() + kSaveLockWait;
    while (gLock.test_and_set(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::yield();
    }
    tHoldsLock = true;
    return true;
}

bool WriteAll(platform::File& file, const char* data, size_t size)
{
    return file.Write(data, size) == static_cast<int64_t>(size);
}

void WriteLog(const char* folder)
{
    std::string enginePath = std::string(folder) + "PLLog.txt";
    std::optional<std::string> nativePath = platform::NativePath(enginePath);
    if (!nativePath) return;
    platform::File file;
    if (!file.OpenNative(*nativePath, platform::Access::Write, platform::Disposition::CreateAlways)) return;

    // "【実行ログ】" in Shift-JIS.
    static const char kHeader[] = "\x81\x79\x8E\xC0\x8D\x73\x83\x8D\x83\x4F\x81\x7A\n";
    if (!WriteAll(file, kHeader, sizeof kHeader - 1) || !WriteAll(file, "Old\n", 4)) return;

    // One write per line, assembled on the stack: no allocation on the crash path.
    char buffer[16 + kMaxName + 1];
    int number = 0;
    for (int k = 0; k < kLineCount; ++k) {
        const TraceLine& line = gLines[(gWriteIndex + k) % kLineCount];
        if (!line.used) continue;
        int n = std::snprintf(buffer, 16, "%04d:", ++number);
        size_t size = line.size <= kMaxName ? line.size : kMaxName;
        std::memcpy(buffer + n, line.text, size);
        buffer[n + size] = '\n';
        if (!WriteAll(file, buffer, n + size + 1)) return;
    }
    WriteAll(file, "New\n", 4);
}

}  // namespace

bool InitExecLog()
{
    Lock();
    bool started = gWriteIndex < 0;
    if (started) {
        for (TraceLine& line : gLines) line.used = false;
        gWriteIndex = 0;
        gTracing.store(true, std::memory_order_release);
    }
    Unlock();
    return started;
}

void AddExecLogText(const char* name)
{
    // Off is the common state before start-up and after the end: no lock for it.
    if (!name || !gTracing.load(std::memory_order_acquire)) return;
    Lock();
    if (gWriteIndex >= 0) {
        TraceLine& line = gLines[gWriteIndex];
        size_t size = strnlen(name, kMaxName);
        std::memcpy(line.text, name, size);
        line.size = static_cast<uint16_t>(size);
        line.used = true;
        gWriteIndex = (gWriteIndex + 1) % kLineCount;
    }
    Unlock();
}

bool SaveExecLog(const char* folder)
{
    bool locked = LockForSave();
    if (folder && gWriteIndex >= 0) WriteLog(folder);
    gTracing.store(false, std::memory_order_release);
    gWriteIndex = -1;
    if (locked) Unlock();
    return true;
}

void ExecLogHoldLockForTest() { Lock(); }

void ExecLogReleaseLockForTest() { Unlock(); }
