// The WAV dump, read back by Python's wave module (an independent reader): header fields, RIFF
// and data sizes patched at close, the samples in order, and a dump from the null device on the
// driven clock holding exactly floor(ms * 44.1) frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/WavWriter.h"
#include "platform/headless/null_audio_device.h"
#include "support/ArchiveFixture.h"
#include "support/Process.h"

namespace {

using archive_fixture::TempDir;
using platform::WavWriter;

// Prints: RIFF size, file size, channels, sample width, rate, frames, compression, and
// sum((i + 1) * sample_i) over all samples in file order.
const char* kReadWav = R"(
import struct, sys, wave, os
path = sys.argv[1]
raw = open(path, 'rb').read()
riff = struct.unpack('<I', raw[4:8])[0]
w = wave.open(path, 'rb')
frames = w.readframes(w.getnframes())
samples = struct.unpack('<%dh' % (len(frames) // 2), frames)
check = sum((i + 1) * s for i, s in enumerate(samples))
print(riff, os.path.getsize(path), w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(),
      w.getcomptype(), check)
)";

// Members stand in the order the script prints its fields, because ReadWav extracts them
// positionally. The zero defaults are what a caller sees when the script printed nothing.
struct WavFacts {
    uint64_t riff = 0, fileSize = 0, channels = 0, width = 0, rate = 0, frames = 0;
    std::string comp;
    int64_t check = 0;
};

// A failing script is recorded with EXPECT_EQ, so the test continues and its own checks then
// compare against default facts.
WavFacts ReadWav(const std::string& path)
{
    auto r = test_process::Run({{"python3", "-c", kReadWav, path}, {}, "", "", {}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    WavFacts f;
    std::istringstream in(r.out);
    in >> f.riff >> f.fileSize >> f.channels >> f.width >> f.rate >> f.frames >> f.comp >> f.check;
    return f;
}

// Must use the same formula as the script. Weighting by position makes order count: {1, 2} gives 1
// * 1 + 2 * 2 = 5, while the swapped {2, 1} gives 4, so exchanged channels or misplaced pieces
// show up.
int64_t Checksum(const std::vector<int16_t>& samples)
{
    int64_t sum = 0;
    for (size_t i = 0; i < samples.size(); ++i) sum += static_cast<int64_t>(i + 1) * samples[i];
    return sum;
}

TEST(AudioWav, HeaderAndSamplesReadBackIndependently)
{
    struct Case {
        size_t frames;
        size_t piece;  // frames per WriteFrames call
    };
    // Covers an empty file, lengths on both sides of 1024, and pieces that leave a remainder: 1025
    // frames by 7 is 146 full pieces and a last one of 3.
    const Case cases[] = {{0, 1}, {1, 1}, {1023, 100}, {1024, 1024}, {1025, 7}, {44100, 4410}, {100000, 99999}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames in pieces of " << c.piece);
        std::vector<int16_t> samples(2 * c.frames);
        // A fixed seed makes each run write the same samples; the unsigned arithmetic wraps by
        // definition.
        uint32_t seed = 12345;
        for (auto& s : samples) {
            seed = seed * 1103515245u + 12345u;
            s = static_cast<int16_t>(seed >> 16);
        }
        // Puts both 16-bit extremes in the file; an empty vector has no first or last element to
        // set.
        if (!samples.empty()) {
            samples[0] = -32768;
            samples.back() = 32767;
        }
        const std::string path = dir.native() + "/dump.wav";
        WavWriter w;
        ASSERT_TRUE(w.Open(path));
        // Positions count frames but the pointer moves over samples, two to a frame.
        for (size_t at = 0; at < c.frames; at += c.piece) {
            w.WriteFrames(samples.data() + 2 * at, std::min(c.piece, c.frames - at));
        }
        EXPECT_EQ(w.FramesWritten(), c.frames);
        ASSERT_TRUE(w.Close());
        EXPECT_FALSE(w.IsOpen());
        const WavFacts f = ReadWav(path);
        // A 44-byte header plus 4 bytes a stereo frame; the RIFF size leaves out its first 8
        // bytes. One frame gives 48 and 40.
        EXPECT_EQ(f.fileSize, 44 + 4 * c.frames);
        EXPECT_EQ(f.riff, f.fileSize - 8);
        EXPECT_EQ(f.channels, 2u);
        EXPECT_EQ(f.width, 2u);
        EXPECT_EQ(f.rate, 44100u);
        EXPECT_EQ(f.comp, "NONE");
        EXPECT_EQ(f.frames, c.frames);
        EXPECT_EQ(f.check, Checksum(samples));
    }
}

TEST(AudioWav, FailuresAreReported)
{
    TempDir dir;
    WavWriter w;
    EXPECT_FALSE(w.Close());
    EXPECT_FALSE(w.Open(dir.native() + "/no-such-folder/dump.wav"));
    w.WriteFrames(nullptr, 0);
    EXPECT_FALSE(w.IsOpen());
    // Reopening starts a new file; the destructor closes it with a valid header.
    const std::string path = dir.native() + "/again.wav";
    {
        WavWriter x;
        ASSERT_TRUE(x.Open(path));
        const int16_t frame[2] = {1, 2};
        x.WriteFrames(frame, 1);
        // Drops the frame already written, so the final count is 2 and not 3.
        ASSERT_TRUE(x.Open(path));
        x.WriteFrames(frame, 1);
        x.WriteFrames(frame, 1);
    }
    EXPECT_EQ(ReadWav(path).frames, 2u);
}

TEST(AudioWav, ANullDeviceDumpIsSampleExactOnTheDrivenClock)
{
    TempDir dir;
    const std::string path = dir.native() + "/dump.wav";
    platform::DrivenClock clock(1000);
    platform::NullAudioDevice dev(clock);
    WavWriter w;
    ASSERT_TRUE(w.Open(path));
    dev.SetDumpSink(&w);
    platform::SoundBufferDesc d;
    d.format = platform::PcmFormat{22050, 1, 16};
    d.bytes = 2 * 100;
    auto b = dev.CreateBuffer(d, nullptr);
    platform::LockedSpans s;
    ASSERT_EQ(b->Lock(0, 0, s, true), platform::AudioResult::ok);
    for (size_t i = 0; i < s.first.size(); i += 2) {
        // Low byte first: 0x1000 is 4096.
        s.first[i] = 0x00;
        s.first[i + 1] = 0x10;  // 4096
    }
    ASSERT_EQ(b->Unlock(s), platform::AudioResult::ok);
    ASSERT_EQ(b->Play(true), platform::AudioResult::ok);
    uint32_t ms = 0;
    // The steps add up to 1234 ms, or 54419 frames. Rounding down at each step separately would
    // give 54417, so the uneven steps expose a lost fraction.
    for (uint32_t step : {16u, 17u, 17u, 1000u, 3u, 181u}) {
        clock.Advance(step);
        ms += step;
        dev.Pump();
    }
    // Detached before closing, so the device no longer points at the writer, which is also
    // destroyed before the device.
    dev.SetDumpSink(nullptr);
    ASSERT_TRUE(w.Close());
    const WavFacts f = ReadWav(path);
    const uint64_t frames = static_cast<uint64_t>(ms) * 441 / 10;
    EXPECT_EQ(f.frames, frames);
    // With every sample 4096 the checksum is 4096 * N(N + 1) / 2, where N = 2 * frames counts
    // samples over both channels.
    EXPECT_EQ(f.check, static_cast<int64_t>(4096) * static_cast<int64_t>(2 * frames * (2 * frames + 1) / 2));
}

}  // namespace
