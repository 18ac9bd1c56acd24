// A full-screen movie in the running game, headless: the movie screen made through the screen
// factory plays a fixture of flat colours with sound (tests/data/make_movies.sh), in image mode at
// the movie's rate and in window mode at the frame period, its frames reaching the window and the
// frame dump, its sound the sound dump; then the game returns to the screen below. Colours and
// samples come from the fixture's making and from ffmpeg's decode of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/App.h"
#include "frame/MainWindow.h"
#include "graphics/Overlap.h"
#include "graphics/SpriteCache.h"
#include "media/DIBMovie.h"
#include "media/VideoPlayer.h"
#include "platform/Services.h"
#include "platform/headless/headless_window.h"
#include "scenario/SaveData.h"
#include "screens/MovieScreenParam.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "support/ControlFixture.h"
#include "support/MediaGame.h"
#include "support/MovieFixture.h"
#include "support/Process.h"
#include "support/SoundRig.h"

namespace {

using movie_fixture::kColours;
using movie_fixture::kTolerance;

constexpr size_t kPicturePixels = 800 * 600;

// Which of the fixture's colours the pixels show, or -1.
int ColourOf(const uint32_t* pixels, size_t count)
{
    for (int c = 0; c < 5; ++c)
        if (movie_fixture::Deviation(pixels, count, kColours[c]) <= kTolerance) return c;
    return -1;
}

// The dumped frames first .. first + count - 1, as ffmpeg decodes the PNG files (shrunk by its
// nearest-pixel scaler: the pictures are flat), 40 x 30 pixels each.
std::vector<std::vector<uint32_t>> DecodeDumpedFrames(const std::string& dir, int first, int count)
{
    const std::string out = dir + "/decoded.bgra";
    test_process::Result r = test_process::Run(
        {{"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-start_number", std::to_string(first),
          "-i", dir + "/frame-%06d.png", "-frames:v", std::to_string(count), "-vf", "scale=40:30:flags=neighbor", "-f",
          "rawvideo", "-pix_fmt", "bgra", out},
         {},
         "",
         "",
         {}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = archive_fixture::ReadBytes(out);
    std::vector<std::vector<uint32_t>> frames;
    for (size_t at = 0; at + 40 * 30 * 4 <= bytes.size(); at += 40 * 30 * 4) {
        frames.emplace_back(40 * 30);
        std::memcpy(frames.back().data(), bytes.data() + at, 40 * 30 * 4);
    }
    return frames;
}

class MovieInTheGame : public media_game::MediaGameTest, public testing::WithParamInterface<bool> {
protected:
    void Prepare() override
    {
        mInstall.WriteFile("DATA/OPENING.MPG", movie_fixture::MovieBytes("flat_320x240_audio_tight.mpg"));
        GameInstall::Window().SetDumpFolder(mFrames.native());
    }
    archive_fixture::TempDir mFrames;
};

TEST_P(MovieInTheGame, PlaysInTheFrameLoopWithItsColoursAndItsSound)
{
    const bool imageMode = GetParam();
    CMainWindow* w = GetMainWindow();
    ScreenServices& services = w->GetScreenServices();
    CRootFlow* flow = services.flow;
    CVideoPlayer* player = w->GetVideoPlayer();
    platform::HeadlessWindow& window = GameInstall::Window();
    Frames(3);
    CDIBBaseScreen* below = flow->GetCurrentScreen();
    ASSERT_NE(below, nullptr);
    // The movie screen plays the movie at the music volume: full, so that its samples are the
    // movie's own.
    w->GetSaveData()->ConfigData.bgmVolume = 499;

    MovieScreenParam param;
    std::strcpy(param.file, "opening.mpg");
    param.imageMode = imageMode ? 1 : 0;
    OverlapParam cut;
    cut.type = kOverlapBlt;
    cut.timed.duration = 1;
    ASSERT_TRUE(flow->ChangeScreen(&cut, nullptr, nullptr,
                                   services.factory->Create(ScreenKind::Movie, services, below, param), true));

    // The frame in which the movie starts shows its first picture.
    uint64_t soundFrom = 0;
    for (int i = 0; i < 10 && !player->IsPlay(); ++i) soundFrom = Frame();
    ASSERT_TRUE(player->IsPlay());
    const uint32_t startMs = platform::Get().clock->NowMs();
    const int firstPresent = window.PresentCount();

    // Every frame while the movie plays on: the picture the window shows and the clock's time.
    struct Shown {
        uint32_t ms;
        int colour;
        int present;
    };
    std::vector<Shown> shown{{0, ColourOf(window.Frame().data(), kPicturePixels), firstPresent}};
    while (!player->IsFinished() && shown.size() < 200) {
        Frames(1);
        shown.push_back({platform::Get().clock->NowMs() - startMs, ColourOf(window.Frame().data(), kPicturePixels),
                         window.PresentCount()});
    }
    ASSERT_TRUE(player->IsFinished());
    const uint32_t movieMs = shown.back().ms;
    const size_t frames = shown.size();
    // Frames per second of the game's clock: the movie's 25 in image mode, at most 1000 / 30 in
    // window mode; the loop never spins.
    const double perSecond = 1000.0 * static_cast<double>(frames - 1) / movieMs;
    if (imageMode) {
        EXPECT_NEAR(perSecond, 25.0, 1.0);
    } else {
        EXPECT_NEAR(perSecond, 1000.0 / 30, 1.0);
    }
    for (size_t i = 0; i < frames; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i << " at " << shown[i].ms << " ms");
        EXPECT_EQ(shown[i].present, firstPresent + static_cast<int>(i)) << "one present a frame";
        if (imageMode && i < 25) {
            // Every picture of the movie once, 40 ms apart.
            EXPECT_EQ(shown[i].ms, 40 * i);
            EXPECT_EQ(shown[i].colour, static_cast<int>(i / 5));
        } else if (!imageMode) {
            // The frame period; movie millisecond t shows picture t / 40.
            EXPECT_EQ(shown[i].ms, 30 * i);
            EXPECT_EQ(shown[i].colour, static_cast<int>(std::min<uint32_t>(shown[i].ms, 999) / 40 / 5));
        }
    }

    // The movie screen stops the movie in the frame after its end; its sound stops where that
    // frame began to mix.
    uint64_t soundTo = 0;
    for (int i = 0; i < 10 && player->IsPlay(); ++i) soundTo = Frame();
    ASSERT_FALSE(player->IsPlay());

    // The presented pictures are the dumped ones.
    const std::vector<std::vector<uint32_t>> dumped = DecodeDumpedFrames(mFrames.native(), firstPresent,
                                                                         static_cast<int>(frames));
    ASSERT_EQ(dumped.size(), frames);
    for (size_t i = 0; i < frames; ++i) {
        EXPECT_EQ(ColourOf(dumped[i].data(), dumped[i].size()), shown[i].colour) << "dumped frame " << i;
    }

    // Then the screen below comes back through black, and the window shows it again.
    for (int i = 0; i < 200 && (flow->IsChanging() || flow->GetCurrentScreen() != below); ++i) Frames(1);
    EXPECT_EQ(flow->GetCurrentScreen(), below);
    EXPECT_FALSE(player->IsPlay());
    EXPECT_FALSE(player->IsSetUp());
    Frames(1);
    EXPECT_TRUE(std::all_of(window.Frame().begin(), window.Frame().end(), [](uint32_t p) { return p == 0xFF000000u; }))
        << "the black first screen";

    // The sound: ffmpeg's decode of it, from the movie's start (its first sound lies within four
    // pictures of the start) to the stop, every sample as it is; silence before and after.
    const std::string bytes = movie_fixture::MovieBytes("flat_320x240_audio.s16");
    std::vector<int16_t> reference(bytes.size() / 2);
    std::memcpy(reference.data(), bytes.data(), reference.size() * 2);
    const wav_file::Sound dump = EndAndReadDump();
    const auto nonZero = [](int16_t s) { return s != 0; };
    const auto silent = [&](size_t from, size_t to) {
        return std::none_of(dump.samples.begin() + static_cast<std::ptrdiff_t>(from * 2),
                            dump.samples.begin() + static_cast<std::ptrdiff_t>(to * 2), nonZero);
    };
    const size_t firstSound = static_cast<size_t>(std::find_if(reference.begin(), reference.end(), nonZero) -
                                                  reference.begin());
    ASSERT_LT(soundTo * 2, dump.samples.size());
    ASSERT_LT(soundFrom, soundTo);
    EXPECT_TRUE(silent(0, soundFrom)) << "silence before the movie";
    EXPECT_TRUE(silent(soundTo, dump.samples.size() / 2)) << "silence after it";
    const size_t firstMixed = static_cast<size_t>(
        std::find_if(dump.samples.begin() + static_cast<std::ptrdiff_t>(soundFrom * 2), dump.samples.end(), nonZero) -
        dump.samples.begin());
    ASSERT_GE(firstMixed, firstSound);
    const size_t soundStart = (firstMixed - firstSound) / 2;
    ASSERT_GE(soundStart, soundFrom);
    EXPECT_LE(soundStart - soundFrom, 160u * 441 / 10) << "the sound lags its pictures";
    ASSERT_LT(soundStart, soundTo);
    const size_t heard = std::min<size_t>(reference.size() / 2, soundTo - soundStart);
    EXPECT_GE(heard, 44100u * 8 / 10) << "most of the movie's second of sound";
    EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(heard * 2),
                           dump.samples.begin() + static_cast<std::ptrdiff_t>(soundStart * 2)))
        << "the movie's sound, sample for sample";
}

