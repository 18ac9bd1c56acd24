// The movie screen over a screen that pushed it, with the real video player on the driven clock:
// each skip key, movies that are not skippable, the return through black with and without a
// music change, the picture kept for the return in both modes, a movie that cannot play, the
// volume from the options, the screen factory's movie kind, and a screen taken away mid-movie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/DIBImage.h"
#include "media/VideoOutput.h"
#include "media/VideoPlayer.h"
#include "platform/Clock.h"
#include "platform/headless/scripted_input.h"
#include "screens/DIBMovieScreen.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "support/FakeScreenServices.h"
#include "support/GameInstall.h"
#include "support/MovieFixture.h"

namespace {

// Not black in its lower 24 bits, so the fade test can tell this screen from the black between the
// two fades.
constexpr uint32_t kBelowColour = 0xFF204060u;

// The screen that pushes the movie, in a colour of its own.
class Below : public CDIBBaseScreen {
public:
    explicit Below(ScreenServices& services) : CDIBBaseScreen(services, nullptr) {}
    void Move() override {}
    void Update() override {}
    void Draw(CDIBImage* target) override { target->FillFull(kBelowColour); }
    void CopyImage(CDIBImage* target) override { target->FillFull(kBelowColour); }
};

// Counts the frames the player presents and ignores their contents.
class CountingOutput : public IVideoOutput {
public:
    void PresentVideoFrame(const CDIBImage&) override { ++shown; }
    int shown = 0;
};

// Records the music sequence's calls; the named music is taken to play at once.
class RecMusic : public IFlowMusic {
public:
    void Cache(const char* name) override { calls.push_back(std::string("cache ") + name); }
    void Stop(uint32_t fade) override { calls.push_back("stop " + std::to_string(fade)); }
    bool CheckPlaying(const char* name) override { return playing == name; }
    // Remembers the name without starting it. Only Play moves it to `playing`, so CheckPlaying
    // answers no until the whole sequence has run.
    bool Read(const char* name) override
    {
        calls.push_back(std::string("read ") + name);
        loaded = name;
        return true;
    }
    void Play(uint32_t fadeIn, bool loop) override
    {
        calls.push_back("play " + std::to_string(fadeIn) + (loop ? " loop" : ""));
        playing = loaded;
    }
    bool IsPlaying() override { return !playing.empty(); }
    bool IsFading() override { return false; }
    void SetFinishFade() override {}
    std::vector<std::string> calls;
    std::string playing;
    std::string loaded;
};

// Builds the parameters a movie screen is created with. The copies leave the last byte of each
// name as MovieScreenParam set it, so the names end properly if that byte starts out as zero.
MovieScreenParam Param(const char* file, bool imageMode, bool skippable, const char* music = "")
{
    MovieScreenParam p;
    std::strncpy(p.file, file, sizeof p.file - 1);
    p.imageMode = imageMode ? 1 : 0;
    p.skippable = skippable ? 1 : 0;
    std::strncpy(p.nextMusic, music, sizeof p.nextMusic - 1);
    return p;
}

// Runs the real player and the real flow over fake services. SetUp leaves the Below screen
// showing, Push puts a movie over it, and Frame then drives both until the flow is back at mBelow.
class MovieScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored in capitals while the tests ask for op.mpg, so the lookup has to ignore case.
        mFake.install.WriteFile("DATA/OP.MPG", movie_fixture::MovieBytes("flat_320x240.mpg"));
        mServices.sources = &mFake.sources;
        mServices.clock = &Clock();
        mServices.plainFolder = mFake.install.engine();
        mServices.errors = &mFake.errors;
        mServices.stepped = true;
        mPlayer = std::make_unique<CVideoPlayer>(mServices);
        ASSERT_TRUE(mPlayer->Initialize(&mOutput));
        mFake.services.video = mPlayer.get();
        mFake.factory.Register(ScreenKind::Movie, CDIBMovieScreen::Make);

