#include "platform/sdl/sdl_audio_device.h"

#include <cstdint>

namespace platform {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice());
    const char* driver = SDL_GetCurrentAudioDriver();
    dev->mDriver = driver ? driver : "?";
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kMixFormat.sampleRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(kMixFormat.channels);
    // About 23 ms a period: short enough for the effects to follow the frames, long enough not to
    // underrun on a busy machine.
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = dev.get();
    // No changes allowed: SDL converts to whatever the hardware takes, so the callback always
    // produces the mix format.
    dev->mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (dev->mDevice == 0) {
        error = "SDL audio (" + dev->mDriver + "): " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(dev->mDevice, 0);
    return dev;
}

SdlAudioDevice::~SdlAudioDevice()
{
    if (mDevice == 0) return;
    // Waits for a callback under way; none runs afterwards.
    SDL_CloseAudioDevice(mDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioDevice::Name() const { return "sdl:" + mDriver; }

std::unique_ptr<SoundBuffer> SdlAudioDevice::CreateBuffer(const SoundBufferDesc& desc, AudioResult* result)
{
    return mMixer.CreateBuffer(desc, result);
}

std::unique_ptr<SoundBuffer> SdlAudioDevice::DuplicateBuffer(const SoundBuffer& source, AudioResult* result)
{
    return mMixer.DuplicateBuffer(source, result);
}

void SdlAudioDevice::SetDumpSink(AudioSink* sink)
{
    std::lock_guard<std::mutex> g(mSinkMutex);
    mSink = sink;
}

void SDLCALL SdlAudioDevice::Callback(void* self, Uint8* stream, int len)
{
    auto* dev = static_cast<SdlAudioDevice*>(self);
    const size_t frames = static_cast<size_t>(len) / 4;
    auto* out = reinterpret_cast<int16_t*>(stream);
    std::lock_guard<std::mutex> g(dev->mSinkMutex);
    dev->mMixer.Mix(out, frames, dev->mSink);
}

}  // namespace platform
