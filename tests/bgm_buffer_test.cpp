// The music player on the null device and the driven clock: tracks stream through the eight-second
// buffer as oggdec decodes them, looped or once; reads, plays and stops in every order keep the
// decoder and the stream thread sound; fades, pause, lowering under voices and the cache behave as
// the game relies on.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "media/BGMBuffer.h"
#include "media/BGMFlowMusic.h"
#include "media/VolumeTable.h"
#include "support/OggFixture.h"
#include "support/SoundRig.h"

namespace {

constexpr uint32_t kTick = 30;
constexpr size_t kTickFrames = 1323;  // 30 ms at 44.1 kHz
constexpr size_t kRate = 44100;

std::vector<int16_t> Repeat(const std::vector<int16_t>& pcm, int times)
{
    std::vector<int16_t> out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

class BGMBufferTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mBgm.Initialize(&mRig.dsound, &mRig.bgm));
        mBgm.SetVolume(499);
        mBgm.SetSmallVolumeSetting([this] { return mSmallVolume; });
    }
    void Frame(uint32_t ms = kTick)
    {
        mRig.Pump(ms);
        mBgm.Move(ms);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }

    SoundRig mRig;
    bool mSmallVolume = false;
    CBGMBuffer mBgm;
};

TEST(BGMBufferNames, CmpFNameCutsAtTheDotAndFoldsAsciiLettersOnly)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"BGM01", "bgm01.ogg", true},
        {"BGM01", "BGM010", false},
        {"bgm01.OGG", "BGM01.wav", true},
        {"BGM01", "BGM0", false},
        {"a.b.c", "A", true},
        {"", ".ogg", true},
        {"\x83\x41", "\x83\x41.ogg", true},  // ア
        {"\x83\x41", "\x83\x61", false},     // ア and ヂ: trail bytes 41 and 61 are not letters
        {"\x95\x5C"
         "A",
         "\x95\x5C"
         "a",
         true},  // 表 then a letter that folds
        {"ABC", "abd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(CBGMBuffer::CmpFName(c.a, c.b), c.same);
        EXPECT_EQ(CBGMBuffer::CmpFName(c.b, c.a), c.same);
    }
}

TEST_F(BGMBufferTest, LoopedTracksStreamAsOggdecDecodesThem)
{
    // Longer than the buffer: every quarter is refilled, and the loop rewinds inside a refill.
    const OggSound track = MakeOggSound(44100, 2, 441000);
    mRig.Put("BGM", "LONG.OGG", track.file);
    ASSERT_TRUE(mBgm.Read("long"));
    EXPECT_STREQ(mBgm.GetName(), "long");
    ASSERT_TRUE(mBgm.Play(0, true));
    Frames(834);  // 25 s
    EXPECT_TRUE(mBgm.IsPlay());
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), 0, 25 * kRate, track.pcm, 2, 0, 1.0, true), 0);

    // Shorter than the buffer, at half the mix rate and mono.
    const OggSound shortTrack = MakeOggSound(22050, 1, 110250);
    mRig.Put("BGM", "SHORT.OGG", shortTrack.file);
    ASSERT_TRUE(mBgm.Read("SHORT.OGG"));
    EXPECT_STREQ(mBgm.GetName(), "SHORT");
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mBgm.Play(0, true));
    Frames(400);  // 12 s
    EXPECT_LE(MaxDeviation(mRig.Mixed(), start, 12 * kRate, DoubleRate(Repeat(shortTrack.pcm, 3)), 1, 0, 1.0), 1);
}

