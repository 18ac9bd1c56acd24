// The full-screen movie player against the fixtures made by ffmpeg: frames stretched to 800x600
// against ffmpeg's own nearest-pixel scaling, image mode at the movie's rate and window mode at
// the frame period on the driven clock, movies from an archive member, a folder and a plain file,
// the plain names refused, failures that leave nothing open, damaged movies, and the sound on the
// null device against ffmpeg's decode of it. Each test runs frames the way the frame loop does:
// it waits out its 30 ms period unless the player draws at the movie's rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/DIBImage.h"
#include "media/VideoOutput.h"
#include "media/VideoPlayer.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "support/MovieFixture.h"
#include "support/PixelCheck.h"

using movie_fixture::DataSource;
using movie_fixture::kColours;
using movie_fixture::kTolerance;
using movie_fixture::MovieBytes;

namespace {

constexpr size_t kPicturePixels = 800 * 600;

// Keeps every picture shown, with the clock's reading when it was shown.
class RecordingOutput : public IVideoOutput {
public:
    explicit RecordingOutput(platform::Clock& clock) : mClock(clock) {}
    void PresentVideoFrame(const CDIBImage& picture) override
    {
        ASSERT_EQ(picture.GetWidth(), 800);
        ASSERT_EQ(picture.GetHeight(), 600);
        shown.emplace_back(picture.GetPixels(), picture.GetPixels() + kPicturePixels);
        times.push_back(mClock.NowMs());
    }
    // Which of the fixtures' colours picture i shows, or -1.
    int Colour(size_t i) const
    {
        for (int c = 0; c < 5; ++c)
            if (movie_fixture::Deviation(shown[i].data(), kPicturePixels, kColours[c]) <= kTolerance) return c;
        return -1;
    }
    std::vector<std::vector<uint32_t>> shown;
    std::vector<uint32_t> times;

private:
    platform::Clock& mClock;
};

// Everything the device mixed, as interleaved stereo samples.
class RecordingMix : public platform::AudioSink {
public:
    void WriteFrames(const int16_t* interleaved, size_t frames) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSamples.insert(mSamples.end(), interleaved, interleaved + frames * 2);
    }
    std::vector<int16_t> Samples()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mSamples;
    }

private:
    std::mutex mLock;
    std::vector<int16_t> mSamples;
};

// A volume table with silence at 0 and full volume at 499, half the amplitude between.
std::vector<int32_t> TestVolumeTable()
{
    std::vector<int32_t> table(CVideoPlayer::kVolumeCount, -602);
    table.front() = platform::kAudioVolumeMin;
    table.back() = 0;
    return table;
}

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDevice = platform::OpenAudioDevice(platform::AudioBackend::null, mClock);
        mDevice->SetDumpSink(&mMix);
        UseData(DataSource::Kind::Folder, {{"flat_320x240.mpg", MovieBytes("flat_320x240.mpg")},
                                           {"flat_800x600.mpg", MovieBytes("flat_800x600.mpg")},
                                           {"pattern_330x240.mpg", MovieBytes("pattern_330x240.mpg")},
                                           {"flat_320x240_audio.mpg", MovieBytes("flat_320x240_audio.mpg")}});
    }
    void TearDown() override
    {
        mPlayer.reset();
        mDevice->SetDumpSink(nullptr);
    }

    // A new player over a DATA source of these members, its plain folder the install folder.
    void UseData(DataSource::Kind kind, const archive_fixture::MemberList& members)
    {
        mPlayer.reset();
        mData = std::make_unique<DataSource>(kind, members);
        mServices.sources = mData.get();
        mServices.clock = &mClock;
        mServices.audio = mDevice.get();
        mServices.volumeTable = mTable;
        mServices.plainFolder = mData->Engine();
        mServices.errors = &mErrors;
        mServices.stepped = true;
        mPlayer = std::make_unique<CVideoPlayer>(mServices);
        ASSERT_TRUE(mPlayer->Initialize(&mOutput));
        mPlayer->SetVolume(499);
    }

    // One pass of the frame loop while the movie plays.
    void Frame()
    {
        if (!mPlayer->DrawsAtMovieRate()) mClock.Advance(30);
        mPlayer->Move(30);
        mDevice->Pump();
        mPlayer->Draw();
    }
    // Frames until the movie is finished; how many it took (limit + 1 when it never was).
    int PlayToTheEnd(int limit = 2000)
    {
        for (int frames = 1; frames <= limit; ++frames) {
            Frame();
            if (mPlayer->IsFinished()) return frames;
        }
        return limit + 1;
    }

    platform::DrivenClock mClock{1000};
    std::unique_ptr<platform::AudioDevice> mDevice;
    RecordingMix mMix;
    RecordingOutput mOutput{mClock};
    movie_fixture::RecordingErrors mErrors;
    std::vector<int32_t> mTable = TestVolumeTable();
    std::unique_ptr<DataSource> mData;
    VideoPlayerServices mServices;
    std::unique_ptr<CVideoPlayer> mPlayer;
};

}  // namespace

