// A movie image read from a DATA member, as a layer shows it: read, moved frame by frame on a
// driven clock to its end, played again from the start for a few frames. What must hold: an
// image that read has the movie's size and a pixel buffer to match; a refused member leaves no
// decoder.
#include <string>
#include <vector>

#include "base/FileJoin.h"
#include "media/DIBMovie.h"
#include "platform/Clock.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "support/MovieSeeds.h"

// Pictures up to 128 x 128 (the seeds are smaller).
constexpr uint32_t kMaxPixels = 128 * 128;

std::vector<std::string> FuzzSeeds() { return fuzz::FilesOf(PELORUS_FUZZ_MOVIE_SEEDS); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzz::SmallPictures(data, size, kMaxPixels)) return 0;
    static platform::DrivenClock clock(1000);
    static fuzz::Services::QuietErrors errors;
    static CFileJoin* source = [] {
        auto* s = new CFileJoin();
        const fuzz::Install& install = fuzz::Install::Get();
        if (!s->Initialize(install.Engine().c_str(), fuzz::SourceName(DS_DATA), fuzz::SourceExt(DS_DATA)))
            __builtin_trap();
        return s;
    }();
    if (!fuzz::Install::Get().Put(fuzz::SourceName(DS_DATA), "FZ.mpg", fuzz::Bytes(data, size))) __builtin_trap();

    MovieImageServices services;
    services.data = source;
    services.clock = &clock;
    services.errors = &errors;
    services.stepped = true;
    CDIBMovie movie(services);
    movie.Initialize();
    if (!movie.Read("FZ.mpg")) {
        if (movie.IsSetUp()) __builtin_trap();
        return 0;
    }
    if (movie.GetWidth() <= 0 || movie.GetHeight() <= 0 || movie.GetPixels() == nullptr) __builtin_trap();
    auto frame = [&] {
        clock.Advance(40);
        movie.Move(40);
        movie.ResetMove();
    };
    for (int i = 0; i < 64 && !movie.IsFinished(); ++i) frame();
    movie.Play(0);
    for (int i = 0; i < 3; ++i) frame();
    movie.Stop();
    movie.Release();
    return 0;
}
