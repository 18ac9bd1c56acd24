#pragma once
// Other programs: this program's own file, starting programs through an argument vector (posix_spawn,
// never a shell) and reading what a helper program prints. Any thread.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The native path of the running program's file, nullopt when it cannot be found.
std::optional<std::string> RunningProgramPath();

// Starts nativeProgram with args (args[0] is not the program) in nativeFolder (empty: ours),
// with our environment; the child's pid, or -1 when it could not be started.
int StartProgramNative(const std::string& nativeProgram, const std::vector<std::string>& args,
                       const std::string& nativeFolder);

// Waits for a child started above; its exit status (0..255), or -1 when a signal ended it.
int WaitForProgram(int pid);

// Runs argv (argv[0] found on PATH) with no input and returns its standard output when it exits
// with status 0; nullopt otherwise or when it cannot be started.
std::optional<std::string> ProgramOutput(const std::vector<std::string>& argv);

}  // namespace platform
