// The mixer stepped by hand: each Mix call is one period of a backend, so cursors, ends of sounds
// and notifications can be checked frame by frame. Expected values are computed here from the
// definitions (cursor after n output frames = start + floor(n * rate / 44100), amplitude
// 10^(v / 2000), the sine itself), not taken from the mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/AudioMixer.h"

namespace {

using platform::AudioMixer;
using platform::AudioResult;
using platform::Event;
using platform::LockedSpans;
using platform::NotifyPosition;
using platform::PcmFormat;
using platform::SoundBuffer;
using platform::SoundBufferDesc;
namespace audio_status = platform::audio_status;

// Creates a 16-bit buffer measured in frames, while the buffer's own calls count bytes: 500 mono
// frames make 1000 bytes, 4000 stereo frames 16000. A failed creation is recorded but does not
// stop the calling test, so the pointer may then be null.
std::unique_ptr<SoundBuffer> MakeBuffer(AudioMixer& mixer, uint32_t rate, uint16_t channels, uint32_t frames,
                                        bool notify = false)
{
    SoundBufferDesc d;
    d.format = PcmFormat{rate, channels, 16};
    d.bytes = frames * channels * 2;
    d.controlPositionNotify = notify;
    AudioResult r = AudioResult::invalidCall;
    auto b = mixer.CreateBuffer(d, &r);
    EXPECT_EQ(r, AudioResult::ok);
    return b;
}

// Writes samples (interleaved when stereo) over the whole buffer through Lock.
void Fill(SoundBuffer& b, const std::vector<int16_t>& samples)
{
    LockedSpans s;
    // With the last argument true a size of 0 stands for the whole buffer; without it a size of 0
    // is refused. The range starts at byte 0, so nothing wraps and the first span holds it all. A
    // failed ASSERT leaves only Fill, not the test that called it.
    ASSERT_EQ(b.Lock(0, 0, s, true), AudioResult::ok);
    ASSERT_EQ(s.first.size(), samples.size() * 2);
    std::memcpy(s.first.data(), samples.data(), s.first.size());
    ASSERT_EQ(b.Unlock(s), AudioResult::ok);
}

// Frame i of a mono buffer holds i + 1, so the output shows which frame the cursor read.
std::vector<int16_t> Ramp(uint32_t frames)
{
    std::vector<int16_t> v(frames);
    for (uint32_t i = 0; i < frames; ++i) v[i] = static_cast<int16_t>(i + 1);
    return v;
}

// The output is interleaved stereo even for mono buffers: output frame n lies at out[2 * n] on the
// left and out[2 * n + 1] on the right. The events that the mixer's own Mix returns are dropped
// here, so the test that needs them calls it directly.
std::vector<int16_t> Mix(AudioMixer& m, size_t frames)
{
    std::vector<int16_t> out(2 * frames);
    m.Mix(out.data(), frames);
    return out;
}

// Gives a byte offset, so a mono buffer at frame 300 answers 600. The two cursors must agree, and
// their start value lies beyond the end of the buffers made here, so a pair left unwritten shows
// up in the caller's comparison.
uint32_t PlayCursor(const SoundBuffer& b)
{
    uint32_t play = 0xFFFFFFFFu;
    uint32_t write = 0xFFFFFFFFu;
    EXPECT_EQ(b.GetCurrentPosition(&play, &write), AudioResult::ok);
    EXPECT_EQ(play, write);
    return play;
}

TEST(AudioMixer, CreateBufferChecksFormatAndSize)
{
    struct Case {
        const char* what;
        PcmFormat format;
        uint32_t bytes;
        AudioResult expected;
    };
    const Case cases[] = {
        {"22050 mono", {22050, 1, 16}, 44100, AudioResult::ok},
        {"8000 mono, smallest", {8000, 1, 16}, 4, AudioResult::ok},
        {"48000 stereo", {48000, 2, 16}, 192000, AudioResult::ok},
        {"odd size keeps whole frames", {44100, 2, 16}, 4003, AudioResult::ok},
        {"8-bit", {22050, 1, 8}, 1000, AudioResult::invalidParam},
        {"three channels", {44100, 3, 16}, 1200, AudioResult::invalidParam},
        {"no channels", {44100, 0, 16}, 1200, AudioResult::invalidParam},
        {"rate below 100", {99, 1, 16}, 1000, AudioResult::invalidParam},
        {"rate above 200000", {200001, 1, 16}, 1000, AudioResult::invalidParam},
        {"less than four bytes", {44100, 1, 16}, 3, AudioResult::invalidParam},
        {"four bytes but no stereo frame", {44100, 2, 16}, 3, AudioResult::invalidParam},
        {"too large", {44100, 2, 16}, 0x10000000u, AudioResult::invalidParam},
    };
    AudioMixer mixer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundBufferDesc d;
        d.format = c.format;
        d.bytes = c.bytes;
        AudioResult r = AudioResult::invalidCall;
        auto b = mixer.CreateBuffer(d, &r);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(b != nullptr, c.expected == AudioResult::ok);
        if (!b) continue;
        // The size comes back as asked for even when it ends inside a frame: 4003 bytes hold 1000
        // stereo frames of 4 bytes, yet Size answers 4003.
        EXPECT_EQ(b->Size(), c.bytes);
        EXPECT_EQ(b->Format(), c.format);
        EXPECT_EQ(b->GetStatus(), 0u);
        EXPECT_EQ(b->GetVolume(), 0);
        LockedSpans s;
        ASSERT_EQ(b->Lock(0, 0, s, true), AudioResult::ok);
        for (uint8_t x : s.first) ASSERT_EQ(x, 0);
        EXPECT_EQ(b->Unlock(s), AudioResult::ok);
    }
}

