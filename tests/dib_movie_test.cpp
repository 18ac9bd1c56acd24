// Movie images against the fixtures made by ffmpeg: first frames against ffmpeg's own decode and
// the fixtures' known colours, the image cache's movie names, one advance per frame on several
// layers, loop counts, rate and pause as a layer saves and restores them, the end of the movie,
// and damaged files. Every movie runs stepped on a driven clock of the test's own, so what an
// image shows depends on that clock alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/SpriteCache.h"
#include "media/DIBMovie.h"
#include "platform/Clock.h"
#include "support/MovieFixture.h"
#include "support/PixelCheck.h"

using movie_fixture::ColourIndex;
using movie_fixture::DataSource;
using movie_fixture::MovieBytes;

namespace {

class DIBMovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"flat_320x240.mpg", "flat_800x600.mpg", "flat_330x240.mpg", "pattern_330x240.mpg",
                                 "not_mpeg.mpg", "flat_320x240_audio.mpg"}) {
            mMembers.push_back({name, MovieBytes(name)});
        }
        mMembers.push_back({"empty.mpg", ""});
        mData = std::make_unique<DataSource>(DataSource::Kind::Folder, mMembers);
        mServices.data = &mData->Data();
        mServices.clock = &mClock;
        mServices.errors = &mErrors;
        mServices.stepped = true;
        mFactory = MakeMovieImageFactory(mServices);
    }

    std::unique_ptr<CDIBMovie> Open(const char* name)
    {
        std::unique_ptr<CDIBImage> image = mFactory(name);
        auto* movie = dynamic_cast<CDIBMovie*>(image.get());
        EXPECT_NE(movie, nullptr) << name;
        if (movie) image.release();
        return std::unique_ptr<CDIBMovie>(movie);
    }

    // One frame of the layers: the clock moves on, the movie moves, the compositor resets it.
    void Frame(CDIBMovie& movie, uint32_t ms = 40)
    {
        mClock.Advance(ms);
        movie.Move(static_cast<int32_t>(ms));
        movie.ResetMove();
    }

    platform::DrivenClock mClock{1000};
    movie_fixture::RecordingErrors mErrors;
    archive_fixture::MemberList mMembers;
    std::unique_ptr<DataSource> mData;
    MovieImageServices mServices;
    CSpriteCache::MovieImageFactory mFactory;
};

}  // namespace

TEST_F(DIBMovieTest, FirstFrameIsFfmpegsDecodeAtTheMoviesSize)
{
    struct {
        const char* name;
        int32_t width, height;
        int colour;  // the flat fixtures' first colour, -1 for the pattern
    } cases[] = {
        {"flat_320x240.mpg", 320, 240, 0},
        {"flat_800x600.mpg", 800, 600, 0},
        {"flat_330x240.mpg", 330, 240, 0},  // rows of 990 bytes at 24 bits: copied all the same
        {"pattern_330x240.mpg", 330, 240, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto movie = Open(c.name);
        ASSERT_TRUE(movie);
        EXPECT_STREQ(movie->GetClassName(), "CDIBMovie");
        EXPECT_STREQ(movie->GetName(), c.name);
        ASSERT_EQ(movie->GetWidth(), c.width);
        ASSERT_EQ(movie->GetHeight(), c.height);
        ASSERT_EQ(movie->GetSprtCount(), 1);
        const SprtInfo* cell = movie->GetSprtInfo(0);
        EXPECT_EQ(cell->w, c.width);
        EXPECT_EQ(cell->h, c.height);
        EXPECT_TRUE(movie->IsPlaying());
        EXPECT_FALSE(movie->IsPause());
        EXPECT_EQ(movie->GetRate(), 0.0f);
        std::vector<uint32_t> expected = movie_fixture::Reference(std::string(c.name, std::strlen(c.name) - 4) +
                                                                  ".frame0.bgra");
        ASSERT_EQ(expected.size(), static_cast<size_t>(c.width) * c.height);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), movie->GetPixels()));
        if (c.colour >= 0) {
            EXPECT_EQ(ColourIndex(*movie), c.colour);
        }
    }
}

TEST_F(DIBMovieTest, TheImageCacheMakesMovieImagesForMovieNames)
{
    CSpriteCache cache;
    ASSERT_TRUE(cache.Initialize(nullptr));  // no PXF source: only movies can be had
    cache.SetMovieImageFactory(mFactory);
    // Names are compared without regard to case by the data source; the extension likewise.
    for (const char* name : {"flat_320x240.mpg", "FLAT_320X240.MPG", "Flat_320x240.Mpg"}) {
        SCOPED_TRACE(name);
        CDIBImage* image = cache.Read(name);
        ASSERT_NE(image, nullptr);
        auto* movie = dynamic_cast<CDIBMovie*>(image);
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(ColourIndex(*movie), 0);
        cache.Free(image);
    }
    // A file that is no movie, an empty member and a missing one give no image.
    for (const char* name : {"not_mpeg.mpg", "empty.mpg", "missing.mpg"}) {
        EXPECT_EQ(cache.Read(name), nullptr) << name;
    }
    EXPECT_TRUE(mErrors.texts.empty());
}

