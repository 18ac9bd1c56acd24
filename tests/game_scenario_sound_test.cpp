// A scenario's sound commands in the running game, headless, read back from the dump that
// `--dump-audio` writes: music started with a fade-in that the scenario waits for, a voice it waits
// for, an effect, a timed pause and a fade-out it waits for. Each sound must begin at the mix
// position of the frame in which its command ran, at the default volume (oggdec's decode scaled by
// 10^(v / 2000), v = -1362), mixed with what else plays, and every wait must last what the
// scenario asked for. The scenario's VOICEPLAY leaves the music where it is with BGMSmallVolume on
// or off: only a message's voice lowers it, as the last test here shows in the message window.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/App.h"
#include "frame/MainWindow.h"
#include "platform/KeyCodes.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "scenario/SaveData.h"
#include "support/MediaGame.h"
#include "support/SoundRig.h"
#include "support/SoundScenario.h"

namespace {

using namespace sound_scenario;

constexpr int32_t kDefaultVolume = -1362;
constexpr uint64_t kRate = 44100;
constexpr uint64_t kFrameSamples = kRate * 30 / 1000;

// Where a voice shorter than two seconds ends for its player.
constexpr uint32_t kVoiceEndsMs = 2000;

uint64_t Samples(uint32_t ms) { return kRate * ms / 1000; }

// One part of what the mix should hold: reference PCM at the mix rate (channels interleaved)
// from frame refAt, scaled by gain; looping at its end or silent past it.
struct Part {
    const std::vector<int16_t>* pcm;
    int channels;
    uint64_t refAt;
    double gain;
    bool loop;
};

// The largest difference between frames [at, at + frames) of the stereo mix and the sum of parts.
int MaxDeviationOfSum(const std::vector<int16_t>& mix, uint64_t at, uint64_t frames, const std::vector<Part>& parts)
{
    int worst = 0;
    for (uint64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const uint64_t m = 2 * (at + i) + static_cast<uint64_t>(c);
            if (m >= mix.size()) return 1 << 20;
            double want = 0;
            for (const Part& p : parts) {
                const uint64_t refFrames = p.pcm->size() / static_cast<uint64_t>(p.channels);
                uint64_t r = p.refAt + i;
                if (p.loop && refFrames) r %= refFrames;
                if (r < refFrames) want += (*p.pcm)[r * p.channels + (p.channels == 2 ? c : 0)] * p.gain;
            }
            const int d = static_cast<int>(std::lround(std::fabs(mix[m] - want)));
            if (d > worst) worst = d;
        }
    }
    return worst;
}

// Frames [at, at + frames) never louder than the reference at gain (a fade between silence and
// it), with some sound in them.
void ExpectWithinEnvelope(const std::vector<int16_t>& mix, uint64_t at, uint64_t frames,
                          const std::vector<int16_t>& ref, uint64_t refAt, double gain)
{
    const uint64_t refFrames = ref.size() / 2;
    int over = 0;
    int loudest = 0;
    for (uint64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const int got = std::abs(mix[2 * (at + i) + c]);
            const double bound = std::fabs(ref[2 * ((refAt + i) % refFrames) + c] * gain);
            if (got > bound + 2) ++over;
            if (got > loudest) loudest = got;
        }
    }
    EXPECT_EQ(over, 0) << "samples louder than the music at its full level";
    EXPECT_GT(loudest, 100) << "the fade is heard";
}

class ScenarioSoundInTheGame : public media_game::MediaGameTest, public testing::WithParamInterface<bool> {
protected:
    void Prepare() override
    {
        Write(mInstall, mFiles, "START");
        mInstall.WriteFile("Novel.ini", std::string("[System]\nBGMSmallVolume=") + (GetParam() ? "1" : "0") + "\n");
    }
    Files mFiles;
};

