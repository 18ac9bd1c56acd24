/*
 * Forwards engine events to same-purpose C exports of an optional shared library. Load must
 * succeed before an event has any effect; after that each method looks its export up by name at
 * the moment of the call and skips it when the lookup gives null. No function pointer is kept
 * between calls, so none can outlive the library after Free or a second Load.
 */
#include "base/DebugPlugin.h"

#include "base/ExecLog.h"
#include "platform/FileSystem.h"

namespace {
constexpr char kPluginName[] = "PLDebug.so";
}

bool CDebugPlugin::Load(const std::string& installFolder)
{
    AddExecLog("CDebugPlugin::Load");
    // Unloading comes before the checks, so a failed Load leaves no library loaded, not the
    // previous one.
    Free();
    // Only the install folder's own copy is loaded, never one found on the library search path.
    std::optional<std::string> path = platform::NativePath(installFolder + kPluginName);
    // The leading slash matters: the system loader searches its library path for a name that has
    // none.
    if (!path || path->empty() || (*path)[0] != '/') return false;
    if (platform::StatPath(installFolder + kPluginName) != platform::EntryKind::File) return false;
    return mLib.Open(*path);
}

// Unloads without calling PLDRelease. To let the plug-in clean up, call Release first, also before
// a second Load.
void CDebugPlugin::Free() { mLib.Close(); }

void CDebugPlugin::Initialize(void* window)
{
    if (auto fn = Find<PLDInitializeFn>("PLDInitialize")) fn(window);
}

void CDebugPlugin::Release()
{
    if (auto fn = Find<PLDReleaseFn>("PLDRelease")) fn();
}

void CDebugPlugin::OnUpdateValue(int32_t index, int32_t value)
{
    if (auto fn = Find<PLDOnUpdateValueFn>("PLDOnUpdateValue")) fn(index, value);
}

void CDebugPlugin::OnSnrCmdChange(int32_t position)
{
    if (auto fn = Find<PLDOnSnrCmdChangeFn>("PLDOnSnrCmdChange")) fn(position);
}

void CDebugPlugin::OnSnrFileChange(const char* name)
{
    if (auto fn = Find<PLDOnSnrFileChangeFn>("PLDOnSnrFileChange")) fn(name);
}

void CDebugPlugin::OnLayOverlap()
{
    if (auto fn = Find<PLDOnLayOverlapFn>("PLDOnLayOverlap")) fn();
}

void CDebugPlugin::OnUpdateLayImage(int32_t page, int32_t layer, const char* name, int32_t width, int32_t height,
                                    void* pixels)
{
    if (auto fn = Find<PLDOnUpdateLayImageFn>("PLDOnUpdateLayImage")) fn(page, layer, name, width, height, pixels);
}

void CDebugPlugin::OnUpdateLayDrawPos(int32_t page, int32_t layer, int32_t x, int32_t y, int32_t z)
{
    if (auto fn = Find<PLDOnUpdateLayDrawPosFn>("PLDOnUpdateLayDrawPos")) fn(page, layer, x, y, z);
}

void CDebugPlugin::OnUpdateLayDrawSize(int32_t page, int32_t layer, int32_t width, int32_t height)
{
    if (auto fn = Find<PLDOnUpdateLayDrawSizeFn>("PLDOnUpdateLayDrawSize")) fn(page, layer, width, height);
}

// These six events share one signature, so one body serves them. The export name is a separate
// string, and the cast in Find is unchecked: name and function type must agree with the plug-in.
#define PELORUS_LAYER_VALUE_EXPORT(Method, Export)                                 \
    void CDebugPlugin::Method(int32_t page, int32_t layer, int32_t value)          \
    {                                                                              \
        if (auto fn = Find<PLDOnUpdateLayValueFn>(Export)) fn(page, layer, value); \
    }
PELORUS_LAYER_VALUE_EXPORT(OnUpdateLayColor, "PLDOnUpdateLayColor")
PELORUS_LAYER_VALUE_EXPORT(OnUpdateLayBlend, "PLDOnUpdateLayBlend")
PELORUS_LAYER_VALUE_EXPORT(OnUpdateLayAnti, "PLDOnUpdateLayAnti")
PELORUS_LAYER_VALUE_EXPORT(OnUpdateLayActListNo, "PLDOnUpdateLayActListNo")
PELORUS_LAYER_VALUE_EXPORT(OnUpdateLayCamera, "PLDOnUpdateLayCamera")
PELORUS_LAYER_VALUE_EXPORT(OnUpdateLayCamBill, "PLDOnUpdateLayCamBill")
#undef PELORUS_LAYER_VALUE_EXPORT

void CDebugPlugin::OnUpdateLayCamXYRate(int32_t page, int32_t layer, float rate)
{
    if (auto fn = Find<PLDOnUpdateLayRateFn>("PLDOnUpdateLayCamXYRate")) fn(page, layer, rate);
}

void CDebugPlugin::OnUpdateLayCamWRate(int32_t page, int32_t layer, float rate)
{
    if (auto fn = Find<PLDOnUpdateLayRateFn>("PLDOnUpdateLayCamWRate")) fn(page, layer, rate);
}
