/*
 * Formats subcommand errors for standard error and passes the exit code through.
 */
#include "tools/DataCommand.h"

#include <cstdio>

int DataCommandError(const char* command, const std::string& message, int code)
{
    std::fprintf(stderr, "pelorus-data %s: %s\n", command, message.c_str());
    return code;
}