TEST_P(ScenarioSoundInTheGame, TheDumpHoldsEachSoundFromTheFrameItsCommandRan)
{
    CMainWindow* w = GetMainWindow();
    const CSaveData& game = *w->GetSaveData();
    // Where the mix stood at the start of the frame in which each marker was set.
    std::map<int32_t, uint64_t> at;
    for (int i = 0; i < 400 && !at.count(kDone); ++i) {
        const uint64_t start = Frame();
        for (int32_t marker : {kMusicStarts, kVoiceStarts, kEffectStarts, kMusicStops, kDone}) {
            if (game.valList[marker] == 1 && !at.count(marker)) at[marker] = start;
        }
    }
    ASSERT_EQ(at.size(), 5u) << "every command ran";
    Frames(10);
    const uint64_t end = FramesMixed();
    EXPECT_TRUE(GameInstall::Dialogs().Records().empty()) << "no error box";

    const uint64_t music = at[kMusicStarts], voice = at[kVoiceStarts], effect = at[kEffectStarts];
    const uint64_t stop = at[kMusicStops], done = at[kDone];
    const uint64_t voiceLength = mFiles.voice.pcm.size() * 2;  // at the mix rate
    const uint64_t effectLength = mFiles.effect.pcm.size();
    // The waits: the fade-in, the voice, the pause and the fade-out, each ended within three
    // frames (the effect a frame later: SEREAD ends one). The voice, shorter than two of its
    // player's one-second quarters, ends when its buffer stops at the end of the second quarter.
    EXPECT_GE(voice - music, Samples(kFadeInMs));
    EXPECT_LE(voice - music, Samples(kFadeInMs) + 3 * kFrameSamples);
    EXPECT_GE(effect - voice, Samples(kVoiceEndsMs));
    EXPECT_LE(effect - voice, Samples(kVoiceEndsMs) + 4 * kFrameSamples);
    EXPECT_GE(stop - effect, Samples(kPauseMs));
    EXPECT_LE(stop - effect, Samples(kPauseMs) + 3 * kFrameSamples);
    EXPECT_GE(done - stop, Samples(kFadeOutMs));
    EXPECT_LE(done - stop, Samples(kFadeOutMs) + 3 * kFrameSamples);

    const wav_file::Sound dump = EndAndReadDump();
    const double gain = GainOfVolume(kDefaultVolume);
    // The voice at the mix rate; its last frame leans half-way towards the silence after it in the
    // voice's buffer.
    std::vector<int16_t> voicePcm = DoubleRate(mFiles.voice.pcm);
    voicePcm.back() = static_cast<int16_t>(mFiles.voice.pcm.back() / 2);
    const Part track{&mFiles.track.pcm, 2, 0, gain, true};
    auto trackFrom = [&](uint64_t mixAt) {
        Part p = track;
        p.refAt = mixAt - music;
        return p;
    };
    EXPECT_EQ(MaxDeviationOfSum(dump.samples, 0, music, {}), 0) << "silence before the music";
    ExpectWithinEnvelope(dump.samples, music, voice - music, mFiles.track.pcm, 0, gain);
    EXPECT_LE(MaxDeviationOfSum(dump.samples, voice, voiceLength, {trackFrom(voice), {&voicePcm, 1, 0, gain, false}}),
              2)
        << "the voice over the music at its full level";
    EXPECT_LE(MaxDeviationOfSum(dump.samples, voice + voiceLength, effect - voice - voiceLength,
                                {trackFrom(voice + voiceLength)}),
              1)
        << "the music alone after the voice";
    EXPECT_LE(MaxDeviationOfSum(dump.samples, effect, stop - effect,
                                {trackFrom(effect), {&mFiles.effect.pcm, 1, 0, gain, false}}),
              2)
        << "the effect over the music, then the music alone";
    EXPECT_GE(stop - effect, effectLength);
    ExpectWithinEnvelope(dump.samples, stop, done - stop, mFiles.track.pcm, stop - music, gain);
    EXPECT_EQ(MaxDeviationOfSum(dump.samples, done, end - done, {}), 0) << "silence once the music has stopped";
}

