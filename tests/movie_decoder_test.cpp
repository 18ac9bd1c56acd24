// The movie decoder against fixtures made by ffmpeg (tests/data/make_movies.sh): flat colours
// whose values the fixtures were made with, and ffmpeg's own decode of the same files for exact
// pixels and samples. Every decoder here runs stepped on a driven clock, so what it shows depends
// on the clock alone; nothing opens a display or a sound device.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MovieDecoder.h"
#include "support/ArchiveFixture.h"
#include "support/PixelCheck.h"

using archive_fixture::TempDir;

namespace {

// The fixtures' colours (RGB), five frames each at 25 frames a second.
constexpr uint32_t kColours[5] = {0xC03020, 0x20A040, 0x3050D0, 0xE0E040, 0x808080};
// ffmpeg's own decode of the flat fixtures is within 2 of these in every channel (YUV rounding).
constexpr int kTolerance = 3;

// The slash is added here, so the directory macro needs none at its end.
std::string MoviePath(const std::string& name) { return std::string(PELORUS_MOVIE_DIR) + "/" + name; }

// An empty read marks the test as failed but does not stop it: the caller still gets a vector,
// only an empty one.
std::vector<uint8_t> ReadMovie(const std::string& name)
{
    std::string bytes = archive_fixture::ReadBytes(MoviePath(name));
    EXPECT_FALSE(bytes.empty()) << name;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Keeps everything the decoder writes, one play after another, and has no way to clear it. The
// replay check in SoundMatchesFfmpegsOwnDecode depends on that, as it looks for the second play
// behind the first. The lock is there because the decoder works on a thread of its own while the
// test reads.
class RecordingSink final : public platform::MovieAudioSink {
public:
    void Write(const int16_t* samples, size_t frames) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        // A frame is one left and one right value, so the pointer covers frames * 2 values: 1152
        // frames append 2304 entries. A mono track would make this read past the end of what was
        // handed over.
        mSamples.insert(mSamples.end(), samples, samples + frames * 2);
        mFrames += frames;
    }
    // Returns a copy taken under the lock, so the caller can compare it at leisure while further
    // writes go on.
    std::vector<int16_t> Samples()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mSamples;
    }
    size_t Frames()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mFrames;
    }

private:
    std::mutex mLock;
    std::vector<int16_t> mSamples;  // the fixtures with sound are stereo
    size_t mFrames = 0;
};

enum class From { Memory, File };

// Opens a movie in stepped mode from a copy of the bytes or from an open file. The options hold
// plain pointers to the clock and the sink, so both must outlive the movie; the tests declare them
// before it, which destroys them after it.
std::unique_ptr<platform::MovieDecoder> Open(const std::string& path, From from, platform::DrivenClock& clock,
                                             platform::MovieAudioSink* sink = nullptr, std::string* error = nullptr)
{
    platform::MovieOptions options;
    options.clock = &clock;
    options.audio = sink;
    options.stepped = true;
    if (from == From::Memory) {
        std::string bytes = archive_fixture::ReadBytes(path);
        return platform::OpenMovieFromMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()), options, error);
    }
    auto file = std::make_unique<platform::File>();
    // This return leaves the error string untouched, so a path that does not open shows up as a
    // null movie with an empty message.
    if (!file->OpenNative(path, platform::Access::Read, platform::Disposition::OpenExisting)) return nullptr;
    // The size has to be taken before the call below, because std::move gives the file away and
    // leaves this pointer null.
    auto size = static_cast<uint64_t>(file->Size());
    return platform::OpenMovieFromFile(std::move(file), 0, size, options, error);
}

// Opens from memory and reports a failure together with the decoder's message. ASSERT_TRUE cannot
// be used in a function that returns a value, so a null movie still comes back and each caller
// asserts on it before the first use.
std::unique_ptr<platform::MovieDecoder> OpenFixture(const std::string& name, platform::DrivenClock& clock,
                                                    platform::MovieAudioSink* sink = nullptr)
{
    std::string error;
    auto movie = Open(MoviePath(name), From::Memory, clock, sink, &error);
    EXPECT_TRUE(movie) << name << ": " << error;
    return movie;
}

struct Picture {
    std::vector<uint32_t> pixels;
    platform::MovieFrameInfo info;
};

// Copies the frame due at the clock's present reading into a tightly packed buffer. For 320x240
// the pitch is 1280 and the size 307200 bytes. If the copy fails, the pixels stay 0, and their
// zero alpha then makes Deviation fail as well.
Picture Newest(platform::MovieDecoder& movie)
{
    Picture p;
    p.pixels.assign(static_cast<size_t>(movie.Width()) * movie.Height(), 0);
    platform::MovieFrameTarget target{p.pixels.data(), p.pixels.size() * 4, movie.Width(),
                                      movie.Height(),  movie.Width() * 4,   32};
    EXPECT_EQ(movie.CopyNewestFrame(target, &p.info), platform::MovieCopy::Copied);
    return p;
}

