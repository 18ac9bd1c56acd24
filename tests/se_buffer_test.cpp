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
        ASSERT_TRUE(se.Initialize(&rig.dsound, &rig.se));
        se.SetVolume(499);  // full volume: the mix holds the samples themselves
    }
    // One frame as the game runs it: the device mixes the tick, then the player moves.
    void Frame(uint32_t ms = kTick)
    {
        rig.Pump(ms);
        se.Move(ms);
    }

    SoundRig rig;
    CSEBuffer se;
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
        rig.Put("SE", c.name, e.file);
        const int id = se.Read(c.name);
        ASSERT_GT(id, 0);
        const size_t start = rig.FramesMixed();
        ASSERT_TRUE(se.Play(id, 0, false));
        const size_t outFrames = c.rate == 44100 ? c.frames : 2 * c.frames;
        while (rig.FramesMixed() < start + outFrames + kTickFrames) Frame();
        EXPECT_FALSE(se.IsPlay(id));
        const std::vector<int16_t> mix = rig.Mixed();
        if (c.channels == 2) {
            EXPECT_EQ(MaxDeviation(mix, start, outFrames, e.pcm, 2, 0, 1.0), 0);
        } else {
            EXPECT_LE(MaxDeviation(mix, start, outFrames - 2, DoubleRate(e.pcm), 1, 0, 1.0), 1);
        }
        // Then silence.
        EXPECT_EQ(MaxDeviation(mix, start + outFrames, kTickFrames / 2, {}, 2, 0, 1.0), 0);
        se.Free(id);
    }
}

TEST_F(SEBufferTest, ReadsOfOneNameShareAnEntryUntilTheSweep)
{
    rig.Put("SE", "Hit.ogg", MakeOggSound(22050, 1, 2000).file);
    const int a = se.Read("HIT");
    const int b = se.Read("hit");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_STREQ(se.GetName(a), "HIT");
    EXPECT_STREQ(se.GetName(b), "HIT");  // the entry's name, as first read

    // The file is gone: further reads of the name are served by the entry.
    rig.Remove("SE", "Hit.ogg");
    se.Free(a);
    se.Free(b);
    se.Move(10000);
    se.Move(1);  // 10001 ms counted: the sweep runs in the next Move
    const int c = se.Read("Hit");
    EXPECT_GT(c, 0);
    se.Free(c);
    se.Move(0);
    EXPECT_EQ(se.Read("Hit"), 0);
}

TEST_F(SEBufferTest, NamesFoldAsciiLettersOnly)
{
    // "ア" is 83 41 and "ヂ" is 83 61: their second bytes differ by the ASCII case bit.
    rig.Put("SE", "ア.OGG", MakeOggSound(22050, 1, 2000).file);
    ASSERT_GT(se.Read("\x83\x41"), 0);
    EXPECT_EQ(se.Read("\x83\x61"), 0);
    EXPECT_GT(se.Read("\x83\x41.ogg"), 0);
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
        rig.Put("SE", std::string(c.name) + ".OGG", c.bytes);

        const int id = se.Read(c.name);
        EXPECT_EQ(id > 0, c.readable);
        se.Free(id);
    }
    EXPECT_EQ(se.Read("MISSING"), 0);
    EXPECT_EQ(se.PlayAutoFree("MISSING", 0), 0);
    // Names longer than an entry holds are refused rather than cut.
    const std::string longName(32, 'L');
    rig.Put("SE", longName + ".OGG", good);
    EXPECT_EQ(se.Read(longName.c_str()), 0);
    EXPECT_GT(se.Read(longName.substr(0, 27).c_str()), -1);
}

TEST_F(SEBufferTest, FadeInOf300MsEndsInTheEleventhMove)
{
    const OggSound e = MakeOggSound(44100, 2, 44100 * 2);
    rig.Put("SE", "LONG.OGG", e.file);
    const int id = se.Read("LONG");
    ASSERT_GT(id, 0);
    const size_t start = rig.FramesMixed();
    ASSERT_TRUE(se.Play(id, 300, false));
    // Levels after each Move: elapsed * 255 / 300 with elapsed 0, 30, ..., 300.
    const int levels[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
    int applied = 0;  // the level the next tick is mixed at
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(testing::Message() << "Move " << n);
        const size_t at = rig.FramesMixed();
        Frame();
        const double gain = GainOfVolume(VolumeOf(499 * applied / 255));
        EXPECT_LE(MaxDeviation(rig.Mixed(), at, kTickFrames, e.pcm, 2, at - start, gain), 1);
        if (n <= 11) applied = levels[n - 1];
        EXPECT_EQ(se.GetFadeMode(id), n < 11 ? 1 : 0);
    }
}

