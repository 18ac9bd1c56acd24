// Sound in the running game, headless, read back from the dump that `--dump-audio` writes: the
// music of a screen change (where it starts, its level), the system sounds of a question's buttons
// and keys, the SystemSE switch, the game's pause and the focus's, and a shut-down while music and
// a voice stream. Levels are checked against oggdec's decode of the files scaled by 10^(v / 2000),
// where v = -1362 (hundredths of a decibel) is the default volume setting 128.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "frame/App.h"
#include "frame/InputScript.h"
#include "frame/MainWindow.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "support/ConfFixture.h"
#include "support/MediaGame.h"
#include "support/SoundRig.h"

namespace {

// The default volume setting of music, effects and voices (128) in hundredths of a decibel.
constexpr int32_t kDefaultVolume = -1362;
constexpr size_t kRate = 44100;

constexpr uint64_t kNever = ~uint64_t{0};

// Runs frames until done() holds after one, at most limit of them; where the mix stood when that
// frame began, or kNever.
template <typename Done>
uint64_t FramesUntil(Done done, int limit = 200)
{
    for (int i = 0; i < limit; ++i) {
        const uint64_t start = media_game::MediaGameTest::Frame();
        if (done()) return start;
    }
    return kNever;
}

class SoundInTheGame : public media_game::MediaGameTest {
protected:
    void Prepare() override
    {
        mInstall.WriteFile("BGM/TRACK.OGG", mTrack.file);
        mInstall.WriteFile("VOICE/LINE0001.OGG", mVoice.file);
    }

    // A screen change to a new blank screen with music: played (fadeIn ms) unless it plays already.
    static void ChangeWithMusic(const char* music, uint32_t fadeIn = 0)
    {
        ScreenServices& services = GetMainWindow()->GetScreenServices();
        FlowBGMParam param;
        std::strncpy(param.name, music, sizeof param.name - 1);
        param.flags = FlowBGMParam::kPlay;
        param.fadeIn = fadeIn;
        OverlapParam effect;
        effect.type = kOverlapBlt;
        effect.timed.duration = 1;
        ASSERT_TRUE(services.flow->ChangeScreen(&effect, nullptr, &param,
                                                services.factory->Create(ScreenKind::Blank, services, nullptr), false));
    }

    OggSound mTrack = MakeOggSound(44100, 2, 2 * kRate);
    OggSound mVoice = MakeOggSound(22050, 1, 22050);
};

TEST_F(SoundInTheGame, AScreenChangeWithMusicPlaysItFromTheFrameItStarts)
{
    CMainWindow* w = GetMainWindow();
    CRootFlow* flow = w->GetRootFlow();
    Frames(3);  // the first screen comes in

    // Music that is not there: the change completes in silence.
    ChangeWithMusic("MISSING");
    EXPECT_NE(FramesUntil([&] { return !flow->IsChanging(); }, 20), kNever);
    EXPECT_FALSE(w->GetBGMBuffer()->IsPlay());
    Frames(5);

    ChangeWithMusic("track");
    const uint64_t start = FramesUntil([&] { return w->GetBGMBuffer()->IsPlay(); }, 20);
    ASSERT_NE(start, kNever);
    EXPECT_TRUE(w->GetBGMBuffer()->CheckPlaying("TRACK"));
    // 2.4 s of a 2 s track that loops.
    Frames(80);
    const uint64_t end = FramesMixed();
    ASSERT_GT(end - start, 2 * kRate + kRate / 5);

    const wav_file::Sound dump = EndAndReadDump();
    EXPECT_EQ(MaxDeviation(dump.samples, 0, start, {}, 2, 0, 1.0), 0) << "silence before the music";
    EXPECT_LE(MaxDeviation(dump.samples, start, end - start, mTrack.pcm, 2, 0, GainOfVolume(kDefaultVolume), true), 1)
        << "the track from its first sample at the default volume, looping";
}

// A question over a screen that asks it and returns when it is answered.
using conf_fixture::AskingScreen;

using conf_fixture::kCancelX;
using conf_fixture::kCancelY;
using conf_fixture::kH;
using conf_fixture::kOkX;
using conf_fixture::kOkY;
using conf_fixture::kW;
using conf_fixture::PutConfPictures;

// The three system sounds, each of its own kind: cancel 22050 Hz mono (resampled as it mixes),
// decide 44100 Hz stereo, cursor 44100 Hz mono, each shorter than the gaps between them below.
struct SystemSounds {
    OggSound cancel = MakeOggSound(22050, 1, 22050 / 5);
    OggSound decide = MakeOggSound(44100, 2, kRate / 5);
    OggSound cursor = MakeOggSound(44100, 1, kRate / 10);
};

class SystemSoundsInTheGame : public media_game::MediaGameTest, public testing::WithParamInterface<bool> {
protected:
    void Prepare() override
    {
        PutConfPictures(mInstall);
        mInstall.WriteFile("SE/SYS_CANCEL.OGG", mSounds.cancel.file);
        mInstall.WriteFile("SE/SYS_DECIDE.OGG", mSounds.decide.file);
        mInstall.WriteFile("SE/sys_cursor.ogg", mSounds.cursor.file);
        mInstall.WriteFile("Novel.ini", std::string("[System]\nSystemSE=") + (GetParam() ? "1" : "0") + "\n");
    }

