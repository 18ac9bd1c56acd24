/*
 * Picks the implementation behind the AudioDevice interface, trying SDL when it is wanted and
 * building a null device on the caller's clock otherwise or when SDL fails.
 */
#include "platform/AudioDevice.h"

#include <cstdio>

#include "platform/headless/null_audio_device.h"
#include "platform/sdl/sdl_audio_device.h"

namespace platform {

std::unique_ptr<AudioDevice> OpenAudioDevice(AudioBackend wanted, Clock& clock, const NullAudioOptions& nullOptions,
                                             std::string* fallbackReason)
{
    // Cleared first, so that a reason left from an earlier call cannot pass for a new fallback.
    if (fallbackReason) fallbackReason->clear();
    if (wanted == AudioBackend::sdl) {
        std::string error;
        if (auto dev = SdlAudioDevice::Open(error)) return dev;
        // A machine without sound still plays: silently, keeping time as a device would.
        std::fprintf(stderr, "sound: no audio output (%s); playing without sound\n", error.c_str());
        if (fallbackReason) *fallbackReason = error;
    }
    return std::make_unique<NullAudioDevice>(clock, nullOptions);
}

}  // namespace platform
