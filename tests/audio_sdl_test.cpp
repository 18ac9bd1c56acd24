// The SDL backend on SDL's own dummy driver (real audio thread, no sound card): it opens and mixes;
// with a driver that does not exist the factory falls back to the null device with one line on
// standard error. Waits on the audio thread have a generous bound for a stalled machine only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"

namespace {

using platform::AudioBackend;
using platform::AudioResult;
using platform::Event;
using platform::LockedSpans;
using platform::NotifyPosition;
using platform::PcmFormat;
using platform::SoundBufferDesc;
namespace audio_status = platform::audio_status;

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name)) mOld = old;
        setenv(name, value, 1);
    }
    ~EnvGuard()
    {
        if (mOld) {
            setenv(mName, mOld->c_str(), 1);
        } else {
            unsetenv(mName);
        }
    }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

class LockedSink final : public platform::AudioSink {
public:
    void WriteFrames(const int16_t* interleaved, size_t frames) override
    {
        std::lock_guard<std::mutex> g(mutex);
        samples.insert(samples.end(), interleaved, interleaved + 2 * frames);
    }
    std::mutex mutex;
    std::vector<int16_t> samples;
};

TEST(SdlAudioDevice, OpensOnTheDummyDriverAndMixesOnItsThread)
{
    EnvGuard env("SDL_AUDIODRIVER", "dummy");
    platform::DrivenClock clock;
    std::string reason;
    auto dev = platform::OpenAudioDevice(AudioBackend::sdl, clock, {}, &reason);
    ASSERT_TRUE(dev);
    ASSERT_EQ(dev->Name(), "sdl:dummy") << reason;
    EXPECT_EQ(reason, "");
    LockedSink sink;
    dev->SetDumpSink(&sink);

    SoundBufferDesc d;
    d.format = PcmFormat{22050, 1, 16};
    d.bytes = 2 * 2205;  // 100 ms
    d.controlPositionNotify = true;
    auto b = dev->CreateBuffer(d, nullptr);
    ASSERT_TRUE(b);
    LockedSpans s;
    ASSERT_EQ(b->Lock(0, 0, s, true), AudioResult::ok);
    const int16_t level = 2222;
    for (size_t i = 0; i < s.first.size(); i += 2) std::memcpy(s.first.data() + i, &level, 2);
    ASSERT_EQ(b->Unlock(s), AudioResult::ok);
    auto lap = std::make_shared<Event>();
    const NotifyPosition pos[] = {{2 * 2000, lap}};
    ASSERT_EQ(b->SetNotificationPositions(pos), AudioResult::ok);
    ASSERT_EQ(b->Play(true), AudioResult::ok);
    ASSERT_TRUE(lap->Wait(20000)) << "the audio thread never reached the notification";
    ASSERT_EQ(b->Stop(), AudioResult::ok);
    EXPECT_EQ(b->GetStatus(), 0u);
    dev->SetDumpSink(nullptr);

    std::lock_guard<std::mutex> g(sink.mutex);
    size_t loud = 0;
    for (size_t i = 0; i < sink.samples.size(); i += 2) {
        ASSERT_EQ(sink.samples[i], sink.samples[i + 1]);
        ASSERT_TRUE(sink.samples[i] == 0 || sink.samples[i] == level) << sink.samples[i];
        if (sink.samples[i] == level) ++loud;
    }
    // The cursor passed 2000 frames of 22050 Hz: at least 4000 output frames of the sound.
    EXPECT_GE(loud, 4000u);
}

TEST(SdlAudioDevice, ADriverThatDoesNotExistFallsBackToTheNullDevice)
{
    EnvGuard env("SDL_AUDIODRIVER", "pelorus-no-such-driver");
    platform::DrivenClock clock;
    std::string reason;
    testing::internal::CaptureStderr();
    auto dev = platform::OpenAudioDevice(AudioBackend::sdl, clock, {}, &reason);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->Name(), "null");
    EXPECT_NE(reason.find("pelorus-no-such-driver"), std::string::npos) << reason;
    // One line, saying why.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(reason), std::string::npos) << err;

    // And the game plays on: silently, keeping time.
    SoundBufferDesc d;
    d.format = PcmFormat{44100, 2, 16};
    d.bytes = 4 * 441;
    auto b = dev->CreateBuffer(d, nullptr);
    ASSERT_TRUE(b);
    ASSERT_EQ(b->Play(false), AudioResult::ok);
    clock.Advance(9);
    dev->Pump();
    EXPECT_EQ(b->GetStatus(), audio_status::playing);
    clock.Advance(1);
    dev->Pump();
    EXPECT_EQ(b->GetStatus(), 0u);
}

}  // namespace
