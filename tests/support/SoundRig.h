#pragma once
// The sound players' test bench: a driven clock, the null sound device on it (each Pump waits for
// the stream threads it notifies, so what is mixed does not depend on thread timing), a CDSound
// holding it, every mixed frame recorded, and SE, BGM and VOICE data sources as folders of a
// temporary install. Frames are stepped by the test: Pump (ms) moves the clock and mixes.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/FileJoin.h"
#include "media/DSound.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "support/ArchiveFixture.h"

namespace platform {
class NullAudioDevice;
}

class SoundRig {
public:
    explicit SoundRig(bool waitForStreamThreads = true);
    ~SoundRig();
    SoundRig(const SoundRig&) = delete;
    SoundRig& operator=(const SoundRig&) = delete;

    // Writes a member of a source folder ("SE", "BGM" or "VOICE"); name is the native file name.
    void Put(const std::string& folder, const std::string& name, const std::string& bytes) const;
    // Removes it again.
    void Remove(const std::string& folder, const std::string& name) const;

    // The clock moves on by ms and the device mixes up to it.
    void Pump(uint32_t ms);
    // Frames mixed so far: where a sound started now begins in Mixed().
    uint64_t FramesMixed() const;
    // Every frame mixed, interleaved stereo.
    std::vector<int16_t> Mixed() const;

    platform::DrivenClock clock;
    CDSound dsound;
    CFileJoin se, bgm, voice;

private:
    class Recorder final : public platform::AudioSink {
    public:
        void WriteFrames(const int16_t* interleaved, size_t frames) override;
        mutable std::mutex mutex;
        std::vector<int16_t> samples;
    };

    archive_fixture::TempDir mDir;
    platform::NullAudioDevice* mDevice = nullptr;
    Recorder mRecorder;
};

// A sound file made with libvorbisenc and its PCM as oggdec decodes it.
struct OggSound {
    std::string file;
    std::vector<int16_t> pcm;
};
OggSound MakeOggSound(uint32_t rate, int channels, uint32_t frames);

// 22050 Hz mono PCM at the mix rate as a linear resampler makes it: each source frame, then the
// midpoint to the next one.
std::vector<int16_t> DoubleRate(const std::vector<int16_t>& mono);

// Output gain of a buffer volume, as the mixer applies it (10^(v / 2000), silence at -10000).
double GainOfVolume(int32_t hundredthsDb);

// The largest difference between frames [at, at + frames) of the mix (stereo) and the reference
// PCM (refChannels interleaved, from frame refAt, wrapping at its end when loop is set, silence
// past it otherwise) scaled by gain. The reference is at the mix rate.
int MaxDeviation(const std::vector<int16_t>& mix, size_t at, size_t frames, const std::vector<int16_t>& ref,
                 int refChannels, size_t refAt, double gain, bool loop = false);
