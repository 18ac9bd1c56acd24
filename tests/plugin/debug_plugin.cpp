// A stand-in debugger plug-in for the game's own tests: it appends one line per call it receives
// to the file named by PELORUS_TEST_PLUGIN_LOG, the export's name and its arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Appends one line per call. The file is opened and closed each time, so lines already reported
// stay in the log if the game ends abruptly afterwards. Without the variable, or when the file
// cannot be opened, the line is dropped and the call has no effect on the game.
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

// The float's bits, so that a rate shows as the game passed it.
uint32_t Bits(float value)
{
    // memcpy copies the representation without a pointer cast that would break the aliasing rules;
    // 1.0f gives 0x3F800000.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
}  // namespace

// C linkage keeps the plain names by which a loader looks the exports up, and default visibility
// exports them even when the build hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

// The pointer's value changes from run to run, so only its presence is logged.
EXPORT void PLDInitialize(void* window) { Log(window ? "PLDInitialize window" : "PLDInitialize none"); }
EXPORT void PLDRelease() { Log("PLDRelease"); }

EXPORT void PLDOnUpdateValue(int32_t index, int32_t value)
{
    char line[64];
    // The playthrough test takes the index and value from the text after the name and one space,
    // so this layout has to stay.
    std::snprintf(line, sizeof line, "PLDOnUpdateValue %d %d", index, value);
    Log(line);
}

EXPORT void PLDOnSnrCmdChange(int32_t position)
{
    char line[64];
    std::snprintf(line, sizeof line, "PLDOnSnrCmdChange %d", position);
    Log(line);
}

EXPORT void PLDOnSnrFileChange(const char* name)
{
    // The prefix takes 19 characters, so snprintf keeps at most 300 of the name. A null name is
    // replaced because %s must not be given null.
    char line[320];
    std::snprintf(line, sizeof line, "PLDOnSnrFileChange %s", name ? name : "(null)");
    Log(line);
}

EXPORT void PLDOnLayOverlap() { Log("PLDOnLayOverlap"); }

EXPORT void PLDOnUpdateLayImage(int32_t page, int32_t layer, const char* name, int32_t width, int32_t height,
                                void* pixels)
{
    char line[320];
    // The name comes before the sizes, so a very long one pushes them out of the buffer.
    std::snprintf(line, sizeof line, "PLDOnUpdateLayImage %d %d %s %d %d %s", page, layer, name ? name : "(null)",
                  width, height, pixels ? "pixels" : "none");
    Log(line);
}

EXPORT void PLDOnUpdateLayDrawPos(int32_t page, int32_t layer, int32_t x, int32_t y, int32_t z)
{
    char line[96];
    std::snprintf(line, sizeof line, "PLDOnUpdateLayDrawPos %d %d %d %d %d", page, layer, x, y, z);
    Log(line);
}

EXPORT void PLDOnUpdateLayDrawSize(int32_t page, int32_t layer, int32_t width, int32_t height)
{
    char line[96];
    std::snprintf(line, sizeof line, "PLDOnUpdateLayDrawSize %d %d %d %d", page, layer, width, height);
    Log(line);
}

// #NAME puts the export's own name in front of its three numbers, so the symbol and the logged
// name cannot differ.
#define LAYER_VALUE(NAME)                                                        \
    EXPORT void NAME(int32_t page, int32_t layer, int32_t value)                 \
    {                                                                            \
        char line[96];                                                           \
        std::snprintf(line, sizeof line, #NAME " %d %d %d", page, layer, value); \
        Log(line);                                                               \
    }
// Values are logged as signed decimals: a colour of 0xFFFFFFFF shows as -1.
LAYER_VALUE(PLDOnUpdateLayColor)
LAYER_VALUE(PLDOnUpdateLayBlend)
LAYER_VALUE(PLDOnUpdateLayAnti)
LAYER_VALUE(PLDOnUpdateLayActListNo)
LAYER_VALUE(PLDOnUpdateLayCamera)
LAYER_VALUE(PLDOnUpdateLayCamBill)

#define LAYER_RATE(NAME)                                                                  \
    EXPORT void NAME(int32_t page, int32_t layer, float rate)                             \
    {                                                                                     \
        char line[96];                                                                    \
        std::snprintf(line, sizeof line, #NAME " %d %d 0x%08X", page, layer, Bits(rate)); \
        Log(line);                                                                        \
    }
LAYER_RATE(PLDOnUpdateLayCamXYRate)
LAYER_RATE(PLDOnUpdateLayCamWRate)
