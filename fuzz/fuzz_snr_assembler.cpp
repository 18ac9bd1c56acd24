// The scenario-text assembler (pelorus-data snr-build). What builds must dump, and the dump must
// build to the same bytes.
#include <string_view>

#include "support/FuzzSupport.h"
#include "support/ScenarioSeeds.h"
#include "tools/SnrAssembler.h"

std::vector<std::string> FuzzSeeds() { return fuzz::ScenarioSeedTexts(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SnrAssembly first;
    std::string error;
    if (!AssembleScenario(std::string_view(reinterpret_cast<const char*>(data), size), first, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    std::string text;
    if (!DisassembleScenario(first.image, first.scramble, text, error)) __builtin_trap();
    SnrAssembly second;
    if (!AssembleScenario(text, second, error)) __builtin_trap();
    if (second.image != first.image || second.scramble != first.scramble) __builtin_trap();
    return 0;
}