// A range that runs past the end comes back as two spans, the second starting at byte 0. In a
// buffer of 1000 bytes, offset 600 with 401 bytes gives 400 up to the end and 1 from the start.
TEST(AudioMixer, LockSplitsAtTheWrap)
{
    struct Case {
        uint32_t offset;
        uint32_t bytes;
        size_t first;
        size_t second;
    };
    const uint32_t size = 1000;
    const Case cases[] = {
        {0, 1000, 1000, 0},    {0, 1, 1, 0},   {600, 400, 400, 0},  {600, 401, 400, 1},
        {600, 1000, 400, 600}, {999, 2, 1, 1}, {998, 1000, 2, 998},
    };
    AudioMixer mixer;
    auto b = MakeBuffer(mixer, 44100, 1, size / 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " bytes " << c.bytes);
        // Give every byte its own value, then lock the range and overwrite it.
        std::vector<int16_t> base(size / 2);
        // Multiplying by 0x0101 puts i % 100 into both bytes of a sample, so the expected bytes do
        // not depend on the byte order. The pattern repeats every 200 bytes.
        for (uint32_t i = 0; i < size / 2; ++i) base[i] = static_cast<int16_t>(0x0101 * (i % 100));
        Fill(*b, base);
        LockedSpans s;
        ASSERT_EQ(b->Lock(c.offset, c.bytes, s), AudioResult::ok);
        ASSERT_EQ(s.first.size(), c.first);
        ASSERT_EQ(s.second.size(), c.second);
        const auto* baseBytes = reinterpret_cast<const uint8_t*>(base.data());
        // The spans show the current contents, in buffer order.
        for (size_t i = 0; i < c.first; ++i) ASSERT_EQ(s.first[i], baseBytes[c.offset + i]);
        for (size_t i = 0; i < c.second; ++i) ASSERT_EQ(s.second[i], baseBytes[i]);
        for (auto& x : s.first) x = 0xAA;
        for (auto& x : s.second) x = 0x55;
        ASSERT_EQ(b->Unlock(s), AudioResult::ok);
        LockedSpans all;
        ASSERT_EQ(b->Lock(0, 0, all, true), AudioResult::ok);
        for (uint32_t i = 0; i < size; ++i) {
            // Rebuilds the buffer by hand: bytes outside the range keep the old pattern. For
            // offset 998 with 1000 bytes, bytes 998 and 999 become 0xAA and 0 to 997 become 0x55.
            // No range is longer than the buffer, so the two parts cannot overlap.
            uint8_t expected = baseBytes[i];
            if (i >= c.offset && i < c.offset + c.first) expected = 0xAA;
            if (i < c.second) expected = 0x55;
            ASSERT_EQ(all.first[i], expected) << "byte " << i;
        }
        ASSERT_EQ(b->Unlock(all), AudioResult::ok);
    }
}