TEST_F(VideoPlayerTest, ImageModeShowsFramesStretchedTo800x600)
{
    struct {
        const char* name;
        const char* reference;  // ffmpeg's picture, or null for the flat colour
    } cases[] = {
        {"pattern_330x240.mpg", "pattern_330x240.frame0.800x600.bgra"},  // stretched, both ways uneven
        {"flat_800x600.mpg", "flat_800x600.frame0.bgra"},                // copied 1:1
        {"flat_320x240.mpg", nullptr},                                   // stretched 2.5 times
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mOutput.shown.clear();
        ASSERT_TRUE(mPlayer->Play(c.name, true));
        EXPECT_TRUE(mPlayer->IsPlay());
        EXPECT_TRUE(mPlayer->IsImageMode());
        Frame();
        ASSERT_EQ(mOutput.shown.size(), 1u);
        if (c.reference) {
            const std::vector<uint32_t> expected = movie_fixture::Reference(c.reference);
            ASSERT_EQ(expected.size(), kPicturePixels);
            const auto diff = std::mismatch(expected.begin(), expected.end(), mOutput.shown[0].begin());
            EXPECT_TRUE(diff.first == expected.end()) << "first difference at pixel " << diff.first - expected.begin();
        } else {
            EXPECT_EQ(mOutput.Colour(0), 0);
        }
        mPlayer->Stop();
        mPlayer->Cleanup();
    }
}

TEST_F(VideoPlayerTest, ImageModeShowsEveryFrameOnceAtTheMoviesRate)
{
    ASSERT_TRUE(mPlayer->Play("flat_320x240.mpg", true));
    const uint32_t start = mClock.NowMs();
    EXPECT_TRUE(mPlayer->DrawsAtMovieRate());
    const int frames = PlayToTheEnd();
    // 25 frames of 40 ms, then the end is seen at 1000 ms.
    EXPECT_LE(frames, 27);
    ASSERT_GE(mOutput.shown.size(), 25u);
    for (size_t i = 0; i < 25; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(mOutput.times[i] - start, 40 * i);
        EXPECT_EQ(mOutput.Colour(i), static_cast<int>(i / 5));
    }
    // At the end the movie is finished but plays on, resting on its last frame, until stopped;
    // the frame loop keeps its own period again.
    EXPECT_TRUE(mPlayer->IsFinished());
    EXPECT_TRUE(mPlayer->IsPlay());
    EXPECT_FALSE(mPlayer->DrawsAtMovieRate());
    mPlayer->Stop();
    EXPECT_FALSE(mPlayer->IsPlay());
    EXPECT_FALSE(mPlayer->DrawsAtMovieRate());
    const CDIBImage* still = mPlayer->GetStillImage();
    EXPECT_LE(movie_fixture::Deviation(still->GetPixels(), kPicturePixels, kColours[4]), kTolerance);
    const size_t shown = mOutput.shown.size();
    Frame();
    EXPECT_EQ(mOutput.shown.size(), shown);  // a stopped movie shows nothing
}

TEST_F(VideoPlayerTest, FreeRunningDecoderPacesImageModeByItsFrames)
{
    // Not stepped, as in a game with a display: Draw waits in real time for the decode thread.
    // The clock moves a frame time before each Draw, so each wait ends with the frame due then
    // (the waits are bounded, and never reached here).
    mServices.stepped = false;
    mPlayer = std::make_unique<CVideoPlayer>(mServices);
    ASSERT_TRUE(mPlayer->Initialize(&mOutput));
    ASSERT_TRUE(mPlayer->Play("flat_320x240.mpg", true));
    int frames = 0;
    while (!mPlayer->IsFinished() && frames < 200) {
        mPlayer->Move(40);
        mPlayer->Draw();
        mClock.Advance(40);
        ++frames;
    }
    EXPECT_TRUE(mPlayer->IsFinished());
    ASSERT_GE(mOutput.shown.size(), 25u);
    int last = 0;
    for (size_t i = 0; i < mOutput.shown.size(); ++i) {
        const int colour = mOutput.Colour(i);
        EXPECT_GE(colour, last) << "picture " << i;
        last = colour;
    }
    EXPECT_EQ(last, 4);
}