        Clock().Advance(600);  // past the input's dead time
        ASSERT_TRUE(mFlow.Initialize());
        mFlow.SetMusic(&mMusic);
        OverlapParam cut = Cut();
        ASSERT_TRUE(mFlow.ChangeScreen(&cut, nullptr, nullptr, std::make_unique<Below>(mFake.services), false));
        // The new screen becomes the current one through the change, so the frames must run before
        // mBelow is taken.
        FinishChange();
        mBelow = mFlow.GetCurrentScreen();
    }
    // The flow lets go of its screens first, while the player they use still exists. The pointer
    // is then cleared, because mPlayer is destroyed before mFake, which would otherwise be left
    // holding a dead pointer.
    void TearDown() override
    {
        mFlow.Release();
        mFake.services.video = nullptr;
    }

    // The clock belongs to GameInstall and not to the fixture, so tests compare differences
    // between readings rather than absolute times.
    static platform::DrivenClock& Clock() { return GameInstall::Clock(); }
    static platform::ScriptedInput& Keys() { return GameInstall::Input(); }
    // A duration of 1 is shorter than a single 30 ms tick, so the change is over after a few
    // frames.
    static OverlapParam Cut()
    {
        OverlapParam p;
        p.type = 1;
        p.timed.duration = 1;
        return p;
    }

    // Pushes a movie screen over the one below, as the scenario's MOVIE command does (with a cut).
    CDIBBaseScreen* Push(const MovieScreenParam& param)
    {
        std::unique_ptr<CDIBBaseScreen> screen = mFake.factory.Create(ScreenKind::Movie, mFake.services, mBelow, param);
        EXPECT_TRUE(screen);
        // The plain pointer is kept because the flow takes ownership below. It is good only as
        // long as the flow keeps the screen, so it must not be used once the return has finished.
        CDIBBaseScreen* raw = screen.get();
        OverlapParam cut = Cut();
        EXPECT_TRUE(mFlow.ChangeScreen(&cut, nullptr, nullptr, std::move(screen), true));
        FinishChange();
        EXPECT_EQ(mFlow.GetCurrentScreen(), raw);
        return raw;
    }

    // One frame as the main window runs it; the frame period is waited out unless the movie paces.
    void Frame()
    {
        // While the player draws at the movie's own rate it keeps the time itself, and another 30
        // ms here would be counted on top.
        if (!mPlayer->DrawsAtMovieRate()) Clock().Advance(30);
        // Polled before the flow moves, so a key set just before Frame() reaches the screens
        // within that frame.
        mFake.input.Poll();
        mPlayer->Move(30);
        mFlow.Move();
        mFlow.Draw(mFake.backBuffer.GetImage());
        // Asked again after the moves, because either of them may have ended the movie in this
        // very frame.
        if (mPlayer->IsPlay()) mPlayer->Draw();
    }
    // The limit keeps a change that never ends from hanging the test; the checks on the current
    // screen then fail instead.
    int FinishChange(int limit = 1000)
    {
        int n = 0;
        while (mFlow.IsChanging() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
    // Frames until the movie screen has asked to return; how many it took.
    int UntilReturn(int limit = 1000)
    {
        // The screen's wish to return is seen as the flow starting a change, so this waits for the
        // opposite of what FinishChange waits for.
        int n = 0;
        while (!mFlow.IsChanging() && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }

    fake_services::FakeScreenServices mFake;
    // Refers into mFake, which must therefore be declared before it.
    CRootFlow& mFlow = mFake.flow;
    RecMusic mMusic;
    CountingOutput mOutput;
    VideoPlayerServices mServices;
    // Declared after the output and the services it was given, so it is destroyed before them.
    std::unique_ptr<CVideoPlayer> mPlayer;
    CDIBBaseScreen* mBelow = nullptr;
};

}  // namespace

// Tries every key against both kinds of movie. Return and Space must not skip even a skippable
// one, and no key may cut short a movie that is not skippable.
TEST_F(MovieScreenTest, EachSkipKeyEndsASkippableMovie)
{
    struct {
        const char* what;
        uint8_t key;
        bool skips;
    } cases[] = {
        {"left button", platform::key::LButton, true}, {"right button", platform::key::RButton, true},
        {"Escape", platform::key::Escape, true},       {"Ctrl", platform::key::Control, true},
        {"Return", platform::key::Return, false},      {"Space", platform::key::Space, false},
    };
    for (const auto& c : cases) {
        for (bool skippable : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (skippable ? ", skippable" : ", not skippable"));
            Push(Param("op.mpg", false, skippable));
            // Lets the movie get under way, so that the key meets it while it is playing.
            for (int i = 0; i < 5; ++i) Frame();
            ASSERT_TRUE(mPlayer->IsPlay());
            const uint32_t pressed = Clock().NowMs();
            Keys().SetKey(c.key, true);
            Frame();
            // The key is down for one frame only, and it must be up again before the next case
            // pushes its movie.
            Keys().SetKey(c.key, false);
            const int frames = UntilReturn();
            // The key is seen in the frame after its poll's Move began the step: two frames more.
            if (c.skips && skippable) {
                EXPECT_LE(frames, 2);
                EXPECT_LT(Clock().NowMs() - pressed, 200u);
            } else {
                // The movie lasts 1000 ms, and five frames at 40 ms take about 200 of them, so
                // some 800 are left when the key is pressed.
                EXPECT_GE(Clock().NowMs() - pressed, 800u) << "the movie ran to its end";
            }
            EXPECT_FALSE(mPlayer->IsPlay());
            EXPECT_FALSE(mPlayer->IsSetUp());
            FinishChange();
            EXPECT_EQ(mFlow.GetCurrentScreen(), mBelow);
        }
    }
}

