#pragma once
// Runs a program of ours as a child process, for tests that check whole programs: arguments,
// extra environment, working folder; captures standard output and standard error.
#include <string>
#include <utility>
#include <vector>

#include <csignal>

#include <sys/types.h>

namespace test_process {

struct Result {
    int exitCode = -1;  // 0..255, or -1 when the child did not exit normally
    int signal = 0;     // the signal that ended it, if any
    std::string out;
    std::string err;
};

struct Command {
    std::vector<std::string> args;                         // args[0] is the program: a path, or a name found on PATH
    std::vector<std::pair<std::string, std::string>> env;  // set in the child, on top of ours
    std::string cwd;                                       // empty: ours
    std::string input;                                     // written to the child's standard input
    std::vector<std::string> unset;                        // names taken out of the child's environment
};

// Runs to completion.
Result Run(const Command& cmd);

// A child left running; its output goes to files, read with ReadErr.
class Background {
public:
    explicit Background(const Command& cmd);
    ~Background();  // kills the child if it still runs
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    bool Running();
    // Sends the signal (SIGTERM unless told) and waits; returns the result with both outputs.
    Result Stop(int signal = SIGTERM);
    std::string ReadOut() const;
    std::string ReadErr() const;

private:
    pid_t pid_ = -1;
    bool exited_ = false;  // reaped by Running
    int status_ = 0;
    std::string outPath_;
    std::string errPath_;
};

}  // namespace test_process
