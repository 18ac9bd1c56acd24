// Glyph outlines of a 40-character Japanese line at the message window's size, from the real
// IPA Gothic: out of the glyph cache, and rendered on first use by a font just made. Both report
// glyphs per second (items), so the ratio is the cache's gain:
//   pelorus-bench --benchmark_filter='BM_GlyphOutline'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Fonts.h"

namespace {

// 吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじ
const char kLine[] =
    "\x8c\xe1\x94\x79\x82\xcd\x94\x4c\x82\xc5\x82\xa0\x82\xe9\x81\x42\x96\xbc\x91\x4f\x82\xcd\x82\xdc\x82\xbe"
    "\x96\xb3\x82\xa2\x81\x42\x82\xc7\x82\xb1\x82\xc5\x90\xb6\x82\xea\x82\xbd\x82\xa9\x82\xc6\x82\xf1\x82\xc6"
    "\x8c\xa9\x93\x96\x82\xaa\x82\xc2\x82\xa9\x82\xca\x81\x42\x89\xbd\x82\xc5\x82\xe0\x94\x96\x88\xc3\x82\xa2"
    "\x82\xb6";

std::vector<uint32_t> LineCodes()
{
    std::vector<uint32_t> codes;
    size_t pos = 0;
    uint32_t code = 0;
    while (platform::NextSjisCode(kLine, pos, code)) codes.push_back(code);
    return codes;
}

platform::FontDesc MessageFont(const std::string& face)
{
    platform::FontDesc d;
    d.faceName = face;
    d.height = 24;
    d.weight = 400;
    return d;
}

int64_t DrawLine(platform::Font& font, const std::vector<uint32_t>& codes)
{
    int64_t ink = 0;
    for (uint32_t code : codes) {
        auto glyph = font.Glyph(code);
        if (glyph && !glyph->bits.empty()) ink += glyph->bits[glyph->bits.size() / 2];
    }
    return ink;
}

void BM_GlyphOutlineCached(benchmark::State& state)
{
    const std::vector<uint32_t> codes = LineCodes();
    auto source = platform::MakeFreeTypeGlyphSource();
    std::shared_ptr<platform::Font> font = source->OpenFont(MessageFont("MS Gothic"));
    DrawLine(*font, codes);
    for (auto _ : state) {
        // As the image does each frame: the font again by its description, then every glyph.
        std::shared_ptr<platform::Font> again = source->OpenFont(MessageFont("MS Gothic"));
        benchmark::DoNotOptimize(DrawLine(*again, codes));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()));
}
BENCHMARK(BM_GlyphOutlineCached);

void BM_GlyphOutlineFirstUse(benchmark::State& state)
{
    const std::vector<uint32_t> codes = LineCodes();
    auto source = platform::MakeFreeTypeGlyphSource();
    // Spellings of one face that differ in letter case: the same font, but a description the
    // font cache has not seen lately once more of them than it keeps have gone round.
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
        std::shared_ptr<platform::Font> font = source->OpenFont(MessageFont(spellings[next]));
        next = (next + 1) % spellings.size();
        state.ResumeTiming();
        benchmark::DoNotOptimize(DrawLine(*font, codes));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()));
}
BENCHMARK(BM_GlyphOutlineFirstUse);

}  // namespace