TEST_F(MovieScreenTest, ReturnsThroughBlackWithTheMusicAskedFor)
{
    struct {
        const char* music;
        std::vector<std::string> calls;
    } cases[] = {
        {"", {}},
        {"M01", {"cache M01", "read M01", "play 1000 loop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.music);
        // The recorder is shared by the cases, so the calls of the one before have to go first.
        mMusic.calls.clear();
        Push(Param("op.mpg", false, true, c.music));
        Frame();
        Keys().SetKey(platform::key::Escape, true);
        Frame();
        Keys().SetKey(platform::key::Escape, false);
        UntilReturn();
        // Two fades of 1000 ms at ticks of 30: 34 frames each, the second from black.
        int frames = 0;
        bool black = false;
        while (mFlow.IsChanging() && frames < 200) {
            Frame();
            ++frames;
            // The mask drops the alpha, so black counts with any alpha. One pixel is enough, as
            // the screen below is a single flat colour.
            if ((mFake.backBuffer.GetImage()->GetPixels()[0] & 0x00FFFFFFu) == 0) black = true;
        }
        // 1000 / 30 rounds up to 34 frames, so the two fades make 68. The bounds allow a few
        // frames for starting and ending the change.
        EXPECT_GE(frames, 66);
        EXPECT_LE(frames, 72);
        EXPECT_TRUE(black);
        EXPECT_EQ(mFlow.GetCurrentScreen(), mBelow);
        // With no music named, the sequence must not be touched at all, not even to stop what is
        // playing.
        EXPECT_EQ(mMusic.calls, c.calls);
    }
}

// After the movie, CopyImage yields the picture the return fades from. In image mode that is the
// movie's last frame, number 24, with colour index 24 / 5 = 4; in window mode it is opaque black.
TEST_F(MovieScreenTest, ThePictureOfTheReturnIsTheLastFrameInImageMode)
{
    struct {
        bool imageMode;
        int colour;  // of the screen's picture after the movie; -1: black
    } cases[] = {{true, 4}, {false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.imageMode ? "image mode" : "window mode");
        CDIBBaseScreen* screen = Push(Param("op.mpg", c.imageMode, false));
        CDIBImage* back = mFake.backBuffer.GetImage();
        // A marker colour, laid down after the push has finished, so that anything drawn into the
        // back buffer during the movie would overwrite it.
        back->FillFull(0xFF123456u);
        Frame();
        int frames = 0;
        while (mPlayer->IsPlay() && frames < 100) {
            // Nothing goes into the back buffer while the movie plays.
            EXPECT_EQ(back->GetPixels()[0], 0xFF123456u);
            EXPECT_EQ(back->GetPixels()[800 * 600 - 1], 0xFF123456u);
            Frame();
            ++frames;
        }
        // The movie has 25 frames and each must have been presented at least once.
        EXPECT_GE(mOutput.shown, 25);
        CDIBImage picture;
        ASSERT_TRUE(picture.Create(800, 600));
        // Has to come before FinishChange, because the return takes the screen away and `screen`
        // would then point at nothing.
        screen->CopyImage(&picture);
        if (c.colour >= 0) {
            EXPECT_EQ(movie_fixture::ColourIndex(picture), c.colour);
        } else {
            EXPECT_TRUE(std::all_of(picture.GetPixels(), picture.GetPixels() + 800 * 600,
                                    [](uint32_t px) { return px == 0xFF000000u; }));
        }
        // Once the movie has stopped, the screen draws its picture.
        EXPECT_EQ(back->GetPixels()[0], picture.GetPixels()[0]);
        FinishChange();
        // The output outlives the case, so the count starts again for the next one.
        mOutput.shown = 0;
    }
}

// A missing file, a path leading out of its folder and an empty name must all end the same way.
// The screen goes back after one frame, and the music change still takes place as if the movie had
// been shown.
TEST_F(MovieScreenTest, AMovieThatCannotPlayReturnsInItsFirstFrame)
{
    for (const char* file : {"missing.mpg", "..\\op.mpg", ""}) {
        SCOPED_TRACE(file);
        mMusic.calls.clear();
        // The previous case left M02 as the playing music, and CheckPlaying would report it as
        // already running.
        mMusic.playing.clear();
        Push(Param(file, false, false, "M02"));
        Frame();
        EXPECT_TRUE(mFlow.IsChanging());
        EXPECT_FALSE(mPlayer->IsPlay());
        FinishChange();
        EXPECT_EQ(mFlow.GetCurrentScreen(), mBelow);
        EXPECT_EQ(mMusic.calls, (std::vector<std::string>{"cache M02", "read M02", "play 1000 loop"}));
    }
}

TEST_F(MovieScreenTest, TheMovieTakesTheMusicVolumeOfTheOptions)
{
    struct {
        uint8_t bgmOn;
        int32_t bgmVolume;
        int32_t expected;
    } cases[] = {{1, 200, 200}, {1, 0, 0}, {0, 200, 0}};
    // The third case shows that the switch wins: with the music off, a stored volume of 200 still
    // gives 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bgmOn) + " " + std::to_string(c.bgmVolume));
        // Set before the push, so that the screen finds these values when it starts the movie.
        mFake.game.ConfigData.bgmOn = c.bgmOn;
        mFake.game.ConfigData.bgmVolume = c.bgmVolume;
        Push(Param("op.mpg", false, true));
        Frame();
        EXPECT_EQ(mPlayer->GetVolume(), c.expected);
        // Skips the rest of the movie, so that the next case starts from the screen below again.
        Keys().SetKey(platform::key::Escape, true);
        Frame();
        Keys().SetKey(platform::key::Escape, false);
        UntilReturn();
        FinishChange();
    }
}

TEST_F(MovieScreenTest, TheFactoryMakesItOnlyWithItsParameters)
{
    EXPECT_TRUE(mFake.factory.Create(ScreenKind::Movie, mFake.services, mBelow, Param("op.mpg", true, true)));
    // The base parameters, and those of another screen kind in the next line, must give a null
    // screen rather than be read as movie parameters.
    EXPECT_FALSE(mFake.factory.Create(ScreenKind::Movie, mFake.services, mBelow, ScreenParam{}));
    EXPECT_FALSE(mFake.factory.Create(ScreenKind::Movie, mFake.services, mBelow, ConfScreenParam{}));
    auto screen = std::make_unique<CDIBMovieScreen>(mFake.services, mBelow);
    const int resets = mFake.clock.resets;
    MovieScreenParam long_names;
    // Both names are filled to their last byte and so have no terminator. Initialize must cut them
    // to 63 characters and a zero; otherwise strlen below would run on past the arrays.
    std::memset(long_names.file, 'a', sizeof long_names.file);
    std::memset(long_names.nextMusic, 'b', sizeof long_names.nextMusic);
    ASSERT_TRUE(screen->Initialize(&long_names));
    EXPECT_EQ(std::strlen(screen->GetParam().file), 63u);
    EXPECT_EQ(std::strlen(screen->GetParam().nextMusic), 63u);
    EXPECT_EQ(mFake.clock.resets, resets + 1);
}

TEST_F(MovieScreenTest, AScreenTakenAwayMidMovieTakesTheMovieWithIt)
{
    Push(Param("op.mpg", true, false));
    Frame();
    ASSERT_TRUE(mPlayer->IsPlay());
    // No frame runs after this, so Release itself has to stop the movie. It destroys the screens
    // too, so mBelow must not be used from here on, and TearDown calls it a second time.
    mFlow.Release();  // as the game does when it closes
    EXPECT_FALSE(mPlayer->IsPlay());
    EXPECT_FALSE(mPlayer->IsSetUp());
    // If this stayed true, Frame() would no longer advance the clock for whatever screen came
    // next.
    EXPECT_FALSE(mPlayer->DrawsAtMovieRate());
}