TEST_F(BGMBufferTest, OneShotPlaysOnceThenSilenceToTheEndOfTheBuffer)
{
    const OggSound track = MakeOggSound(44100, 2, 3 * 44100);
    mRig.Put("BGM", "ONCE.OGG", track.file);
    ASSERT_TRUE(mBgm.Read("ONCE"));
    ASSERT_TRUE(mBgm.Play(0, false));
    EXPECT_FALSE(mBgm.IsLoop());
    Frames(266);  // 7980 ms
    EXPECT_TRUE(mBgm.IsPlay());
    Frame();  // the buffer ends at 8000 ms
    EXPECT_FALSE(mBgm.IsPlay());
    const std::vector<int16_t> mix = mRig.Mixed();
    EXPECT_EQ(MaxDeviation(mix, 0, 3 * kRate, track.pcm, 2, 0, 1.0), 0);
    EXPECT_EQ(MaxDeviation(mix, 3 * kRate, 5 * kRate + 400, {}, 2, 0, 1.0), 0);

    // Ended by itself the track stays prepared and plays again.
    const size_t again = mRig.FramesMixed();
    ASSERT_TRUE(mBgm.Play(0, false));
    Frames(34);
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), again, kRate, track.pcm, 2, 0, 1.0), 0);
    Frames(240);
    EXPECT_FALSE(mBgm.IsPlay());
    // Ended by itself again, its decoder open: the next read closes it before the file goes.
    ASSERT_TRUE(mBgm.Read("ONCE"));
}

// Every order of read, play and stop: the decoder is closed once whenever it is open, and a play
// without a prepared track is refused.
TEST_F(BGMBufferTest, ReadPlayAndStopInEveryOrder)
{
    const OggSound a = MakeOggSound(44100, 2, 44100);
    const OggSound b = MakeOggSound(22050, 1, 30000);
    mRig.Put("BGM", "A.OGG", a.file);
    mRig.Put("BGM", "B.OGG", b.file);

    EXPECT_FALSE(mBgm.Play(0, true));  // nothing read yet
    ASSERT_TRUE(mBgm.Read("A"));
    mBgm.Stop(0);  // not playing: nothing to stop, the track stays prepared
    ASSERT_TRUE(mBgm.Play(0, false));
    Frames(40);                   // the one-second track has decoded to its end
    ASSERT_TRUE(mBgm.Read("B"));  // and its decoder is still open
    ASSERT_TRUE(mBgm.Play(0, true));
    Frames(5);
    mBgm.Stop(0);
    EXPECT_FALSE(mBgm.IsPlay());
    EXPECT_FALSE(mBgm.Play(0, true));  // a stop at once closed the decoder
    ASSERT_TRUE(mBgm.Read("B"));
    ASSERT_TRUE(mBgm.Read("A"));  // read over a prepared track
    EXPECT_FALSE(mBgm.Read("MISSING"));
    EXPECT_STREQ(mBgm.GetName(), "");
    EXPECT_FALSE(mBgm.Play(0, true));
    ASSERT_TRUE(mBgm.Read("A"));
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mBgm.Play(0, true));
    Frames(40);
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), start, 40 * kTickFrames, a.pcm, 2, 0, 1.0, true), 0);
}

TEST_F(BGMBufferTest, ReadingWhileATrackPlaysWaits100Ms)
{
    mRig.Put("BGM", "A.OGG", MakeOggSound(22050, 1, 30000).file);
    ASSERT_TRUE(mBgm.Read("A"));
    uint32_t before = mRig.clock.NowMs();
    ASSERT_TRUE(mBgm.Read("A"));  // stopped: no wait
    EXPECT_EQ(mRig.clock.NowMs() - before, 0u);
    ASSERT_TRUE(mBgm.Play(0, true));
    Frame();
    before = mRig.clock.NowMs();
    ASSERT_TRUE(mBgm.Read("A"));
    EXPECT_EQ(mRig.clock.NowMs() - before, 100u);
    EXPECT_FALSE(mBgm.IsPlay());
}

