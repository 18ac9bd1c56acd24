// Starting programs with posix_spawn: an argument vector and the environment we have, never a shell.
#include "platform/Programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace platform {

std::optional<std::string> RunningProgramPath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::nullopt;
    buffer[n] = '\0';
    return std::string(buffer, static_cast<size_t>(n));
}

namespace {

// Returns the child's pid, or -1 when the spawn fails. The file actions run in the child, in the
// order added, so this process keeps its own folder and stdout.
int Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& folder, bool searchPath,
          int stdoutFd)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // The copy on descriptor 1 does not inherit close-on-exec, so it stays open in the new
        // program.
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
        posix_spawn_file_actions_addclose(&actions, stdoutFd);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? static_cast<int>(pid) : -1;
}

}  // namespace

int StartProgramNative(const std::string& nativeProgram, const std::vector<std::string>& args,
                       const std::string& nativeFolder)
{
    return Spawn(nativeProgram, args, nativeFolder, false, -1);
}

// Blocks until the child ends and gives its exit code, 0 to 255. A child killed by a signal gives
// -1, as does a failed wait.
int WaitForProgram(int pid)
{
    int status = 0;
    pid_t r;
    do {
        r = waitpid(static_cast<pid_t>(pid), &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::optional<std::string> ProgramOutput(const std::vector<std::string>& argv)
{
    if (argv.empty()) return std::nullopt;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    std::vector<std::string> args(argv.begin() + 1, argv.end());
    int pid = Spawn(argv[0], args, "", true, fds[1]);
    // With this write end left open, the loop below would never see end of file, even after the
    // child exits.
    close(fds[1]);
    std::string out;
    if (pid >= 0) {
        char buffer[4096];
        // The pipe is drained before the wait: a child with more output than the pipe holds would
        // otherwise block on writing and never exit.
        for (;;) {
            ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    // Output counts only with exit code 0; text from a failing program is dropped.
    if (pid < 0 || WaitForProgram(pid) != 0) return std::nullopt;
    return out;
}

}  // namespace platform