class MediaImagesInTheGame : public media_game::MediaGameTest {
protected:
    void Prepare() override { mInstall.WriteFile("DATA/OPENING.MPG", movie_fixture::MovieBytes("flat_320x240.mpg")); }
};

INSTANTIATE_TEST_SUITE_P(Mode, MovieInTheGame, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Image" : "Window"; });

// While the game is paused (the close question is up) no frame presents; a repaint then shows the
// movie's picture where it stood, not the back buffer beneath it.
TEST_P(MovieInTheGame, ARepaintWhilePausedShowsTheMovie)
{
    CMainWindow* w = GetMainWindow();
    ScreenServices& services = w->GetScreenServices();
    CVideoPlayer* player = w->GetVideoPlayer();
    platform::HeadlessWindow& window = GameInstall::Window();
    Frames(3);
    MovieScreenParam param;
    std::strcpy(param.file, "OPENING.MPG");
    param.imageMode = GetParam() ? 1 : 0;
    OverlapParam cut;
    cut.type = kOverlapBlt;
    cut.timed.duration = 1;
    ASSERT_TRUE(services.flow->ChangeScreen(
        &cut, nullptr, nullptr,
        services.factory->Create(ScreenKind::Movie, services, services.flow->GetCurrentScreen(), param), true));
    for (int i = 0; i < 40 && ColourOf(window.Frame().data(), kPicturePixels) != 2; ++i) Frames(1);
    ASSERT_EQ(ColourOf(window.Frame().data(), kPicturePixels), 2);
    ASSERT_TRUE(player->IsPlay());

    w->PauseGame(true);
    EXPECT_TRUE(player->IsPause());
    const int presents = window.PresentCount();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Pass());
    EXPECT_EQ(window.PresentCount(), presents) << "a paused game presents nothing";
    // The window is uncovered: its contents are gone until the repaint.
    window.Present(std::vector<uint32_t>(kPicturePixels, 0xFF000000u).data(), 800, 600,
                   {platform::Rect{0, 0, 800, 600}});
    w->SendMsg(platform::msg::Paint);
    EXPECT_EQ(window.PresentCount(), presents + 2);
    EXPECT_EQ(ColourOf(window.Frame().data(), kPicturePixels), 2) << "the movie's picture, repainted";
    w->PauseGame(false);
    EXPECT_FALSE(player->IsPause());
    Frames(40);
    EXPECT_TRUE(player->IsFinished()) << "the movie played on to its end";
}