    // The reference of system sound index at the mix rate, and its channels.
    std::pair<std::vector<int16_t>, int> Reference(int index) const
    {
        if (index == 0) return {DoubleRate(mSounds.cancel.pcm), 1};
        if (index == 1) return {mSounds.decide.pcm, 2};
        return {mSounds.cursor.pcm, 1};
    }

    SystemSounds mSounds;
};

TEST_P(SystemSoundsInTheGame, TheQuestionsButtonsAndKeysPlayTheSystemSounds)
{
    const bool systemSE = GetParam();
    CMainWindow* w = GetMainWindow();
    ScreenServices& services = w->GetScreenServices();
    CRootFlow* flow = services.flow;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w->GetSystemSoundId(i) != 0, systemSE) << "system sound " << i;
    Frames(3);
    auto owned = std::make_unique<AskingScreen>(services);
    AskingScreen* asking = owned.get();
    OverlapParam cut;
    cut.type = kOverlapBlt;
    cut.timed.duration = 1;
    ASSERT_TRUE(flow->ChangeScreen(&cut, nullptr, nullptr, std::move(owned), false));
    Frames(3);

    // What the player does once the question has come in, frames counted from then; and the
    // system sounds that start, in order.
    struct Case {
        const char* what;
        const char* script;
        std::vector<int> sounds;
    };
    const Case cases[] = {
        {"the pointer on OK, then Escape", "2 mouse 260 300\n10 tap ESCAPE\n", {2, 0}},
        {"a click on OK", "2 mouse 270 305\n10 tap LBUTTON\n", {2, 1}},
        {"a click on Cancel", "2 mouse 440 300\n10 tap LBUTTON\n", {2, 0}},
        {"Escape, the pointer elsewhere", "2 mouse 20 20\n10 tap ESCAPE\n", {0}},
    };
    struct Start {
        int index;
        uint64_t at;
    };
    std::vector<Start> starts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfScreenParam p;
        p.mode = 0;
        p.answer = asking;
        p.kind = 3;
        OverlapParam fade;
        fade.type = kOverlapFade;
        fade.timed.duration = 90;
        ASSERT_TRUE(flow->ChangeScreen(&fade, nullptr, nullptr,
                                       services.factory->Create(ScreenKind::Confirmation, services, asking, p), true));
        ASSERT_NE(FramesUntil([&] { return !flow->IsChanging(); }, 20), kNever);

        // The script's frames are the input's polls from now on.
        std::string text;
        const uint32_t now = GameInstall::Input().FramesRead();
        for (const char* line = c.script; *line;) {
            const char* end = std::strchr(line, '\n');
            unsigned frame = 0;
            char rest[64] = {};
            ASSERT_EQ(std::sscanf(line, "%u %63[^\n]", &frame, rest), 2);
            text += std::to_string(now + frame) + " " + rest + "\n";
            line = end + 1;
        }
        CInputScript script;
        ASSERT_TRUE(script.Parse(text)) << script.GetError();
        GameInstall::Input().Load(script.GetEvents());

