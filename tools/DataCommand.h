#pragma once
// The subcommands of pelorus-data. Each lives in a file of its own (ListCommand.cpp, ...); to add
// one, write its Run function and add a line to the table in pelorus_data_main.cpp.
//
// A command gets the arguments after its name, writes its output to standard output and its
// errors to standard error (prefixed "pelorus-data <command>: "), and returns the exit code:
// 0 on success, 1 on a failure, 2 on bad usage. Paths on the command line are native UTF-8 paths.
#include <string>
#include <vector>

using DataCommandArgs = std::vector<std::string>;

struct DataCommand {
    const char* name;
    const char* usage;    // the arguments, as shown after "pelorus-data <name>"
    const char* summary;  // one line
    int (*run)(const DataCommandArgs& args);
};

// Writes "pelorus-data <command>: <message>" and a line break to standard error; returns `code`.
int DataCommandError(const char* command, const std::string& message, int code = 1);

int RunListCommand(const DataCommandArgs& args);
int RunCatCommand(const DataCommandArgs& args);
int RunPackCommand(const DataCommandArgs& args);
