// pelorus-data: looks into and builds the game's data sources.
#include <cstdio>
#include <cstring>
#include <string>

#include "graphics/CPUFeature.h"
#include "tools/DataCommand.h"
#include "tools/PxfCommands.h"
#include "tools/SnrAssembler.h"

namespace {

// The usage text and the dispatch in main both read this table, so a new row makes a command known
// to both. Names are compared exactly, case included.
const DataCommand kCommands[] = {
    {"list", "SOURCE", "list the members of a folder or archive with their sizes", RunListCommand},
    {"cat", "[--ext EXT] SOURCE NAME", "write one member to standard output", RunCatCommand},
    {"pack", "--layout qvpak|vx2arc10|pxcfile OUT FILE...", "join files into an archive", RunPackCommand},
    {"snr-build", "IN.txt OUT.pxs [--scramble] [--key TEXT]", "assemble a scenario text into a scenario file",
     RunSnrBuildCommand},
    {"snr-dump", "IN.pxs [--key TEXT]", "print a scenario file as scenario text", RunSnrDumpCommand},
    {"pxf-encode", "IN.png OUT.pxf [--cells FILE] [--encoding raw|rlx|png]", "make a PXF picture (rlx by default)",
     RunPxfEncodeCommand},
    {"pxf-decode", "IN.pxf OUT.png", "write a PXF picture as PNG, alpha kept", RunPxfDecodeCommand},
    {"pxf-info", "IN.pxf", "show a PXF picture's size, encoding and cells", RunPxfInfoCommand},
};

// The caller picks the stream: standard output when help was asked for, standard error after a
// mistake, which keeps error text out of redirected output.
void PrintUsage(std::FILE* to)
{
    std::fprintf(to, "usage: pelorus-data COMMAND ARGS...\n\ncommands:\n");
    for (const DataCommand& c : kCommands) std::fprintf(to, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    // Tested before the table, so a command given one of these names would never run.
    if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    for (const DataCommand& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        // The pixel paths are chosen before any command, so that a PELORUS_DISABLE_SIMD word that
        // is not known is reported whatever the command.
        PixelSimdLevel();
        // The command gets only what follows its name: "list DATA" passes just "DATA". With
        // nothing after the name the range is empty, since argc is at least 2 here. The result
        // becomes the exit status.
        return c.run(DataCommandArgs(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "pelorus-data: unknown command \"%s\"\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