TEST_F(BGMBufferTest, DamagedFilesAreRefusedAndACorruptPageEndsTheTrack)
{
    const OggSound good = MakeOggSound(44100, 2, 44100 * 6);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"EMPTY", ""},
        {"ONE", "O"},
        {"TWO", "Og"},
        {"THREE", "Ogg"},
        {"GARBAGE", "OggS" + std::string(300, '\x01')},
        {"HEADERS", good.file.substr(0, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mRig.Put("BGM", std::string(c.name) + ".OGG", c.bytes);
        EXPECT_FALSE(mBgm.Read(c.name));
        EXPECT_FALSE(mBgm.Play(0, true));
        EXPECT_FALSE(mBgm.Cache(c.name) && mBgm.Read(c.name));
    }
    EXPECT_FALSE(mBgm.Read(std::string(256, 'N').c_str()));

    // A damaged page in the middle: the music up to it, then silence, and the track ends as a
    // one-shot even though it loops.
    std::vector<ogg_fixture::Page> pages;
    std::string corrupt = ogg_fixture::Encode(44100, 2, 44100 * 6, &pages);
    const ogg_fixture::Page& p = pages[pages.size() / 2];
    for (size_t i = p.offset + p.size - 40; i < p.offset + p.size; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    mRig.Put("BGM", "CORRUPT.OGG", corrupt);
    ASSERT_TRUE(mBgm.Read("CORRUPT"));
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mBgm.Play(0, true));
    int frames = 0;
    while (mBgm.IsPlay() && frames < 2000) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(mBgm.IsPlay());
    const std::vector<int16_t> mix = mRig.Mixed();
    const size_t good_frames = static_cast<size_t>(pages[pages.size() / 2 - 2].granule);
    EXPECT_EQ(MaxDeviation(mix, start, good_frames, good.pcm, 2, 0, 1.0), 0);
    // Past the damage only silence, up to the end of the buffer's last pass.
    EXPECT_EQ(MaxDeviation(mix, start + 6 * kRate, mRig.FramesMixed() - start - 6 * kRate, {}, 2, 0, 1.0), 0);
    EXPECT_FALSE(mBgm.Play(0, true));  // the decoder was closed at the damage
}

TEST_F(BGMBufferTest, FadeOutOf1000MsStopsInThe35thFrame)
{
    const OggSound track = MakeOggSound(44100, 2, 44100 * 2);
    mRig.Put("BGM", "A.OGG", track.file);
    ASSERT_TRUE(mBgm.Read("A"));
    ASSERT_TRUE(mBgm.Play(0, true));
    const size_t start = mRig.FramesMixed();
    mBgm.Stop(1000);
    EXPECT_EQ(mBgm.GetFadeMode(), 2);
    int applied = 499;
    for (int n = 1; n <= 35; ++n) {
        SCOPED_TRACE(testing::Message() << "frame " << n);
        const size_t at = mRig.FramesMixed();
        Frame();
        EXPECT_LE(MaxDeviation(mRig.Mixed(), at, kTickFrames, track.pcm, 2, at - start, GainOfVolume(VolumeOf(applied)),
                               true),
                  1);
        // The volume set in frame n: base - base * elapsed / 1000, elapsed 30 (n - 1) up to 1000.
        const int elapsed = std::min(30 * (n - 1), 1000);
        applied = 499 - 499 * elapsed / 1000;
        EXPECT_EQ(mBgm.IsPlay(), n < 35);
        EXPECT_EQ(mBgm.GetFadeMode(), n < 35 ? 2 : 0);
    }
}

TEST_F(BGMBufferTest, FadeInStartsSilentAndSkipFadeEndsIt)
{
    const OggSound track = MakeOggSound(44100, 2, 44100 * 2);
    mRig.Put("BGM", "A.OGG", track.file);
    ASSERT_TRUE(mBgm.Read("A"));
    ASSERT_TRUE(mBgm.Play(3000, true));
    EXPECT_EQ(mBgm.GetFadeMode(), 1);
    size_t at = mRig.FramesMixed();
    Frame();
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), at, kTickFrames, {}, 2, 0, 1.0), 0);
    Frames(3);
    mBgm.SkipFade();
    Frame();  // the fade ends here, at full volume
    EXPECT_EQ(mBgm.GetFadeMode(), 0);
    at = mRig.FramesMixed();
    Frame();
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), at, kTickFrames, track.pcm, 2, at, 1.0, true), 0);
}

TEST_F(BGMBufferTest, StopsWhilePausedAreAtOnce)
{
    mRig.Put("BGM", "A.OGG", MakeOggSound(22050, 1, 30000).file);
    for (uint32_t fade : {0u, 500u}) {
        SCOPED_TRACE(fade);
        ASSERT_TRUE(mBgm.Read("A"));
        ASSERT_TRUE(mBgm.Play(0, true));
        Frame();
        mBgm.SetPause(true);
        mBgm.Stop(fade);
        EXPECT_FALSE(mBgm.IsPlay());
        EXPECT_EQ(mBgm.GetFadeMode(), 0);
        mBgm.SetPause(false);
    }
}