        const size_t before = asking->answers.size();
        std::vector<int> heard;
        bool playing[3] = {};
        for (int frame = 0; frame < 30; ++frame) {
            const uint64_t frameStart = Frame();
            for (int i = 0; i < 3; ++i) {
                const int id = w->GetSystemSoundId(i);
                const bool now = id > 0 && w->GetSEBuffer()->IsPlay(id);
                if (now && !playing[i]) {
                    heard.push_back(i);
                    starts.push_back({i, frameStart});
                }
                playing[i] = now;
            }
        }
        EXPECT_EQ(asking->answers.size(), before + 1) << "the question was answered";
        EXPECT_EQ(flow->GetCurrentScreen(), asking);
        EXPECT_EQ(heard, systemSE ? c.sounds : std::vector<int>{});
    }
    const uint64_t end = FramesMixed();

    const wav_file::Sound dump = EndAndReadDump();
    if (!systemSE) {
        EXPECT_EQ(MaxDeviation(dump.samples, 0, end, {}, 2, 0, 1.0), 0) << "nothing was heard";
        return;
    }
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(MaxDeviation(dump.samples, 0, starts[0].at, {}, 2, 0, 1.0), 0) << "silence before the first sound";
    for (size_t k = 0; k < starts.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "sound " << k << ", system sound " << starts[k].index);
        const auto [ref, channels] = Reference(starts[k].index);
        const uint64_t next = k + 1 < starts.size() ? starts[k + 1].at : end;
        ASSERT_GE(next - starts[k].at, ref.size() / static_cast<size_t>(channels)) << "the sounds overlap";
        // The effect whole from its start at the default volume, then silence until the next.
        EXPECT_LE(MaxDeviation(dump.samples, starts[k].at, next - starts[k].at, ref, channels, 0,
                               GainOfVolume(kDefaultVolume)),
                  2);
    }
}

