#pragma once
// What the fuzz targets share. Each target is one file, fuzz/fuzz_<name>.cpp, that defines
// LLVMFuzzerTestOneInput and FuzzSeeds; the build links it with this support and libFuzzer.
//
// Seeds are not kept in the repository: each target makes a handful of small valid inputs with the
// project's own writers, and the build runs the target as `fuzz_<name> --write-seeds DIR` (handled
// by the LLVMFuzzerInitialize of this support) to write them into the target's seed folder.
//
// Inputs that need files (data sources, settings stores) go through one install folder per process,
// made on first use and removed at exit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/DataSourceId.h"

// The target's seeds, each a whole input.
std::vector<std::string> FuzzSeeds();

namespace fuzz {

// A temporary game install: the six data sources as folders (DATA, PXF, PXS, SE, BGM, VOICE), the
// registry store inside it (XDG_CONFIG_HOME points there) and the headless platform on the driven
// clock, message boxes and window kept quiet.
class Install {
public:
    static Install& Get();

    const std::string& Native() const { return mNative; }  // no trailing '/'
    // The folder as the engine names it, ending in '\'.
    const std::string& Engine() const { return mEngine; }

    // Writes a member file into a source folder ("PXF", "X.PXF"), or any file below the install
    // ("Novel.ini"); false when it cannot be written.
    bool Put(const char* source, const std::string& name, std::string_view bytes) const;
    bool PutFile(const std::string& relative, std::string_view bytes) const;

private:
    Install();
    std::string mNative;
    std::string mEngine;
};

// The source names and default extensions the game opens, by DataSourceId.
const char* SourceName(DataSourceId id);
const char* SourceExt(DataSourceId id);

// Bytes as a string (for seeds built from arrays).
inline std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

}  // namespace fuzz