TEST(AudioMixer, LockAndUnlockRefuseWhatTheyCannotDo)
{
    AudioMixer mixer;
    auto b = MakeBuffer(mixer, 44100, 1, 500);
    LockedSpans s;
    // The offset must lie below the size and the length must be from 1 to the size, unless the
    // whole buffer is asked for. Unlock needs an open Lock.
    EXPECT_EQ(b->Lock(1000, 1, s), AudioResult::invalidParam);
    EXPECT_EQ(b->Lock(0, 1001, s), AudioResult::invalidParam);
    EXPECT_EQ(b->Lock(0, 0, s), AudioResult::invalidParam);
    EXPECT_EQ(b->Unlock(s), AudioResult::invalidCall);
    ASSERT_EQ(b->Lock(10, 20, s), AudioResult::ok);
    LockedSpans again;
    EXPECT_EQ(b->Lock(0, 4, again), AudioResult::invalidCall);
    uint8_t foreign[4] = {};
    // Memory that did not come from the open lock is refused, and the lock stays open: the Unlock
    // after it still succeeds.
    EXPECT_EQ(b->Unlock(LockedSpans{std::span<uint8_t>(foreign, 4), {}}), AudioResult::invalidParam);
    EXPECT_EQ(b->Unlock(LockedSpans{s.first, {}}), AudioResult::ok);

    // Only the bytes given back are written: a shortened span leaves the rest alone.
    ASSERT_EQ(b->Lock(0, 8, s), AudioResult::ok);
    for (auto& x : s.first) x = 0x7F;
    ASSERT_EQ(b->Unlock(LockedSpans{s.first.subspan(0, 4), {}}), AudioResult::ok);
    ASSERT_EQ(b->Lock(0, 8, s), AudioResult::ok);
    // All eight bytes were set in the span, but the four not given back still read 0, so writes
    // count only once Unlock receives them.
    const uint8_t expected[8] = {0x7F, 0x7F, 0x7F, 0x7F, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(s.first.data(), expected, 8), 0);
    EXPECT_EQ(b->Unlock(s), AudioResult::ok);
}

// Output frame i of a same-rate mono ramp buffer that starts at frame s reads frame s + i.
TEST(AudioMixer, StopKeepsThePositionAndPlayGoesOnFromIt)
{
    AudioMixer mixer;
    auto b = MakeBuffer(mixer, 44100, 1, 1000);
    Fill(*b, Ramp(1000));
    ASSERT_EQ(b->Play(true), AudioResult::ok);
    auto out = Mix(mixer, 300);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2 * 299], 300);
    ASSERT_EQ(b->Stop(), AudioResult::ok);
    EXPECT_EQ(b->GetStatus(), 0u);
    // 300 frames of 2 bytes. Stop keeps this position, and mixing while stopped gives silence
    // without moving it, so the next Play continues with frame 300, whose value is 301.
    EXPECT_EQ(PlayCursor(*b), 600u);
    out = Mix(mixer, 50);
    for (int16_t x : out) ASSERT_EQ(x, 0);
    EXPECT_EQ(PlayCursor(*b), 600u);
    ASSERT_EQ(b->Play(true), AudioResult::ok);
    out = Mix(mixer, 1);
    EXPECT_EQ(out[0], 301);

    ASSERT_EQ(b->SetCurrentPosition(1999), AudioResult::ok);  // rounded down to frame 999
    EXPECT_EQ(PlayCursor(*b), 1998u);
    out = Mix(mixer, 2);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(b->SetCurrentPosition(2000), AudioResult::invalidParam);
}

