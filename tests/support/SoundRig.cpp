/*
 * Wires the sound players to a null device whose mixed output is recorded, and supplies the
 * arithmetic to compare that output with reference PCM. A test puts files into a source folder,
 * notes FramesMixed, starts a sound, pumps the clock and hands Mixed to MaxDeviation with the
 * noted frame as the start. The recorder's mutex guards the samples between the mixing side and
 * the test.
 */
#include "support/SoundRig.h"

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "base/DataSourceId.h"
#include "platform/headless/null_audio_device.h"
#include "support/OggFixture.h"

SoundRig::SoundRig(bool waitForStreamThreads)
{
    for (DataSourceId id : {DS_SE, DS_BGM, DS_VOICE}) {
        EXPECT_TRUE(archive_fixture::MakeDir(mDir.native() + "/" + kDataSources[id].name));
    }
    platform::NullAudioOptions options;
    options.waitForNotifyConsumers = waitForStreamThreads;
    auto device = std::make_unique<platform::NullAudioDevice>(clock, options);
    // Ownership moves to dsound below, so the plain pointer is taken first; it is usable only
    // while dsound holds the device. The sink is attached before Initialize so that recording
    // covers the mix from its start.
    mDevice = device.get();
    mDevice->SetDumpSink(&mRecorder);
    EXPECT_TRUE(dsound.Initialize(std::move(device), clock, 44100, 2, 16));
    EXPECT_TRUE(se.Initialize(mDir.engine().c_str(), kDataSources[DS_SE].name, kDataSources[DS_SE].ext));
    EXPECT_TRUE(bgm.Initialize(mDir.engine().c_str(), kDataSources[DS_BGM].name, kDataSources[DS_BGM].ext));
    EXPECT_TRUE(voice.Initialize(mDir.engine().c_str(), kDataSources[DS_VOICE].name, kDataSources[DS_VOICE].ext));
}

SoundRig::~SoundRig()
{
    // mRecorder is declared after dsound and so is destroyed before it; detaching the sink here
    // keeps the device from writing to a dead recorder.
    if (mDevice) mDevice->SetDumpSink(nullptr);
}

void SoundRig::Put(const std::string& folder, const std::string& name, const std::string& bytes) const
{
    EXPECT_TRUE(archive_fixture::WriteBytes(mDir.native() + "/" + folder + "/" + name, bytes));
}

void SoundRig::Remove(const std::string& folder, const std::string& name) const
{
    EXPECT_EQ(std::remove((mDir.native() + "/" + folder + "/" + name).c_str()), 0);
}

void SoundRig::Pump(uint32_t ms)
{
    // The clock must move first, because the pump mixes only up to the current time.
    clock.Advance(ms);
    dsound.Pump();
}

uint64_t SoundRig::FramesMixed() const { return mDevice->FramesMixed(); }

std::vector<int16_t> SoundRig::Mixed() const
{
    std::lock_guard<std::mutex> g(mRecorder.mutex);
    return mRecorder.samples;
}

void SoundRig::Recorder::WriteFrames(const int16_t* interleaved, size_t frames)
{
    std::lock_guard<std::mutex> g(mutex);
    // A stereo frame is two samples, hence twice the frame count.
    samples.insert(samples.end(), interleaved, interleaved + 2 * frames);
}

double GainOfVolume(int32_t hundredthsDb)
{
    // Silence is a special case, as the formula would still give 0.00001 at -10000. A volume of
    // -2000 gives 0.1.
    if (hundredthsDb <= -10000) return 0.0;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

int MaxDeviation(const std::vector<int16_t>& mix, size_t at, size_t frames, const std::vector<int16_t>& ref,
                 int refChannels, size_t refAt, double gain, bool loop)
{
    const size_t refFrames = ref.size() / static_cast<size_t>(refChannels);
    int worst = 0;
    for (size_t i = 0; i < frames; ++i) {
        size_t r = refAt + i;
        // With 100 reference frames and refAt 90, the frame at i = 15 wraps from 105 to 5. Without
        // loop it stays past the end and is compared with silence.
        if (loop && refFrames) r %= refFrames;
        for (int c = 0; c < 2; ++c) {
            const size_t m = 2 * (at + i) + static_cast<size_t>(c);
            // A mix that is too short returns 1048576, far above any difference between 16-bit
            // samples at gains up to 1, so it cannot pass as a small deviation.
            if (m >= mix.size()) return 1 << 20;
            double want = 0;
            // A mono reference is compared with both output channels.
            if (r < refFrames) want = ref[r * static_cast<size_t>(refChannels) + (refChannels == 2 ? c : 0)] * gain;
            const int d = static_cast<int>(std::lround(std::fabs(mix[m] - want)));
            if (d > worst) worst = d;
        }
    }
    return worst;
}

OggSound MakeOggSound(uint32_t rate, int channels, uint32_t frames)
{
    OggSound s;
    s.file = ogg_fixture::Encode(rate, channels, frames);
    std::string why;
    s.pcm = ogg_fixture::Oggdec(s.file, &why);
    EXPECT_EQ(s.pcm.size(), static_cast<size_t>(frames) * channels) << why;
    return s;
}

std::vector<int16_t> DoubleRate(const std::vector<int16_t>& mono)
{
    std::vector<int16_t> out;
    out.reserve(2 * mono.size());
    for (size_t i = 0; i < mono.size(); ++i) {
        // The last sample has no successor and is repeated: {100, 200} becomes {100, 150, 200,
        // 200}. The sum is taken in int, so two loud samples do not overflow 16 bits.
        const int next = i + 1 < mono.size() ? mono[i + 1] : mono[i];
        out.push_back(mono[i]);
        out.push_back(static_cast<int16_t>((mono[i] + next) / 2));
    }
    return out;
}
