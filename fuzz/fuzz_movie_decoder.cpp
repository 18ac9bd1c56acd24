// Movies decoded from memory on a driven clock: opened, stepped a frame time at a time to the end
// while every newest frame is copied out, then taken back to the start once. What must hold: a
// refused movie says why; an opened one has a size, never refuses a target of its own size, hands
// frames over in order and comes to its end.
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MovieDecoder.h"
#include "support/FuzzSupport.h"
#include "support/MovieSeeds.h"

// Pictures up to 128 x 128 (the seeds are smaller).
constexpr uint32_t kMaxPixels = 128 * 128;

std::vector<std::string> FuzzSeeds() { return fuzz::FilesOf(PELORUS_FUZZ_MOVIE_SEEDS); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::SmallPictures(data, size, kMaxPixels)) return 0;
    platform::DrivenClock clock(1000);
    platform::MovieOptions options;
    options.clock = &clock;
    options.stepped = true;
    std::string error;
    auto movie = platform::OpenMovieFromMemory(std::vector<uint8_t>(data, data + size), options, &error);
    if (movie == nullptr) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const int32_t width = movie->Width(), height = movie->Height();
    if (width <= 0 || height <= 0) __builtin_trap();
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    const platform::MovieFrameTarget target{pixels.data(), pixels.size() * 4, width, height, width * 4, 32};
    uint64_t serial = 0;
    auto copy = [&] {
        platform::MovieFrameInfo info;
        const platform::MovieCopy result = movie->CopyNewestFrame(target, &info);
        if (result == platform::MovieCopy::Refused) __builtin_trap();
        if (result == platform::MovieCopy::Copied && (info.serial < serial || info.serial == 0)) __builtin_trap();
        if (result == platform::MovieCopy::Copied) serial = info.serial;
    };
    // A frame time of 25 frames a second; a stream of more frames than this is stopped short.
    int step = 0;
    for (; step < 64 && !movie->IsFinished(); ++step) {
        copy();
        clock.Advance(40);
    }
    copy();
    movie->SeekToStart();
    serial = 0;
    // The serial goes on counting after the seek.
    const uint64_t before = movie->NewestFrame().serial;
    clock.Advance(40);
    copy();
    if (movie->NewestFrame().serial < before) __builtin_trap();
    (void)movie->Error();
    return 0;
}
