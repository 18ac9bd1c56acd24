// The game in a real SDL window on a virtual X server (Xvfb): with a sound driver that cannot
// open it plays on silently without an error box (a scenario's sound commands and their waits
// too, and the close that follows does not hang on a stream thread), and a full-screen movie
// keeps the frame loop paced in both display modes, and as a scenario's MOVIE plays it (frames
// counted per second of the game's clock). Each case runs this test program again under
// xvfb-run, where the child test of the same name does the work with the SDL backend, the real
// clock and message boxes recorded instead of shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frame/App.h"
#include "frame/MainWindow.h"
#include "graphics/Overlap.h"
#include "media/VideoPlayer.h"
#include "platform/Services.h"
#include "scenario/SaveData.h"
#include "screens/DIBBaseScreen.h"
#include "screens/MovieScreenParam.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "support/GameInstall.h"
#include "support/MovieFixture.h"
#include "support/Process.h"
#include "support/SoundRig.h"
#include "support/SoundScenario.h"

namespace {

constexpr char kChildVariable[] = "PELORUS_XVFB_CHILD";

bool OnPath(const char* program)
{
    test_process::Command which;
    which.args = {"sh", "-c", std::string("command -v ") + program};
    return test_process::Run(which).exitCode == 0;
}

// Runs the child test (suite.name) under xvfb-run on a 24-bit screen large enough for window play.
test_process::Result RunChild(const std::string& test, const std::string& audioDriver)
{
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    EXPECT_GT(n, 0);
    test_process::Command cmd;
    cmd.args = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", self, "--gtest_filter=" + test};
    cmd.env = {{kChildVariable, "1"},
               {"SDL_AUDIODRIVER", audioDriver},
               // The X libraries keep caches until the process ends.
               {"ASAN_OPTIONS", "detect_leaks=0"}};
    return test_process::Run(cmd);
}

class GameOnAnXDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("xvfb-run") || !OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is missing (Debian packages xvfb, xauth)";
    }
    // The child ran its test and it passed (a skipped child would not say PASSED for one test).
    static void ExpectPassed(const test_process::Result& r)
    {
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out << r.err;
    }
};

TEST_F(GameOnAnXDisplay, ASoundOutputThatCannotOpenPlaysOnSilently)
{
    const test_process::Result r = RunChild("GameOnAnXDisplayChild.PlaysOnWithoutSoundOutput", "nonexistent");
    ExpectPassed(r);
    // One line says why, and nothing else about sound.
    const size_t line = r.err.find("sound: no audio output (");
    EXPECT_NE(line, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("sound:", line + 1), std::string::npos) << r.err;
}

TEST_F(GameOnAnXDisplay, AScenarioPlaysItsSoundsSilentlyWithoutSoundOutput)
{
    const test_process::Result r = RunChild("GameOnAnXDisplaySoundChild.RunsTheSoundScenario", "nonexistent");
    ExpectPassed(r);
    EXPECT_NE(r.err.find("sound: no audio output ("), std::string::npos) << r.err;
}

TEST_F(GameOnAnXDisplay, AMovieKeepsTheFrameLoopPacedInBothModes)
{
    // SDL's dummy driver: a real SDL sound output that plays in real time into nothing.
    ExpectPassed(RunChild("GameOnAnXDisplayChild.PlaysAMoviePaced", "dummy"));
}

TEST_F(GameOnAnXDisplay, AScenariosMovieKeepsTheFrameLoopPaced)
{
    ExpectPassed(RunChild("GameOnAnXDisplayMovieChild.PlaysTheScenariosMoviePaced", "dummy"));
}

