#include "platform/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";
// How long either side waits for the other before giving up on a request.
constexpr int kTimeoutMs = 1000;

bool IsUsableDir(const char* dir)
{
    if (!dir || dir[0] != '/') return false;
    struct stat st;
    if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return access(dir, W_OK | X_OK) == 0;
}

std::string RuntimeDir()
{
    for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* dir = std::getenv(var);
        if (IsUsableDir(dir)) return dir;
    }
    return "/tmp";
}

// The name becomes part of two file names: only [A-Za-z0-9_-] survive, anything else is '_', so a
// name can never leave the folder.
std::string SanitiseName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        out += keep ? c : '_';
    }
    if (out.empty()) out = "_";
    return out;
}

std::string BasePath(const std::string& name)
{
    std::string dir = RuntimeDir();
    if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir + "/" + SanitiseName(name);
}

bool MakeAddress(const std::string& path, sockaddr_un* addr)
{
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr->sun_path)) return false;
    std::memcpy(addr->sun_path, path.data(), path.size());
    return true;
}

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads one line of at most `limit` bytes (the newline included) before the deadline.
bool ReadLine(int fd, std::string* line, size_t limit, Clock::time_point deadline)
{
    line->clear();
    while (line->size() < limit) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char buf[16];
        const ssize_t n = read(fd, buf, std::min(sizeof(buf), limit - line->size()));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        line->append(buf, static_cast<size_t>(n));
        if (line->back() == '\n') return true;
    }
    return false;
}

bool WriteAll(int fd, const char* data, size_t size, Clock::time_point deadline)
{
    while (size > 0) {
        pollfd p{fd, POLLOUT, 0};
        const int r = poll(&p, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void CloseFd(int& fd)
{
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

SingleInstance::~SingleInstance() { Release(); }

bool SingleInstance::Acquire(const std::string& name, std::function<void()> onRaise, std::string* error)
{
    Release();
    if (error) error->clear();
    const std::string base = BasePath(name);
    const std::string lockPath = base + ".lock";

    // A lock file unlinked by a departing instance between our open and our flock would give us a
    // lock nobody else can see: hold the lock only when the path still names the file we locked.
    for (int attempt = 0; attempt < 8 && mLockFd < 0; ++attempt) {
        const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (error) *error = "cannot open " + lockPath + ": " + std::strerror(errno);
            return false;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && error) *error = "cannot lock " + lockPath + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        struct stat held, named;
        if (fstat(fd, &held) == 0 && stat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            mLockFd = fd;
        } else {
            close(fd);
        }
    }
    if (mLockFd < 0) {
        if (error) *error = lockPath + " keeps being replaced";
        return false;
    }
    mLockPath = lockPath;
    mOnRaise = std::move(onRaise);

    // The lock alone decides who runs; the socket only lets later instances raise our window, so a
    // socket that cannot be made leaves us running without it.
    const std::string socketPath = base + ".sock";
    sockaddr_un addr;
    if (!MakeAddress(socketPath, &addr)) {
        std::fprintf(stderr, "single instance: socket path too long: %s\n", socketPath.c_str());
        return true;
    }
    struct stat st;
    // We hold the lock, so whatever sits at our socket path is left over from an instance that died.
    if (lstat(socketPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(socketPath.c_str());

    mListenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (mListenFd < 0 || bind(mListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        std::fprintf(stderr, "single instance: cannot bind %s: %s\n", socketPath.c_str(), std::strerror(errno));
        CloseFd(mListenFd);
        return true;
    }
    mSocketPath = socketPath;
    chmod(socketPath.c_str(), 0600);
    if (listen(mListenFd, 4) != 0 || pipe2(mWakeFd, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "single instance: cannot listen on %s: %s\n", socketPath.c_str(), std::strerror(errno));
        CloseFd(mListenFd);
        CloseFd(mWakeFd[0]);
        CloseFd(mWakeFd[1]);
        unlink(mSocketPath.c_str());
        mSocketPath.clear();
        return true;
    }
    mListener = std::thread([this] { ListenLoop(); });
    return true;
}

// Listener thread: serves one short request at a time until the wake pipe is written.
void SingleInstance::ListenLoop()
{
    for (;;) {
        pollfd fds[2] = {{mListenFd, POLLIN, 0}, {mWakeFd[0], POLLIN, 0}};
        const int r = poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) {
            if (fds[0].revents != 0) return;
            continue;
        }
        int client = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) continue;
        const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
        std::string request;
        if (ReadLine(client, &request, sizeof(kRequest) - 1, deadline) && request == kRequest) {
            if (mOnRaise) mOnRaise();
            WriteAll(client, kAnswer, sizeof(kAnswer) - 1, Clock::now() + std::chrono::milliseconds(kTimeoutMs));
        }
        CloseFd(client);
    }
}

bool SingleInstance::SignalRunning(const std::string& name)
{
    sockaddr_un addr;
    if (!MakeAddress(BasePath(name) + ".sock", &addr)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
    bool ok = false;
    // A local stream connect either completes at once or fails (EAGAIN: the backlog is full).
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        WriteAll(fd, kRequest, sizeof(kRequest) - 1, deadline)) {
        std::string answer;
        ok = ReadLine(fd, &answer, sizeof(kAnswer) - 1, deadline) && answer == kAnswer;
    }
    CloseFd(fd);
    return ok;
}

void SingleInstance::Release()
{
    if (mListener.joinable()) {
        const char wake = 1;
        while (write(mWakeFd[1], &wake, 1) < 0 && errno == EINTR) {}
        mListener.join();
    }
    CloseFd(mWakeFd[0]);
    CloseFd(mWakeFd[1]);
    CloseFd(mListenFd);
    if (!mSocketPath.empty()) unlink(mSocketPath.c_str());
    mSocketPath.clear();
    // Unlink before closing: a newcomer that opened the old file then finds its path gone and retries.
    if (mLockFd >= 0) unlink(mLockPath.c_str());
    CloseFd(mLockFd);
    mLockPath.clear();
    mOnRaise = nullptr;
}

}  // namespace platform