TEST_F(SEBufferTest, LoopedEffectFadesOutAndStops)
{
    const OggSound e = MakeOggSound(44100, 2, 10000);
    rig.Put("SE", "LOOP.OGG", e.file);
    const int id = se.Read("LOOP");
    const size_t start = rig.FramesMixed();
    ASSERT_TRUE(se.Play(id, 0, true));
    for (int n = 0; n < 20; ++n) Frame();  // far past its length
    EXPECT_TRUE(se.IsPlay(id));
    EXPECT_TRUE(se.IsLoop(id));
    EXPECT_EQ(MaxDeviation(rig.Mixed(), start, 20 * kTickFrames, e.pcm, 2, 0, 1.0, true), 0);

    se.Stop(id, 500);
    EXPECT_EQ(se.GetFadeMode(id), 2);
    // Level after Move n: 255 - elapsed * 255 / 500, elapsed 30 (n - 1) reaching 500 after Move
    // 17; Move 18 stops the buffer, Move 19 sees it stopped.
    int applied = 255;
    for (int n = 1; n <= 19; ++n) {
        SCOPED_TRACE(testing::Message() << "Move " << n);
        const size_t at = rig.FramesMixed();
        Frame();
        const double gain = GainOfVolume(VolumeOf(499 * applied / 255));
        EXPECT_LE(MaxDeviation(rig.Mixed(), at, kTickFrames, n <= 18 ? e.pcm : std::vector<int16_t>{}, 2, at - start,
                               gain, true),
                  1);
        const uint32_t elapsed = std::min<uint32_t>(30 * (n - 1), 500);
        applied = 255 - static_cast<int>(elapsed * 255 / 500);
        EXPECT_EQ(se.IsPlay(id), n < 19);
    }
    EXPECT_EQ(MaxDeviation(rig.Mixed(), rig.FramesMixed() - kTickFrames, kTickFrames, {}, 2, 0, 1.0), 0);
    EXPECT_EQ(se.GetFadeMode(id), 0);
}

TEST_F(SEBufferTest, PauseNestsAndResumesWhereItStopped)
{
    const OggSound e = MakeOggSound(44100, 2, 44100);
    rig.Put("SE", "LOOP.OGG", e.file);
    const int id = se.Read("LOOP");
    const int queued = se.Read("LOOP");
    const size_t start = rig.FramesMixed();
    ASSERT_TRUE(se.Play(id, 0, true));
    for (int n = 0; n < 5; ++n) Frame();
    const size_t played = rig.FramesMixed() - start;

    se.SetPause(true);
    se.SetPause(true);
    ASSERT_TRUE(se.Play(queued, 0, false));  // started while paused: it does not start at all
    Frame();
    se.SetPause(false);
    Frame();
    EXPECT_EQ(MaxDeviation(rig.Mixed(), start + played, 2 * kTickFrames, {}, 2, 0, 1.0), 0);
    EXPECT_TRUE(se.IsPlay(id));

    se.SetPause(false);
    const size_t resumed = rig.FramesMixed();
    Frame();
    Frame();
    EXPECT_EQ(MaxDeviation(rig.Mixed(), resumed, 2 * kTickFrames, e.pcm, 2, played, 1.0, true), 0);
    EXPECT_TRUE(se.IsPlay(id));
    EXPECT_FALSE(se.IsPlay(queued));
}

