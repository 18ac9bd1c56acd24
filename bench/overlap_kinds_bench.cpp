// Every transition kind in the middle of its run: one iteration is one frame, Move by 30 ms and
// Draw of the 800 x 600 picture, the way the screen manager and the layer pages run them. The
// transition restarts (outside the timing) whenever it ends.
//   pelorus-bench --benchmark_filter='BM_Overlap/'
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/BenchFrames.h"
#include "graphics/DIBSprite.h"
#include "graphics/Overlap.h"
#include "graphics/SpriteCache.h"

namespace {

using namespace bench;

void FillNoise(CDIBImage& img, uint32_t seed)
{
    for (int32_t i = 0; i < img.GetWidth() * img.GetHeight(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        img.GetPixels()[i] = 0xFF000000u | (seed >> 8);
    }
}

// A sprite in the cache, made in memory, with the given cells; its name is returned.
std::string AddSprite(CSpriteCache& cache, int32_t w, int32_t h, std::initializer_list<SprtInfo> cells)
{
    auto* sprite = new CDIBSprite;
    sprite->Create(w, h);
    FillNoise(*sprite, static_cast<uint32_t>(w * 31 + h));
    sprite->InitSprtInfo(static_cast<int32_t>(cells.size()), 6);
    int32_t i = 0;
    for (const SprtInfo& c : cells) *sprite->GetSprtInfo(i++) = c;
    sprite->MakeUniqueName();
    std::string name = sprite->GetName();
    cache.AddImage(sprite);
    return name;
}

struct Scene {
    CDIBImage from;
    CDIBImage to;
    CDIBImage target;
    CSpriteCache cache;
    std::string rule, flare, overlay, scratch;

    Scene()
    {
        from.Create(kW, kH);
        to.Create(kW, kH);
        target.Create(kW, kH);
        FillNoise(from, 1);
        FillNoise(to, 2);
        rule = AddSprite(cache, kW, kH, {SprtInfo{0, 0, kW, kH, 0, 0}});
        // The lens-flare sheet: the flash picture of 800 x 600 and eleven flare cells beside it.
        SprtInfo sheet[12];
        sheet[0] = SprtInfo{0, 0, kW, kH, 0, 0};
        for (int i = 1; i < 12; ++i) sheet[i] = SprtInfo{static_cast<int16_t>(kW + (i - 1) * 40), 0, 40, 40, 0, 0};
        auto* s = new CDIBSprite;
        s->Create(kW + 11 * 40, kH);
        FillNoise(*s, 7);
        s->InitSprtInfo(12, 6);
        for (int i = 0; i < 12; ++i) *s->GetSprtInfo(i) = sheet[i];
        s->MakeUniqueName();
        flare = s->GetName();
        cache.AddImage(s);
        overlay = AddSprite(cache, kW, kH, {SprtInfo{0, 0, kW, kH, 0, 0}});
        scratch = AddSprite(
            cache, 96, 600,
            {SprtInfo{0, 0, 32, 600, 0, 0}, SprtInfo{32, 0, 32, 600, 0, 0}, SprtInfo{64, 0, 32, 600, 0, 0}});
    }

    OverlapParam Param(int kind) const
    {
        OverlapParam p;
        p.type = kind;
        const int32_t duration = 2000;
        switch (kind) {
        case kOverlapAlpha:
            p.alpha.duration = duration;
            p.alpha.mode = 0;
            std::strcpy(p.alpha.rule, rule.c_str());
            p.alpha.vague = 64;
            break;
        case kOverlapWipe:
            p.wipe.duration = duration;
            std::strcpy(p.wipe.mask, rule.c_str());
            break;
        case kOverlapLensFlare:
            p.lensFlare.duration = duration;
            std::strcpy(p.lensFlare.sprite, flare.c_str());
            p.lensFlare.start = 0;
            p.lensFlare.end = duration;
            break;
        case kOverlapBound:
            p.bound.duration = duration;
            p.bound.count = 3;
            p.bound.dx = 40;
            p.bound.dy = 30;
            break;
        case kOverlapFilm:
            std::strcpy(p.film.overlay, overlay.c_str());
            std::strcpy(p.film.scratch, scratch.c_str());
            p.film.fadeIn = 600;
            p.film.hold = 800;
            p.film.fadeOut = 600;
            break;
        default:
            p.moded.duration = duration;
            p.moded.mode = 0;
            break;
        }
        return p;
    }
};

Scene& SharedScene()
{
    static Scene scene;
    return scene;
}

void BM_Overlap(benchmark::State& state)
{
    Scene& scene = SharedScene();
    const int kind = static_cast<int>(state.range(0));
    CDIBOverlap overlap(&scene.cache);
    auto start = [&] {
        overlap.InitEffect(&scene.from, &scene.to, scene.Param(kind));
        // Half way in: what a frame in the middle of the change costs.
        for (int i = 0; i < 33; ++i) overlap.Move(30);
    };
    start();
    for (auto _ : state) {
        overlap.Move(30);
        overlap.Draw(&scene.target);
        if (!overlap.IsActive()) {
            state.PauseTiming();
            start();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_Overlap)->DenseRange(1, 15)->Unit(benchmark::kMillisecond);

}  // namespace