TEST(AudioMixer, PlayOnAPlayingBufferOnlyChangesTheLoopFlag)
{
    AudioMixer mixer;
    auto b = MakeBuffer(mixer, 44100, 1, 100);
    Fill(*b, Ramp(100));
    ASSERT_EQ(b->Play(false), AudioResult::ok);
    EXPECT_EQ(b->GetStatus(), audio_status::playing);
    Mix(mixer, 40);
    // Looping from here on: the cursor is not moved back to the start.
    ASSERT_EQ(b->Play(true), AudioResult::ok);
    EXPECT_EQ(b->GetStatus(), audio_status::playing | audio_status::looping);
    auto out = Mix(mixer, 100);
    // The cursor stood at frame 40, so 60 output frames remain before the wrap, and 100 frames,
    // one full turn, bring it back to 40.
    EXPECT_EQ(out[0], 41);
    EXPECT_EQ(out[2 * 59], 100);
    EXPECT_EQ(out[2 * 60], 1);  // wrapped
    EXPECT_EQ(PlayCursor(*b), 40u * 2);
    // Once again: stops at the end, with its position back at the start.
    ASSERT_EQ(b->Play(false), AudioResult::ok);
    EXPECT_EQ(b->GetStatus(), audio_status::playing);
    out = Mix(mixer, 100);
    EXPECT_EQ(out[0], 41);
    EXPECT_EQ(out[2 * 59], 100);
    EXPECT_EQ(out[2 * 60], 0);
    EXPECT_EQ(b->GetStatus(), 0u);
    EXPECT_EQ(PlayCursor(*b), 0u);
}

TEST(AudioMixer, OneShotStopsRightAfterItsLastFrame)
{
    struct Case {
        uint32_t rate;
        uint32_t frames;
    };
    // Output frames to the end: the first n with floor(n * rate / 44100) >= frames.
    const Case cases[] = {{44100, 100}, {22050, 100}, {8000, 37}, {48000, 1000}, {11025, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.frames << " frames");
        AudioMixer mixer;
        auto b = MakeBuffer(mixer, c.rate, 1, c.frames);
        // A constant level makes interpolation invisible. At 22050 Hz the last output frame reads
        // position 99.5, halfway past the last sample, and must still give 1000 rather than fade
        // towards silence.
        std::vector<int16_t> loud(c.frames, 1000);
        Fill(*b, loud);
        ASSERT_EQ(b->Play(false), AudioResult::ok);
        // Division rounded up: 100 frames at 22050 Hz end after 200 output frames, 1000 frames at
        // 48000 Hz after 919, since 918.75 is not yet the end.
        const uint64_t expectedEnd = (static_cast<uint64_t>(c.frames) * 44100 + c.rate - 1) / c.rate;
        uint64_t n = 0;
        while (b->GetStatus() & audio_status::playing) {
            auto out = Mix(mixer, 1);
            ASSERT_EQ(out[0], 1000) << "frame " << n;
            ++n;
            ASSERT_LE(n, expectedEnd);
        }
        EXPECT_EQ(n, expectedEnd);
        EXPECT_EQ(Mix(mixer, 1)[0], 0);
    }
}

