#include "platform/headless/null_audio_device.h"

#include <algorithm>

namespace platform {
namespace {

// Frames mixed in one step. While waiting for notified threads the steps are short and fall on
// fixed multiples of the mixed frame count, so that the point where the mix pauses for a stream
// thread, and hence what that thread's refill lands in, is the same in every run.
constexpr uint64_t kStepFrames = 4096;
constexpr uint64_t kSyncStepFrames = 64;

}  // namespace

NullAudioDevice::NullAudioDevice(Clock& clock, const NullAudioOptions& options)
    : mClock(clock), mOptions(options), mLastMs(clock.NowMs())
{
}

std::unique_ptr<SoundBuffer> NullAudioDevice::CreateBuffer(const SoundBufferDesc& desc, AudioResult* result)
{
    return mMixer.CreateBuffer(desc, result);
}

std::unique_ptr<SoundBuffer> NullAudioDevice::DuplicateBuffer(const SoundBuffer& source, AudioResult* result)
{
    return mMixer.DuplicateBuffer(source, result);
}

void NullAudioDevice::SetDumpSink(AudioSink* sink)
{
    std::lock_guard<std::mutex> g(mPumpMutex);
    mSink = sink;
}

void NullAudioDevice::Pump()
{
    std::lock_guard<std::mutex> g(mPumpMutex);
    const uint32_t now = mClock.NowMs();
    mElapsedMs += static_cast<uint32_t>(now - mLastMs);
    mLastMs = now;
    const uint64_t due = mElapsedMs * kMixFormat.sampleRate / 1000;
    const uint64_t step = mOptions.waitForNotifyConsumers ? kSyncStepFrames : kStepFrames;
    uint64_t mixed = mMixer.FramesMixed();
    while (mixed < due) {
        const uint64_t boundary = (mixed / step + 1) * step;
        const size_t n = static_cast<size_t>(std::min(due, boundary) - mixed);
        mOut.resize(2 * n);
        auto fired = mMixer.Mix(mOut.data(), n, mSink);
        if (mOptions.waitForNotifyConsumers) {
            for (const auto& e : fired) e->WaitCleared(mOptions.consumerTimeoutMs);
        }
        mixed += n;
    }
}

}  // namespace platform