INSTANTIATE_TEST_SUITE_P(BGMSmallVolume, ScenarioSoundInTheGame, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// Enter held through the scenario: nothing waits (the fades become 0, the voice is not played), so
// the music starts at its full level and stops at once, and the scenario ends within a few frames
// of each command.
class SkippedScenarioSoundInTheGame : public media_game::MediaGameTest {
protected:
    void Prepare() override
    {
        Write(mInstall, mFiles, "START");
        mInstall.WriteFile("Novel.ini", "[System]\nNoneEffect=1\n");
    }
    Files mFiles;
};

TEST_F(SkippedScenarioSoundInTheGame, SkippingShortensEveryWait)
{
    CMainWindow* w = GetMainWindow();
    const CSaveData& game = *w->GetSaveData();
    std::map<int32_t, uint64_t> at;
    bool voiceHeard = false;
    for (int i = 0; i < 400 && !at.count(kDone); ++i) {
        const uint64_t start = Frame();
        voiceHeard = voiceHeard || w->GetVoiceBuffer()->IsPlay();
        for (int32_t marker : {kMusicStarts, kVoiceStarts, kEffectStarts, kMusicStops, kDone}) {
            if (game.valList[marker] == 1 && !at.count(marker)) at[marker] = start;
        }
    }
    ASSERT_EQ(at.size(), 5u) << "every command ran";
    EXPECT_FALSE(voiceHeard) << "no voice is played while skipping";
    const uint64_t music = at[kMusicStarts];
    EXPECT_EQ(at[kVoiceStarts] - music, kFrameSamples) << "BGMPLAY does not wait";
    EXPECT_EQ(at[kEffectStarts] - at[kVoiceStarts], 2 * kFrameSamples) << "VOICEPLAY plays nothing, SEREAD a frame";
    // The timed pause is not a sound wait: it lasts what it asked for.
    EXPECT_EQ(at[kDone] - at[kMusicStops], kFrameSamples) << "BGMSTOP stops at once, without its wait";
    const uint64_t effect = at[kEffectStarts];
    const uint64_t stop = at[kMusicStops];
    Frames(5);
    const uint64_t end = FramesMixed();

    const wav_file::Sound dump = EndAndReadDump();
    const double gain = GainOfVolume(kDefaultVolume);
    EXPECT_LE(MaxDeviationOfSum(dump.samples, music, effect - music, {{&mFiles.track.pcm, 2, 0, gain, true}}), 1)
        << "the music at its full level from its first sample";
    EXPECT_LE(MaxDeviationOfSum(
                  dump.samples, effect, stop - effect,
                  {{&mFiles.track.pcm, 2, effect - music, gain, true}, {&mFiles.effect.pcm, 1, 0, gain, false}}),
              2);
    EXPECT_EQ(MaxDeviationOfSum(dump.samples, stop, end - stop, {}), 0) << "the music stopped at once";
}

// A close while the scenario waits for its voice over the music ends the game, each stream thread
// with it, without waiting on anything: the interpreter goes with its screen, the players after.
class ScenarioSoundShutDown : public media_game::MediaGameTest {
protected:
    void Prepare() override { Write(mInstall, mFiles, "START"); }
    Files mFiles;
};

TEST_F(ScenarioSoundShutDown, ACloseDuringTheVoicesWaitEndsPromptly)
{
    CMainWindow* w = GetMainWindow();
    const CSaveData& game = *w->GetSaveData();
    for (int i = 0; i < 100 && game.valList[kVoiceStarts] != 1; ++i) Frames(1);
    ASSERT_EQ(game.valList[kVoiceStarts], 1);
    Frames(5);
    ASSERT_TRUE(w->GetBGMBuffer()->IsPlay());
    ASSERT_TRUE(w->GetVoiceBuffer()->IsPlay());

    // A hang is reported as one, not left to the test's time limit.
    std::mutex lock;
    std::condition_variable doneChanged;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> l(lock);
        if (!doneChanged.wait_for(l, std::chrono::seconds(30), [&] { return done; })) {
            std::fprintf(stderr, "the game did not end: a stream thread hangs at shut-down\n");
            std::abort();
        }
    });
    const uint64_t mixed = FramesMixed();
    platform::Get().events->Post(platform::msg::Close);  // answered yes
    int passes = 0;
    while (Pass() && passes < 100) ++passes;
    EXPECT_LT(passes, 100) << "the close ended the message loop";
    EXPECT_EQ(w->GetBGMBuffer(), nullptr) << "the players went with the window";
    const wav_file::Sound dump = EndAndReadDump(static_cast<int64_t>(mixed));
    {
        std::lock_guard<std::mutex> l(lock);
        done = true;
    }
    doneChanged.notify_all();
    watchdog.join();
    EXPECT_EQ(dump.frames, mixed);
    ASSERT_EQ(GameInstall::Dialogs().Records().size(), 1u) << "only the close question";
}

}  // namespace