TEST_F(DIBMovieTest, TwoLayersAdvanceTheMovieOncePerFrame)
{
    auto movie = Open("flat_320x240.mpg");
    ASSERT_TRUE(movie);
    // Frame 1: the first layer moves it at movie time 200 (colour 1); the second layer, later in
    // the same frame, finds it moved.
    mClock.Advance(200);
    movie->Move(30);
    EXPECT_EQ(ColourIndex(*movie), 1);
    mClock.Advance(200);
    movie->Move(30);
    EXPECT_EQ(ColourIndex(*movie), 1);
    movie->ResetMove();
    movie->Move(30);
    EXPECT_EQ(ColourIndex(*movie), 2);

    // The loop count is spent once per frame as well.
    movie->Play(3);
    movie->ResetMove();
    mClock.Advance(1000);
    movie->Move(30);
    EXPECT_EQ(movie->GetLoopsDone(), 1);
    mClock.Advance(1000);  // at its end again, in the same frame
    movie->Move(30);
    EXPECT_EQ(movie->GetLoopsDone(), 1);
    movie->ResetMove();
    movie->Move(30);
    EXPECT_EQ(movie->GetLoopsDone(), 2);
}

TEST_F(DIBMovieTest, LoopCountsPlayTheMovieThatManyMoreTimes)
{
    struct {
        int32_t loops;
        int restarts;   // over ten seconds of frames
        bool finished;  // resting on its last frame at the end
    } cases[] = {
        {0, 0, true},
        {1, 1, true},
        {2, 2, true},
        {-1, 10, false},  // restarted at each end: 1000 ms, 2000 ms, ... 10000 ms
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("loops " + std::to_string(c.loops));
        auto movie = Open("flat_320x240.mpg");
        ASSERT_TRUE(movie);
        movie->Play(c.loops);
        int restarts = 0;
        int last = ColourIndex(*movie);
        EXPECT_EQ(last, 0);
        for (int frame = 0; frame < 250; ++frame) {
            Frame(*movie);
            const int colour = ColourIndex(*movie);
            ASSERT_GE(colour, 0);
            if (colour < last) ++restarts;
            last = colour;
        }
        EXPECT_EQ(restarts, c.restarts);
        EXPECT_EQ(movie->IsFinished(), c.finished);
        if (c.finished) {
            EXPECT_EQ(last, 4);
        }
        EXPECT_TRUE(movie->IsPlaying());
    }
}

TEST_F(DIBMovieTest, EndOfTheMovieRestsOnItsLastFrame)
{
    auto movie = Open("flat_320x240_audio.mpg");
    ASSERT_TRUE(movie);
    for (int frame = 1; frame < 25; ++frame) {
        Frame(*movie);
        EXPECT_FALSE(movie->IsFinished()) << frame;
    }
    Frame(*movie);  // movie time 1000: the end of frame 24
    EXPECT_TRUE(movie->IsFinished());
    EXPECT_EQ(ColourIndex(*movie), 4);
    for (int frame = 0; frame < 50; ++frame) Frame(*movie);
    EXPECT_TRUE(movie->IsFinished());
    EXPECT_TRUE(movie->IsPlaying());
    EXPECT_EQ(ColourIndex(*movie), 4);
    // Played again, the end is news again.
    movie->Play(0);
    EXPECT_FALSE(movie->IsFinished());
    Frame(*movie);
    EXPECT_EQ(ColourIndex(*movie), 0);
    EXPECT_TRUE(mErrors.texts.empty());
}

TEST_F(DIBMovieTest, RateAndPauseAreSavedAndRestoredWithTheLayer)
{
    // The saved layer: half speed and paused.
    auto saved = Open("flat_320x240.mpg");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->SetRate(0.5f));
    saved->SetPause(true);
    const float rate = saved->GetRate();
    const bool paused = saved->IsPause();
    EXPECT_EQ(rate, 0.5f);
    EXPECT_TRUE(paused);

    // The loaded layer: a fresh image of the same name takes the rate, then the pause.
    auto loaded = Open("flat_320x240.mpg");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->SetRate(rate));
    loaded->SetPause(paused);
    EXPECT_EQ(loaded->GetRate(), 0.5f);
    EXPECT_TRUE(loaded->IsPause());
    for (int i = 0; i < 10; ++i) Frame(*loaded);
    EXPECT_EQ(ColourIndex(*loaded), 0);  // paused: the image does not change
    loaded->SetPause(false);
    Frame(*loaded, 400);  // 200 ms of movie at half speed: frame 5
    EXPECT_EQ(ColourIndex(*loaded), 1);

    // A layer saved before any rate was set saves 0, which restores no rate.
    auto fresh = Open("flat_320x240.mpg");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->GetRate(), 0.0f);
    EXPECT_FALSE(fresh->IsPause());
    auto restored = Open("flat_320x240.mpg");
    ASSERT_TRUE(restored);
    EXPECT_FALSE(restored->SetRate(fresh->GetRate()));
    restored->SetPause(fresh->IsPause());
    EXPECT_EQ(restored->GetRate(), 0.0f);
    EXPECT_FALSE(restored->IsPause());
    Frame(*restored, 400);  // normal speed: frame 10
    EXPECT_EQ(ColourIndex(*restored), 2);
}

