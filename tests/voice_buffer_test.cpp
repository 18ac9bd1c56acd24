// The voice player on the null device and the driven clock: a voice streams as oggdec decodes it
// and ends when the quarter holding its last samples has been played; a new read cuts the old
// voice; the pause nests and resumes where it stopped; a muted voice is waited for all the same.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "media/VoiceBuffer.h"
#include "media/VolumeTable.h"
#include "support/OggFixture.h"
#include "support/SoundRig.h"

namespace {

constexpr uint32_t kTick = 30;
constexpr size_t kTickFrames = 1323;  // 30 ms at 44.1 kHz
constexpr size_t kRate = 44100;

class VoiceBufferTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mVoice.Initialize(&mRig.dsound, &mRig.voice));
        mVoice.SetVolume(499);
    }
    void Frame()
    {
        mRig.Pump(kTick);
        mVoice.Move(kTick);
    }
    // Frames until IsPlay turns false (at most limit): the number of the frame in which it did.
    int FramesUntilEnd(int limit = 1000)
    {
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (!mVoice.IsPlay()) return n;
        }
        return -1;
    }

    SoundRig mRig;
    CVoiceBuffer mVoice;
};

// The buffer holds four one-second quarters. A voice ends at the second refill after the one in
// which its decoder met the end of the data: when its last sample lies inside a quarter, as that
// quarter ends (at 2 s at the earliest, the end of the two quarters its play filled). In 30 ms
// frames an end at s seconds is seen in frame ceil(1000 s / 30).
TEST_F(VoiceBufferTest, AVoiceEndsAfterTheQuarterHoldingItsLastSample)
{
    struct Case {
        uint32_t rate;
        int channels;
        uint32_t frames;
        int endFrame;
    };
    const Case cases[] = {
        {22050, 1, 11025, 67},    // 0.5 s: ends at 2 s
        {22050, 1, 33075, 67},    // 1.5 s: 2 s
        {44100, 2, 66150, 67},    // 1.5 s: 2 s
        {22050, 1, 55125, 100},   // 2.5 s: 3 s
        {22050, 1, 209475, 334},  // 9.5 s: 10 s
        {22050, 1, 224910, 367},  // 10.2 s: 11 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.frames << " frames");
        const OggSound v = MakeOggSound(c.rate, c.channels, c.frames);
        mRig.Put("VOICE", "V.OGG", v.file);
        ASSERT_TRUE(mVoice.Read("V"));
        EXPECT_STREQ(mVoice.GetName(), "V");
        const size_t start = mRig.FramesMixed();
        ASSERT_TRUE(mVoice.Play(0, false));
        EXPECT_EQ(FramesUntilEnd(), c.endFrame);
        const std::vector<int16_t> mix = mRig.Mixed();
        const size_t heard = c.rate == kRate ? c.frames : 2 * c.frames;
        if (c.rate == kRate) {
            EXPECT_EQ(MaxDeviation(mix, start, heard, v.pcm, 2, 0, 1.0), 0);
        } else {
            EXPECT_LE(MaxDeviation(mix, start, heard - 2, DoubleRate(v.pcm), 1, 0, 1.0), 1);
        }
        EXPECT_EQ(MaxDeviation(mix, start + heard, mRig.FramesMixed() - start - heard, {}, 2, 0, 1.0), 0);
    }
}

