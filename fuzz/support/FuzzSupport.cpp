/*
 * Gives each fuzz process a temporary folder laid out as a game install, with one subfolder per
 * data source, and puts the headless platform in place. The folder's path is kept in two
 * spellings, a native one for writing files and an engine one for opening them. Targets write
 * their input there before the engine reads it, and the folder is removed at normal exit. The
 * start-up hook can write the seeds out instead of fuzzing.
 */
#include "support/FuzzSupport.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/Services.h"
#include "platform/headless/headless_window.h"

namespace fuzz {

namespace {

struct SourceDesc {
    const char* name;
    const char* ext;
};
// Indexed by DataSourceId, so the rows must keep the order of that enum.
constexpr SourceDesc kSources[DS_COUNT] = {
    {"DATA", ".DAT"}, {"PXF", ".PXF"}, {"PXS", ".PXS"}, {"SE", ".OGG"}, {"BGM", ".OGG"}, {"VOICE", ".OGG"},
};

// A copy of the path outside Install: the static Install is destroyed before RemoveInstall runs,
// because exit handlers run in reverse order of registration.
std::string gRemoveAtExit;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

void RemoveInstall()
{
    // FTW_DEPTH visits a folder after its contents, so it is empty when removed; FTW_PHYS keeps
    // the walk from following symbolic links out of the tree.
    if (!gRemoveAtExit.empty()) nftw(gRemoveAtExit.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool WriteNative(const std::string& path, std::string_view bytes)
{
    // Truncating matters because inputs reuse a name: a shorter one must not keep the tail of the
    // last.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace

Install::Install()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pelorus-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    mNative = pattern;
    gRemoveAtExit = mNative;
    std::atexit(RemoveInstall);
    mEngine = mNative;
    for (char& c : mEngine)
        if (c == '/') c = '\\';
    mEngine += '\\';
    for (const SourceDesc& s : kSources) mkdir((mNative + "/" + s.name).c_str(), 0755);
    mkdir((mNative + "/config").c_str(), 0755);
    setenv("XDG_CONFIG_HOME", (mNative + "/config").c_str(), 1);

    platform::Install(platform::MakeHeadlessServices(true));
    static_cast<platform::RecordingDialogs&>(*platform::Get().dialogs).SetEcho(false);
    static_cast<platform::HeadlessWindow&>(*platform::Get().window).SetEcho(false);
}

Install& Install::Get()
{
    static Install install;
    return install;
}

bool Install::Put(const char* source, const std::string& name, std::string_view bytes) const
{
    // The stream makes no folders, so source must name one the constructor made; otherwise this
    // returns false.
    return WriteNative(mNative + "/" + source + "/" + name, bytes);
}

bool Install::PutFile(const std::string& relative, std::string_view bytes) const
{
    return WriteNative(mNative + "/" + relative, bytes);
}

const char* SourceName(DataSourceId id) { return id >= 0 && id < DS_COUNT ? kSources[id].name : ""; }
const char* SourceExt(DataSourceId id) { return id >= 0 && id < DS_COUNT ? kSources[id].ext : ""; }

}  // namespace fuzz

// `--write-seeds DIR` writes FuzzSeeds() as DIR/seed-NN and ends the process; every other argument
// is libFuzzer's.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i + 1 < *argc; ++i) {
        if (std::strcmp((*argv)[i], "--write-seeds") != 0) continue;
        const std::string dir = (*argv)[i + 1];
        mkdir(dir.c_str(), 0755);
        const std::vector<std::string> seeds = FuzzSeeds();
        if (seeds.empty()) {
            std::fprintf(stderr, "no seeds made\n");
            std::exit(1);
        }
        for (size_t n = 0; n < seeds.size(); ++n) {
            char name[32];
            // Two digits at least: seed 7 is seed-07, seed 123 is seed-123.
            std::snprintf(name, sizeof name, "/seed-%02zu", n);
            if (!fuzz::WriteNative(dir + name, seeds[n])) {
                std::fprintf(stderr, "%s%s: cannot be written\n", dir.c_str(), name);
                std::exit(1);
            }
        }
        // Exiting here keeps libFuzzer from starting a run, and still runs the exit handler that
        // removes the install.
        std::exit(0);
    }
    return 0;
}