TEST_F(BGMBufferTest, PauseNestsAndResumesWhereItStopped)
{
    const OggSound track = MakeOggSound(44100, 2, 44100 * 12);
    mRig.Put("BGM", "A.OGG", track.file);
    ASSERT_TRUE(mBgm.Read("A"));
    ASSERT_TRUE(mBgm.Play(0, true));
    Frames(100);  // 3 s
    const size_t played = mRig.FramesMixed();
    mBgm.SetPause(true);
    mBgm.SetPause(true);
    Frames(10);
    mBgm.SetPause(false);
    Frames(10);
    EXPECT_TRUE(mBgm.IsPlay());
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), played, 20 * kTickFrames, {}, 2, 0, 1.0), 0);
    mBgm.SetPause(false);
    const size_t resumed = mRig.FramesMixed();
    Frames(200);  // 6 s, across three refills
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), resumed, 6 * kRate, track.pcm, 2, played, 1.0, true), 0);
}

TEST_F(BGMBufferTest, ABufferLostWhilePausedPlaysOnFromTheDecoder)
{
    const OggSound track = MakeOggSound(44100, 2, 44100 * 20);
    mRig.Put("BGM", "A.OGG", track.file);
    ASSERT_TRUE(mBgm.Read("A"));
    ASSERT_TRUE(mBgm.Play(0, true));
    Frames(100);  // 3 s: the play filled 0-4 s, the refill at 2 s went on to 6 s
    mBgm.SetPause(true);
    mRig.dsound.GetDevice()->SimulateBufferLoss();
    Frames(3);
    mBgm.SetPause(false);
    const size_t resumed = mRig.FramesMixed();
    Frames(200);
    EXPECT_TRUE(mBgm.IsPlay());
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), resumed, 6 * kRate, track.pcm, 2, 6 * kRate, 1.0, true), 0);
}

TEST_F(BGMBufferTest, MusicSinksToHalfUnderAVoiceWithinFourFrames)
{
    const OggSound track = MakeOggSound(44100, 2, 44100 * 2);
    mRig.Put("BGM", "A.OGG", track.file);
    ASSERT_TRUE(mBgm.Read("A"));
    ASSERT_TRUE(mBgm.Play(0, true));
    mBgm.SetVolume(128);
    mSmallVolume = true;
    const size_t start = mRig.FramesMixed();
    // Volume indices set by each frame (volume - (volume / 2) * duck / 100, duck moving 30 a
    // frame, worked out with python3): down under the voice, then up again.
    const int down[] = {109, 90, 71, 64, 64};
    const int up[] = {84, 103, 122, 128, 128};
    int applied = 128;
    mBgm.SetVoicePlaying(true);
    for (int phase = 0; phase < 2; ++phase) {
        if (phase == 1) mBgm.SetVoicePlaying(false);
        for (int n = 0; n < 5; ++n) {
            SCOPED_TRACE(testing::Message() << (phase ? "up " : "down ") << n);
            const size_t at = mRig.FramesMixed();
            Frame();
            EXPECT_LE(MaxDeviation(mRig.Mixed(), at, kTickFrames, track.pcm, 2, at - start,
                                   GainOfVolume(VolumeOf(applied)), true),
                      1);
            applied = phase ? up[n] : down[n];
        }
    }
    // With the setting off the voice flag changes nothing.
    mSmallVolume = false;
    mBgm.SetVoicePlaying(true);
    Frame();
    const size_t at = mRig.FramesMixed();
    Frame();
    EXPECT_LE(MaxDeviation(mRig.Mixed(), at, kTickFrames, track.pcm, 2, at - start, GainOfVolume(VolumeOf(128)), true),
              1);
}

TEST_F(BGMBufferTest, MuteSilencesAndKeepsPlaying)
{
    mRig.Put("BGM", "A.OGG", MakeOggSound(44100, 2, 44100).file);
    ASSERT_TRUE(mBgm.Read("A"));
    ASSERT_TRUE(mBgm.Play(0, true));
    mBgm.SetMute(true);
    const size_t at = mRig.FramesMixed();
    Frames(3);
    EXPECT_TRUE(mBgm.IsPlay());
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), at, 3 * kTickFrames, {}, 2, 0, 1.0), 0);
    EXPECT_TRUE(mBgm.CheckPlaying("a.ogg"));
    EXPECT_FALSE(mBgm.CheckPlaying("B"));
}

