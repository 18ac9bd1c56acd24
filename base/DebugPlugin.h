#pragma once
// The optional debugger plug-in: a shared library "PLDebug.so" in the install folder that watches
// the running game. Its exports are plain C functions with 32-bit integer values, C strings for
// names, void* for handles and pixels and float for rates (see PLDebugApi.h). Every call is made
// only when the library is loaded and has that export; results are ignored. Main thread.
#include <cstdint>
#include <string>

#include "base/PLDebugApi.h"
#include "platform/DynamicLibrary.h"

class CDebugPlugin {
public:
    // Loads folder + "PLDebug.so" (engine path of the install folder) by its full path.
    bool Load(const std::string& installFolder);
    void Free();
    bool IsLoaded() const { return mLib.IsOpen(); }

    void Initialize(void* window);
    void Release();
    void OnUpdateValue(int32_t index, int32_t value);
    void OnSnrCmdChange(int32_t position);
    void OnSnrFileChange(const char* name);
    void OnLayOverlap();
    void OnUpdateLayImage(int32_t page, int32_t layer, const char* name, int32_t width, int32_t height, void* pixels);
    void OnUpdateLayDrawPos(int32_t page, int32_t layer, int32_t x, int32_t y, int32_t z);
    void OnUpdateLayDrawSize(int32_t page, int32_t layer, int32_t width, int32_t height);
    void OnUpdateLayColor(int32_t page, int32_t layer, int32_t color);
    void OnUpdateLayBlend(int32_t page, int32_t layer, int32_t value);
    void OnUpdateLayAnti(int32_t page, int32_t layer, int32_t value);
    void OnUpdateLayActListNo(int32_t page, int32_t layer, int32_t value);
    void OnUpdateLayCamera(int32_t page, int32_t layer, int32_t value);
    void OnUpdateLayCamBill(int32_t page, int32_t layer, int32_t value);
    void OnUpdateLayCamXYRate(int32_t page, int32_t layer, float rate);
    void OnUpdateLayCamWRate(int32_t page, int32_t layer, float rate);

private:
    template <typename Fn>
    Fn Find(const char* name) const
    {
        return reinterpret_cast<Fn>(mLib.Symbol(name));
    }

    platform::DynamicLibrary mLib;
};