TEST(AudioMixer, NotificationsFireWhenTheCursorReachesThemAcrossTheWrap)
{
    struct Case {
        const char* what;
        uint32_t rate;
        uint32_t frames;  // mono
        uint32_t start;   // frame
        uint32_t offset;  // byte offset of the notification
    };
    const Case cases[] = {
        {"ahead", 44100, 1000, 0, 800},
        {"mid-frame offset counts from the next frame", 44100, 1000, 0, 801},
        {"last frame of the buffer", 44100, 1000, 0, 1998},
        {"start of the buffer, after the wrap", 44100, 1000, 0, 0},
        {"behind the start, across the wrap", 44100, 1000, 900, 200},
        {"the start position itself comes round last", 44100, 1000, 500, 1000},
        {"half rate", 22050, 1000, 0, 998},
        {"half rate across the wrap", 22050, 1000, 990, 20},
        {"faster than the output", 48000, 1000, 10, 6},
        {"8 kHz across the wrap", 8000, 400, 399, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioMixer mixer;
        auto b = MakeBuffer(mixer, c.rate, 1, c.frames, true);
        auto e = std::make_shared<Event>();
        const NotifyPosition pos[] = {{c.offset, e}};
        ASSERT_EQ(b->SetNotificationPositions(pos), AudioResult::ok);
        ASSERT_EQ(b->SetCurrentPosition(c.start * 2), AudioResult::ok);
        ASSERT_EQ(b->Play(true), AudioResult::ok);
        // The frame the offset belongs to, and how far ahead of the start it lies (a full turn
        // when it is the start frame itself).
        const uint64_t target = (c.offset + 1) / 2 % c.frames;
        // Byte 800 belongs to frame 400 and byte 801 to frame 401. Taking 1 off before the
        // remainder and adding it afterwards gives 1 to a full turn and never 0: target 100 from
        // start 900 is 200 ahead, while target 500 from start 500 is 1000 ahead.
        const uint64_t ahead = (target + c.frames - c.start - 1) % c.frames + 1;
        // The cursor has moved d frames after the first n with floor(n * rate / 44100) >= d.
        auto outputFramesFor = [&](uint64_t d) { return (d * 44100 + c.rate - 1) / c.rate; };
        // In the "half rate" case target 499 is reached after 998 output frames; the second pass
        // comes one buffer length later, after 2998.
        const uint64_t expectedFirst = outputFramesFor(ahead);
        const uint64_t expectedSecond = outputFramesFor(ahead + c.frames);
        std::vector<uint64_t> fired;
        const uint64_t total = expectedSecond + 10;
        for (uint64_t n = 1; n <= total; ++n) {
            // Mix returns the events it set in this call. One output frame per call pins each
            // firing to an exact frame; the samples go to a temporary that lives until the call is
            // over.
            auto set = mixer.Mix(std::vector<int16_t>(2).data(), 1);
            const bool mine = set.size() == 1 && set[0] == e;
            EXPECT_EQ(e->IsSet(), mine);
            if (mine) {
                fired.push_back(n);
                // Cleared by hand, or the next frame would still find it set and the comparison
                // with the returned list would fail.
                e->Reset();
            }
        }
        ASSERT_EQ(fired.size(), 2u);
        EXPECT_EQ(fired[0], expectedFirst);
        EXPECT_EQ(fired[1], expectedSecond);
    }
}

TEST(AudioMixer, NotificationsInOneLongMixAllFireAndOnlyThoseReached)
{
    AudioMixer mixer;
    auto b = MakeBuffer(mixer, 44100, 2, 4000, true);
    std::shared_ptr<Event> quarter[4];
    std::vector<NotifyPosition> pos;
    // Stereo frames take 4 bytes, so the offsets 3996, 7996, 11996 and 15996 name frames 999,
    // 1999, 2999 and 3999.
    for (int k = 0; k < 4; ++k) {
        quarter[k] = std::make_shared<Event>();
        // The last frame of each quarter.
        pos.push_back({static_cast<uint32_t>((k + 1) * 4000 - 4), quarter[k]});
    }
    ASSERT_EQ(b->SetNotificationPositions(pos), AudioResult::ok);
    ASSERT_EQ(b->Play(true), AudioResult::ok);
    Mix(mixer, 1998);  // the cursor is at frame 1998: past 999, not yet at 1999
    EXPECT_TRUE(quarter[0]->IsSet());
    EXPECT_FALSE(quarter[1]->IsSet());
    // One more frame brings the cursor exactly onto 1999, which is enough: a notification fires on
    // arrival, before that frame itself has been mixed.
    Mix(mixer, 1);
    EXPECT_TRUE(quarter[1]->IsSet());
    Mix(mixer, 2001);  // round to frame 0, past 2999 and 3999
    EXPECT_TRUE(quarter[2]->IsSet());
    EXPECT_TRUE(quarter[3]->IsSet());
    // A one-shot that stops at its end does not reach the start again.
    for (auto& e : quarter) e->Reset();
    // The 4000 frames mixed so far have brought the cursor back to frame 0, so the one-shot below
    // plays the whole buffer. The stop must come first, as positions are refused while a buffer
    // plays.
    ASSERT_EQ(b->Stop(), AudioResult::ok);
    const NotifyPosition atStart[] = {{0, quarter[0]}};
    ASSERT_EQ(b->SetNotificationPositions(atStart), AudioResult::ok);
    ASSERT_EQ(b->Play(false), AudioResult::ok);
    Mix(mixer, 5000);
    EXPECT_EQ(b->GetStatus(), 0u);
    EXPECT_FALSE(quarter[0]->IsSet());
}

TEST(AudioMixer, NotificationPositionsAreChecked)
{
    AudioMixer mixer;
    auto e = std::make_shared<Event>();
    auto plain = MakeBuffer(mixer, 44100, 1, 100, false);
    const NotifyPosition ok[] = {{10, e}};
    EXPECT_EQ(plain->SetNotificationPositions(ok), AudioResult::controlUnavailable);
    auto b = MakeBuffer(mixer, 44100, 1, 100, true);
    // 200 is the size of the buffer in bytes, just past its last offset; one such entry refuses
    // the list although the other is valid.
    const NotifyPosition outside[] = {{10, e}, {200, e}};
    EXPECT_EQ(b->SetNotificationPositions(outside), AudioResult::invalidParam);
    const NotifyPosition noEvent[] = {{10, nullptr}};
    EXPECT_EQ(b->SetNotificationPositions(noEvent), AudioResult::invalidParam);
    ASSERT_EQ(b->Play(true), AudioResult::ok);
    EXPECT_EQ(b->SetNotificationPositions(ok), AudioResult::invalidCall);
    ASSERT_EQ(b->Stop(), AudioResult::ok);
    EXPECT_EQ(b->SetNotificationPositions(ok), AudioResult::ok);
    // An empty list removes them.
    EXPECT_EQ(b->SetNotificationPositions({}), AudioResult::ok);
    ASSERT_EQ(b->Play(true), AudioResult::ok);
    // Three turns of the 100 frames pass byte 10 each time, so a position still registered would
    // have set the event.
    Mix(mixer, 300);
    EXPECT_FALSE(e->IsSet());
}

TEST(AudioMixer, VolumeScalesByTenToTheVolumeOverTwoThousand)
{
    const int32_t volumes[] = {0, -1, -3, -100, -600, -1362, -2000, -5000, -6224, -9999, -10000};
    const int16_t level = 30000;
    AudioMixer mixer;
    auto b = MakeBuffer(mixer, 44100, 2, 64);
    std::vector<int16_t> samples(128);
    // Left and right get opposite signs, so swapped channels or rounding that favours one sign
    // would show.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 2) ? -level : level;
    Fill(*b, samples);
    ASSERT_EQ(b->Play(true), AudioResult::ok);
    for (int32_t v : volumes) {
        SCOPED_TRACE(v);
        ASSERT_EQ(b->SetVolume(v), AudioResult::ok);
        EXPECT_EQ(b->GetVolume(), v);
        // For example -2000 gives 3000 and -600 about 15035.6. The lowest volume, -10000, is
        // expected as true silence; the formula would give 0.3 there.
        const double expected = v == -10000 ? 0.0 : level * std::pow(10.0, v / 2000.0);
        auto out = Mix(mixer, 64);
        for (size_t i = 0; i < out.size(); i += 2) {
            ASSERT_NEAR(out[i], expected, 0.51);
            ASSERT_NEAR(out[i + 1], -expected, 0.51);
        }
    }
    EXPECT_EQ(b->SetVolume(1), AudioResult::invalidParam);
    EXPECT_EQ(b->SetVolume(-10001), AudioResult::invalidParam);
    SoundBufferDesc d;
    d.format = PcmFormat{44100, 2, 16};
    d.bytes = 400;
    d.controlVolume = false;
    auto fixed = mixer.CreateBuffer(d, nullptr);
    EXPECT_EQ(fixed->SetVolume(-100), AudioResult::controlUnavailable);
}

TEST(AudioMixer, BuffersAddUpAndTheSumSaturates)
{
    struct Case {
        int16_t a;
        int16_t b;
        int16_t expected;
    };
    const Case cases[] = {{1000, 2000, 3000}, {-1000, 300, -700}, {30000, 30000, 32767}, {-30000, -30000, -32768}};
    for (const Case& c : cases) {
        AudioMixer mixer;
        auto one = MakeBuffer(mixer, 44100, 1, 16);
        // At half the output rate, so the sum is taken over resampled data. Both levels are
        // constant, and 40 output frames take each buffer past its wrap: the first after 16, the
        // second after 32.
        auto two = MakeBuffer(mixer, 22050, 1, 16);
        Fill(*one, std::vector<int16_t>(16, c.a));
        Fill(*two, std::vector<int16_t>(16, c.b));
        ASSERT_EQ(one->Play(true), AudioResult::ok);
        ASSERT_EQ(two->Play(true), AudioResult::ok);
        auto out = Mix(mixer, 40);
        for (int16_t x : out) ASSERT_EQ(x, c.expected);
    }
}

TEST(AudioMixer, DuplicatesShareThePcmButNotTheirState)
{
    AudioMixer mixer;
    auto source = MakeBuffer(mixer, 44100, 1, 100);
    ASSERT_EQ(source->SetVolume(-600), AudioResult::ok);
    Fill(*source, Ramp(100));
    // The duplicate takes over the volume the source has at this moment; a later change on the
    // duplicate does not reach the source.
    auto dup = mixer.DuplicateBuffer(*source, nullptr);
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->Format(), source->Format());
    EXPECT_EQ(dup->Size(), source->Size());
    EXPECT_EQ(dup->GetVolume(), -600);
    EXPECT_EQ(dup->GetStatus(), 0u);
    ASSERT_EQ(dup->SetVolume(0), AudioResult::ok);
    EXPECT_EQ(source->GetVolume(), -600);

    // Only the duplicate plays: what the source holds, from the duplicate's own cursor.
    ASSERT_EQ(dup->SetCurrentPosition(20), AudioResult::ok);
    ASSERT_EQ(dup->Play(true), AudioResult::ok);
    EXPECT_EQ(source->GetStatus(), 0u);
    auto out = Mix(mixer, 5);
    // Byte 20 is frame 10, which holds 11; out[8] is the left sample of output frame 4, so frame
    // 14 with 15.
    EXPECT_EQ(out[0], 11);
    EXPECT_EQ(out[8], 15);
    EXPECT_EQ(PlayCursor(*source), 0u);

    // Writes through the source are heard in the duplicate.
    LockedSpans s;
    // Byte 30 is frame 15, the very next one the duplicate reads after its five frames from 10.
    ASSERT_EQ(source->Lock(30, 2, s), AudioResult::ok);
    const int16_t x = 5000;
    std::memcpy(s.first.data(), &x, 2);
    ASSERT_EQ(source->Unlock(s), AudioResult::ok);
    out = Mix(mixer, 1);
    EXPECT_EQ(out[0], 5000);

    // Both playing: each at its own volume and place.
    ASSERT_EQ(source->Play(true), AudioResult::ok);
    out = Mix(mixer, 1);
    const double half = std::pow(10.0, -600 / 2000.0);
    // The duplicate is at frame 16 with 17 at full volume; the source starts at frame 0, whose 1
    // is scaled to about 0.5.
    EXPECT_NEAR(out[0], 17 + 1 * half, 0.51);

    // Stopping or dropping the source leaves the duplicate playing.
    ASSERT_EQ(source->Stop(), AudioResult::ok);
    // The PCM must outlive the buffer that created it, since the duplicate still reads it.
    source.reset();
    out = Mix(mixer, 1);
    EXPECT_EQ(out[0], 18);
    auto dupOfDup = mixer.DuplicateBuffer(*dup, nullptr);
    ASSERT_TRUE(dupOfDup);
    ASSERT_EQ(dupOfDup->Play(true), AudioResult::ok);
    out = Mix(mixer, 1);
    // The first duplicate reads frame 18 while the new one starts at frame 0, without inheriting
    // the cursor.
    EXPECT_EQ(out[0], 19 + 1);

    AudioMixer other;
    AudioResult r = AudioResult::ok;
    EXPECT_EQ(other.DuplicateBuffer(*dup, &r), nullptr);
    EXPECT_EQ(r, AudioResult::invalidParam);
}