namespace {

// A message's voice over music: MESVPLAY before a MSG in the open message window. With
// BGMSmallVolume on, the music sinks to half its volume index (128 -> 64, -2055 as python3 computes
// floor(1000 ln(64 / 499)) - 1) within four frames of the voice's start and stays there until
// MESVSTOP clears the voice, then climbs back as fast; with it off the music never moves.
constexpr int32_t kLoweredVolume = -2055;
constexpr int kDuckFrames = 4;

enum MessageMarker : int32_t {
    kMessageMusicStarts = 10,  // BGMPLAY of list entry 0, looping, no fade, no wait
    kMessageVoiceStarts = 12,  // MESVPLAY of message 1 with "LINE0001", in the open window
    kMessageVoiceStops = 14,   // MESVSTOP after the message's click wait
};

const char kMessageVoiceScenario[] =
    "BGMLIST 0, \"TRACK\"\n"
    "MOV 10, 1\n"
    "BGMPLAY 0, 0, 1, 0\n"
    "MWO\n"
    "MOV 11, 1\n"
    "MOV 12, 1\n"
    "MESVPLAY 1, \"LINE0001\"\n"
    "MSG 1, 0, \"LINE0001\", \"あいう\"\n"
    "MOV 13, 1\n"
    "MOV 14, 1\n"
    "MESVSTOP\n"
    "ATIMES -1\n"
    "AWAIT 0, 1990, 1991, 1992, 1993, 1994\n";

class MessageVoiceInTheGame : public media_game::MediaGameTest, public testing::WithParamInterface<bool> {
protected:
    void Prepare() override
    {
        mInstall.WriteFile("BGM/TRACK.OGG", mFiles.track.file);
        mInstall.WriteFile("VOICE/LINE0001.OGG", mFiles.voice.file);
        mInstall.WriteScenario("START", kMessageVoiceScenario);
        mInstall.WriteFile("Novel.ini", std::string("[System]\nBGMSmallVolume=") + (GetParam() ? "1" : "0") + "\n");
    }
    Files mFiles;
};

// Where the music's level lies in frames [at, at + frames): every loud enough sample of what the
// mix holds beside the voice, as a share of the music at its reference level, between low and high.
void ExpectMusicGainBetween(const std::vector<int16_t>& mix, uint64_t at, uint64_t frames, const Part& music,
                            const Part& voice, double low, double high)
{
    int outside = 0, measured = 0;
    for (uint64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const std::vector<int16_t>& t = *music.pcm;
            const double m = t[2 * ((music.refAt + i) % (t.size() / 2)) + c];
            if (std::fabs(m) < 2000) continue;
            const uint64_t v = voice.refAt + i;
            const double rest = mix[2 * (at + i) + c] - (v < voice.pcm->size() ? (*voice.pcm)[v] * voice.gain : 0.0);
            const double share = rest / m;
            ++measured;
            if (share < low - 0.01 || share > high + 0.01) ++outside;
        }
    }
    EXPECT_GT(measured, 0);
    EXPECT_EQ(outside, 0) << "samples outside the music's levels";
}

