// Decoding an MPEG-1 movie and converting each frame to BGRA at the movie's size, one frame an
// iteration, the way a movie image or the full-screen player is fed:
//   pelorus-bench --benchmark_filter='BM_MovieDecode'
// The movies (made by tests/data/make_movies.sh at build time) are a moving test pattern with
// noise, so that every macroblock is coded, with I, P and B frames at 1.15 and 4 Mbit/s. The decode
// thread does the work on one core; the time is the wall time per frame handed over, including
// the hand-over to this thread. Goal: an 800 x 600 frame in under 5 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MovieDecoder.h"

namespace {

void BM_MovieDecode(benchmark::State& state, const char* name)
{
    auto bytes = platform::ReadWholeFile(std::string(PELORUS_BENCH_MOVIE_DIR) + "/" + name);
    if (!bytes) {
        state.SkipWithError("the benchmark movie is missing");
        return;
    }
    platform::DrivenClock clock;
    platform::MovieOptions options;
    options.clock = &clock;
    options.stepped = true;  // each query waits for the frame due at the clock's reading
    std::string error;
    auto movie = platform::OpenMovieFromMemory(std::vector<uint8_t>(bytes->begin(), bytes->end()), options, &error);
    if (!movie) {
        state.SkipWithError(error.c_str());
        return;
    }
    uint64_t shown = movie->NewestFrame().serial;
    for (auto _ : state) {
        clock.Advance(40);  // one frame time at 25 frames a second
        if (movie->IsFinished()) movie->SeekToStart();
        benchmark::DoNotOptimize(shown = movie->NewestFrame().serial);
    }
    state.counters["frames"] = static_cast<double>(shown);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t{movie->Width()} * movie->Height() * 4);
}

}  // namespace

BENCHMARK_CAPTURE(BM_MovieDecode, 320x240, "bench_320x240.mpg")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MovieDecode, 800x600, "bench_800x600.mpg")->Unit(benchmark::kMillisecond)->UseRealTime();
