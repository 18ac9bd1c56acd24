/*
 * Owns the output device and a looping silent buffer on it, and makes further buffers on request.
 * The first Initialize opens a device and passes it to the second, which releases whatever was
 * held before setting up the new one. Release undoes both and may be called repeatedly.
 */
#include "media/DSound.h"

#include <cstring>

#include "base/ExecLog.h"

CDSound::CDSound() { AddExecLog("CDSound::CDSound"); }

CDSound::~CDSound()
{
    AddExecLog("CDSound::~CDSound");
    Release();
}

bool CDSound::Initialize(platform::AudioBackend backend, platform::Clock& clock, uint32_t samplesPerSecond,
                         uint16_t channels, uint16_t bitsPerSample, const platform::NullAudioOptions& nullOptions)
{
    AddExecLog("CDSound::Initialize");
    std::string reason;
    auto device = platform::OpenAudioDevice(backend, clock, nullOptions, &reason);
    const bool ok = Initialize(std::move(device), clock, samplesPerSecond, channels, bitsPerSample);
    // Stored after the inner Initialize because that calls Release, which clears the reason.
    mFallbackReason = reason;
    return ok;
}

bool CDSound::Initialize(std::unique_ptr<platform::AudioDevice> device, platform::Clock& clock,
                         uint32_t samplesPerSecond, uint16_t channels, uint16_t bitsPerSample)
{
    AddExecLog("CDSound::Initialize");
    Release();
    if (!device) return false;
    mDevice = std::move(device);
    mClock = &clock;

    // The device mixes in its own format; a request it cannot take keeps that format, as a device
    // that grants no control of its output would.
    platform::PcmFormat format{samplesPerSecond, channels, bitsPerSample};
    if (!(format == platform::AudioDevice::kMixFormat)) format = platform::AudioDevice::kMixFormat;

    platform::SoundBufferDesc desc;
    desc.format = format;
    // One second of sound: at 44.1 kHz, stereo, 16-bit that is 44100 * 4 = 176400 bytes.
    desc.bytes = format.BytesPerSecond() * 1000 / 1000;
    desc.controlVolume = false;
    mSilent = mDevice->CreateBuffer(desc);
    if (!mSilent) return false;
    if (mSilent->SetCurrentPosition(0) != platform::AudioResult::ok) return false;
    // Zeroed before Play, so the loop never sounds whatever the buffer held.
    if (SoundBufferFillZero(*mSilent) != platform::AudioResult::ok) return false;
    mSilent->Play(true);
    return true;
}

bool CDSound::MakeSoundBuffer(std::unique_ptr<platform::SoundBuffer>& out, const platform::PcmFormat& format,
                              uint32_t bytes)
{
    AddExecLog("CDSound::MakeSoundBuffer");
    out.reset();
    if (!mDevice) return false;
    platform::SoundBufferDesc desc;
    desc.format = format;
    desc.bytes = bytes;
    desc.controlVolume = true;
    desc.controlPositionNotify = false;
    out = mDevice->CreateBuffer(desc);
    return out != nullptr;
}

platform::AudioResult CDSound::SoundBufferFillZero(platform::SoundBuffer& buffer)
{
    AddExecLog("CDSound::SoundBufferFillZero");
    platform::LockedSpans spans;
    const platform::AudioResult r = buffer.Lock(0, 0, spans, true);
    if (r != platform::AudioResult::ok) return r;
    std::memset(spans.first.data(), 0, spans.first.size());
    // A locked region can come back in two pieces when it wraps; the second is often empty, and
    // memset must not be given a null pointer even for zero bytes.
    if (!spans.second.empty()) std::memset(spans.second.data(), 0, spans.second.size());
    buffer.Unlock(spans);
    return platform::AudioResult::ok;
}

void CDSound::Release()
{
    AddExecLog("CDSound::Release");
    // The buffer goes before the device it was made on. With mClock null afterwards, GetClock must
    // not be called until the next Initialize.
    mSilent.reset();
    mDevice.reset();
    mClock = nullptr;
    mFallbackReason.clear();
}

void CDSound::Pump()
{
    AddExecLog("CDSound::Pump");
    if (mDevice) mDevice->Pump();
}
