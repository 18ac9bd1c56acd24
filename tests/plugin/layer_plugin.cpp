// A stand-in debugger plug-in that records the layer reports: one line per call, with its
// arguments, appended to the file named by PELORUS_TEST_PLUGIN_LOG. Rates are written as the bit
// pattern of the float they arrive as.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The attribute lets the compiler check each call's arguments against its format string; it stands
// on a declaration of its own because GCC does not take it after a definition's parameter list.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Log(const char* format, ...)
{
    const char* path = std::getenv("PELORUS_TEST_PLUGIN_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        // The argument list is started only once the file is open and ended in the same block, so
        // neither early way out leaves it open.
        va_list args;
        va_start(args, format);
        std::vfprintf(f, format, args);
        va_end(args);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

uint32_t Bits(float f)
{
    // Copies all four bytes, so u is fully set before it is returned; 0.5f gives 3f000000.
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

// The names are logged without the PLDOnUpdateLay prefix, unlike in debug_plugin.cpp, so a log can
// be read only by a test written for this plug-in.
EXPORT void PLDOnLayOverlap() { Log("Overlap"); }
EXPORT void PLDOnUpdateLayImage(int32_t page, int32_t layer, const char* name, int32_t w, int32_t h, void* pixels)
{
    // The brackets make an empty name visible and tell it from a null one, which is logged as
    // (null).
    Log("Image %d %d [%s] %d %d %s", page, layer, name ? name : "(null)", w, h, pixels ? "pixels" : "null");
}
EXPORT void PLDOnUpdateLayDrawPos(int32_t page, int32_t layer, int32_t x, int32_t y, int32_t z)
{
    Log("DrawPos %d %d %d %d %d", page, layer, x, y, z);
}
EXPORT void PLDOnUpdateLayDrawSize(int32_t page, int32_t layer, int32_t w, int32_t h)
{
    Log("DrawSize %d %d %d %d", page, layer, w, h);
}
// Eight hex digits keep the four bytes of the colour apart, and a negative value shows as its
// bits: -1 is ffffffff.
EXPORT void PLDOnUpdateLayColor(int32_t page, int32_t layer, int32_t v) { Log("Color %d %d %08x", page, layer, v); }
EXPORT void PLDOnUpdateLayBlend(int32_t page, int32_t layer, int32_t v) { Log("Blend %d %d %d", page, layer, v); }
EXPORT void PLDOnUpdateLayAnti(int32_t page, int32_t layer, int32_t v) { Log("Anti %d %d %d", page, layer, v); }
EXPORT void PLDOnUpdateLayActListNo(int32_t page, int32_t layer, int32_t v)
{
    Log("ActListNo %d %d %d", page, layer, v);
}
EXPORT void PLDOnUpdateLayCamera(int32_t page, int32_t layer, int32_t v) { Log("Camera %d %d %d", page, layer, v); }
EXPORT void PLDOnUpdateLayCamBill(int32_t page, int32_t layer, int32_t v) { Log("CamBill %d %d %d", page, layer, v); }
EXPORT void PLDOnUpdateLayCamXYRate(int32_t page, int32_t layer, float v)
{
    // The bits are compared as text, so a rate that differs only in its last bit still shows.
    Log("CamXYRate %d %d %08x", page, layer, Bits(v));
}
EXPORT void PLDOnUpdateLayCamWRate(int32_t page, int32_t layer, float v)
{
    Log("CamWRate %d %d %08x", page, layer, Bits(v));
}
