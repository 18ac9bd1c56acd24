// The per-frame cost of the cross-fading transitions on an 800 x 600 frame: Fade, and the first
// Alpha mode (the two-stage cross-fade through its middle picture), in milliseconds per frame.
// Each iteration is one Draw; the frame's bytes are reported per iteration.
//   pelorus-bench --benchmark_filter='BM_Overlap'
// BM_OverlapFade and BM_OverlapAlpha run what players get (the MMX rules on the best instruction
// set); the *Plain ones force the plain rules, the _SSE2 / _Scalar ones cap the instruction set.
#include <benchmark/benchmark.h>

#include "bench/BenchFrames.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/Overlap.h"
#include "graphics/SpriteCache.h"

namespace {

using namespace bench;

void FillNoise(CDIBImage& img, uint32_t seed)
{
    for (int32_t i = 0; i < kW * kH; ++i) {
        seed = seed * 1664525u + 1013904223u;
        img.GetPixels()[i] = 0xFF000000u | (seed >> 8);
    }
}

// The two pictures, the target and a rule image of diagonal grey bands, made once.
struct Pictures {
    CDIBImage from;
    CDIBImage to;
    CDIBImage target;
    CSpriteCache cache;
    const char* rule = nullptr;

    Pictures()
    {
        from.Create(kW, kH);
        to.Create(kW, kH);
        target.Create(kW, kH);
        FillNoise(from, 1);
        FillNoise(to, 2);
        auto* sprite = new CDIBSprite;
        sprite->Create(kW, kH);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                sprite->GetPixels()[y * kW + x] = 0xFF000000u | static_cast<uint32_t>((x + y) & 0xFF) * 0x010101u;
            }
        }
        sprite->MakeUniqueName();
        cache.AddImage(sprite);
        rule = sprite->GetName();
    }
};

Pictures& SharedPictures()
{
    static Pictures pictures;
    return pictures;
}

// Draws the transition a quarter of the way through (Alpha: in its first stage) every iteration.
void DrawFrames(benchmark::State& state, CDIBOverlap& overlap, Pictures& p)
{
    overlap.Move(250);
    for (auto _ : state) {
        overlap.Draw(&p.target);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(p.target.GetPixels()[kW * kH / 2]);
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

void FadeWith(benchmark::State& state, bool plain, SimdLevel limit)
{
    Pictures& p = SharedPictures();
    PathScope scope(plain, limit);
    CDIBOverlap overlap(&p.cache);
    overlap.InitFade(&p.from, &p.to, 1000);
    DrawFrames(state, overlap, p);
}

void AlphaWith(benchmark::State& state, bool plain, SimdLevel limit)
{
    Pictures& p = SharedPictures();
    PathScope scope(plain, limit);
    CDIBOverlap overlap(&p.cache);
    overlap.InitAlpha(&p.from, &p.to, 1000, 0, p.rule, 255);
    DrawFrames(state, overlap, p);
}

void BM_OverlapFade(benchmark::State& state) { FadeWith(state, false, SimdLevel::kAVX2); }
void BM_OverlapFade_SSE2(benchmark::State& state) { FadeWith(state, false, SimdLevel::kSSE2); }
void BM_OverlapFade_Scalar(benchmark::State& state) { FadeWith(state, false, SimdLevel::kScalar); }
void BM_OverlapFadePlain(benchmark::State& state) { FadeWith(state, true, SimdLevel::kAVX2); }
void BM_OverlapFadePlain_Scalar(benchmark::State& state) { FadeWith(state, true, SimdLevel::kScalar); }

void BM_OverlapAlpha(benchmark::State& state) { AlphaWith(state, false, SimdLevel::kAVX2); }
void BM_OverlapAlpha_SSE2(benchmark::State& state) { AlphaWith(state, false, SimdLevel::kSSE2); }
void BM_OverlapAlpha_Scalar(benchmark::State& state) { AlphaWith(state, false, SimdLevel::kScalar); }
void BM_OverlapAlphaPlain(benchmark::State& state) { AlphaWith(state, true, SimdLevel::kAVX2); }
void BM_OverlapAlphaPlain_Scalar(benchmark::State& state) { AlphaWith(state, true, SimdLevel::kScalar); }

}  // namespace

BENCHMARK(BM_OverlapFade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapFade_SSE2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapFade_Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapFadePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapFadePlain_Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapAlpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapAlpha_SSE2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapAlpha_Scalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapAlphaPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapAlphaPlain_Scalar)->Unit(benchmark::kMillisecond);
