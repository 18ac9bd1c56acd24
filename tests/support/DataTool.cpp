/*
 * Puts the tool's binary ahead of the caller's arguments, runs it and repacks the process result.
 */
#include "support/DataTool.h"

#include "support/Process.h"

namespace data_tool {

Tool Data(std::vector<std::string> args)
{
    args.insert(args.begin(), PELORUS_DATA_BIN);
    test_process::Command cmd;
    cmd.args = args;
    test_process::Result r = test_process::Run(cmd);
    return {r.exitCode, r.out, r.err};
}

}  // namespace data_tool