// A layer's movie: the game's image cache makes a movie image of a ".mpg" name from the DATA
// source, showing the movie's pictures as the clock runs.
TEST_F(MediaImagesInTheGame, TheImageCacheMakesMovieImagesFromData)
{
    CSpriteCache* images = GetMainWindow()->GetSpriteCache();
    CDIBImage* image = images->Read("opening.mpg");
    ASSERT_NE(image, nullptr);
    auto* movie = dynamic_cast<CDIBMovie*>(image);
    ASSERT_NE(movie, nullptr);
    EXPECT_STREQ(movie->GetClassName(), "CDIBMovie");
    EXPECT_EQ(image->GetWidth(), 320);
    EXPECT_EQ(image->GetHeight(), 240);
    EXPECT_EQ(movie_fixture::ColourIndex(*image), 0);
    // 500 ms of the clock later the movie shows picture 12 (colour 2).
    GameInstall::Clock().Advance(500);
    movie->ResetMove();
    movie->Move(30);
    EXPECT_EQ(movie_fixture::ColourIndex(*image), 2);
    images->Free(image);
    EXPECT_EQ(images->Read("missing.mpg"), nullptr);
}

// A scenario puts a movie on a layer, sets its rate (MOVIERATE, per cent) and shows it with a cut,
// waits, then shows its next picture. The window (and the frame dump, as ffmpeg decodes it) shows
// the movie's pictures in the movie's place by the game's clock times the rate from the frame in
// which the scenario read it, then the next picture; a movie image's sound is silenced, so the
// sound dump stays silent.
class LayerMovieInTheGame : public media_game::MediaGameTest, public testing::WithParamInterface<int> {
protected:
    static constexpr uint32_t kNext = 0xFF10E0F0u;
    void Prepare() override
    {
        mInstall.WriteFile("DATA/OPENING.MPG", movie_fixture::MovieBytes("flat_320x240_audio.mpg"));
        ctrl_fixture::PutSheet(mInstall, "NEXT", 800, 600, {SprtInfo{0, 0, 800, 600, 0, 0}},
                               [](int, int) { return kNext; });
        mInstall.WriteScenario("START",
                               "LYIMAGE 0, \"OPENING.MPG\"\n"
                               "MOV 10, 1\n"
                               "MOVIERATE \"OPENING.MPG\", " +
                                   std::to_string(GetParam()) +
                                   "\n"
                                   "OVERLAP 0, 0\n"
                                   "ATIMES 1500\n"
                                   "AWAIT 0, 1990, 1991, 1992, 1993, 1994\n"
                                   "LYIMAGE 0, \"NEXT\"\n"
                                   "MOV 11, 1\n"
                                   "OVERLAP 0, 0\n"
                                   "ATIMES -1\n"
                                   "AWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
        GameInstall::Window().SetDumpFolder(mFrames.native());
    }
    archive_fixture::TempDir mFrames;
};

// The compositor's layer arithmetic moves colours by a few steps; the fixture's colours lie far
// further apart than this.
constexpr int kLayerTolerance = 8;

// Which of the fixture's colours the top-left width x height of a picture (stride pixels a row)
// shows, or -1.
int RegionColour(const uint32_t* pixels, int stride, int width, int height)
{
    std::vector<uint32_t> region;
    for (int y = 0; y < height; ++y) region.insert(region.end(), pixels + y * stride, pixels + y * stride + width);
    for (int c = 0; c < 5; ++c)
        if (movie_fixture::Deviation(region.data(), region.size(), kColours[c]) <= kLayerTolerance) return c;
    return -1;
}

TEST_P(LayerMovieInTheGame, TheLayerShowsTheMovieByTheClockThenTheNextPicture)
{
    CMainWindow* w = GetMainWindow();
    const CSaveData& game = *w->GetSaveData();
    platform::HeadlessWindow& window = GameInstall::Window();
    platform::Clock& clock = *platform::Get().clock;
    struct Shown {
        uint32_t ms;  // the clock when the frame began
        int colour;   // of the movie's place
        bool next;    // the whole window shows the next picture
        int present;
    };
    std::vector<Shown> shown;
    int readFrame = -1, nextFrame = -1;
    for (int i = 0; i < 120; ++i) {
        const uint32_t ms = clock.NowMs();
        Frames(1);
        const std::vector<uint32_t>& f = window.Frame();
        shown.push_back({ms, RegionColour(f.data(), 800, 320, 240),
                         movie_fixture::Deviation(f.data(), f.size(), kNext & 0xFFFFFFu) <= kLayerTolerance,
                         window.PresentCount()});
        if (readFrame < 0 && game.valList[10] == 1) readFrame = i;
        if (nextFrame < 0 && game.valList[11] == 1) nextFrame = i;
    }
    ASSERT_GE(readFrame, 0);
    ASSERT_GT(nextFrame, readFrame);
    EXPECT_TRUE(GameInstall::Dialogs().Records().empty());
    // The movie is in the window within three frames of its read (the cut waits a frame for the
    // back page), and from then on shows the picture of the movie's time, counted from the frame
    // of its read (a frame's latitude at each change of picture); its last picture stays.
    const uint32_t t0 = shown[readFrame].ms;
    int first = -1;
    for (int i = readFrame; i < nextFrame && first < 0; ++i)
        if (shown[i].colour >= 0) first = i;
    ASSERT_GE(first, 0);
    EXPECT_LE(first - readFrame, 3);
    const int64_t percent = GetParam();
    auto colourAt = [&](int64_t t) {
        return static_cast<int>(std::clamp<int64_t>(t * percent / 100, 0, 999) / 40 / 5);
    };
    for (int i = first; i < nextFrame; ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i - readFrame << " after the read");
        const int64_t t = static_cast<int64_t>(shown[i].ms) - t0;
        EXPECT_TRUE(shown[i].colour == colourAt(t) || shown[i].colour == colourAt(t - 30) ||
                    shown[i].colour == colourAt(t + 30))
            << "colour " << shown[i].colour << " at " << t << " ms";
    }
    // Every picture the movie reached was shown (at 100 per cent and more, all of them: its last
    // one stays).
    const int reached = colourAt(static_cast<int64_t>(shown[nextFrame - 1].ms) - t0);
    if (percent >= 100) {
        EXPECT_EQ(reached, 4);
    }
    for (int c = 0; c <= reached; ++c) {
        EXPECT_TRUE(std::any_of(shown.begin() + first, shown.begin() + nextFrame,
                                [c](const Shown& s) { return s.colour == c; }))
            << "colour " << c;
    }
    // The next picture within three frames, to the end.
    int nextShown = -1;
    for (int i = nextFrame; i < static_cast<int>(shown.size()) && nextShown < 0; ++i)
        if (shown[i].next) nextShown = i;
    ASSERT_GE(nextShown, 0);
    EXPECT_LE(nextShown - nextFrame, 3);
    EXPECT_TRUE(shown.back().next);