TEST_F(VideoPlayerTest, WindowModeKeepsTheFramePeriod)
{
    ASSERT_TRUE(mPlayer->Play("flat_320x240.mpg", false));
    const uint32_t start = mClock.NowMs();
    EXPECT_FALSE(mPlayer->DrawsAtMovieRate());
    for (int frame = 1; frame <= 34; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        mClock.Advance(30);
        mPlayer->Move(30);
        mDevice->Pump();
        const uint32_t before = mClock.NowMs();
        mPlayer->Draw();
        EXPECT_EQ(mClock.NowMs(), before);  // no waiting for the movie
        ASSERT_EQ(mOutput.shown.size(), static_cast<size_t>(frame));
        const uint32_t ms = before - start;
        // Movie millisecond ms shows frame ms / 40; the end is seen in the first frame at 1000 or later.
        if (ms < 1000) {
            EXPECT_EQ(mOutput.Colour(mOutput.shown.size() - 1), static_cast<int>(ms / 40 / 5));
            EXPECT_FALSE(mPlayer->IsFinished());
        } else {
            EXPECT_EQ(mOutput.Colour(mOutput.shown.size() - 1), 4);
            EXPECT_TRUE(mPlayer->IsFinished());
        }
        EXPECT_FALSE(mPlayer->DrawsAtMovieRate());
    }
    // The still image keeps no frame in this mode: the movie's window shows them, not an image.
    mPlayer->Stop();
    EXPECT_EQ(mPlayer->GetStillImage()->GetPixels()[0], 0xFF000000u);
}

TEST_F(VideoPlayerTest, PauseShowsTheStillFrameAndResumes)
{
    ASSERT_TRUE(mPlayer->Play("flat_320x240.mpg", true));
    while (mClock.NowMs() - 1000 < 400) Frame();  // to movie time 400: colour 2
    mPlayer->SetPause(true);
    mPlayer->SetPause(true);
    mPlayer->SetPause(false);
    EXPECT_TRUE(mPlayer->IsPause());
    EXPECT_FALSE(mPlayer->IsFinished());
    EXPECT_FALSE(mPlayer->DrawsAtMovieRate());  // the paused game's loop waits
    EXPECT_LE(movie_fixture::Deviation(mPlayer->GetStillImage()->GetPixels(), kPicturePixels, kColours[2]), kTolerance);
    const size_t shown = mOutput.shown.size();
    mClock.Advance(5000);
    mPlayer->Move(30);
    mPlayer->Draw();  // the still image, at once
    ASSERT_EQ(mOutput.shown.size(), shown + 1);
    EXPECT_EQ(mOutput.shown.back(), std::vector<uint32_t>(mPlayer->GetStillImage()->GetPixels(),
                                                          mPlayer->GetStillImage()->GetPixels() + kPicturePixels));
    EXPECT_EQ(mPlayer->GetShownImage(), mPlayer->GetStillImage());
    mPlayer->SetPause(false);
    EXPECT_FALSE(mPlayer->IsPause());
    EXPECT_TRUE(mPlayer->DrawsAtMovieRate());
    // Plays on from where it paused: 600 ms of movie to go.
    const uint32_t resumed = mClock.NowMs();
    EXPECT_LE(PlayToTheEnd(), 20);
    EXPECT_GE(mClock.NowMs() - resumed, 600u);
    EXPECT_LE(mClock.NowMs() - resumed, 640u);
}

