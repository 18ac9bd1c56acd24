#pragma once
// The sound device of headless runs and of machines without sound: no output, but real buffers
// and a real mix. Time is the clock's: Pump mixes exactly the frames due since the device was
// made (44.1 per millisecond, counted from the clock's first reading, so that nothing drifts), so
// with a driven clock play cursors, ends of sounds and notifications follow the frames, and a dump
// holds sample for sample what a device would have played.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/AudioMixer.h"
#include "platform/Clock.h"

namespace platform {

class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(Clock& clock, const NullAudioOptions& options = {});

    std::string Name() const override { return "null"; }
    std::unique_ptr<SoundBuffer> CreateBuffer(const SoundBufferDesc& desc, AudioResult* result) override;
    std::unique_ptr<SoundBuffer> DuplicateBuffer(const SoundBuffer& source, AudioResult* result) override;
    // Mixes up to the clock's time. Call it without holding a lock a stream thread needs: with
    // waitForNotifyConsumers it waits for the threads it signals.
    void Pump() override;
    void SetDumpSink(AudioSink* sink) override;
    void SimulateBufferLoss() override { mMixer.LoseAllBuffers(); }

    uint64_t FramesMixed() const { return mMixer.FramesMixed(); }

private:
    Clock& mClock;
    NullAudioOptions mOptions;
    AudioMixer mMixer;
    uint32_t mLastMs;
    uint64_t mElapsedMs = 0;
    std::mutex mPumpMutex;  // one Pump at a time; guards the sink
    AudioSink* mSink = nullptr;
    std::vector<int16_t> mOut;
};

}  // namespace platform