TEST(AudioMixer, ALostBufferRefusesWorkUntilRestoredAndComesBackSilent)
{
    AudioMixer mixer;
    auto b = MakeBuffer(mixer, 44100, 1, 100);
    Fill(*b, std::vector<int16_t>(100, 1234));
    auto dup = mixer.DuplicateBuffer(*b, nullptr);
    ASSERT_EQ(b->Play(true), AudioResult::ok);
    ASSERT_EQ(dup->Play(false), AudioResult::ok);
    Mix(mixer, 10);
    // Both buffers are lost at once, the looping one and the one-shot, and the loss ends playback:
    // the status holds bufferLost alone, without the playing or looping bits.
    mixer.LoseAllBuffers();
    for (SoundBuffer* x : {b.get(), dup.get()}) {
        EXPECT_EQ(x->GetStatus(), audio_status::bufferLost);
        LockedSpans s;
        EXPECT_EQ(x->Lock(0, 4, s), AudioResult::bufferLost);
        EXPECT_EQ(x->Play(true), AudioResult::bufferLost);
    }
    AudioResult r = AudioResult::ok;
    EXPECT_EQ(mixer.DuplicateBuffer(*b, &r), nullptr);
    EXPECT_EQ(r, AudioResult::bufferLost);
    auto out = Mix(mixer, 10);
    for (int16_t x : out) ASSERT_EQ(x, 0);

    // Restoring one buffer leaves the other lost; the contents are gone.
    ASSERT_EQ(b->Restore(), AudioResult::ok);
    EXPECT_EQ(b->GetStatus(), 0u);
    EXPECT_EQ(dup->GetStatus(), audio_status::bufferLost);
    LockedSpans s;
    ASSERT_EQ(b->Lock(0, 0, s, true), AudioResult::ok);
    for (uint8_t x : s.first) ASSERT_EQ(x, 0);
    ASSERT_EQ(b->Unlock(s), AudioResult::ok);
    // Refilled through the restored buffer, the shared PCM plays in the duplicate once it too is
    // restored.
    Fill(*b, std::vector<int16_t>(100, 777));
    // The duplicate is restored after the refill, and this must not silence the shared PCM again:
    // 777 has to come through.
    ASSERT_EQ(dup->Restore(), AudioResult::ok);
    ASSERT_EQ(dup->Play(true), AudioResult::ok);
    EXPECT_EQ(Mix(mixer, 1)[0], 777);

    // A buffer lost between Lock and Unlock keeps what it had: the write is refused.
    ASSERT_EQ(b->Lock(0, 4, s), AudioResult::ok);
    mixer.LoseAllBuffers();
    EXPECT_EQ(b->Unlock(s), AudioResult::bufferLost);
    EXPECT_EQ(b->Restore(), AudioResult::ok);
    // The buffer is no longer lost here; a further Restore still answers ok.
    EXPECT_EQ(b->Restore(), AudioResult::ok);
}

