// The effect player on the null device and the driven clock: effects decode once and sound as
// oggdec decodes them, slots share their entry until the sweep, fades step by the frame tick, the
// pause nests, lost buffers are decoded again on resume, damaged files are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/SEBuffer.h"
#include "media/VolumeTable.h"
#include "support/OggFixture.h"
#include "support/SoundRig.h"

namespace {

constexpr uint32_t kTick = 30;
constexpr size_t kTickFrames = 1323;  // 30 ms at 44.1 kHz

class SEBufferTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mSe.Initialize(&mRig.dsound, &mRig.se));
        mSe.SetVolume(499);  // full volume: the mix holds the samples themselves
    }
    // One frame as the game runs it: the device mixes the tick, then the player moves.
    void Frame(uint32_t ms = kTick)
    {
        mRig.Pump(ms);
        mSe.Move(ms);
    }

    SoundRig mRig;
    CSEBuffer mSe;
};

TEST_F(SEBufferTest, EffectsSoundAsOggdecDecodesThem)
{
    struct Case {
        const char* name;
        uint32_t rate;
        int channels;
        uint32_t frames;
    };
    for (const Case& c : {Case{"STEREO.OGG", 44100, 2, 30000}, Case{"MONO.OGG", 22050, 1, 11000}}) {
        SCOPED_TRACE(c.name);
        const OggSound e = MakeOggSound(c.rate, c.channels, c.frames);
        mRig.Put("SE", c.name, e.file);
        const int id = mSe.Read(c.name);
        ASSERT_GT(id, 0);
        const size_t start = mRig.FramesMixed();
        ASSERT_TRUE(mSe.Play(id, 0, false));
        const size_t outFrames = c.rate == 44100 ? c.frames : 2 * c.frames;
        while (mRig.FramesMixed() < start + outFrames + kTickFrames) Frame();
        EXPECT_FALSE(mSe.IsPlay(id));
        const std::vector<int16_t> mix = mRig.Mixed();
        if (c.channels == 2) {
            EXPECT_EQ(MaxDeviation(mix, start, outFrames, e.pcm, 2, 0, 1.0), 0);
        } else {
            EXPECT_LE(MaxDeviation(mix, start, outFrames - 2, DoubleRate(e.pcm), 1, 0, 1.0), 1);
        }
        // Then silence.
        EXPECT_EQ(MaxDeviation(mix, start + outFrames, kTickFrames / 2, {}, 2, 0, 1.0), 0);
        mSe.Free(id);
    }
}

TEST_F(SEBufferTest, ReadsOfOneNameShareAnEntryUntilTheSweep)
{
    mRig.Put("SE", "Hit.ogg", MakeOggSound(22050, 1, 2000).file);
    const int a = mSe.Read("HIT");
    const int b = mSe.Read("hit");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_STREQ(mSe.GetName(a), "HIT");
    EXPECT_STREQ(mSe.GetName(b), "HIT");  // the entry's name, as first read

    // The file is gone: further reads of the name are served by the entry.
    mRig.Remove("SE", "Hit.ogg");
    mSe.Free(a);
    mSe.Free(b);
    mSe.Move(10000);
    mSe.Move(1);  // 10001 ms counted: the sweep runs in the next Move
    const int c = mSe.Read("Hit");
    EXPECT_GT(c, 0);
    mSe.Free(c);
    mSe.Move(0);
    EXPECT_EQ(mSe.Read("Hit"), 0);
}

TEST_F(SEBufferTest, NamesFoldAsciiLettersOnly)
{
    // "ア" is 83 41 and "ヂ" is 83 61: their second bytes differ by the ASCII case bit.
    mRig.Put("SE", "ア.OGG", MakeOggSound(22050, 1, 2000).file);
    ASSERT_GT(mSe.Read("\x83\x41"), 0);
    EXPECT_EQ(mSe.Read("\x83\x61"), 0);
    EXPECT_GT(mSe.Read("\x83\x41.ogg"), 0);
}

