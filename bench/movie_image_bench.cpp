// A movie image's per-frame step, which copies the movie's newest frame into the image's pixels,
// one frame an iteration, the way the layers move a movie image every frame:
//   pelorus-bench --benchmark_filter='BM_MovieImageMove'
// The clock stands still, so the decoder hands over no new frame and only the copy is timed (the
// decoding is BM_MovieDecode's). The movies come from tests/data/make_movies.sh, read through a
// DATA source over the folder they are made in.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/FileJoin.h"
#include "media/DIBMovie.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace {

void BM_MovieImageMove(benchmark::State& state, const char* name)
{
    // The folder the movies are made in, as a data source named after it.
    const std::string native = PELORUS_BENCH_MOVIE_DIR;
    const size_t slash = native.find_last_of('/');
    const auto parent = platform::EnginePath(native.substr(0, slash + 1));
    CFileJoin data;
    if (!parent || !data.Initialize((*parent + (parent->empty() || parent->back() != '\\' ? "\\" : "")).c_str(),
                                    native.substr(slash + 1).c_str(), ".MPG")) {
        state.SkipWithError("the benchmark movies cannot be opened as a data source");
        return;
    }
    platform::DrivenClock clock;
    MovieImageServices services;
    services.data = &data;
    services.clock = &clock;
    CDIBMovie movie(services);
    if (!movie.Read(name)) {
        state.SkipWithError("the benchmark movie cannot be read");
        return;
    }
    for (auto _ : state) {
        movie.ResetMove();
        movie.Move(40);
        benchmark::DoNotOptimize(movie.GetPixels()[0]);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t{movie.GetWidth()} * movie.GetHeight() * 4);
}

}  // namespace

BENCHMARK_CAPTURE(BM_MovieImageMove, 320x240, "bench_320x240.mpg")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MovieImageMove, 800x600, "bench_800x600.mpg")->Unit(benchmark::kMicrosecond);