    // The dumped frames are those shown.
    const int from = shown[first].present;
    const int count = shown.back().present - from + 1;
    const std::vector<std::vector<uint32_t>> dumped = DecodeDumpedFrames(mFrames.native(), from, count);
    ASSERT_EQ(static_cast<int>(dumped.size()), count);
    for (int i = first; i < static_cast<int>(shown.size()); ++i) {
        const std::vector<uint32_t>& d = dumped[static_cast<size_t>(shown[i].present - from)];
        if (shown[i].next) {
            EXPECT_LE(movie_fixture::Deviation(d.data(), d.size(), kNext & 0xFFFFFFu), kLayerTolerance)
                << "dumped frame " << i;
        } else {
            // The movie's place is the top-left 16 x 12 of the 40 x 30 decode.
            EXPECT_EQ(RegionColour(d.data(), 40, 16, 12), shown[i].colour) << "dumped frame " << i;
        }
    }

    const wav_file::Sound dump = EndAndReadDump();
    EXPECT_TRUE(std::all_of(dump.samples.begin(), dump.samples.end(), [](int16_t s) { return s == 0; }))
        << "a movie image is silent";
}

INSTANTIATE_TEST_SUITE_P(Rate, LayerMovieInTheGame, testing::Values(100, 200, 50),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Percent" + std::to_string(info.param);
                         });

