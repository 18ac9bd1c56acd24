#include "platform/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "platform/EventLoop.h"
#include "platform/Messages.h"

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

int gPipe[2] = {-1, -1};
// Signals may reach any thread; the count is lock-free, so the handler may touch it.
std::atomic<int> gReceived{0};
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction gPrevious[std::size(kSignals)];
std::thread gWatcher;
bool gWatching = false;

void OnSignal(int sig)
{
    const int savedErrno = errno;
    if (gReceived.fetch_add(1) > 0) {
        // The request already made was not enough: end the way the signal ends a process.
        signal(sig, SIG_DFL);
        raise(sig);
        errno = savedErrno;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(sig);
    while (write(gPipe[1], &byte, 1) < 0 && errno == EINTR) {}
    errno = savedErrno;
}

// Watcher thread: a byte that is a signal number is a request; 0 is the stop word.
void Watch(EventLoop* events)
{
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = read(gPipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || byte == 0) return;
        events->Post(msg::Terminate, byte, 0);
    }
}

void ClosePipe()
{
    for (int& fd : gPipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

}  // namespace

bool TerminationRequested() { return gReceived.load() > 0; }

bool WatchTerminationSignals(EventLoop& events)
{
    if (gWatching) return false;
    if (pipe2(gPipe, O_CLOEXEC) != 0) return false;
    gReceived.store(0);
    try {
        gWatcher = std::thread(Watch, &events);
    } catch (...) {
        ClosePipe();
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: the request is handled by the message loop, not here.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &gPrevious[i]);
    gWatching = true;
    return true;
}

void StopWatchingTerminationSignals()
{
    if (!gWatching) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
    const unsigned char stop = 0;
    while (write(gPipe[1], &stop, 1) < 0 && errno == EINTR) {}
    gWatcher.join();
    ClosePipe();
    gWatching = false;
}

}  // namespace platform
