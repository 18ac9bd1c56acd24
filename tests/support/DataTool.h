#pragma once
// Runs the data tool (pelorus-data) built with the tests, for the tests of its commands.
#include <string>
#include <vector>

namespace data_tool {

struct Tool {
    int code;  // the exit code, -1 when the tool did not exit normally
    std::string out;
    std::string err;
};

// pelorus-data with the arguments, to completion.
Tool Data(std::vector<std::string> args);

}  // namespace data_tool