// The children: a game over a test install, on the SDL backend that xvfb-run's display allows.
class GameOnAnXDisplayChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by GameOnAnXDisplay under xvfb-run";
        mInstall = std::make_unique<GameInstall>();
        mInstall->WriteFile("BGM/TRACK.OGG", MakeOggSound(44100, 2, 44100).file);
        mInstall->WriteFile("DATA/OPENING.MPG", movie_fixture::MovieBytes("flat_320x240_audio.mpg"));
        Prepare();
        platform::Uninstall();
        platform::Services services;
        std::string error;
        ASSERT_TRUE(platform::MakeSdlServices(services, error)) << error;
        auto dialogs = std::make_unique<platform::RecordingDialogs>();
        mDialogs = dialogs.get();
        services.dialogs = std::move(dialogs);
        platform::Install(std::move(services));
        // The install's first scenario, which waits for ever, in the title's place.
        SetStartScenario("START");
        ASSERT_TRUE(InitApp());
    }
    // What a child writes into the install before the game starts.
    virtual void Prepare() {}
    void TearDown() override
    {
        if (!mInstall) return;
        ReleaseApp();
        SetStartScenario("");
        mInstall.reset();
    }

    // One pass of the message loop; false after the quit.
    static bool Pass()
    {
        platform::Message m;
        if (platform::Get().events->Peek(m)) {
            if (m.id == platform::msg::Quit) return false;
            if (GetMainWindow()) GetMainWindow()->SendMsg(m.id, m.wParam, m.lParam);
        }
        if (GetMainWindow()) GetMainWindow()->OnIdle();
        return true;
    }
    static void Frames(int n)
    {
        const uint32_t until = GetMainWindow()->GetFramesRun() + static_cast<uint32_t>(n);
        while (GetMainWindow()->GetFramesRun() < until) ASSERT_TRUE(Pass());
    }
    // Closes as the player does; the recorded question answers yes.
    static void Close()
    {
        platform::Get().events->Post(platform::msg::Close);
        for (int i = 0; i < 1000 && Pass(); ++i) {}
    }

    std::unique_ptr<GameInstall> mInstall;
    platform::RecordingDialogs* mDialogs = nullptr;
};

TEST_F(GameOnAnXDisplayChild, PlaysOnWithoutSoundOutput)
{
    CMainWindow* w = GetMainWindow();
    ASSERT_NE(w->GetDSound(), nullptr);
    EXPECT_EQ(w->GetDSound()->GetDevice()->Name(), "null");
    EXPECT_FALSE(w->GetDSound()->GetFallbackReason().empty());
    Frames(3);
    // The music loads and plays, silently.
    ASSERT_TRUE(w->GetBGMBuffer()->Read("TRACK"));
    ASSERT_TRUE(w->GetBGMBuffer()->Play(0, true));
    Frames(30);
    EXPECT_TRUE(w->GetBGMBuffer()->IsPlay());
    EXPECT_TRUE(w->GetBGMBuffer()->CheckPlaying("TRACK"));
    Close();
    ASSERT_EQ(mDialogs->Records().size(), 1u);
    EXPECT_EQ(mDialogs->Records()[0].buttons, platform::BoxButtons::YesNo) << "only the close question";
}

TEST_F(GameOnAnXDisplayChild, PlaysAMoviePaced)
{
    CMainWindow* w = GetMainWindow();
    ScreenServices& services = w->GetScreenServices();
    CRootFlow* flow = services.flow;
    CVideoPlayer* player = w->GetVideoPlayer();
    platform::Clock& clock = *platform::Get().clock;
    EXPECT_EQ(w->GetDSound()->GetDevice()->Name(), "sdl:dummy");
    Frames(3);
    CDIBBaseScreen* below = flow->GetCurrentScreen();
    for (bool imageMode : {true, false}) {
        SCOPED_TRACE(imageMode ? "image mode" : "window mode");
        MovieScreenParam param;
        std::strcpy(param.file, "OPENING.MPG");
        param.imageMode = imageMode ? 1 : 0;
        OverlapParam cut;
        cut.type = kOverlapBlt;
        cut.timed.duration = 1;
        ASSERT_TRUE(flow->ChangeScreen(&cut, nullptr, nullptr,
                                       services.factory->Create(ScreenKind::Movie, services, below, param), true));
        for (int i = 0; i < 10 && !player->IsPlay(); ++i) Frames(1);
        ASSERT_TRUE(player->IsPlay());
        const uint32_t frames0 = w->GetFramesRun();
        const uint32_t start = clock.NowMs();
        uint64_t passes = 0;
        while (player->IsPlay() && !player->IsFinished() && clock.NowMs() - start < 5000) {
            ASSERT_TRUE(Pass());
            ++passes;
        }
        EXPECT_TRUE(player->IsFinished());
        const uint32_t ms = clock.NowMs() - start;
        const uint32_t frames = w->GetFramesRun() - frames0;
        const double perSecond = 1000.0 * frames / std::max<uint32_t>(ms, 1);
        RecordProperty(imageMode ? "image_fps" : "window_fps", std::to_string(perSecond));
        // The movie lasts a second; the loop ran, at the movie's 25 pictures a second in image
        // mode, at most a frame each 30 ms in window mode, never spinning.
        EXPECT_GE(ms, 900u);
        EXPECT_GE(frames, 5u);
        EXPECT_LE(perSecond, imageMode ? 27.0 : 1000.0 / 30 + 0.5) << frames << " frames in " << ms << " ms";
        EXPECT_LE(passes, 4u * frames + 50) << "the message loop waits between frames";
        for (int i = 0; i < 300 && (flow->IsChanging() || flow->GetCurrentScreen() != below); ++i) Frames(1);
        ASSERT_EQ(flow->GetCurrentScreen(), below);
    }
    Close();
    EXPECT_EQ(mDialogs->Records().size(), 1u) << "no box but the close question";
}

