// The volume table every player looks volumes up in, the sound device the players share (also
// when the sound output cannot be opened), and the system sounds through the effect player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "media/DSound.h"
#include "media/SEBuffer.h"
#include "media/SystemSE.h"
#include "media/VolumeTable.h"
#include "platform/Clock.h"
#include "platform/headless/null_audio_device.h"
#include "support/OggFixture.h"
#include "support/SoundRig.h"

namespace {

TEST(VolumeTable, HoldsTheCheckValuesAndTheRuleBetweenThem)
{
    struct Case {
        int index;
        int32_t value;
    };
    const Case checks[] = {
        {0, -10000}, {499, 0},    {3, -5115},  {10, -3912}, {100, -1609}, {128, -1362},
        {250, -693}, {255, -673}, {400, -223}, {490, -20},  {497, -6},
    };
    for (const Case& c : checks) EXPECT_EQ(VolumeTable[c.index], c.value) << "entry " << c.index;
    // Four entries keep values of their own.
    const Case kept[] = {{1, -6224}, {2, -5526}, {146, -1231}, {498, -3}};
    for (const Case& c : kept) EXPECT_EQ(VolumeTable[c.index], c.value) << "entry " << c.index;
    // Every other step between silence and full volume: floor(1000 ln(i / 499)) - 1.
    for (int i = 3; i <= 497; ++i) {
        if (i == 146) continue;
        EXPECT_EQ(VolumeTable[i], static_cast<int32_t>(std::floor(1000.0 * std::log(i / 499.0))) - 1) << "entry " << i;
    }
    // Settings outside the table read as its ends.
    EXPECT_EQ(VolumeOf(-5), -10000);
    EXPECT_EQ(VolumeOf(500), 0);
    EXPECT_EQ(VolumeOf(128), -1362);
}

TEST(DSound, MakesSilentBuffersWithVolumeControlOnly)
{
    platform::DrivenClock clock;
    CDSound sound;
    ASSERT_TRUE(sound.Initialize(std::make_unique<platform::NullAudioDevice>(clock), clock, 44100, 2, 16));
    ASSERT_NE(sound.GetDevice(), nullptr);
    EXPECT_TRUE(sound.GetFallbackReason().empty());

    std::unique_ptr<platform::SoundBuffer> buffer;
    ASSERT_TRUE(sound.MakeSoundBuffer(buffer, {22050, 1, 16}, 4410));
    EXPECT_EQ(buffer->Size(), 4410u);
    EXPECT_EQ(buffer->SetVolume(-1362), platform::AudioResult::ok);
    platform::Event event;
    const platform::NotifyPosition at{100, std::shared_ptr<platform::Event>(&event, [](platform::Event*) {})};
    EXPECT_EQ(buffer->SetNotificationPositions({&at, 1}), platform::AudioResult::controlUnavailable);

    platform::LockedSpans spans;
    ASSERT_EQ(buffer->Lock(0, 0, spans, true), platform::AudioResult::ok);
    std::fill(spans.first.begin(), spans.first.end(), uint8_t{0x55});
    buffer->Unlock(spans);
    EXPECT_EQ(sound.SoundBufferFillZero(*buffer), platform::AudioResult::ok);
    ASSERT_EQ(buffer->Lock(0, 0, spans, true), platform::AudioResult::ok);
    EXPECT_TRUE(std::all_of(spans.first.begin(), spans.first.end(), [](uint8_t b) { return b == 0; }));
    buffer->Unlock(spans);

    // A lost buffer is not written.
    sound.GetDevice()->SimulateBufferLoss();
    EXPECT_EQ(sound.SoundBufferFillZero(*buffer), platform::AudioResult::bufferLost);

    EXPECT_FALSE(sound.MakeSoundBuffer(buffer, {22050, 7, 16}, 4410));
    EXPECT_EQ(buffer, nullptr);
    sound.Release();
    EXPECT_EQ(sound.GetDevice(), nullptr);

    // A request for another output format still opens; the device mixes in its own.
    ASSERT_TRUE(sound.Initialize(std::make_unique<platform::NullAudioDevice>(clock), clock, 22050, 1, 8));
    EXPECT_NE(sound.GetDevice(), nullptr);
    sound.Release();
    EXPECT_FALSE(sound.MakeSoundBuffer(buffer, {22050, 1, 16}, 4410));
}

// Without a sound output the game plays on: the null device stands in, keeping time, so effects
// still load, play and end.
TEST(DSound, ASoundOutputThatCannotOpenFallsBackToTheNullDevice)
{
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("SDL_AUDIODRIVER", "pelorus-no-such-driver", 1);
    platform::DrivenClock clock;
    CDSound sound;
    const bool ok = sound.Initialize(platform::AudioBackend::sdl, clock, 44100, 2, 16);
    if (saved) {
        setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    ASSERT_TRUE(ok);
    ASSERT_NE(sound.GetDevice(), nullptr);
    EXPECT_EQ(sound.GetDevice()->Name(), "null");
    EXPECT_FALSE(sound.GetFallbackReason().empty());

    archive_fixture::TempDir dir;
    ASSERT_TRUE(archive_fixture::MakeDir(dir.native() + "/SE"));
    ASSERT_TRUE(archive_fixture::WriteBytes(dir.native() + "/SE/HIT.OGG", ogg_fixture::Encode(22050, 1, 2205)));
    CFileJoin source;
    ASSERT_TRUE(source.Initialize(dir.engine().c_str(), "SE", ".OGG"));
    CSEBuffer se;
    ASSERT_TRUE(se.Initialize(&sound, &source));
    const int id = se.Read("HIT");
    ASSERT_GT(id, 0);
    ASSERT_TRUE(se.Play(id, 0, false));
    clock.Advance(60);
    sound.Pump();
    se.Move(60);
    EXPECT_TRUE(se.IsPlay(id));
    clock.Advance(60);  // the 100 ms effect has ended
    sound.Pump();
    se.Move(60);
    EXPECT_FALSE(se.IsPlay(id));
}

TEST(SystemSE, PlaysTheThreeSoundsThroughTheEffectPlayer)
{
    SoundRig rig;
    const OggSound decide = MakeOggSound(44100, 2, 4410);
    rig.Put("SE", "DECIDE.OGG", decide.file);
    CSEBuffer se;
    ASSERT_TRUE(se.Initialize(&rig.dsound, &rig.se));
    se.SetVolume(499);
    CSystemSE sys;
    const char* const names[CSystemSE::kCount] = {"", "DECIDE", "MISSING"};
    sys.Load(&se, names);
    EXPECT_EQ(sys.GetId(0), 0);
    EXPECT_GT(sys.GetId(1), 0);
    EXPECT_EQ(sys.GetId(2), 0);
    for (int index : {-1, 0, 2, 3}) sys.PlaySysSE(index);  // nothing to play
    rig.Pump(30);
    EXPECT_EQ(MaxDeviation(rig.Mixed(), 0, 1323, {}, 2, 0, 1.0), 0);
    const size_t start = rig.FramesMixed();
    sys.PlaySysSE(1);
    rig.Pump(30);
    sys.PlaySysSE(1);  // from its start again
    const size_t again = rig.FramesMixed();
    rig.Pump(120);
    const std::vector<int16_t> mix = rig.Mixed();
    EXPECT_EQ(MaxDeviation(mix, start, again - start, decide.pcm, 2, 0, 1.0), 0);
    EXPECT_EQ(MaxDeviation(mix, again, 4410, decide.pcm, 2, 0, 1.0), 0);
    const int id = sys.GetId(1);
    sys.Release();
    EXPECT_STREQ(se.GetName(id), "");
}

}  // namespace