TEST_F(SEBufferTest, DamagedOrMissingFilesAreRefused)
{
    std::vector<ogg_fixture::Page> pages;
    const std::string longer = ogg_fixture::Encode(44100, 2, 44100 * 6, &pages);
    std::string corrupt = longer;
    const ogg_fixture::Page& p = pages[pages.size() / 2];
    for (size_t i = p.offset + p.size - 40; i < p.offset + p.size; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    const std::string good = MakeOggSound(22050, 1, 3000).file;
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
    };
    const Case cases[] = {
        {"GOOD", good, true},
        {"EMPTY", "", false},
        {"ONE", "O", false},
        {"THREE", "Ogg", false},
        {"MAGIC", "OggS", false},
        {"GARBAGE", "OggS" + std::string(200, '\x7f'), false},
        {"CUT", longer.substr(0, longer.size() * 6 / 10), true},  // the pages before the cut
        {"HEADERS", good.substr(0, 200), false},
        {"CORRUPT", corrupt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mRig.Put("SE", std::string(c.name) + ".OGG", c.bytes);

        const int id = mSe.Read(c.name);
        EXPECT_EQ(id > 0, c.readable);
        mSe.Free(id);
    }
    EXPECT_EQ(mSe.Read("MISSING"), 0);
    EXPECT_EQ(mSe.PlayAutoFree("MISSING", 0), 0);
    // Names longer than an entry holds are refused rather than cut.
    const std::string longName(32, 'L');
    mRig.Put("SE", longName + ".OGG", good);
    EXPECT_EQ(mSe.Read(longName.c_str()), 0);
    EXPECT_GT(mSe.Read(longName.substr(0, 27).c_str()), -1);
}

TEST_F(SEBufferTest, FadeInOf300MsEndsInTheEleventhMove)
{
    const OggSound e = MakeOggSound(44100, 2, 44100 * 2);
    mRig.Put("SE", "LONG.OGG", e.file);
    const int id = mSe.Read("LONG");
    ASSERT_GT(id, 0);
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mSe.Play(id, 300, false));
    // Levels after each Move: elapsed * 255 / 300 with elapsed 0, 30, ..., 300.
    const int levels[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
    int applied = 0;  // the level the next tick is mixed at
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(testing::Message() << "Move " << n);
        const size_t at = mRig.FramesMixed();
        Frame();
        const double gain = GainOfVolume(VolumeOf(499 * applied / 255));
        EXPECT_LE(MaxDeviation(mRig.Mixed(), at, kTickFrames, e.pcm, 2, at - start, gain), 1);
        if (n <= 11) applied = levels[n - 1];
        EXPECT_EQ(mSe.GetFadeMode(id), n < 11 ? 1 : 0);
    }
}

TEST_F(SEBufferTest, LoopedEffectFadesOutAndStops)
{
    const OggSound e = MakeOggSound(44100, 2, 10000);
    mRig.Put("SE", "LOOP.OGG", e.file);
    const int id = mSe.Read("LOOP");
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mSe.Play(id, 0, true));
    for (int n = 0; n < 20; ++n) Frame();  // far past its length
    EXPECT_TRUE(mSe.IsPlay(id));
    EXPECT_TRUE(mSe.IsLoop(id));
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), start, 20 * kTickFrames, e.pcm, 2, 0, 1.0, true), 0);

    mSe.Stop(id, 500);
    EXPECT_EQ(mSe.GetFadeMode(id), 2);
    // Level after Move n: 255 - elapsed * 255 / 500, elapsed 30 (n - 1) reaching 500 after Move
    // 17; Move 18 stops the buffer, Move 19 sees it stopped.
    int applied = 255;
    for (int n = 1; n <= 19; ++n) {
        SCOPED_TRACE(testing::Message() << "Move " << n);
        const size_t at = mRig.FramesMixed();
        Frame();
        const double gain = GainOfVolume(VolumeOf(499 * applied / 255));
        EXPECT_LE(MaxDeviation(mRig.Mixed(), at, kTickFrames, n <= 18 ? e.pcm : std::vector<int16_t>{}, 2, at - start,
                               gain, true),
                  1);
        const uint32_t elapsed = std::min<uint32_t>(30 * (n - 1), 500);
        applied = 255 - static_cast<int>(elapsed * 255 / 500);
        EXPECT_EQ(mSe.IsPlay(id), n < 19);
    }
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), mRig.FramesMixed() - kTickFrames, kTickFrames, {}, 2, 0, 1.0), 0);
    EXPECT_EQ(mSe.GetFadeMode(id), 0);
}

TEST_F(SEBufferTest, PauseNestsAndResumesWhereItStopped)
{
    const OggSound e = MakeOggSound(44100, 2, 44100);
    mRig.Put("SE", "LOOP.OGG", e.file);
    const int id = mSe.Read("LOOP");
    const int queued = mSe.Read("LOOP");
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mSe.Play(id, 0, true));
    for (int n = 0; n < 5; ++n) Frame();
    const size_t played = mRig.FramesMixed() - start;

    mSe.SetPause(true);
    mSe.SetPause(true);
    ASSERT_TRUE(mSe.Play(queued, 0, false));  // started while paused: it does not start at all
    Frame();
    mSe.SetPause(false);
    Frame();
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), start + played, 2 * kTickFrames, {}, 2, 0, 1.0), 0);
    EXPECT_TRUE(mSe.IsPlay(id));

    mSe.SetPause(false);
    const size_t resumed = mRig.FramesMixed();
    Frame();
    Frame();
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), resumed, 2 * kTickFrames, e.pcm, 2, played, 1.0, true), 0);
    EXPECT_TRUE(mSe.IsPlay(id));
    EXPECT_FALSE(mSe.IsPlay(queued));
}

