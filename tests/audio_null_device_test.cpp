// The null sound device on a driven clock: it mixes exactly the frames due at the clock's time
// (44.1 a millisecond, counted from its first reading), sounds end when they would on a device,
// and with a stream thread refilling on notifications the mix is the same however the clock is
// stepped.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/headless/null_audio_device.h"

namespace {

using platform::AudioBackend;
using platform::AudioResult;
using platform::DrivenClock;
using platform::Event;
using platform::LockedSpans;
using platform::NotifyPosition;
using platform::NullAudioDevice;
using platform::NullAudioOptions;
using platform::PcmFormat;
using platform::SoundBuffer;
using platform::SoundBufferDesc;
namespace audio_status = platform::audio_status;

class RecordingSink final : public platform::AudioSink {
public:
    void WriteFrames(const int16_t* interleaved, size_t frames) override
    {
        samples.insert(samples.end(), interleaved, interleaved + 2 * frames);
    }
    std::vector<int16_t> samples;
};

void FillRange(SoundBuffer& b, uint32_t offset, uint32_t bytes, int16_t value)
{
    LockedSpans s;
    ASSERT_EQ(b.Lock(offset, bytes, s), AudioResult::ok);
    for (auto span : {s.first, s.second}) {
        for (size_t i = 0; i + 1 < span.size(); i += 2) std::memcpy(span.data() + i, &value, 2);
    }
    ASSERT_EQ(b.Unlock(s), AudioResult::ok);
}

TEST(NullAudioDevice, MixesTheFramesDueAtTheClocksTime)
{
    struct Case {
        const char* what;
        uint32_t startMs;
        std::vector<uint32_t> steps;
    };
    const Case cases[] = {
        {"one millisecond at a time", 0, std::vector<uint32_t>(25, 1)},
        {"60 Hz frames", 5000, {16, 17, 17, 16, 17, 17, 16, 17, 17}},
        {"one long step", 0, {60000}},
        {"across the wrap of the millisecond counter", 0xFFFFFF00u, {100, 100, 100, 33}},
        {"no time", 7, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrivenClock clock(c.startMs);
        NullAudioDevice dev(clock);
        EXPECT_EQ(dev.Name(), "null");
        uint64_t ms = 0;
        for (uint32_t step : c.steps) {
            clock.Advance(step);
            ms += step;
            dev.Pump();
            // 44.1 frames a millisecond, whole frames only, never drifting.
            ASSERT_EQ(dev.FramesMixed(), ms * 441 / 10);
        }
    }
}

TEST(NullAudioDevice, ASoundEndsInTheFrameItWouldOnADevice)
{
    struct Case {
        uint32_t rate;
        uint32_t frames;
        uint32_t frameMs;
    };
    const Case cases[] = {{22050, 22050, 33}, {44100, 44100, 16}, {8000, 12000, 30}, {48000, 4800, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.frames << " frames, " << c.frameMs << " ms frames");
        DrivenClock clock;
        NullAudioDevice dev(clock);
        SoundBufferDesc d;
        d.format = PcmFormat{c.rate, 1, 16};
        d.bytes = c.frames * 2;
        auto b = dev.CreateBuffer(d, nullptr);
        ASSERT_TRUE(b);
        ASSERT_EQ(b->Play(false), AudioResult::ok);
        // The sound lasts frames / rate seconds: it has ended at the first pump whose time has
        // room for all its output frames, floor(t * 44.1) >= ceil(frames * 44100 / rate).
        const uint64_t outFrames = (static_cast<uint64_t>(c.frames) * 44100 + c.rate - 1) / c.rate;
        uint32_t expectedFrame = 0;
        while (static_cast<uint64_t>(expectedFrame) * c.frameMs * 441 / 10 < outFrames) ++expectedFrame;
        uint32_t frame = 0;
        while (b->GetStatus() & audio_status::playing) {
            ASSERT_LT(frame, expectedFrame);
            clock.Advance(c.frameMs);
            dev.Pump();
            ++frame;
        }
        EXPECT_EQ(frame, expectedFrame);
    }
}

TEST(NullAudioDevice, DumpsWhatItMixedAndLosesBuffersOnRequest)
{
    DrivenClock clock;
    NullAudioDevice dev(clock);
    RecordingSink sink;
    SoundBufferDesc d;
    d.format = PcmFormat{44100, 2, 16};
    d.bytes = 400;
    auto b = dev.CreateBuffer(d, nullptr);
    FillRange(*b, 0, 400, 1111);
    clock.Advance(10);
    dev.Pump();  // before the sink: not dumped
    dev.SetDumpSink(&sink);
    ASSERT_EQ(b->Play(true), AudioResult::ok);
    clock.Advance(20);
    dev.Pump();
    ASSERT_EQ(sink.samples.size(), 2u * 882);
    for (int16_t x : sink.samples) ASSERT_EQ(x, 1111);
    dev.SimulateBufferLoss();
    EXPECT_EQ(b->GetStatus(), audio_status::bufferLost);
    clock.Advance(10);
    dev.Pump();
    dev.SetDumpSink(nullptr);
    clock.Advance(10);
    dev.Pump();
    ASSERT_EQ(sink.samples.size(), 2u * (882 + 441));
    for (size_t i = 2 * 882; i < sink.samples.size(); ++i) ASSERT_EQ(sink.samples[i], 0);
}

// A stream in the way the players run one: a looping buffer of four quarters with a notification
// at the last frame of each; on notification k a thread writes the quarter after the next,
// (k + 2) mod 4, with the next number. The n-th quarter heard then holds n + 1 throughout.
TEST(NullAudioDevice, AStreamThreadKeepsUpHoweverFarTheClockJumps)
{
    const std::vector<std::vector<uint32_t>> patterns = {{10000}, std::vector<uint32_t>(625, 16), {3333, 1, 6666}};
    const uint32_t quarterFrames = 1000;
    const uint32_t quarterBytes = quarterFrames * 4;
    for (const auto& steps : patterns) {
        SCOPED_TRACE(testing::Message() << steps.size() << " steps");
        DrivenClock clock;
        NullAudioOptions options;
        options.waitForNotifyConsumers = true;
        options.consumerTimeoutMs = 30000;  // a bound for a stuck thread only
        NullAudioDevice dev(clock, options);
        RecordingSink sink;
        dev.SetDumpSink(&sink);
        SoundBufferDesc d;
        d.format = PcmFormat{44100, 2, 16};
        d.bytes = 4 * quarterBytes;
        d.controlPositionNotify = true;
        auto b = dev.CreateBuffer(d, nullptr);
        ASSERT_TRUE(b);
        std::shared_ptr<Event> events[4];
        std::vector<NotifyPosition> pos;
        for (uint32_t k = 0; k < 4; ++k) {
            events[k] = std::make_shared<Event>();
            pos.push_back({(k + 1) * quarterBytes - 4, events[k]});
        }
        ASSERT_EQ(b->SetNotificationPositions(pos), AudioResult::ok);
        FillRange(*b, 0, quarterBytes, 1);
        FillRange(*b, quarterBytes, quarterBytes, 2);
        std::atomic<bool> quit{false};
        std::thread stream([&] {
            Event* wait[4] = {events[0].get(), events[1].get(), events[2].get(), events[3].get()};
            int16_t next = 3;
            for (;;) {
                const int k = Event::WaitAny(wait, Event::kInfinite);
                if (quit) return;
                FillRange(*b, static_cast<uint32_t>((k + 2) % 4) * quarterBytes, quarterBytes, next++);
                events[k]->Reset();
            }
        });
        ASSERT_EQ(b->Play(true), AudioResult::ok);
        for (uint32_t step : steps) {
            clock.Advance(step);
            dev.Pump();
        }
        quit = true;
        events[0]->Set();
        stream.join();
        ASSERT_EQ(sink.samples.size(), 2u * 441000);
        for (size_t i = 0; i < 441000; ++i) {
            const int16_t expected = static_cast<int16_t>(i / quarterFrames + 1);
            ASSERT_EQ(sink.samples[2 * i], expected) << "frame " << i;
            ASSERT_EQ(sink.samples[2 * i + 1], expected) << "frame " << i;
        }
    }
}

TEST(NullAudioDevice, BuffersMayOutliveTheirDevice)
{
    DrivenClock clock;
    auto dev = std::make_unique<NullAudioDevice>(clock);
    SoundBufferDesc d;
    d.format = PcmFormat{44100, 2, 16};
    d.bytes = 400;
    auto b = dev->CreateBuffer(d, nullptr);
    auto dup = dev->DuplicateBuffer(*b, nullptr);
    ASSERT_EQ(b->Play(true), AudioResult::ok);
    dev.reset();
    // Nothing mixes them any more, but every call still answers.
    EXPECT_EQ(b->GetStatus(), audio_status::playing | audio_status::looping);
    FillRange(*dup, 0, 400, 5);
    EXPECT_EQ(b->Stop(), AudioResult::ok);
    b.reset();
    EXPECT_EQ(dup->Restore(), AudioResult::ok);
}

TEST(NullAudioDevice, IsWhatTheFactoryGivesWhenAskedFor)
{
    DrivenClock clock;
    std::string reason = "unchanged";
    testing::internal::CaptureStderr();
    auto dev = platform::OpenAudioDevice(AudioBackend::null, clock, {}, &reason);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->Name(), "null");
    EXPECT_EQ(reason, "");
}

}  // namespace
