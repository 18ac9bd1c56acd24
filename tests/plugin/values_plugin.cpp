// A debugger plug-in with one export only, PLDOnUpdateValue: the game must make none of the calls
// it lacks. It logs like debug_plugin.cpp, to the file named by PELORUS_TEST_PLUGIN_LOG.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void PLDOnUpdateValue(int32_t index, int32_t value)
{
    const char* path = std::getenv("PELORUS_TEST_PLUGIN_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "PLDOnUpdateValue %d %d\n", index, value);
        std::fclose(f);
    }
}
