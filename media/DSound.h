#pragma once
// The sound device as the players see it. CDSound opens the output, keeps one second of silence
// looping on it while the game runs (so the output never starts and stops with each sound), and
// makes the effect player's buffers; the music and voice players make their streaming buffers on
// GetDevice() themselves.
//
// When the sound output cannot be opened the game plays on silently: the null device stands in,
// keeping time like a real one, so that every sound loads, plays and ends as it would, and waits
// on sounds end on time (see Initialize).
//
// Main thread only; the players' stream threads touch only their own buffers.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"

class CDSound {
public:
    CDSound();
    virtual ~CDSound();  // Release
    CDSound(const CDSound&) = delete;
    CDSound& operator=(const CDSound&) = delete;

    // Opens the output asked for on the clock the game keeps time with (the clock must outlive
    // this object). A sound output that cannot be opened falls back to the null device: the
    // reason is written once on standard error and kept for GetFallbackReason. The device mixes
    // 44.1 kHz stereo 16-bit, what the game asks for; another request leaves that format as it is.
    // False only when the device refuses the silent buffer.
    bool Initialize(platform::AudioBackend backend, platform::Clock& clock, uint32_t samplesPerSecond,
                    uint16_t channels, uint16_t bitsPerSample, const platform::NullAudioOptions& nullOptions = {});
    // The same on a device the caller opened (tests hand in a null device of their own).
    bool Initialize(std::unique_ptr<platform::AudioDevice> device, platform::Clock& clock, uint32_t samplesPerSecond,
                    uint16_t channels, uint16_t bitsPerSample);

    // A buffer of bytes in the PCM format given, with volume control and no position
    // notification, stopped, silent. False (out left empty) when the device refuses it.
    bool MakeSoundBuffer(std::unique_ptr<platform::SoundBuffer>& out, const platform::PcmFormat& format,
                         uint32_t bytes);
    // Writes zeros over the whole buffer: ok, or what the failed Lock returned (nothing written).
    platform::AudioResult SoundBufferFillZero(platform::SoundBuffer& buffer);

    // Releases the silent buffer and the device. Call it after the players have let go of their
    // buffers (a buffer that outlives the device stays valid but silent).
    void Release();

    // The device the players make their buffers on; null before Initialize and after Release.
    platform::AudioDevice* GetDevice() const { return mDevice.get(); }
    // The clock the device keeps time on (the players sleep on it). Only while GetDevice() is set.
    platform::Clock& GetClock() const { return *mClock; }
    // Why the sound output asked for was not opened and the null device plays instead; empty when
    // it opened.
    const std::string& GetFallbackReason() const { return mFallbackReason; }

    // Once a frame, on the main thread: the null device mixes up to the clock's time.
    void Pump();

private:
    std::unique_ptr<platform::AudioDevice> mDevice;
    std::unique_ptr<platform::SoundBuffer> mSilent;
    platform::Clock* mClock = nullptr;
    std::string mFallbackReason;
};