// A scenario with both kinds of movie: a movie image on layer 0, shown with a cut and left to run
// to its last picture; then MOVIE plays a movie with sound full screen (window mode, at the music
// volume: 128, -1362 in the volume table); back on the scenario screen, the next picture. The
// window and the frame dump (as ffmpeg decodes it) show the layer's pictures by the clock, the full
// movie's pictures by its clock while it plays, and end on the next picture; the sound dump holds
// the full movie's sound (ffmpeg's decode scaled by 10^(-1362 / 2000)) from the frame it starts to
// the frame it stops, and silence around it (the movie image is silent).
class ScenarioMovieInTheGame : public media_game::MediaGameTest {
protected:
    static constexpr uint32_t kNext = 0xFF10E0F0u;
    void Prepare() override
    {
        mInstall.WriteFile("DATA/LAYER.MPG", movie_fixture::MovieBytes("flat_320x240.mpg"));
        mInstall.WriteFile("DATA/FULL.MPG", movie_fixture::MovieBytes("flat_320x240_audio_tight.mpg"));
        ctrl_fixture::PutSheet(mInstall, "NEXT", 800, 600, {SprtInfo{0, 0, 800, 600, 0, 0}},
                               [](int, int) { return kNext; });
        mInstall.WriteScenario("START",
                               "LYIMAGE 0, \"LAYER.MPG\"\n"
                               "OVERLAP 0, 0\n"
                               "ATIMES 1200\n"
                               "AWAIT 0, 1990, 1991, 1992, 1993, 1994\n"
                               "MOV 10, 1\n"
                               "MOVIE \"FULL.MPG\", \"\", 0\n"
                               "MOV 11, 1\n"
                               "LYIMAGE 0, \"NEXT\"\n"
                               "OVERLAP 0, 0\n"
                               "MOV 12, 1\n"
                               "ATIMES -1\n"
                               "AWAIT 0, 1990, 1991, 1992, 1993, 1994\n");
        GameInstall::Window().SetDumpFolder(mFrames.native());
    }
    archive_fixture::TempDir mFrames;
};

