#pragma once
// The scenario assembler and disassembler of pelorus-data: a text form of our own for compiled
// scenario files (scenario, setup and gallery-list files), described in docs/scenario-text.md.
// DisassembleScenario prints exactly what AssembleScenario reads back, so that a dumped file
// builds to the same bytes (with zero in the two header fields the game does not read).
#include <string>
#include <string_view>
#include <vector>

#include "tools/DataCommand.h"

struct SnrAssembly {
    std::string image;                  // the plain (unscrambled) file
    bool scramble = false;              // the text asked for the scrambled form (.scramble)
    std::vector<std::string> warnings;  // "LINE: message", for expressions the game reads as 0
};

// Assembles UTF-8 text. False with "LINE: message" in `error` (lines count from 1).
bool AssembleScenario(std::string_view text, SnrAssembly& result, std::string& error);

// Disassembles a plain file (its first 16 bytes the magic). `scrambled` adds the .scramble line.
// False with a message when the header or its tables do not fit in the file.
bool DisassembleScenario(std::string_view image, bool scrambled, std::string& text, std::string& error);

// What the tools say of a file of `size` bytes, too short to hold a scenario file's header.
std::string SnrShortFileMessage(size_t size);

// pelorus-data snr-build IN.txt OUT.pxs [--scramble] [--key TEXT]
int RunSnrBuildCommand(const DataCommandArgs& args);
// pelorus-data snr-dump IN.pxs [--key TEXT]
int RunSnrDumpCommand(const DataCommandArgs& args);