TEST_F(SEBufferTest, LostBuffersAreDecodedAgainOnResume)
{
    const OggSound e = MakeOggSound(44100, 2, 44100);
    rig.Put("SE", "LOOP.OGG", e.file);
    rig.Put("SE", "GONE.OGG", e.file);
    rig.Put("SE", "BROKEN.OGG", e.file);
    const int id = se.Read("LOOP");
    const int gone = se.Read("GONE");
    const int broken = se.Read("BROKEN");
    const size_t start = rig.FramesMixed();
    ASSERT_TRUE(se.Play(id, 0, true));
    for (int n = 0; n < 4; ++n) Frame();
    const size_t played = rig.FramesMixed() - start;

    se.SetPause(true);
    rig.dsound.GetDevice()->SimulateBufferLoss();
    rig.Remove("SE", "GONE.OGG");                 // cannot be read again: restored, silent
    rig.Put("SE", "BROKEN.OGG", "OggS garbage");  // cannot be decoded again: the entry is dropped
    se.SetPause(false);
    const size_t resumed = rig.FramesMixed();
    ASSERT_TRUE(se.Play(gone, 0, false));
    for (int n = 0; n < 3; ++n) Frame();
    EXPECT_EQ(MaxDeviation(rig.Mixed(), resumed, 3 * kTickFrames, e.pcm, 2, played, 1.0, true), 0);
    EXPECT_TRUE(se.IsPlay(id));
    EXPECT_TRUE(se.IsPlay(gone));
    // The dropped entry keeps its name for its slot, but no read finds it any more.
    EXPECT_STREQ(se.GetName(broken), "BROKEN");
    EXPECT_EQ(se.Read("BROKEN"), 0);
    se.Free(broken);
    EXPECT_EQ(se.Read("BROKEN"), 0);

    // A new read of the effect shares the decoded entry.
    const int again = se.Read("loop");
    const size_t at = rig.FramesMixed();
    se.Stop(id, 0);
    ASSERT_TRUE(se.Play(again, 0, false));
    Frame();
    EXPECT_EQ(MaxDeviation(rig.Mixed(), at, kTickFrames, e.pcm, 2, 0, 1.0), 0);
}

TEST_F(SEBufferTest, AutoFreeSlotsGoInTheFirstMoveAfterTheirEnd)
{
    rig.Put("SE", "SHORT.OGG", MakeOggSound(44100, 2, 2000).file);  // 45 ms
    const int id = se.PlayAutoFree("SHORT", 0);
    ASSERT_GT(id, 0);
    Frame();
    EXPECT_TRUE(se.IsPlay(id));
    EXPECT_STREQ(se.GetName(id), "SHORT");
    Frame();  // the effect ends in this tick; the Move frees the slot
    EXPECT_FALSE(se.IsPlay(id));
    EXPECT_STREQ(se.GetName(id), "");
    EXPECT_EQ(se.Read("SHORT"), id);  // the lowest free slot again
}

TEST_F(SEBufferTest, SlotsRunOutAt256)
{
    rig.Put("SE", "HIT.OGG", MakeOggSound(22050, 1, 2000).file);
    for (int i = 1; i <= CSEBuffer::kSlots; ++i) ASSERT_EQ(se.Read("HIT"), i);
    EXPECT_EQ(se.Read("HIT"), 0);
    se.Free(5);
    EXPECT_EQ(se.Read("HIT"), 5);
    // Ids outside 1..256 hold nothing.
    for (int id : {-1, 0, 257, 100000}) {
        EXPECT_FALSE(se.Play(id, 0, false));
        se.Stop(id, 100);
        se.Free(id);
        se.SkipFade(id);
        EXPECT_EQ(se.GetFadeMode(id), 0);
        EXPECT_STREQ(se.GetName(id), "");
    }
    EXPECT_FALSE(se.IsPlay(257));
}

TEST_F(SEBufferTest, MuteSilencesEveryPlayingSlot)
{
    const OggSound e = MakeOggSound(44100, 2, 44100);
    rig.Put("SE", "A.OGG", e.file);
    const int id = se.Read("A");
    ASSERT_TRUE(se.Play(id, 0, true));
    se.SetVolume(128);
    size_t at = rig.FramesMixed();
    Frame();
    EXPECT_LE(MaxDeviation(rig.Mixed(), at, kTickFrames, e.pcm, 2, 0, GainOfVolume(-1362)), 1);
    se.SetMute(true);
    at = rig.FramesMixed();
    Frame();
    EXPECT_EQ(MaxDeviation(rig.Mixed(), at, kTickFrames, {}, 2, 0, 1.0), 0);
    EXPECT_TRUE(se.IsPlay(id));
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