INSTANTIATE_TEST_SUITE_P(SystemSE, SystemSoundsInTheGame, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// The game's pause (the close question) and the focus's both stop the music where it is and play
// it on from there; with NonePause the focus leaves it playing.
class PauseInTheGame : public media_game::MediaGameTest, public testing::WithParamInterface<bool> {
protected:
    void Prepare() override
    {
        mInstall.WriteFile("BGM/TRACK.OGG", mTrack.file);
        mInstall.WriteFile("Novel.ini", std::string("[System]\nNonePause=") + (GetParam() ? "1" : "0") + "\n");
    }
    OggSound mTrack = MakeOggSound(44100, 2, 3 * kRate);
};

TEST_P(PauseInTheGame, PausesStopTheMusicWhereItIs)
{
    const bool nonePause = GetParam();
    CMainWindow* w = GetMainWindow();
    CBGMBuffer* music = w->GetBGMBuffer();
    // The window system gives the shown window the focus.
    w->SendMsg(platform::msg::ActivateApp, 1, 0);
    w->SendMsg(platform::msg::Activate, platform::ActiveOn, 0);
    Frames(3);
    ASSERT_TRUE(music->Read("TRACK"));
    ASSERT_TRUE(music->Play(0, true));
    const uint64_t start = FramesMixed();
    Frames(10);

    // The game's pause, as around the close question: 300 ms in which nothing moves.
    const uint64_t paused = FramesMixed();
    w->PauseGame(true);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Pass());
    w->PauseGame(false);
    const uint64_t resumed = FramesMixed();
    Frames(10);

    // The window loses the focus for 10 frames, then gets it back.
    const uint64_t away = FramesMixed();
    w->SendMsg(platform::msg::Activate, platform::ActiveNone, 0);
    Frames(10);
    const uint64_t back = FramesMixed();
    w->SendMsg(platform::msg::Activate, platform::ActiveOn, 0);
    Frames(10);
    const uint64_t end = FramesMixed();

    const wav_file::Sound dump = EndAndReadDump();
    const double gain = GainOfVolume(kDefaultVolume);
    ASSERT_EQ(resumed - paused, 300 * kRate / 1000);
    ASSERT_EQ(back - away, 300 * kRate / 1000);
    // Music up to the pause, silence in it, then on from where it stopped.
    EXPECT_LE(MaxDeviation(dump.samples, start, paused - start, mTrack.pcm, 2, 0, gain), 1);
    EXPECT_EQ(MaxDeviation(dump.samples, paused, resumed - paused, {}, 2, 0, 1.0), 0);
    size_t played = paused - start;
    EXPECT_LE(MaxDeviation(dump.samples, resumed, away - resumed, mTrack.pcm, 2, played, gain), 1);
    played += away - resumed;
    if (nonePause) {
        // The focus changes nothing: the music plays straight on.
        EXPECT_LE(MaxDeviation(dump.samples, away, end - away, mTrack.pcm, 2, played, gain), 1);
    } else {
        EXPECT_EQ(MaxDeviation(dump.samples, away, back - away, {}, 2, 0, 1.0), 0);
        EXPECT_LE(MaxDeviation(dump.samples, back, end - back, mTrack.pcm, 2, played, gain), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(NonePause, PauseInTheGame, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// With BGMSmallVolume the music sinks to half its volume setting (128 to 64) while a message's
// voice plays, within four frames; without it the music stays as it is.
class SmallVolumeInTheGame : public media_game::MediaGameTest, public testing::WithParamInterface<bool> {
protected:
    void Prepare() override
    {
        mInstall.WriteFile("BGM/TRACK.OGG", mTrack.file);
        mInstall.WriteFile("Novel.ini", std::string("[System]\nBGMSmallVolume=") + (GetParam() ? "1" : "0") + "\n");
    }
    OggSound mTrack = MakeOggSound(44100, 2, 3 * kRate);
};

TEST_P(SmallVolumeInTheGame, TheMusicSinksUnderAVoiceOnlyWhenAsked)
{
    const bool small = GetParam();
    CMainWindow* w = GetMainWindow();
    EXPECT_EQ(w->GetBGMSmallVolume(), small);
    CBGMBuffer* music = w->GetBGMBuffer();
    Frames(3);
    ASSERT_TRUE(music->Read("TRACK"));
    ASSERT_TRUE(music->Play(0, true));
    const uint64_t start = FramesMixed();
    Frames(10);
    music->SetVoicePlaying(true);
    const uint64_t voice = FramesMixed();
    Frames(20);
    const uint64_t end = FramesMixed();

    const wav_file::Sound dump = EndAndReadDump();
    // Volume setting 64: floor(1000 ln(64 / 499)) - 1 hundredths of a decibel.
    const int32_t lowered = static_cast<int32_t>(std::floor(1000.0 * std::log(64.0 / 499.0))) - 1;
    const size_t settled = voice + 5 * 1323 - start;
    EXPECT_LE(MaxDeviation(dump.samples, start, voice - start, mTrack.pcm, 2, 0, GainOfVolume(kDefaultVolume)), 1);
    EXPECT_LE(MaxDeviation(dump.samples, start + settled, end - start - settled, mTrack.pcm, 2, settled,
                           GainOfVolume(small ? lowered : kDefaultVolume)),
              1);
}

INSTANTIATE_TEST_SUITE_P(BGMSmallVolume, SmallVolumeInTheGame, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// A close while music and a voice stream ends the game, each stream thread with it, without
// waiting on anything; the dump is complete.
TEST_F(SoundInTheGame, ShutDownWithMusicAndAVoicePlayingEndsPromptly)
{
    CMainWindow* w = GetMainWindow();
    Frames(3);
    ASSERT_TRUE(w->GetBGMBuffer()->Read("TRACK"));
    ASSERT_TRUE(w->GetBGMBuffer()->Play(0, true));
    ASSERT_TRUE(w->GetVoiceBuffer()->Read("LINE0001"));
    ASSERT_TRUE(w->GetVoiceBuffer()->Play(0, false));
    Frames(10);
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
    // The close is handled before the next frame, so nothing is mixed after this.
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