// The largest difference from an RGB colour over every channel of every pixel; alpha must be 255.
int Deviation(const std::vector<uint32_t>& pixels, uint32_t rgb)
{
    // Starting from 0 means an empty picture counts as a perfect match, so this check says nothing
    // about the size.
    int worst = 0;
    for (uint32_t px : pixels) {
        // 256 is more than two 8-bit channels can differ by, so a wrong alpha fails whatever the
        // tolerance is.
        if ((px >> 24) != 0xFF) return 256;
        // The shifts pick blue, green and red in turn. A pixel 0xFFC23020 against 0xC03020 differs
        // by 2 in red and by 0 elsewhere, so it raises the result to 2 at most.
        for (int shift : {0, 8, 16})
            worst = std::max(
                worst, std::abs(static_cast<int>((px >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)));
    }
    return worst;
}

}  // namespace

// Opens each fixture both ways and looks at it before the clock moves, so frame 0 must be ready
// without any time passing. Error() has to stay empty too, which catches a stream that decodes but
// is reported as damaged.
TEST(MovieDecoder, FirstFrameHasTheFixturesColour)
{
    struct {
        const char* name;
        int32_t width, height;
    } cases[] = {
        {"flat_320x240.mpg", 320, 240},
        {"flat_320x240_audio.mpg", 320, 240},
        {"flat_800x600.mpg", 800, 600},
        {"flat_800x600_audio.mpg", 800, 600},
        {"flat_330x240.mpg", 330, 240},  // rows of 990 bytes at 24 bits, not a
                                         // multiple of 4
        {"flat_320x240.m1v", 320, 240},  // the video alone, without the system layer
    };
    for (const auto& c : cases) {
        for (From from : {From::Memory, From::File}) {
            SCOPED_TRACE(std::string(c.name) + (from == From::Memory ? " from memory" : " from a file"));
            platform::DrivenClock clock(5000);  // movie time starts at the open, whatever the reading
            std::string error;
            // No sink is passed, so the fixtures that carry sound must open and show their picture
            // without one.
            auto movie = Open(MoviePath(c.name), from, clock, nullptr, &error);
            ASSERT_TRUE(movie) << error;
            EXPECT_EQ(movie->Width(), c.width);
            EXPECT_EQ(movie->Height(), c.height);
            Picture p = Newest(*movie);
            EXPECT_EQ(p.info.index, 0);
            EXPECT_EQ(p.info.timeMs, 0);
            EXPECT_LE(Deviation(p.pixels, kColours[0]), kTolerance);
            EXPECT_EQ(movie->Error(), "");
        }
    }
}

// Frame n is due from n * 40 ms up to the next multiple of 40. The steps sit on both sides of such
// edges: 39 is still frame 0 and 40 is frame 1, 199 gives 4 and 200 gives 5. The last step, 999,
// is the final millisecond before the movie ends.
TEST(MovieDecoder, NewestFrameFollowsTheDrivenClock)
{
    struct {
        uint32_t ms;
        int64_t index;
    } steps[] = {
        {0, 0},   {39, 0},   {40, 1},   {100, 2},  {199, 4},  {200, 5},
        {201, 5}, {520, 13}, {800, 20}, {959, 23}, {960, 24}, {999, 24},
    };
    platform::DrivenClock clock;
    auto movie = OpenFixture("flat_800x600_audio.mpg", clock);
    ASSERT_TRUE(movie);
    uint64_t serial = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("at " + std::to_string(s.ms) + " ms");
        clock.Set(s.ms);
        Picture p = Newest(*movie);
        EXPECT_EQ(p.info.index, s.index);
        EXPECT_EQ(p.info.timeMs, s.index * 40);
        // Equal serials are allowed because neighbouring steps can show the same frame, as 200 and
        // 201 both show frame 5.
        EXPECT_GE(p.info.serial, serial);
        serial = p.info.serial;
        // Each colour lasts five frames, so the integer division finds it: frame 13 gives 13 / 5 =
        // 2, the third colour.
        EXPECT_LE(Deviation(p.pixels, kColours[s.index / 5]), kTolerance);
        EXPECT_EQ(movie->PositionMs(), s.ms);
        EXPECT_FALSE(movie->IsFinished());
    }

    // A clock that jumps lands on the frame due then; the frames passed over are never shown.
    platform::DrivenClock jumping;
    auto skipped = OpenFixture("flat_320x240.mpg", jumping);
    ASSERT_TRUE(skipped);
    // 610 / 40 is 15.25, so frame 15 is due, and 15 / 5 gives colour 3.
    jumping.Set(610);
    Picture p = Newest(*skipped);
    EXPECT_EQ(p.info.index, 15);
    // The serial counts frames handed over, not frames decoded: frame 0 can have taken 1 and frame
    // 15 then takes 2. A larger number would mean that some of the frames in between were handed
    // over as well.
    EXPECT_LE(p.info.serial, 2u);  // frame 0 may have been handed over before the jump
    EXPECT_LE(Deviation(p.pixels, kColours[3]), kTolerance);
}

