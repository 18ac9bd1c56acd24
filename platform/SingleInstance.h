#pragma once
// One running instance per name. The first instance holds a lock (flock) on "<dir>/<name>.lock", dir
// being $XDG_RUNTIME_DIR when usable, else $TMPDIR, else /tmp, and listens on the local socket
// "<dir>/<name>.sock" beside it; a second instance finds the lock taken, asks the first through the
// socket to raise its window, and exits. Characters of the name outside [A-Za-z0-9_-] become '_'.
#include <functional>
#include <string>
#include <thread>

namespace platform {

class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Main thread. Becomes the instance named `name`. False when another holder has it (another
    // process, or another SingleInstance object) or the lock file cannot be made; in the second case
    // *error (when given) says why, and it is left empty in the first. onRaise runs on the listener
    // thread each time a later instance asks; it should only post work to the main thread. When the
    // socket cannot be made the instance still holds the name, unreachable.
    bool Acquire(const std::string& name, std::function<void()> onRaise, std::string* error = nullptr);

    // Asks the running instance named `name` to raise its window. True when it answered, within
    // about a second; false when nobody listens or it did not answer in time. Any thread.
    static bool SignalRunning(const std::string& name);

    // Stops the listener, removes the socket and the lock file and gives up the name. Idempotent;
    // the destructor calls it.
    void Release();

private:
    void ListenLoop();

    int mLockFd = -1;
    int mListenFd = -1;
    int mWakeFd[2] = {-1, -1};
    std::string mLockPath;
    std::string mSocketPath;
    std::thread mListener;
    std::function<void()> mOnRaise;
};

}  // namespace platform
