// A stand-in for the debugger plug-in: two of its exports, and a read-back the test uses to see
// that the calls arrived.
#include <cstdint>

namespace {
uint32_t gWindow = 0;
int gReleases = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void PLDInitialize(uint32_t window) { gWindow = window; }

__attribute__((visibility("default"))) void PLDRelease() { ++gReleases; }

__attribute__((visibility("default"))) uint32_t TestPluginState()
{
    return gWindow + static_cast<uint32_t>(gReleases) * 0x10000u;
}

}  // extern "C"