TEST_F(SEBufferTest, LostBuffersAreDecodedAgainOnResume)
{
    const OggSound e = MakeOggSound(44100, 2, 44100);
    mRig.Put("SE", "LOOP.OGG", e.file);
    mRig.Put("SE", "GONE.OGG", e.file);
    mRig.Put("SE", "BROKEN.OGG", e.file);
    const int id = mSe.Read("LOOP");
    const int gone = mSe.Read("GONE");
    const int broken = mSe.Read("BROKEN");
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mSe.Play(id, 0, true));
    for (int n = 0; n < 4; ++n) Frame();
    const size_t played = mRig.FramesMixed() - start;

    mSe.SetPause(true);
    mRig.dsound.GetDevice()->SimulateBufferLoss();
    mRig.Remove("SE", "GONE.OGG");                 // cannot be read again: restored, silent
    mRig.Put("SE", "BROKEN.OGG", "OggS garbage");  // cannot be decoded again: the entry is dropped
    mSe.SetPause(false);
    const size_t resumed = mRig.FramesMixed();
    ASSERT_TRUE(mSe.Play(gone, 0, false));
    for (int n = 0; n < 3; ++n) Frame();
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), resumed, 3 * kTickFrames, e.pcm, 2, played, 1.0, true), 0);
    EXPECT_TRUE(mSe.IsPlay(id));
    EXPECT_TRUE(mSe.IsPlay(gone));
    // The dropped entry keeps its name for its slot, but no read finds it any more.
    EXPECT_STREQ(mSe.GetName(broken), "BROKEN");
    EXPECT_EQ(mSe.Read("BROKEN"), 0);
    mSe.Free(broken);
    EXPECT_EQ(mSe.Read("BROKEN"), 0);

    // A new read of the effect shares the decoded entry.
    const int again = mSe.Read("loop");
    const size_t at = mRig.FramesMixed();
    mSe.Stop(id, 0);
    ASSERT_TRUE(mSe.Play(again, 0, false));
    Frame();
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), at, kTickFrames, e.pcm, 2, 0, 1.0), 0);
}

TEST_F(SEBufferTest, AutoFreeSlotsGoInTheFirstMoveAfterTheirEnd)
{
    mRig.Put("SE", "SHORT.OGG", MakeOggSound(44100, 2, 2000).file);  // 45 ms
    const int id = mSe.PlayAutoFree("SHORT", 0);
    ASSERT_GT(id, 0);
    Frame();
    EXPECT_TRUE(mSe.IsPlay(id));
    EXPECT_STREQ(mSe.GetName(id), "SHORT");
    Frame();  // the effect ends in this tick; the Move frees the slot
    EXPECT_FALSE(mSe.IsPlay(id));
    EXPECT_STREQ(mSe.GetName(id), "");
    EXPECT_EQ(mSe.Read("SHORT"), id);  // the lowest free slot again
}

TEST_F(SEBufferTest, SlotsRunOutAt256)
{
    mRig.Put("SE", "HIT.OGG", MakeOggSound(22050, 1, 2000).file);
    for (int i = 1; i <= CSEBuffer::kSlots; ++i) ASSERT_EQ(mSe.Read("HIT"), i);
    EXPECT_EQ(mSe.Read("HIT"), 0);
    mSe.Free(5);
    EXPECT_EQ(mSe.Read("HIT"), 5);
    // Ids outside 1..256 hold nothing.
    for (int id : {-1, 0, 257, 100000}) {
        EXPECT_FALSE(mSe.Play(id, 0, false));
        mSe.Stop(id, 100);
        mSe.Free(id);
        mSe.SkipFade(id);
        EXPECT_EQ(mSe.GetFadeMode(id), 0);
        EXPECT_STREQ(mSe.GetName(id), "");
    }
    EXPECT_FALSE(mSe.IsPlay(257));
}

TEST_F(SEBufferTest, MuteSilencesEveryPlayingSlot)
{
    const OggSound e = MakeOggSound(44100, 2, 44100);
    mRig.Put("SE", "A.OGG", e.file);
    const int id = mSe.Read("A");
    ASSERT_TRUE(mSe.Play(id, 0, true));
    mSe.SetVolume(128);
    size_t at = mRig.FramesMixed();
    Frame();
    EXPECT_LE(MaxDeviation(mRig.Mixed(), at, kTickFrames, e.pcm, 2, 0, GainOfVolume(-1362)), 1);
    mSe.SetMute(true);
    at = mRig.FramesMixed();
    Frame();
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), at, kTickFrames, {}, 2, 0, 1.0), 0);
    EXPECT_TRUE(mSe.IsPlay(id));
}

TEST(SEBufferWithoutDevice, RefusesEverything)
{
    SoundRig rig;
    rig.Put("SE", "A.OGG", ogg_fixture::Encode(22050, 1, 2000));
    CSEBuffer se;
    ASSERT_TRUE(se.Initialize(nullptr, &rig.se));
    EXPECT_EQ(se.Read("A"), 0);
    EXPECT_EQ(se.PlayAutoFree("A", 0), 0);
    EXPECT_FALSE(se.Play(1, 0, false));
    EXPECT_FALSE(se.IsPlay(0));
    se.Move(30);
    se.SetPause(true);
    se.SetPause(false);

    CSEBuffer withDevice;
    ASSERT_TRUE(withDevice.Initialize(&rig.dsound, &rig.se));
    EXPECT_TRUE(withDevice.IsPlay(0));
}

}  // namespace