// The end is where the last frame's time runs out, not where that frame appears. Frame 24 starts
// at 960 ms and holds until 999. The three fixtures cover a stream without sound, one with sound,
// and bare video without the system layer.
TEST(MovieDecoder, FinishesAtTheEndOfTheLastFrame)
{
    for (const char* name : {"flat_320x240.mpg", "flat_320x240_audio.mpg", "flat_320x240.m1v"}) {
        SCOPED_TRACE(name);
        platform::DrivenClock clock;
        auto movie = OpenFixture(name, clock);
        ASSERT_TRUE(movie);
        clock.Set(999);
        EXPECT_FALSE(movie->IsFinished());
        clock.Set(1000);  // 25 frames of 40 ms
        EXPECT_TRUE(movie->IsFinished());
        EXPECT_EQ(movie->DurationMs(), 1000);
        clock.Set(5000);  // it rests on the last frame
        EXPECT_TRUE(movie->IsFinished());
        // The position stops at the duration although the clock stands 4000 ms further on.
        EXPECT_EQ(movie->PositionMs(), 1000);
        EXPECT_EQ(Newest(*movie).info.index, 24);
        EXPECT_EQ(movie->Error(), "");
    }
}

// SeekToStart makes the present clock reading the new zero of movie time. Each expectation below
// is therefore the clock reading less the reading at the latest seek.
TEST(MovieDecoder, SeekToStartPlaysAgain)
{
    platform::DrivenClock clock;
    auto movie = OpenFixture("flat_320x240_audio.mpg", clock);
    ASSERT_TRUE(movie);
    // Three plays, each restarted at its end, as a loop count would.
    for (uint32_t start : {0u, 1000u, 2000u}) {
        SCOPED_TRACE("play from " + std::to_string(start) + " ms");
        // The play began at `start`, so this is movie time 200 and frame 200 / 40 = 5, in the
        // second and third play just as in the first.
        clock.Set(start + 200);
        EXPECT_EQ(Newest(*movie).info.index, 5);
        EXPECT_EQ(movie->PositionMs(), 200);
        clock.Set(start + 1000);
        EXPECT_TRUE(movie->IsFinished());
        // Called on a finished movie at start + 1000, which is exactly the `start` of the next
        // round. IsFinished must turn false at once, before the clock moves again.
        movie->SeekToStart();
        EXPECT_FALSE(movie->IsFinished());
        Picture p = Newest(*movie);
        EXPECT_EQ(p.info.index, 0);
        EXPECT_LE(Deviation(p.pixels, kColours[0]), kTolerance);
        EXPECT_EQ(movie->PositionMs(), 0);
    }
    // Mid-play as well.
    clock.Set(3520);
    // The last seek was made at 3000, so the movie stands at 520 ms, which is frame 13.
    EXPECT_EQ(Newest(*movie).info.index, 13);
    movie->SeekToStart();
    EXPECT_EQ(Newest(*movie).info.index, 0);
    // The seek was made at 3520, so 40 ms have passed and frame 1 has just become due.
    clock.Set(3560);
    EXPECT_EQ(Newest(*movie).info.index, 1);
    EXPECT_EQ(movie->Error(), "");
}

