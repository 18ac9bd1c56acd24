#pragma once
// The exports a debugger plug-in may have. Each is optional. Page 0 is the layer page on screen,
// 1 the back page; layers are 0..15. Byte values are widened to 32 bits.
#include <cstdint>

extern "C" {
typedef void (*PLDInitializeFn)(void* window);  // the window, or null when DebugWndAttach is 0
typedef void (*PLDReleaseFn)(void);
typedef void (*PLDOnUpdateValueFn)(int32_t index, int32_t value);
typedef void (*PLDOnSnrCmdChangeFn)(int32_t position);
typedef void (*PLDOnSnrFileChangeFn)(const char* name);
typedef void (*PLDOnLayOverlapFn)(void);
typedef void (*PLDOnUpdateLayImageFn)(int32_t page, int32_t layer, const char* name, int32_t width, int32_t height,
                                      void* pixels);
typedef void (*PLDOnUpdateLayDrawPosFn)(int32_t page, int32_t layer, int32_t x, int32_t y, int32_t z);
typedef void (*PLDOnUpdateLayDrawSizeFn)(int32_t page, int32_t layer, int32_t width, int32_t height);
// PLDOnUpdateLayColor, PLDOnUpdateLayBlend, PLDOnUpdateLayAnti, PLDOnUpdateLayActListNo,
// PLDOnUpdateLayCamera, PLDOnUpdateLayCamBill.
typedef void (*PLDOnUpdateLayValueFn)(int32_t page, int32_t layer, int32_t value);
// PLDOnUpdateLayCamXYRate, PLDOnUpdateLayCamWRate.
typedef void (*PLDOnUpdateLayRateFn)(int32_t page, int32_t layer, float rate);
}