TEST_F(BGMBufferTest, TheCacheServesTheNextReadOfItsName)
{
    const OggSound a = MakeOggSound(44100, 2, 44100);
    mRig.Put("BGM", "A.OGG", a.file);
    mRig.Put("BGM", "B.OGG", MakeOggSound(22050, 1, 20000).file);
    ASSERT_TRUE(mBgm.Cache("A"));
    mRig.Remove("BGM", "A.OGG");
    ASSERT_TRUE(mBgm.Read("a.ogg"));  // from the cache: the source no longer has it
    const size_t start = mRig.FramesMixed();
    ASSERT_TRUE(mBgm.Play(0, true));
    Frames(10);
    EXPECT_EQ(MaxDeviation(mRig.Mixed(), start, 10 * kTickFrames, a.pcm, 2, 0, 1.0, true), 0);
    EXPECT_FALSE(mBgm.Read("A"));  // the cache was emptied by the read

    mRig.Put("BGM", "A.OGG", a.file);
    ASSERT_TRUE(mBgm.Cache("A"));
    mRig.Remove("BGM", "A.OGG");
    ASSERT_TRUE(mBgm.Read("B"));  // another name: read from the source, the cache discarded
    EXPECT_FALSE(mBgm.Read("A"));
    EXPECT_FALSE(mBgm.Cache("A"));
}

TEST_F(BGMBufferTest, TheFlowAdapterServesAScreenChange)
{
    mRig.Put("BGM", "TITLE.OGG", MakeOggSound(22050, 1, 22050 * 3).file);
    CBGMFlowMusic flow(mBgm);
    IFlowMusic& music = flow;
    music.Cache("TITLE");
    EXPECT_FALSE(music.CheckPlaying("TITLE"));
    ASSERT_TRUE(music.Read("TITLE"));
    music.Play(1000, true);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(music.IsFading());
    EXPECT_TRUE(music.CheckPlaying("title.ogg"));
    music.SetFinishFade();
    Frame();
    Frame();
    EXPECT_FALSE(music.IsFading());
    music.Stop(300);
    EXPECT_TRUE(music.IsFading());
    Frames(12);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_FALSE(music.IsFading());
}

TEST(BGMBufferWithoutDevice, RefusesEverything)
{
    SoundRig rig;
    rig.Put("BGM", "A.OGG", ogg_fixture::Encode(22050, 1, 2000));
    CBGMBuffer bgm;
    ASSERT_TRUE(bgm.Initialize(nullptr, &rig.bgm));
    EXPECT_FALSE(bgm.Read("A"));
    EXPECT_FALSE(bgm.Play(0, true));
    bgm.Stop(0);
    bgm.SetPause(true);
    bgm.SetPause(false);
    bgm.Move(30);
    EXPECT_FALSE(bgm.IsPlay());
}

// Shut-down and stops while the stream thread is busy: the device mixes on another thread, as SDL
// does, so refills run at any moment against the player's stops, reads and release.
TEST(BGMBufferShutDown, NeverHangsOnTheStreamThread)
{
    SoundRig rig(false);
    rig.Put("BGM", "A.OGG", ogg_fixture::Encode(8000, 1, 8000 * 3));
    std::atomic<bool> done{false};
    std::thread mixer([&] {
        while (!done) rig.Pump(250);
    });
    for (int round = 0; round < 40; ++round) {
        CBGMBuffer bgm;
        ASSERT_TRUE(bgm.Initialize(&rig.dsound, &rig.bgm));
        for (int i = 0; i <= round % 4; ++i) {
            ASSERT_TRUE(bgm.Read("A"));
            ASSERT_TRUE(bgm.Play(0, round % 2 == 0));
            for (int k = 0; k < 50; ++k) bgm.Move(30);
        }
        if (round % 3 == 0) bgm.Stop(0);
    }
    done = true;
    mixer.join();
}

}  // namespace