// While paused, movie time stands still however far the clock runs, and on resuming it goes on
// from where it stood. The clock time spent in the pause must not be counted afterwards.
TEST(MovieDecoder, PauseHoldsTheFrameAndTheTime)
{
    platform::DrivenClock clock;
    auto movie = OpenFixture("flat_320x240.mpg", clock);
    ASSERT_TRUE(movie);
    clock.Set(100);
    movie->SetPaused(true);
    movie->SetPaused(true);  // no nesting here: the movie image counts its own
    EXPECT_TRUE(movie->IsPaused());
    clock.Set(5000);
    // Movie time is held at 100, and 100 / 40 gives frame 2.
    EXPECT_EQ(Newest(*movie).info.index, 2);
    EXPECT_EQ(movie->PositionMs(), 100);
    EXPECT_FALSE(movie->IsFinished());
    // A single call resumes although the pause was set twice.
    movie->SetPaused(false);
    EXPECT_FALSE(movie->IsPaused());
    // The movie resumed at clock 5000 with 100 ms played, so 39 ms more make 139, which lies in
    // frame 3 (120 to 159).
    clock.Set(5039);
    EXPECT_EQ(Newest(*movie).info.index, 3);
    EXPECT_EQ(movie->PositionMs(), 139);
    // 900 ms were left at the resume, so the end falls at 5900, and this reading is one
    // millisecond short of it.
    clock.Set(5899);
    EXPECT_FALSE(movie->IsFinished());
    clock.Set(5900);
    EXPECT_TRUE(movie->IsFinished());
    // Seeking while paused shows the first frame and stays paused.
    movie->SetPaused(true);
    // The movie has already finished here, so the seek has to take back the finished state while
    // the pause stays in force.
    movie->SeekToStart();
    clock.Set(9000);
    EXPECT_EQ(Newest(*movie).info.index, 0);
    EXPECT_EQ(movie->PositionMs(), 0);
    EXPECT_TRUE(movie->IsPaused());
}

// Movie time advances by clock time multiplied by the rate. A change of rate must keep the
// position reached so far and apply the new rate only from that moment on.
TEST(MovieDecoder, RateScalesMovieTimeAndRefusesNonPositiveRates)
{
    platform::DrivenClock clock;
    auto movie = OpenFixture("flat_320x240.mpg", clock);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->Rate(), 1.0);
    EXPECT_TRUE(movie->SetRate(2.0));
    // A refused rate must leave the one in force untouched, so the rate is read back after each
    // attempt. NaN needs its own case because comparisons with it are false, and a test written as
    // rate <= 0 would let it through.
    for (double bad : {0.0, -1.0, -0.01, std::nan(""), HUGE_VAL}) {
        EXPECT_FALSE(movie->SetRate(bad)) << bad;
        EXPECT_EQ(movie->Rate(), 2.0) << bad;
    }
    clock.Set(100);
    // 100 ms at double rate are 200 ms of movie, which is frame 5.
    EXPECT_EQ(movie->PositionMs(), 200);
    EXPECT_EQ(Newest(*movie).info.index, 5);
    EXPECT_TRUE(movie->SetRate(0.5));
    clock.Set(180);
    // The 200 ms reached so far stay, and 80 ms at half rate add 40. Applying the new rate to the
    // whole time would give 90 instead.
    EXPECT_EQ(movie->PositionMs(), 240);
    EXPECT_EQ(Newest(*movie).info.index, 6);
    clock.Set(1699);  // 200 + 1499 * 0.5 = 949.5
    EXPECT_FALSE(movie->IsFinished());
    // 1600 ms at half rate are 800 ms of movie, which together with the first 200 make exactly
    // 1000.
    clock.Set(1700);
    EXPECT_TRUE(movie->IsFinished());

    // A rate far beyond any use runs through the movie at the next reading, nothing worse.
    platform::DrivenClock other;
    auto fast = OpenFixture("flat_320x240.mpg", other);
    ASSERT_TRUE(fast);
    EXPECT_TRUE(fast->SetRate(1e300));
    // One millisecond at this rate is a movie time far beyond any 64-bit integer, so it has to be
    // limited before it is converted. A negative position below would show that it was not.
    other.Set(1);
    EXPECT_GE(fast->PositionMs(), 0);
    EXPECT_EQ(fast->NewestFrame().index, 24);
    EXPECT_TRUE(fast->IsFinished());
    EXPECT_EQ(fast->PositionMs(), 1000);
}