TEST_F(DIBMovieTest, RatesOfZeroAndBelowAreRefusedAndTheOldRateKept)
{
    auto movie = Open("flat_320x240.mpg");
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->SetRate(2.0f));
    for (float bad : {0.0f, -0.0f, -1.0f, -0.01f, std::nanf(""), -INFINITY, INFINITY}) {
        EXPECT_FALSE(movie->SetRate(bad)) << bad;
        EXPECT_EQ(movie->GetRate(), 2.0f) << bad;
    }
    Frame(*movie, 100);  // 200 ms of movie at twice the speed: frame 5
    EXPECT_EQ(ColourIndex(*movie), 1);
}

TEST_F(DIBMovieTest, PauseNestsAndHoldsTheImage)
{
    auto movie = Open("flat_320x240.mpg");
    ASSERT_TRUE(movie);
    Frame(*movie, 200);
    ASSERT_EQ(ColourIndex(*movie), 1);
    movie->SetPause(true);
    movie->SetPause(true);
    movie->SetPause(false);
    EXPECT_TRUE(movie->IsPause());
    std::vector<uint32_t> held(movie->GetPixels(), movie->GetPixels() + movie->GetWidth() * movie->GetHeight());
    for (int i = 0; i < 20; ++i) Frame(*movie);
    EXPECT_TRUE(std::equal(held.begin(), held.end(), movie->GetPixels()));
    movie->SetPause(false);
    EXPECT_FALSE(movie->IsPause());
    Frame(*movie, 200);  // movie time 400
    EXPECT_EQ(ColourIndex(*movie), 2);
}

TEST_F(DIBMovieTest, DamagedMovieEndsAsAFinishedMovieWithOneReadError)
{
    const std::string flat = MovieBytes("flat_800x600.mpg");
    pixelcheck::SplitMix64 random(29);
    auto overwrite = [&](std::string s, size_t at, size_t n) {
        for (size_t i = at; i < at + n && i < s.size(); ++i) s[i] = static_cast<char>(random.Next() >> 56);
        return s;
    };
    enum class Expect { Refused, Damaged, Short };
    struct {
        const char* what;
        std::string bytes;
        Expect expect;
    } cases[] = {
        {"text", "this is not a movie\n", Expect::Refused},
        {"zeros", std::string(65536, '\0'), Expect::Refused},
        {"the first pack only", flat.substr(0, 2048), Expect::Damaged},
        // The cut falls in the sound, which a movie image does not decode: its picture is whole, only short.
        {"cut at 40 % (fixture)", MovieBytes("flat_320x240_audio_cut.mpg"), Expect::Short},
        {"cut at 70 %", flat.substr(0, flat.size() * 7 / 10 + 5), Expect::Damaged},
        {"noise in the middle", overwrite(flat, flat.size() / 2, 3000), Expect::Damaged},
        {"noise after the first picture", overwrite(flat, 12000, flat.size() - 12000), Expect::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataSource data(DataSource::Kind::Folder, {{"damaged.mpg", c.bytes}});
        movie_fixture::RecordingErrors errors;
        MovieImageServices services = mServices;
        services.data = &data.Data();
        services.errors = &errors;
        std::unique_ptr<CDIBImage> image = MakeMovieImageFactory(services)("damaged.mpg");
        if (c.expect == Expect::Refused) {
            EXPECT_FALSE(image);
            EXPECT_TRUE(errors.texts.empty());
            continue;
        }
        ASSERT_TRUE(image);
        auto& movie = dynamic_cast<CDIBMovie&>(*image);
        // Without end when whole: only damage stops it.
        movie.Play(c.expect == Expect::Damaged ? -1 : 0);
        int frames = 0;
        while (!movie.IsFinished() && frames < 1500) {
            Frame(movie);
            ++frames;
        }
        EXPECT_TRUE(movie.IsFinished());
        EXPECT_LE(frames, 26);
        for (int i = 0; i < 50; ++i) Frame(movie);
        if (c.expect == Expect::Damaged) {
            EXPECT_FALSE(movie.IsPlaying());
            ASSERT_EQ(errors.texts.size(), 1u);
            EXPECT_EQ(errors.texts[0], movie_fixture::ReadErrorText("CDIBMovie", "damaged.mpg"));
        } else {
            EXPECT_TRUE(movie.IsPlaying());
            EXPECT_TRUE(errors.texts.empty());
        }
    }
}
