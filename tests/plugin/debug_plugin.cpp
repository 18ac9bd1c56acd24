// A stand-in debugger plug-in for the game's own tests: it appends one line per call it receives
// to the file named by PELORUS_TEST_PLUGIN_LOG.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void Log(const char* line)
{
    const char* path = std::getenv("PELORUS_TEST_PLUGIN_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fputs(line, f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) void PLDInitialize(void* window)
{
    Log(window ? "PLDInitialize window" : "PLDInitialize none");
}
__attribute__((visibility("default"))) void PLDRelease() { Log("PLDRelease"); }
}