// Each case describes a target, gives the decoder a buffer of exactly the size described, and then
// inspects every byte. A refused copy must have written nothing at all, and an accepted one
// nothing but the pixels, leaving the padding between rows alone.
TEST(MovieDecoder, RefusesCopiesItCannotMakeAndStaysInsideTheBuffer)
{
    platform::DrivenClock clock;
    auto movie = OpenFixture("flat_330x240.mpg", clock);
    ASSERT_TRUE(movie);
    constexpr int32_t w = 330, h = 240;
    constexpr uint8_t kGuard = 0xA5;
    struct {
        const char* what;
        int32_t width, height, pitch, bits;
        int64_t bytesDelta;  // against pitch * (h - 1) + w * 4
        bool null;
        platform::MovieCopy result;
    } cases[] = {
        {"exact", w, h, w * 4, 32, 0, false, platform::MovieCopy::Copied},
        {"padded rows", w, h, w * 4 + 12, 32, 0, false, platform::MovieCopy::Copied},
        {"narrower", w - 1, h, w * 4, 32, 0, false, platform::MovieCopy::Refused},
        {"wider", w + 1, h, (w + 1) * 4, 32, 0, false, platform::MovieCopy::Refused},
        {"shorter", w, h - 1, w * 4, 32, 0, false, platform::MovieCopy::Refused},
        {"taller", w, h + 1, w * 4, 32, 0, false, platform::MovieCopy::Refused},
        {"24 bits", w, h, w * 4, 24, 0, false, platform::MovieCopy::Refused},
        {"rows overlap", w, h, w * 4 - 1, 32, 0, false, platform::MovieCopy::Refused},
        {"bottom-up pitch", w, h, -w * 4, 32, 0, false, platform::MovieCopy::Refused},
        {"one byte short", w, h, w * 4, 32, -1, false, platform::MovieCopy::Refused},
        {"padded, one byte short", w, h, w * 4 + 12, 32, -1, false, platform::MovieCopy::Refused},
        {"no buffer", w, h, w * 4, 32, 0, true, platform::MovieCopy::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bottom-up case has a negative pitch. Its absolute value keeps the buffer size
        // positive, and keeps the remainder taken further down meaningful.
        int64_t pitch = std::abs(c.pitch);
        // The last row needs its pixels but not its padding. With w * 4 = 1320 the exact case
        // needs 1320 * 239 + 1320 = 316800 bytes, and the padded one 1332 * 239 + 1320 = 319668.
        int64_t needed = pitch * (c.height - 1) + int64_t{c.width} * 4;
        size_t bytes = static_cast<size_t>(needed + c.bytesDelta);
        // The buffer is exactly `bytes` long inside guard bytes on both sides.
        std::vector<uint8_t> buffer(bytes + 128, kGuard);
        // The target begins 64 bytes into the buffer, which leaves 64 guard bytes in front of it
        // and 64 behind it.
        platform::MovieFrameTarget target{
            c.null ? nullptr : buffer.data() + 64, bytes, c.width, c.height, c.pitch, c.bits};
        platform::MovieFrameInfo info;
        EXPECT_EQ(movie->CopyNewestFrame(target, &info), c.result);
        for (size_t i = 0; i < buffer.size(); ++i) {
            // For the first 64 bytes this subtraction wraps to a huge value, which is why inRow
            // tests i >= 64 as well. The signed cast in the failure message turns it back into a
            // negative distance: i = 60 prints as -4.
            size_t at = i - 64;
            // The remainder is the column in bytes. In the padded case columns 1320 to 1331 are
            // padding, so they must still hold the guard value even after a successful copy.
            bool inRow = i >= 64 && at < bytes && static_cast<int64_t>(at % pitch) < int64_t{w} * 4;
            if (c.result == platform::MovieCopy::Copied && inRow) {
                // Both accepted pitches, 1320 and 1332, are multiples of 4, so the fourth byte of
                // each group is alpha in every row. The colours themselves are not looked at here.
                if (at % 4 == 3) {
                    ASSERT_EQ(buffer[i], 0xFF) << "alpha at byte " << at;
                }
            } else {
                ASSERT_EQ(buffer[i], kGuard) << "byte " << static_cast<int64_t>(at) << " was written";
            }
        }
    }
}

// The references must match bit for bit, without the tolerance used for the flat colours. The
// patterned movie is checked at 560 ms because frame 14 comes out of the decoder in a different
// order from the one it is shown in.
TEST(MovieDecoder, MatchesFfmpegsOwnDecodeExactly)
{
    struct {
        const char* movie;
        uint32_t atMs;
        const char* reference;
    } cases[] = {
        {"flat_320x240.mpg", 0, "flat_320x240.frame0.bgra"},
        {"flat_800x600.mpg", 0, "flat_800x600.frame0.bgra"},
        {"flat_330x240.mpg", 0, "flat_330x240.frame0.bgra"},
        {"pattern_330x240.mpg", 0, "pattern_330x240.frame0.bgra"},
        {"pattern_330x240.mpg", 560, "pattern_330x240.frame14.bgra"},  // a B frame, decoded after frame 15
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie + std::string(" at ") + std::to_string(c.atMs) + " ms");
        platform::DrivenClock clock;
        auto movie = OpenFixture(c.movie, clock);
        ASSERT_TRUE(movie);
        clock.Set(c.atMs);
        Picture p = Newest(*movie);
        std::string reference = archive_fixture::ReadBytes(MoviePath(c.reference));
        // The sizes must agree before memcmp, which would otherwise read past the end of the
        // shorter buffer.
        ASSERT_EQ(reference.size(), p.pixels.size() * 4);
        // The whole picture is compared at once, and the slow walk over the pixels is made only
        // after a mismatch, to name the place.
        if (std::memcmp(reference.data(), p.pixels.data(), reference.size()) != 0) {
            for (size_t i = 0; i < p.pixels.size(); ++i) {
                uint32_t want;
                // The reference is a string of bytes, so each pixel is copied out rather than read
                // through a cast pointer, which would break the aliasing rules.
                std::memcpy(&want, reference.data() + i * 4, 4);
                // The index splits into column and row by the width: with 330 pixels to a row,
                // pixel 700 is x 40, y 2.
                ASSERT_EQ(p.pixels[i], want)
                    << "first difference at x " << i % movie->Width() << ", y " << i / movie->Width();
            }
        }
    }
}