TEST_F(VideoPlayerTest, PlaysFromAnArchiveMemberAFolderAndAPlainFile)
{
    const std::string movie = MovieBytes("flat_320x240.mpg");
    const std::string other = MovieBytes("pattern_330x240.mpg");
    struct {
        const char* what;
        DataSource::Kind kind;
        archive_fixture::MemberList members;
        const char* name;
    } cases[] = {
        // Second in the archive, so that it begins inside the file.
        {"archive member", DataSource::Kind::Archive, {{"OTHER.MPG", other}, {"OP.MPG", movie}}, "op.mpg"},
        {"folder member", DataSource::Kind::Folder, {{"OTHER.MPG", other}, {"OP.MPG", movie}}, "op.mpg"},
        {"plain file", DataSource::Kind::Folder, {{"OTHER.MPG", other}}, "movies\\Op.mpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseData(c.kind, c.members);
        ASSERT_TRUE(archive_fixture::MakeDir(mData->Native() + "/movies"));
        ASSERT_TRUE(archive_fixture::WriteBytes(mData->Native() + "/movies/op.mpg", movie));
        mOutput.shown.clear();
        for (bool toImage : {true, false}) {
            ASSERT_TRUE(mPlayer->Play(c.name, toImage));
            Frame();
            ASSERT_FALSE(mOutput.shown.empty());
            EXPECT_EQ(mOutput.Colour(mOutput.shown.size() - 1), 0);
            EXPECT_LE(PlayToTheEnd(), 40);
            EXPECT_EQ(mOutput.Colour(mOutput.shown.size() - 1), 4);
            mPlayer->Stop();
            mPlayer->Cleanup();
        }
        EXPECT_TRUE(mErrors.texts.empty());
    }
}

TEST_F(VideoPlayerTest, PlainNamesThatLeaveTheirFolderAreRefused)
{
    UseData(DataSource::Kind::Folder, {});
    const std::string movie = MovieBytes("flat_320x240.mpg");
    const std::string root = mData->Native();
    ASSERT_TRUE(archive_fixture::WriteBytes(root + "/outside.mpg", movie));
    ASSERT_TRUE(archive_fixture::MakeDir(root + "/inner"));
    ASSERT_TRUE(archive_fixture::WriteBytes(root + "/inner/ok.mpg", movie));
    ASSERT_TRUE(archive_fixture::WriteBytes(root + "/inner/..ok.mpg", movie));
    mServices.plainFolder = mData->Engine() + "inner\\";
    mPlayer = std::make_unique<CVideoPlayer>(mServices);
    ASSERT_TRUE(mPlayer->Initialize(&mOutput));

    std::string rootedEngine = mData->Engine() + "outside.mpg";  // "\tmp\...\outside.mpg"
    struct {
        std::string name;
        bool plays;
    } cases[] = {
        {"ok.mpg", true},
        {"..ok.mpg", true},  // dots in a name, not a component
        {".\\ok.mpg", true},
        {"..\\outside.mpg", false},
        {"../outside.mpg", false},
        {"x\\..\\..\\outside.mpg", false},
        {"..", false},
        {rootedEngine, false},
        {root + "/outside.mpg", false},
        {"C:\\outside.mpg", false},
        {"C:outside.mpg", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mPlayer->Play(c.name.c_str(), false), c.plays);
        EXPECT_EQ(mPlayer->IsPlay(), c.plays);
        EXPECT_EQ(mPlayer->IsSetUp(), c.plays);
        mPlayer->Stop();
        mPlayer->Cleanup();
    }
}

TEST_F(VideoPlayerTest, FailedPlaysLeaveNothingOpen)
{
    pixelcheck::SplitMix64 random(41);
    std::string noise(65536, '\0');
    for (char& ch : noise) ch = static_cast<char>(random.Next() >> 56);
    UseData(DataSource::Kind::Folder, {{"NOT_MPEG.MPG", MovieBytes("not_mpeg.mpg")},
                                       {"MPEG2.MPG", MovieBytes("mpeg2_320x240.mpg")},
                                       {"SOUND.MPG", MovieBytes("sound_only.mpg")},
                                       {"NOISE.MPG", noise},
                                       {"EMPTY.MPG", ""},
                                       {"GOOD.MPG", MovieBytes("flat_320x240_audio.mpg")}});
    ASSERT_TRUE(archive_fixture::WriteBytes(mData->Native() + "/empty_plain.mpg", ""));
    const int open = movie_fixture::OpenDescriptors();
    for (const char* name :
         {"missing.mpg", "not_mpeg.mpg", "mpeg2.mpg", "sound.mpg", "noise.mpg", "empty.mpg", "empty_plain.mpg"}) {
        for (bool toImage : {true, false}) {
            SCOPED_TRACE(std::string(name) + (toImage ? " in image mode" : " in window mode"));
            EXPECT_FALSE(mPlayer->Play(name, toImage));
            EXPECT_FALSE(mPlayer->IsPlay());
            EXPECT_FALSE(mPlayer->IsSetUp());
            EXPECT_FALSE(mPlayer->DrawsAtMovieRate());
            EXPECT_EQ(movie_fixture::OpenDescriptors(), open);
        }
    }
    // And the player still plays.
    ASSERT_TRUE(mPlayer->Play("good.mpg", true));
    EXPECT_LE(PlayToTheEnd(), 27);
    mPlayer->Stop();
    mPlayer->Cleanup();
    EXPECT_EQ(movie_fixture::OpenDescriptors(), open);
    EXPECT_TRUE(mErrors.texts.empty());
}

TEST_F(VideoPlayerTest, DamagedMovieEndsAsAFinishedMovieWithOneReadError)
{
    const std::string flat = MovieBytes("flat_800x600.mpg");
    const std::string withSound = MovieBytes("flat_320x240_audio.mpg");
    pixelcheck::SplitMix64 random(53);
    auto overwrite = [&](std::string s, size_t at, size_t n) {
        for (size_t i = at; i < at + n && i < s.size(); ++i) s[i] = static_cast<char>(random.Next() >> 56);
        return s;
    };
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"the first pack only", flat.substr(0, 2048)},
        {"cut inside the first picture", flat.substr(0, 5000)},
        {"cut at 40 % (fixture)", MovieBytes("flat_320x240_audio_cut.mpg")},
        {"cut at 70 %", flat.substr(0, flat.size() * 7 / 10 + 5)},
        {"noise in the middle", overwrite(flat, flat.size() / 2, 3000)},
        {"noise in the sound", overwrite(withSound, withSound.size() / 2, 3000)},
        {"noise after the first picture", overwrite(flat, 12000, flat.size() - 12000)},
    };
    for (const auto& c : cases) {
        for (bool toImage : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (toImage ? " in image mode" : " in window mode"));
            UseData(DataSource::Kind::Folder, {{"DAMAGED.MPG", c.bytes}});
            mErrors.texts.clear();
            ASSERT_TRUE(mPlayer->Play("damaged.mpg", toImage));
            EXPECT_LE(PlayToTheEnd(), 40);
            EXPECT_TRUE(mPlayer->IsFinished());
            EXPECT_FALSE(mPlayer->IsPlay());  // stopped: the frame loop paces itself again
            for (int i = 0; i < 10; ++i) Frame();
            ASSERT_EQ(mErrors.texts.size(), 1u);
            EXPECT_EQ(mErrors.texts[0], movie_fixture::ReadErrorText("CVideoPlayer", "damaged.mpg"));
            mPlayer->Cleanup();
        }
    }
}

