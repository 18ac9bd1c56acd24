// Glyph text of a 40-character Japanese line at the message window's size, drawn into an image
// with the real IPA Gothic. Cached: what a frame costs, the font made again by its description
// and every glyph out of the glyph cache. First use: a font the caches have not seen, so every
// glyph is rendered from its outline (making the font itself is left out of the time). Both
// report characters (items) and pixels of the line's cells (bytes, 4 a pixel):
//   pelorus-bench --benchmark_filter='BM_DrawString'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/DIBImage.h"
#include "platform/Fonts.h"

namespace {

// 吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじ
const char kLine[] =
    "\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42\x96\xbc\x91\x4f\x82\xcd\x82\xdc\x82\xbe"
    "\x96\xb3\x82\xa2\x81\x42\x82\xc7\x82\xb1\x82\xc5\x90\xb6\x82\xea\x82\xbd\x82\xa9\x82\xc6\x82\xf1\x82\xc6"
    "\x8c\xa9\x93\x96\x82\xaa\x82\xc2\x82\xa9\x82\xca\x81\x42\x89\xbd\x82\xc5\x82\xe0\x94\x96\x88\xc3\x82\xa2"
    "\x82\xb6";
constexpr int64_t kChars = 40;
constexpr int32_t kCell = 24;
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 32;
constexpr uint32_t kColor = 0x00FFFFFF;

void Report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kChars);
    state.SetBytesProcessed(state.iterations() * kChars * kCell * kCell * 4);
}

void BM_DrawStringCached(benchmark::State& state)
{
    CDIBImage img;
    if (!img.Create(kWidth, kHeight)) {
        state.SkipWithError("no image");
        return;
    }
    img.BeginDrawString("MS Gothic", kCell, 400, false, false, false, 0);
    img.DrawString(4, 4, kColor, kLine, 0, 0);
    img.EndDrawString();
    for (auto _ : state) {
        img.BeginDrawString("MS Gothic", kCell, 400, false, false, false, 0);
        img.DrawString(4, 4, kColor, kLine, 0, 0);
        img.EndDrawString();
        benchmark::DoNotOptimize(img.GetPixels()[8 * kWidth + 8]);
    }
    Report(state);
}
BENCHMARK(BM_DrawStringCached);

void BM_DrawStringFirstUse(benchmark::State& state)
{
    CDIBImage img;
    if (!img.Create(kWidth, kHeight)) {
        state.SkipWithError("no image");
        return;
    }
    // Spellings of one face that differ in letter case: the same face each time, but a font
    // description the font cache has dropped once more of them than it keeps have gone round.
    std::vector<std::string> spellings;
    const std::string name = "ms gothic";
    for (unsigned mask = 0; mask < 128; ++mask) {
        std::string s = name;
        unsigned bit = 0;
        for (char& c : s) {
            if (c != ' ' && ((mask >> bit++) & 1)) c = static_cast<char>(c - 'a' + 'A');
        }
        spellings.push_back(s);
    }
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        img.BeginDrawString(spellings[next].c_str(), kCell, 400, false, false, false, 0);
        next = (next + 1) % spellings.size();
        state.ResumeTiming();
        img.DrawString(4, 4, kColor, kLine, 0, 0);
        benchmark::DoNotOptimize(img.GetPixels()[8 * kWidth + 8]);
        state.PauseTiming();
        img.EndDrawString();
        state.ResumeTiming();
    }
    Report(state);
}
BENCHMARK(BM_DrawStringFirstUse);

}  // namespace