// The largest difference between the stereo mix from frame at and the reference scaled by gain,
// over frames reference frames; stops early once it exceeds limit.
int ScaledDeviation(const std::vector<int16_t>& mix, size_t at, const std::vector<int16_t>& reference, size_t frames,
                    double gain, int limit)
{
    int worst = 0;
    for (size_t i = 0; i < 2 * frames && worst <= limit; ++i) {
        if (2 * at + i >= mix.size()) return 1 << 20;
        worst = std::max(worst, static_cast<int>(std::lround(std::fabs(mix[2 * at + i] - reference[i] * gain))));
    }
    return worst;
}

TEST_F(ScenarioMovieInTheGame, ShowsBothMoviesThenTheNextPictureWithTheFullMoviesSound)
{
    CMainWindow* w = GetMainWindow();
    const CSaveData& game = *w->GetSaveData();
    CVideoPlayer* player = w->GetVideoPlayer();
    platform::HeadlessWindow& window = GameInstall::Window();
    platform::Clock& clock = *platform::Get().clock;
    struct Shown {
        uint32_t ms;     // the clock when the frame ended
        uint64_t mixed;  // where the mix stood when the frame began
        int layer;       // the colour of the layer movie's place
        int full;        // the colour of the whole window
        bool next;       // the whole window shows the next picture
        bool playing;    // the full-screen movie plays
        int present;
    };
    std::vector<Shown> shown;
    int movieRead = -1, movieBack = -1, nextShown = -1;
    for (int i = 0; i < 600 && (nextShown < 0 || i < nextShown + 10); ++i) {
        const uint64_t mixed = Frame();
        const std::vector<uint32_t>& f = window.Frame();
        shown.push_back({clock.NowMs(), mixed, RegionColour(f.data(), 800, 320, 240),
                         ColourOf(f.data(), kPicturePixels),
                         movie_fixture::Deviation(f.data(), f.size(), kNext & 0xFFFFFFu) <= kLayerTolerance,
                         player->IsPlay(), window.PresentCount()});
        if (movieRead < 0 && game.valList[10] == 1) movieRead = i;
        if (movieBack < 0 && game.valList[11] == 1) movieBack = i;
        if (nextShown < 0 && game.valList[12] == 1) nextShown = i;
    }
    ASSERT_GE(movieRead, 0) << "the scenario reached MOVIE";
    ASSERT_GE(movieBack, 0) << "the scenario came back from the movie";
    ASSERT_GE(nextShown, 0) << "and showed the next picture";
    EXPECT_TRUE(GameInstall::Dialogs().Records().empty()) << "no error box";

    // The layer's movie: every picture in turn before MOVIE, its last one in MOVIE's frame.
    int layerFirst = -1;
    for (int i = 0; i < movieRead && layerFirst < 0; ++i)
        if (shown[i].layer == 0) layerFirst = i;
    ASSERT_GE(layerFirst, 0);
    int layerColour = 0;
    for (int i = layerFirst; i <= movieRead; ++i) {
        SCOPED_TRACE(testing::Message() << "layer frame " << i);
        EXPECT_TRUE(shown[i].layer == layerColour || shown[i].layer == layerColour + 1) << shown[i].layer;
        layerColour = std::max(layerColour, shown[i].layer);
    }
    EXPECT_EQ(shown[movieRead].layer, 4);

    // The full-screen movie: played between MOVIE and the next picture, in frames one after
    // another, each showing the picture of its time (the frame period's latitude at each change).
    int playFrom = -1, playTo = -1;
    for (int i = movieRead; i < movieBack; ++i) {
        if (shown[i].playing && playFrom < 0) playFrom = i;
        if (shown[i].playing) playTo = i + 1;
    }
    ASSERT_GE(playFrom, 0) << "the movie played";
    ASSERT_LE(playTo, movieBack);
    auto colourAt = [](int64_t t) { return static_cast<int>(std::clamp<int64_t>(t, 0, 999) / 40 / 5); };
    std::vector<bool> seen(5);
    for (int i = playFrom; i < playTo; ++i) {
        SCOPED_TRACE(testing::Message() << "movie frame " << i - playFrom);
        EXPECT_TRUE(shown[i].playing) << "the movie plays on to its end";
        const int64_t t = static_cast<int64_t>(shown[i].ms) - shown[playFrom].ms;
        EXPECT_TRUE(shown[i].full == colourAt(t) || shown[i].full == colourAt(t - 30) ||
                    shown[i].full == colourAt(t + 30))
            << "colour " << shown[i].full << " at " << t << " ms";
        if (shown[i].full >= 0) seen[static_cast<size_t>(shown[i].full)] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 5) << "every picture of the movie";
    const int64_t played = static_cast<int64_t>(shown[playTo - 1].ms) - shown[playFrom].ms;
    EXPECT_GE(played, 960);
    EXPECT_LE(played, 1000 + 3 * 30);

    // The next picture within three frames of the scenario's return, to the end.
    int firstNext = -1;
    for (int i = playTo; i < static_cast<int>(shown.size()) && firstNext < 0; ++i)
        if (shown[i].next) firstNext = i;
    ASSERT_GE(firstNext, 0);
    EXPECT_GE(firstNext, movieBack);
    EXPECT_LE(firstNext - movieBack, 3);
    EXPECT_TRUE(std::all_of(shown.begin() + firstNext, shown.end(), [](const Shown& s) { return s.next; }));

    // The dumped frames are those shown: the layer's movie, the full movie, the next picture.
    const int from = shown[layerFirst].present;
    const int count = shown.back().present - from + 1;
    const std::vector<std::vector<uint32_t>> dumped = DecodeDumpedFrames(mFrames.native(), from, count);
    ASSERT_EQ(static_cast<int>(dumped.size()), count);
    for (int i = layerFirst; i < static_cast<int>(shown.size()); ++i) {
        if (shown[i].present == (i > 0 ? shown[i - 1].present : 0)) continue;  // nothing presented
        const std::vector<uint32_t>& d = dumped[static_cast<size_t>(shown[i].present - from)];
        SCOPED_TRACE(testing::Message() << "dumped frame " << i);
        if (i <= movieRead) {
            EXPECT_EQ(RegionColour(d.data(), 40, 16, 12), shown[i].layer);
        } else if (i >= playFrom && i < playTo) {
            EXPECT_EQ(ColourOf(d.data(), d.size()), shown[i].full);
        } else if (i >= firstNext) {
            EXPECT_LE(movie_fixture::Deviation(d.data(), d.size(), kNext & 0xFFFFFFu), kLayerTolerance);
        }
    }

    // The sound: ffmpeg's decode at the movie's volume, beginning within four of its pictures of
    // the frame the movie started in, heard until the frame it stopped in; silence around it.
    const std::string bytes = movie_fixture::MovieBytes("flat_320x240_audio.s16");
    std::vector<int16_t> reference(bytes.size() / 2);
    std::memcpy(reference.data(), bytes.data(), reference.size() * 2);
    const size_t soundFrom = shown[playFrom].mixed, soundTo = shown[playTo].mixed;
    const wav_file::Sound dump = EndAndReadDump();
    const double gain = GainOfVolume(-1362);
    ASSERT_LT(soundTo * 2, dump.samples.size());
    const auto silent = [&](size_t a, size_t b) {
        return std::all_of(dump.samples.begin() + static_cast<std::ptrdiff_t>(a * 2),
                           dump.samples.begin() + static_cast<std::ptrdiff_t>(b * 2), [](int16_t s) { return s == 0; });
    };
    EXPECT_TRUE(silent(0, soundFrom)) << "the movie image is silent, and nothing else plays";
    EXPECT_TRUE(silent(soundTo, dump.samples.size() / 2)) << "silence after the movie";
    const size_t heard = 44100 * 8 / 10;
    size_t start = 0;
    int best = 1 << 20;
    for (size_t at = soundFrom; at <= soundFrom + 160 * 441 / 10 && best > 1; ++at) {
        const int d = ScaledDeviation(dump.samples, at, reference, heard, gain, 1);
        if (d < best) {
            best = d;
            start = at;
        }
    }
    EXPECT_LE(best, 1) << "the movie's sound at its volume, from " << start;
    if (best <= 1) {
        const size_t all = std::min<size_t>(reference.size() / 2, soundTo - start);
        EXPECT_GE(all, heard);
        EXPECT_LE(ScaledDeviation(dump.samples, start, reference, all, gain, 1), 1) << "to the stop";
    }
}

}  // namespace