TEST(MovieDecoder, SoundMatchesFfmpegsOwnDecode)
{
    platform::DrivenClock clock;
    RecordingSink sink;
    auto movie = OpenFixture("flat_320x240_audio.mpg", clock, &sink);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->AudioRate(), 44100);
    EXPECT_EQ(movie->AudioChannels(), 2);
    // The clock jumps straight to the end. Pictures may be skipped on the way, but the sink must
    // still receive all the sound.
    clock.Set(1000);
    // In stepped mode this query waits for the decoder, so it has to come before the sink is read;
    // otherwise the recording could still be growing.
    ASSERT_TRUE(movie->IsFinished());
    // One second of sound, in whole layer II frames of 1152 samples.
    EXPECT_GE(sink.Frames(), 44100u);
    // 44100 / 1152 is about 38.3, so the three checks together leave one possible count: 39 layer
    // II frames, or 44928 samples for each channel.
    EXPECT_LT(sink.Frames(), 44100u + 1152u);
    EXPECT_EQ(sink.Frames() % 1152, 0u);
    std::string reference = archive_fixture::ReadBytes(MoviePath("flat_320x240_audio.s16"));
    std::vector<int16_t> samples = sink.Samples();
    // A sample has two bytes, so the number of values doubled must equal the size of the reference
    // in bytes.
    ASSERT_EQ(samples.size() * 2, reference.size());
    EXPECT_EQ(std::memcmp(samples.data(), reference.data(), reference.size()), 0);

    // Played again, the sound comes again from its start.
    movie->SeekToStart();
    clock.Set(2000);
    ASSERT_TRUE(movie->IsFinished());
    samples = sink.Samples();
    ASSERT_EQ(samples.size() * 2, reference.size() * 2);
    // The sink still holds the first play, and reference.size() / 2 is the number of values in it,
    // so the comparison starts where the second play begins.
    EXPECT_EQ(std::memcmp(samples.data() + reference.size() / 2, reference.data(), reference.size()), 0);
}

// Sound needs both a track in the movie and a sink to take it. If either is missing, the rate
// reads 0 and the movie still plays to its end.
TEST(MovieDecoder, SilentWithoutASinkOrASoundTrack)
{
    platform::DrivenClock clock;
    auto withoutSink = OpenFixture("flat_320x240_audio.mpg", clock);
    ASSERT_TRUE(withoutSink);
    EXPECT_EQ(withoutSink->AudioRate(), 0);
    EXPECT_EQ(withoutSink->AudioChannels(), 0);

    RecordingSink sink;
    auto withoutTrack = OpenFixture("flat_320x240.mpg", clock, &sink);
    ASSERT_TRUE(withoutTrack);
    EXPECT_EQ(withoutTrack->AudioRate(), 0);
    clock.Set(1000);
    EXPECT_TRUE(withoutTrack->IsFinished());
    EXPECT_EQ(sink.Frames(), 0u);
}

