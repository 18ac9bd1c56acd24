#pragma once
// Sound output through SDL audio: one S16 stereo 44.1 kHz device whose callback, on SDL's audio
// thread, mixes the buffers (the mixer's lock is held only while it mixes) and hands the result to
// SDL and to the dump sink, if any.
#include <SDL.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/AudioDevice.h"
#include "platform/AudioMixer.h"

namespace platform {

class SdlAudioDevice final : public AudioDevice {
public:
    // Starts SDL's audio subsystem (the driver SDL_AUDIODRIVER names, or SDL's choice) and opens
    // the default output. nullptr with the reason in error when either fails. Main thread.
    static std::unique_ptr<SdlAudioDevice> Open(std::string& error);
    ~SdlAudioDevice() override;

    std::string Name() const override;
    std::unique_ptr<SoundBuffer> CreateBuffer(const SoundBufferDesc& desc, AudioResult* result) override;
    std::unique_ptr<SoundBuffer> DuplicateBuffer(const SoundBuffer& source, AudioResult* result) override;
    void Pump() override {}
    void SetDumpSink(AudioSink* sink) override;
    void SimulateBufferLoss() override { mMixer.LoseAllBuffers(); }

    uint64_t FramesMixed() const { return mMixer.FramesMixed(); }

private:
    SdlAudioDevice() = default;
    static void SDLCALL Callback(void* self, Uint8* stream, int len);

    SDL_AudioDeviceID mDevice = 0;
    std::string mDriver;
    AudioMixer mMixer;
    std::mutex mSinkMutex;  // held by the callback while it mixes and writes to the sink
    AudioSink* mSink = nullptr;
};

}  // namespace platform