TEST_F(VoiceBufferTest, ANewReadCutsTheVoiceAtOnce)
{
    const OggSound a = MakeOggSound(22050, 1, 22050 * 3);
    const OggSound b = MakeOggSound(44100, 2, 44100 * 2);
    mRig.Put("VOICE", "A.OGG", a.file);
    mRig.Put("VOICE", "B.OGG", b.file);
    ASSERT_TRUE(mVoice.Read("A"));
    ASSERT_TRUE(mVoice.Play(0, false));
    for (int n = 0; n < 20; ++n) Frame();
    ASSERT_TRUE(mVoice.Read("B"));
    EXPECT_FALSE(mVoice.IsPlay());
    size_t at = mRig.FramesMixed();
    Frame();
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), at, kTickFrames, {}, 2, 0, 1.0), 0);
    at = mRig.FramesMixed();
    ASSERT_TRUE(mVoice.Play(0, false));
    // Exactly two seconds fill the play's two quarters without meeting the end: the decoder
    // meets it at the refill at 1 s, and the voice ends at 3 s.
    EXPECT_EQ(FramesUntilEnd(), 100);
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), at, 2 * kRate, b.pcm, 2, 0, 1.0), 0);

    // A read that fails has stopped the voice all the same and leaves nothing to play.
    ASSERT_TRUE(mVoice.Read("A"));
    ASSERT_TRUE(mVoice.Play(0, false));
    Frame();
    EXPECT_FALSE(mVoice.Read("MISSING"));
    EXPECT_FALSE(mVoice.IsPlay());
    EXPECT_FALSE(mVoice.Play(0, false));
    EXPECT_FALSE(mVoice.Read(std::string(260, 'N').c_str()));
}

TEST_F(VoiceBufferTest, PlayNeedsAPreparedVoice)
{
    mRig.Put("VOICE", "A.OGG", MakeOggSound(22050, 1, 22050).file);
    mRig.Put("VOICE", "BAD.OGG", "OggS");
    EXPECT_FALSE(mVoice.Play(0, false));
    ASSERT_TRUE(mVoice.Read("A"));
    ASSERT_TRUE(mVoice.Play(0, false));
    mVoice.Stop(0);
    EXPECT_FALSE(mVoice.IsPlay());
    EXPECT_FALSE(mVoice.Play(0, false));  // a stop at once closed the decoder
    ASSERT_TRUE(mVoice.Read("A"));
    EXPECT_FALSE(mVoice.Read("BAD"));
    EXPECT_FALSE(mVoice.Play(0, false));
}

TEST_F(VoiceBufferTest, PauseNestsAndResumesWhereItStopped)
{
    const OggSound v = MakeOggSound(22050, 1, 99225);  // 4.5 s
    mRig.Put("VOICE", "V.OGG", v.file);
    ASSERT_TRUE(mVoice.Read("V"));
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mVoice.Play(0, false));
    for (int n = 0; n < 40; ++n) Frame();  // 1.2 s
    const size_t played = mRig.FramesMixed() - start;
    mVoice.SetPause(true);
    mVoice.SetPause(true);
    for (int n = 0; n < 5; ++n) Frame();
    mVoice.SetPause(false);
    for (int n = 0; n < 5; ++n) Frame();
    EXPECT_TRUE(mVoice.IsPlay());
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), start + played, 10 * kTickFrames, {}, 2, 0, 1.0), 0);
    mVoice.SetPause(false);
    const size_t resumed = mRig.FramesMixed();
    // 300 ms paused: the end moves from 5 s (frame 167) by ten frames.
    EXPECT_EQ(FramesUntilEnd(), 167 + 10 - 50);
    EXPECT_LE(MaxDeviation(mRig.Mixed(), resumed, 2 * 99225 - played - 2, DoubleRate(v.pcm), 1, played, 1.0), 1);
}

// A voice paused in its last quarter plays out what is left when it resumes.
TEST_F(VoiceBufferTest, AVoicePausedNearItsEndPlaysOut)
{
    const OggSound v = MakeOggSound(22050, 1, 33075);  // 1.5 s
    mRig.Put("VOICE", "V.OGG", v.file);
    ASSERT_TRUE(mVoice.Read("V"));
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mVoice.Play(0, false));
    for (int n = 0; n < 40; ++n) Frame();  // 1.2 s
    const size_t played = mRig.FramesMixed() - start;
    mVoice.SetPause(true);
    for (int n = 0; n < 5; ++n) Frame();
    mVoice.SetPause(false);
    const size_t resumed = mRig.FramesMixed();
    EXPECT_EQ(FramesUntilEnd(), 67 + 5 - 45);
    EXPECT_LE(MaxDeviation(mRig.Mixed(), resumed, 2 * 33075 - played - 2, DoubleRate(v.pcm), 1, played, 1.0), 1);
}