TEST(AudioMixer, ResamplingFollowsTheSineWithinTheInterpolationBound)
{
    struct Case {
        uint32_t rate;
        uint16_t channels;
        double hz;
    };
    const Case cases[] = {
        {22050, 1, 441.0}, {22050, 1, 1000.0}, {22050, 1, 3000.0}, {11025, 1, 500.0},
        {8000, 1, 300.0},  {32000, 2, 1000.0}, {48000, 2, 2000.0}, {44100, 2, 1000.0},
    };
    const double amplitude = 16000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz x" << c.channels << ", sine " << c.hz);
        AudioMixer mixer;
        // All the sines have a whole number of hertz, so one second holds whole cycles and the
        // loop joins without a jump.
        const uint32_t frames = c.rate;  // one second, looping
        auto b = MakeBuffer(mixer, c.rate, c.channels, frames);
        std::vector<int16_t> pcm(static_cast<size_t>(frames) * c.channels);
        for (uint32_t m = 0; m < frames; ++m) {
            const double t = static_cast<double>(m) / c.rate;
            const double left = amplitude * std::sin(2 * std::numbers::pi * c.hz * t);
            const double right = amplitude * std::cos(2 * std::numbers::pi * c.hz * t);
            pcm[m * c.channels] = static_cast<int16_t>(std::lround(left));
            if (c.channels == 2) pcm[m * 2 + 1] = static_cast<int16_t>(std::lround(right));
        }
        Fill(*b, pcm);
        ASSERT_EQ(b->Play(true), AudioResult::ok);
        // Linear interpolation of A sin(w t) between samples 1/r apart is off by at most
        // A w^2 / (8 r^2); the stored samples and the output are each rounded once more.
        const double w = 2 * std::numbers::pi * c.hz;
        // For a 1000 Hz sine at 22050 Hz the first term is about 162, for 3000 Hz nine times that.
        // The 1.0 covers two roundings of at most 0.5 each, the last term floating-point error.
        const double bound = amplitude * w * w / (8.0 * c.rate * c.rate) + 1.0 + 1e-6;
        const auto out = Mix(mixer, 44100 + 2000);  // past the wrap
        double worst = 0;
        for (size_t n = 0; n < 44100 + 2000; ++n) {
            // Runs on past one second without a reset, which fits the looped buffer because the
            // sine repeats there.
            const double t = static_cast<double>(n) / 44100.0;
            const double left = amplitude * std::sin(w * t);
            const double right = c.channels == 2 ? amplitude * std::cos(w * t) : left;
            worst = std::max({worst, std::abs(out[2 * n] - left), std::abs(out[2 * n + 1] - right)});
        }
        EXPECT_LE(worst, bound);
    }
}

}  // namespace