TEST_F(VideoPlayerTest, SoundPlaysWholeAndInStepWithThePicture)
{
    // ffmpeg's decode of the sound; the tight fixture holds the same sound, muxed next to its
    // pictures.
    const std::string bytes = MovieBytes("flat_320x240_audio.s16");
    std::vector<int16_t> reference(bytes.size() / 2);
    std::memcpy(reference.data(), bytes.data(), reference.size() * 2);
    const size_t firstSound = static_cast<size_t>(
        std::find_if(reference.begin(), reference.end(), [](int16_t s) { return s != 0; }) - reference.begin());
    UseData(DataSource::Kind::Folder, {{"OP.MPG", MovieBytes("flat_320x240_audio_tight.mpg")}});
    const size_t startFrame = mMix.Samples().size() / 2;  // the mix's frame at the movie's start
    ASSERT_TRUE(mPlayer->Play("op.mpg", false));
    // Paused for 300 ms at movie time 390.
    for (int frame = 0; frame < 13; ++frame) Frame();
    mPlayer->SetPause(true);
    for (int frame = 0; frame < 10; ++frame) Frame();
    mPlayer->SetPause(false);
    EXPECT_LE(PlayToTheEnd(), 40);
    const std::vector<int16_t> mixed = mMix.Samples();

    // Where the sound's first sample was mixed. Its pack (78 ms of sound) lies beside the third
    // picture, which the decoder reaches at movie time 40 to 80, and the sound that came late
    // plays a frame later again: within four frames of its picture.
    const size_t firstMixed = static_cast<size_t>(
        std::find_if(mixed.begin() + startFrame * 2, mixed.end(), [](int16_t s) { return s != 0; }) - mixed.begin());
    ASSERT_GE(firstMixed, firstSound);
    const size_t soundStart = (firstMixed - firstSound) / 2;
    EXPECT_GE(soundStart, startFrame);
    EXPECT_LE(soundStart - startFrame, 160u * 441 / 10) << "the sound lags its picture too much";

    // From there the mix holds the sound exactly (full volume, no resampling), then the pause's
    // silence, then the rest of the sound, without a sample lost or repeated.
    const size_t pauseFrame = startFrame + 390 * 441 / 10;
    const size_t pauseFrames = 300 * 441 / 10;
    ASSERT_GT(pauseFrame, soundStart);
    const size_t before = pauseFrame - soundStart;
    const size_t after = 22050;
    ASSERT_GE(mixed.size() / 2, pauseFrame + pauseFrames + after);
    EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + before * 2, mixed.begin() + soundStart * 2));
    EXPECT_TRUE(std::all_of(mixed.begin() + pauseFrame * 2, mixed.begin() + (pauseFrame + pauseFrames) * 2,
                            [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(std::equal(reference.begin() + before * 2, reference.begin() + (before + after) * 2,
                           mixed.begin() + (pauseFrame + pauseFrames) * 2));
}

TEST_F(VideoPlayerTest, SoundBehindItsPicturesInTheFilePlaysLateButWhole)
{
    // The default mux puts the flat fixture's tiny pictures up to 0.7 s ahead of their sound: the
    // sound comes late and in bursts. It plays later than its pictures, with gaps of silence where
    // it had to wait, but every sample plays once, in order.
    const std::string bytes = MovieBytes("flat_320x240_audio.s16");
    std::vector<int16_t> reference(bytes.size() / 2);
    std::memcpy(reference.data(), bytes.data(), reference.size() * 2);
    const size_t startSample = mMix.Samples().size();
    ASSERT_TRUE(mPlayer->Play("flat_320x240_audio.mpg", false));
    EXPECT_LE(PlayToTheEnd(), 40);
    for (int frame = 0; frame < 40; ++frame) Frame();  // the late sound plays out
    const std::vector<int16_t> mixed = mMix.Samples();

    // The samples without leading silence and without any silence of 10 ms or more (the sound has
    // none but at its start and end).
    auto audible = [](const int16_t* from, const int16_t* to) {
        std::vector<int16_t> out;
        while (from < to) {
            const int16_t* end = from;
            while (end < to && *end == 0) ++end;
            if (!out.empty() && end - from < 2 * 441) out.insert(out.end(), from, end);
            from = end;
            while (end < to && *end != 0) ++end;
            out.insert(out.end(), from, end);
            from = end;
        }
        return out;
    };
    const std::vector<int16_t> heard = audible(mixed.data() + startSample, mixed.data() + mixed.size());
    const std::vector<int16_t> expected = audible(reference.data(), reference.data() + reference.size());
    ASSERT_GE(heard.size(), expected.size() - 2 * 441);
    ASSERT_LE(heard.size(), expected.size());
    EXPECT_TRUE(
        std::equal(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(heard.size()), heard.begin()));
}

TEST_F(VideoPlayerTest, SoundGoesOnAfterTheDeviceTookItsBuffer)
{
    UseData(DataSource::Kind::Folder, {{"OP.MPG", MovieBytes("flat_320x240_audio_tight.mpg")}});
    ASSERT_TRUE(mPlayer->Play("op.mpg", false));
    for (int frame = 0; frame < 10; ++frame) Frame();
    mDevice->SimulateBufferLoss();
    const size_t lost = mMix.Samples().size();
    EXPECT_LE(PlayToTheEnd(), 40);
    const std::vector<int16_t> mixed = mMix.Samples();
    // The sound is heard again within two frames of the loss.
    const size_t from = lost + 60 * 441 / 10 * 2;  // samples of two frames (60 ms) on
    ASSERT_GT(mixed.size(), from + 2 * 4410);
    EXPECT_TRUE(std::any_of(mixed.begin() + static_cast<std::ptrdiff_t>(from),
                            mixed.begin() + static_cast<std::ptrdiff_t>(from + 2 * 4410),
                            [](int16_t s) { return s != 0; }));
    EXPECT_TRUE(mPlayer->IsFinished());
}

TEST_F(VideoPlayerTest, VolumeIndexZeroPlaysTheMovieSilent)
{
    struct {
        int32_t index;
        bool silent;
    } cases[] = {{0, true}, {-5, true}, {1, false}, {499, false}, {700, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.index));
        mPlayer->SetVolume(c.index);
        const size_t from = mMix.Samples().size();
        ASSERT_TRUE(mPlayer->Play("flat_320x240_audio.mpg", false));
        PlayToTheEnd();
        const std::vector<int16_t> mixed = mMix.Samples();
        const bool silent = std::all_of(mixed.begin() + static_cast<std::ptrdiff_t>(from), mixed.end(),
                                        [](int16_t s) { return s == 0; });
        EXPECT_EQ(silent, c.silent);
        mPlayer->Stop();
        mPlayer->Cleanup();
    }
}