TEST_F(VoiceBufferTest, ABufferLostWhilePausedPlaysOnFromTheDecoder)
{
    const OggSound v = MakeOggSound(22050, 1, 22050 * 8);
    mRig.Put("VOICE", "V.OGG", v.file);
    ASSERT_TRUE(mVoice.Read("V"));
    ASSERT_TRUE(mVoice.Play(0, false));
    for (int n = 0; n < 40; ++n) Frame();  // 1.2 s: the play filled 0-2 s, the refill at 1 s 2-3 s
    mVoice.SetPause(true);
    mRig.dsound.GetDevice()->SimulateBufferLoss();
    Frame();
    mVoice.SetPause(false);
    const size_t resumed = mRig.FramesMixed();
    for (int n = 0; n < 100; ++n) Frame();
    EXPECT_TRUE(mVoice.IsPlay());
    EXPECT_LE(MaxDeviation(mRig.Mixed(), resumed, 3 * kRate, DoubleRate(v.pcm), 1, 2 * 3 * 22050, 1.0), 1);
}

TEST_F(VoiceBufferTest, AMutedVoiceIsWaitedForAtSilence)
{
    mRig.Put("VOICE", "V.OGG", MakeOggSound(22050, 1, 33075).file);
    mVoice.SetMute(true);
    ASSERT_TRUE(mVoice.Read("V"));
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mVoice.Play(0, false));
    EXPECT_EQ(FramesUntilEnd(), 67);
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), start, mRig.FramesMixed() - start, {}, 2, 0, 1.0), 0);
}

TEST_F(VoiceBufferTest, FadesStepByTheFrameTick)
{
    const OggSound v = MakeOggSound(44100, 2, 44100 * 3);
    mRig.Put("VOICE", "V.OGG", v.file);
    ASSERT_TRUE(mVoice.Read("V"));
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mVoice.Play(300, false));
    // The volume set in Move n: 499 * elapsed / 300, elapsed 30 (n - 1) up to 300 (Move 11).
    int applied = 0;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(testing::Message() << "fade in, Move " << n);
        const size_t at = mRig.FramesMixed();
        Frame();
        EXPECT_LE(MaxDeviation(mRig.Mixed(), at, kTickFrames, v.pcm, 2, at - start, GainOfVolume(VolumeOf(applied))),
                  1);
        applied = 499 * std::min(30 * (n - 1), 300) / 300;
    }
    mVoice.Stop(300);
    for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE(testing::Message() << "fade out, Move " << n);
        const size_t at = mRig.FramesMixed();
        Frame();
        EXPECT_LE(MaxDeviation(mRig.Mixed(), at, kTickFrames, v.pcm, 2, at - start, GainOfVolume(VolumeOf(applied))),
                  1);
        applied = 499 - 499 * std::min(30 * (n - 1), 300) / 300;
        EXPECT_EQ(mVoice.IsPlay(), n < 11);
    }
}

TEST(VoiceBufferWithoutDevice, RefusesEverything)
{
    SoundRig rig;
    rig.Put("VOICE", "A.OGG", ogg_fixture::Encode(22050, 1, 2000));
    CVoiceBuffer voice;
    ASSERT_TRUE(voice.Initialize(nullptr, &rig.voice));
    EXPECT_FALSE(voice.Read("A"));
    EXPECT_FALSE(voice.Play(0, false));
    voice.Stop(0);
    voice.SetPause(true);
    voice.Move(30);
    EXPECT_FALSE(voice.IsPlay());
}

TEST(VoiceBufferShutDown, NeverHangsOnTheStreamThread)
{
    SoundRig rig(false);
    rig.Put("VOICE", "A.OGG", ogg_fixture::Encode(8000, 1, 8000 * 3));
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        while (!done) rig.Pump(125);
    });
    for (int round = 0; round < 40; ++round) {
        CVoiceBuffer voice;
        ASSERT_TRUE(voice.Initialize(&rig.dsound, &rig.voice));
        for (int i = 0; i <= round % 4; ++i) {
            ASSERT_TRUE(voice.Read("A"));
            ASSERT_TRUE(voice.Play(0, round % 2 == 0));
            for (int k = 0; k < 50; ++k) voice.Move(30);
        }
        if (round % 3 == 0) voice.Stop(0);
    }
    done = true;
    mixer.join();
}

}  // namespace