// The first scenario plays the movie full screen with MOVIE (window mode), then goes on.
class GameOnAnXDisplayMovieChild : public GameOnAnXDisplayChild {
protected:
    void Prepare() override
    {
        mInstall->WriteScenario("START",
                                "MOVIE \"OPENING.MPG\", \"\", 0\n"
                                "MOV 10, 1\n"
                                "ATIMES -1\n"
                                "AWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
    }
};

TEST_F(GameOnAnXDisplayMovieChild, PlaysTheScenariosMoviePaced)
{
    CMainWindow* w = GetMainWindow();
    const CSaveData& game = *w->GetSaveData();
    CVideoPlayer* player = w->GetVideoPlayer();
    platform::Clock& clock = *platform::Get().clock;
    // The scenario fades to black before the movie screen starts the movie.
    for (int i = 0; i < 200 && !player->IsPlay(); ++i) Frames(1);
    ASSERT_TRUE(player->IsPlay());
    const uint32_t frames0 = w->GetFramesRun();
    const uint32_t start = clock.NowMs();
    uint64_t passes = 0;
    while (player->IsPlay() && !player->IsFinished() && clock.NowMs() - start < 5000) {
        ASSERT_TRUE(Pass());
        ++passes;
    }
    EXPECT_TRUE(player->IsFinished());
    const uint32_t ms = clock.NowMs() - start;
    const uint32_t frames = w->GetFramesRun() - frames0;
    const double perSecond = 1000.0 * frames / std::max<uint32_t>(ms, 1);
    RecordProperty("scenario_movie_fps", std::to_string(perSecond));
    EXPECT_GE(ms, 900u);
    EXPECT_GE(frames, 5u);
    EXPECT_LE(perSecond, 1000.0 / 30 + 0.5) << frames << " frames in " << ms << " ms";
    EXPECT_LE(passes, 4u * frames + 50) << "the message loop waits between frames";
    // The scenario goes on after the movie screen hands back.
    for (int i = 0; i < 300 && game.valList[10] != 1; ++i) Frames(1);
    EXPECT_EQ(game.valList[10], 1);
    Close();
    EXPECT_EQ(mDialogs->Records().size(), 1u) << "no box but the close question";
}

// The sound scenario as the first scenario, on the real clock.
class GameOnAnXDisplaySoundChild : public GameOnAnXDisplayChild {
protected:
    void Prepare() override { sound_scenario::Write(*mInstall, mFiles, "START"); }
    sound_scenario::Files mFiles;
};

TEST_F(GameOnAnXDisplaySoundChild, RunsTheSoundScenario)
{
    CMainWindow* w = GetMainWindow();
    EXPECT_EQ(w->GetDSound()->GetDevice()->Name(), "null");
    const CSaveData& game = *w->GetSaveData();
    // Every sound loads and plays, silently, and every wait ends as its sound does (about two
    // seconds of frames).
    bool music = false, voice = false;
    for (int i = 0; i < 600 && game.valList[sound_scenario::kDone] != 1; ++i) {
        Frames(1);
        music = music || w->GetBGMBuffer()->IsPlay();
        voice = voice || w->GetVoiceBuffer()->IsPlay();
    }
    EXPECT_EQ(game.valList[sound_scenario::kDone], 1) << "the scenario ran to its end";
    EXPECT_TRUE(music);
    EXPECT_TRUE(voice);
    EXPECT_EQ(game.valList[sound_scenario::kEffectStarts], 1);
    // A close while the effect's slot is still held.
    Close();
    ASSERT_EQ(mDialogs->Records().size(), 1u);
    EXPECT_EQ(mDialogs->Records()[0].buttons, platform::BoxButtons::YesNo) << "only the close question";
}

}  // namespace
