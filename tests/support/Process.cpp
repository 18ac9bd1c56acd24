/*
 * Starts child processes with posix_spawnp and passes their standard streams through temporary
 * files. Run writes the input file, spawns, waits, reads both outputs back and deletes the files.
 * Background splits the same path over an object's lifetime: the constructor spawns, Running
 * polls, and Stop signals, reaps and collects. Using files instead of pipes means a child can
 * write a lot before anyone reads without blocking on a full pipe.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace test_process {
namespace {

std::vector<std::string> MergedEnv(const Command& cmd)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::string key = kv.substr(0, kv.find('='));
        // Names to set and names to unset are both dropped from the inherited list; the set ones
        // are appended afterwards. A set name therefore does not also appear with its old value,
        // and a name in both lists ends up set.
        bool replaced = false;
        for (const auto& [k, v] : cmd.env) replaced = replaced || k == key;
        for (const std::string& k : cmd.unset) replaced = replaced || k == key;
        if (!replaced) env.push_back(kv);
    }
    for (const auto& [k, v] : cmd.env) env.push_back(k + "=" + v);
    return env;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string TempFile(const char* tag)
{
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string t = std::string(dir && *dir ? dir : "/tmp") + "/pelorus-" + tag + "-XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    // mkstemp overwrites the X characters in place, so it needs a writable, terminated buffer. It
    // also creates the file, which is why Spawn can open its outputs without O_CREAT.
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    return buf.data();
}

pid_t Spawn(const Command& cmd, const std::string& in, const std::string& out, const std::string& err)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_TRUNC, 0);
    // File actions run in the order they were added, so the stream files are opened before the
    // folder changes and relative paths to them still resolve against the parent's folder.
    if (!cmd.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cmd.cwd.c_str());
    std::vector<char*> argv;
    for (const auto& a : cmd.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = MergedEnv(cmd);
    std::vector<char*> envp;
    // These pointers refer into the strings of env, which must stay unchanged until the spawn call
    // returns.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number directly, so the text comes from rc and not from
    // errno.
    if (rc != 0) throw std::runtime_error("posix_spawn failed: " + std::string(std::strerror(rc)));
    return pid;
}

void Decode(int status, Result& r)
{
    // Only one of the two applies to an ended child, and the other field keeps its default: a
    // child ended by SIGTERM gives exitCode -1 and signal 15.
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
}

}  // namespace

Result Run(const Command& cmd)
{
    std::string in = TempFile("in"), out = TempFile("out"), err = TempFile("err");
    {
        // The inner block closes the stream, and so flushes the input, before the child opens the
        // file.
        std::ofstream f(in, std::ios::binary);
        f << cmd.input;
    }
    pid_t pid = Spawn(cmd, in, out, err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    Result r;
    Decode(status, r);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    unlink(in.c_str());
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

Background::Background(const Command& cmd)
{
    outPath_ = TempFile("bgout");
    errPath_ = TempFile("bgerr");
    // The child finds end of file on standard input at once; cmd.input plays no part here.
    pid_ = Spawn(cmd, "/dev/null", outPath_, errPath_);
}

Background::~Background()
{
    if (pid_ > 0) Stop();
    unlink(outPath_.c_str());
    unlink(errPath_.c_str());
}

bool Background::Running()
{
    if (pid_ <= 0 || exited_) return false;
    // A child that ended is reaped here: its number may be reused, so it is never signalled again.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return !exited_;
}

Result Background::Stop(int signal)
{
    Result r;
    if (pid_ > 0) {
        // A child already reaped by Running is neither signalled nor waited for; its status was
        // kept in status_.
        if (!exited_) {
            kill(pid_, signal);
            while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {}
        }
        Decode(status_, r);
        // Clearing the pid makes a second Stop harmless to other processes: it only rereads the
        // files and leaves exitCode at -1.
        pid_ = -1;
    }
    r.out = ReadFile(outPath_);
    r.err = ReadFile(errPath_);
    return r;
}

std::string Background::ReadOut() const { return ReadFile(outPath_); }
std::string Background::ReadErr() const { return ReadFile(errPath_); }

}  // namespace test_process
