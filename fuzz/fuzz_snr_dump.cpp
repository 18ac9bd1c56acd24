// snr-dump: any file, plain or scrambled with the game key, dumped as scenario text. A dumped file
// builds back to its own bytes, but for the two header fields the game does not read, which build
// as zero.
#include <cstring>

#include "scenario/SnrFormat.h"
#include "scenario/SnrKeyStream.h"
#include "support/FuzzSupport.h"
#include "support/ScenarioSeeds.h"
#include "tools/SnrAssembler.h"

std::vector<std::string> FuzzSeeds() { return fuzz::ScenarioSeedFiles(true); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string image = fuzz::Bytes(data, size);
    const auto plain = [&image] {
        return image.size() >= kSnrMagicSize && std::memcmp(image.data(), kSnrMagic, kSnrMagicSize) == 0;
    };
    bool scrambled = false;
    if (!plain()) {
        SnrScramble(reinterpret_cast<uint8_t*>(image.data()), image.size(), SnrGameKey());
        if (!plain()) return 0;
        scrambled = true;
    }
    std::string text, error;
    if (!DisassembleScenario(image, scrambled, text, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    SnrAssembly rebuilt;
    if (!AssembleScenario(text, rebuilt, error)) __builtin_trap();
    // The fields nothing reads: 4 bytes after the magic, 64 before the label table.
    std::memset(image.data() + kSnrMagicSize, 0, 4);
    std::memset(image.data() + kSnrHeaderSize - 64, 0, 64);
    if (rebuilt.image != image || rebuilt.scramble != scrambled) __builtin_trap();
    return 0;
}