TEST_P(MessageVoiceInTheGame, TheMusicSinksUnderTheVoiceOnlyWithTheSetting)
{
    const bool lowers = GetParam();
    CMainWindow* w = GetMainWindow();
    const CSaveData& game = *w->GetSaveData();
    platform::ScriptedInput& input = GameInstall::Input();
    std::map<int32_t, uint64_t> at;
    // The message's click wait is answered by Enter a second after the voice began (the voice has
    // ended by then).
    int voiceFrame = -1;
    for (int i = 0; i < 400 && !at.count(kMessageVoiceStops); ++i) {
        input.SetKey(platform::key::Return, voiceFrame >= 0 && i == voiceFrame + 33);
        const uint64_t start = Frame();
        for (int32_t marker : {kMessageMusicStarts, kMessageVoiceStarts, kMessageVoiceStops}) {
            if (game.valList[marker] == 1 && !at.count(marker)) at[marker] = start;
        }
        if (voiceFrame < 0 && at.count(kMessageVoiceStarts)) voiceFrame = i;
    }
    input.SetKey(platform::key::Return, false);
    ASSERT_EQ(at.size(), 3u) << "every command ran";
    EXPECT_EQ(game.valList[13], 1) << "the message ended by Enter";
    Frames(2 * kDuckFrames + 10);
    const uint64_t end = FramesMixed();
    EXPECT_TRUE(GameInstall::Dialogs().Records().empty()) << "no error box";

    const uint64_t music = at[kMessageMusicStarts], voice = at[kMessageVoiceStarts], stop = at[kMessageVoiceStops];
    const uint64_t voiceLength = mFiles.voice.pcm.size() * 2;  // at the mix rate
    const uint64_t duck = kDuckFrames * kFrameSamples;
    ASSERT_GT(voice - music, kFrameSamples) << "the window opened in between";
    ASSERT_GT(stop, voice + voiceLength + duck);

    const wav_file::Sound dump = EndAndReadDump();
    const double full = GainOfVolume(kDefaultVolume);
    const double lowered = lowers ? GainOfVolume(kLoweredVolume) : full;
    std::vector<int16_t> voicePcm = DoubleRate(mFiles.voice.pcm);
    voicePcm.back() = static_cast<int16_t>(mFiles.voice.pcm.back() / 2);
    auto trackFrom = [&](uint64_t mixAt, double gain) { return Part{&mFiles.track.pcm, 2, mixAt - music, gain, true}; };
    const Part voiceFromStart{&voicePcm, 1, 0, full, false};

    EXPECT_EQ(MaxDeviationOfSum(dump.samples, 0, music, {}), 0) << "silence before the music";
    EXPECT_LE(MaxDeviationOfSum(dump.samples, music, voice - music, {trackFrom(music, full)}), 1)
        << "the music alone at its level before the voice";
    // The voice from the frame of its command; the music sinking for the first frames.
    ExpectMusicGainBetween(dump.samples, voice, duck, trackFrom(voice, 1.0), voiceFromStart, lowered, full);
    Part voiceAfterDuck = voiceFromStart;
    voiceAfterDuck.refAt = duck;
    EXPECT_LE(MaxDeviationOfSum(dump.samples, voice + duck, voiceLength - duck,
                                {trackFrom(voice + duck, lowered), voiceAfterDuck}),
              2)
        << "the voice over the music " << (lowers ? "at half its volume" : "at its level");
    EXPECT_LE(MaxDeviationOfSum(dump.samples, voice + voiceLength, stop - voice - voiceLength,
                                {trackFrom(voice + voiceLength, lowered)}),
              1)
        << "the music stays where it was while the message holds its voice";
    const Part none{&voicePcm, 1, voicePcm.size(), 0.0, false};
    ExpectMusicGainBetween(dump.samples, stop, duck, trackFrom(stop, 1.0), none, lowered, full);
    EXPECT_LE(MaxDeviationOfSum(dump.samples, stop + duck, end - stop - duck, {trackFrom(stop + duck, full)}), 1)
        << "the music back at its level once MESVSTOP has cleared the voice";
}

INSTANTIATE_TEST_SUITE_P(BGMSmallVolume, MessageVoiceInTheGame, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