// Builds one file of picture, filler, movie and movie again, and opens regions of it by offset and
// size. Regions that reach past the end of the file must be refused at the open, with a message.
TEST(MovieDecoder, FileRegionIsReadAndNothingAroundIt)
{
    // Before the movie a PNG picture, after it the same movie again: a reader that ignored the
    // offset would meet the picture and refuse it; one that passed the end would play 50 frames.
    std::string png = archive_fixture::ReadBytes(MoviePath("not_mpeg.mpg"));
    std::string mpg = archive_fixture::ReadBytes(MoviePath("flat_320x240.mpg"));
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(mpg.empty());
    TempDir dir;
    std::string path = dir.native() + "/archive.bin";
    ASSERT_TRUE(archive_fixture::WriteBytes(path, png + std::string(1000, 'x') + mpg + mpg));
    const uint64_t offset = png.size() + 1000;

    // The second case starts one byte into the second copy, so its end lies one byte past the
    // file. In the last case offset plus size wraps round 64 bits to offset - 9, which a check
    // that simply added the two would accept.
    struct {
        const char* what;
        uint64_t offset, size;
        bool opens;
    } cases[] = {
        {"the member", offset, mpg.size(), true},
        {"past the file's end", offset + mpg.size() + 1, mpg.size(), false},
        {"beyond the file", 1ull << 62, 16, false},
        {"huge size", offset, ~0ull - 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens the file afresh, because the decoder takes ownership of it.
        auto file = std::make_unique<platform::File>();
        ASSERT_TRUE(file->OpenNative(path, platform::Access::Read, platform::Disposition::OpenExisting));
        platform::DrivenClock clock;
        platform::MovieOptions options;
        options.clock = &clock;
        options.stepped = true;
        std::string error;
        auto movie = platform::OpenMovieFromFile(std::move(file), c.offset, c.size, options, &error);
        ASSERT_EQ(bool(movie), c.opens) << error;
        if (!movie) {
            EXPECT_NE(error, "");
            continue;
        }
        EXPECT_LE(Deviation(Newest(*movie).pixels, kColours[0]), kTolerance);
        clock.Set(1000);
        EXPECT_TRUE(movie->IsFinished());
        // A reader that ran on into the second copy would be at frame 37 by now, since 1500 / 40
        // is 37.5.
        clock.Set(1500);
        EXPECT_EQ(Newest(*movie).info.index, 24);
        EXPECT_EQ(movie->Error(), "");
    }
}

// Damaged, truncated and foreign input: refused at the open, or played as far as it goes and
// finished with an error to read; never a hang or a crash. Run over memory and over a file.
TEST(MovieDecoder, DamagedInputEndsCleanly)
{
    std::string flat = archive_fixture::ReadBytes(MoviePath("flat_800x600.mpg"));
    std::string withSound = archive_fixture::ReadBytes(MoviePath("flat_320x240_audio.mpg"));
    ASSERT_FALSE(flat.empty());
    std::string elementary = archive_fixture::ReadBytes(MoviePath("flat_320x240.m1v"));
    // The seed is fixed, so the noise is the same in every run. The table below draws from this
    // one generator in the order of its rows, so a new noise case changes the bytes of the noise
    // cases after it.
    pixelcheck::SplitMix64 random(17);
    auto noise = [&](size_t n) {
        std::string s(n, '\0');
        for (char& ch : s) ch = static_cast<char>(random.Next() >> 56);
        return s;
    };
    // The string is taken by value and n bytes are replaced by n others, so the fixture stays
    // intact and the length does not change.
    auto overwrite = [&](std::string s, size_t at, size_t n) { return s.replace(at, n, noise(n)); };
    enum class Expect { Refused, EndsWithError };
    struct {
        const char* what;
        std::string bytes;
        bool sound;
        Expect expect;
        // Compared only when the open is refused; the other rows leave it empty.
        const char* reason = "";  // in the refusal
    } cases[] = {
        {"empty", "", false, Expect::Refused, "not an MPEG-1 movie"},
        {"text", "this is not a movie\n", false, Expect::Refused, "not an MPEG-1 movie"},
        {"a PNG named .mpg", archive_fixture::ReadBytes(MoviePath("not_mpeg.mpg")), false, Expect::Refused,
         "not an MPEG-1 movie"},
        {"MPEG-2 video", archive_fixture::ReadBytes(MoviePath("mpeg2_320x240.mpg")), false, Expect::Refused,
         "no MPEG-1 video"},
        {"sound alone", archive_fixture::ReadBytes(MoviePath("sound_only.mpg")), true, Expect::Refused,
         "no MPEG-1 video"},
        {"zeros", std::string(65536, '\0'), false, Expect::Refused, "not an MPEG-1 movie"},
        {"noise", noise(65536), false, Expect::Refused, "not an MPEG-1 movie"},
        {"the first pack only", flat.substr(0, 2048), false, Expect::EndsWithError},
        {"cut inside the first picture", flat.substr(0, 5000), false, Expect::EndsWithError},
        {"cut at 40 % (fixture)", archive_fixture::ReadBytes(MoviePath("flat_320x240_audio_cut.mpg")), true,
         Expect::EndsWithError},
        {"cut at 70 %", flat.substr(0, flat.size() * 7 / 10 + 5), false, Expect::EndsWithError},
        {"cut a pack and a byte short", flat.substr(0, flat.size() - 1 - 2048), false, Expect::EndsWithError},
        {"headers only", flat.substr(0, 300), false, Expect::EndsWithError},
        {"a sequence header alone", elementary.substr(0, 16), false, Expect::Refused, "not an MPEG-1 movie"},
        {"noise in the middle", overwrite(flat, flat.size() / 2, 3000), false, Expect::EndsWithError},
        {"noise in the sound", overwrite(withSound, withSound.size() / 2, 3000), true, Expect::EndsWithError},
        {"noise after the first picture", overwrite(flat, 12000, flat.size() - 12000), false, Expect::EndsWithError},
    };
    TempDir dir;
    for (const auto& c : cases) {
        for (From from : {From::Memory, From::File}) {
            SCOPED_TRACE(std::string(c.what) + (from == From::Memory ? " from memory" : " from a file"));
            std::string path = dir.native() + "/damaged.mpg";
            ASSERT_TRUE(archive_fixture::WriteBytes(path, c.bytes));
            platform::DrivenClock clock;
            RecordingSink sink;
            std::string error;
            auto movie = Open(path, from, clock, c.sound ? &sink : nullptr, &error);
            if (c.expect == Expect::Refused) {
                EXPECT_FALSE(movie);
                EXPECT_NE(error.find(c.reason), std::string::npos) << error;
                continue;
            }
            ASSERT_TRUE(movie) << error;
            // Whatever was decoded is shown and the movie ends within its second.
            uint32_t ms = 0;
            while (!movie->IsFinished() && ms < 60000) clock.Set(ms += 40);
            // The loop above gives up after 60000 ms of driven time, which is 1500 steps. A movie
            // that never finishes is therefore caught here instead of looping for ever.
            EXPECT_TRUE(movie->IsFinished());
            EXPECT_LE(movie->PositionMs(), 1000);
            EXPECT_NE(movie->Error(), "");
            // Newest() cannot be used because it demands a successful copy, and a movie cut this
            // early may have no picture to give. The result of the copy below is ignored for the
            // same reason.
            Picture p;
            p.pixels.assign(static_cast<size_t>(movie->Width()) * movie->Height(), 0);
            platform::MovieFrameTarget target{p.pixels.data(), p.pixels.size() * 4, movie->Width(),
                                              movie->Height(), movie->Width() * 4,  32};
            movie->CopyNewestFrame(target, nullptr);
            movie->SeekToStart();  // and plays again without trouble
            // The seek happened at `ms`, so 2000 ms more are enough for a movie that lasts one
            // second at most.
            clock.Set(ms + 2000);
            EXPECT_TRUE(movie->IsFinished());
        }
    }
}

TEST(MovieDecoder, FreeRunningDecoderHandsOverFramesOnItsOwn)
{
    // Not stepped: queries do not wait for the decode thread, which keeps time by itself. Only
    // the hand-over is checked here; the waits are bounded for safety and never reached.
    platform::DrivenClock clock;
    platform::MovieOptions options;
    options.clock = &clock;
    auto movie = platform::OpenMovieFromMemory(ReadMovie("flat_320x240.mpg"), options, nullptr);
    ASSERT_TRUE(movie);
    // Serial 0 stands for no frame seen yet, so this returns as soon as the first frame is handed
    // over.
    ASSERT_TRUE(movie->WaitForNewFrame(0, 60000));
    EXPECT_EQ(movie->NewestFrame().index, 0);
    clock.Set(2000);
    // Each wait passes the serial just seen and so asks for something newer. IsFinished does not
    // wait for the decoder here and may still be false after the last frame, which is why it is
    // asked again each round.
    for (int i = 0; i < 1000 && !movie->IsFinished(); ++i) movie->WaitForNewFrame(movie->NewestFrame().serial, 60000);
    EXPECT_TRUE(movie->IsFinished());
    EXPECT_EQ(movie->NewestFrame().index, 24);
    // A paused decoder is destroyed cleanly.
    movie->SeekToStart();
    // The movie is destroyed on leaving the test, so its decode thread has to stop although it is
    // paused and the clock no longer moves.
    movie->SetPaused(true);
}

// The open succeeds while the file is whole and the reads fail later. The movie must then finish
// and report the failed read, not wait for data that will not come.
TEST(MovieDecoder, FileThatCannotBeReadEndsTheMovieWithAnError)
{
    // The file shrinks under the open movie, as when its medium goes away.
    TempDir dir;
    std::string path = dir.native() + "/movie.mpg";
    std::string mpg = archive_fixture::ReadBytes(MoviePath("pattern_330x240.mpg"));
    ASSERT_TRUE(archive_fixture::WriteBytes(path, mpg));
    platform::DrivenClock clock;
    std::string error;
    // It has to be opened from the file: a movie held in memory has its own copy of the bytes and
    // would not notice the change.
    auto movie = Open(path, From::File, clock, nullptr, &error);
    ASSERT_TRUE(movie) << error;
    // Cuts the file by its path while the decoder still holds it open, so reads after this find
    // nothing.
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    uint32_t ms = 0;
    while (!movie->IsFinished() && ms < 60000) clock.Set(ms += 40);
    EXPECT_TRUE(movie->IsFinished());
    EXPECT_EQ(movie->Error(), "the movie cannot be read");
}
