// The rectangle pixel loops on a full 800 x 600 frame, next to their peers: pixman's OVER of the
// same a8r8g8b8 picture and memcpy of the frame. Every benchmark reports the frame's bytes per
// iteration, so the ratios can be read off one run:
//   pelorus-bench --benchmark_filter='BM_(BltBlend|PixmanOver|Memcpy)$'
// BM_BltBlend and BM_BltFast run what players get (the MMX rules on the best instruction set);
// the *Plain ones force the plain rules, the _SSE2 / _Scalar ones cap the instruction set.
#include <pixman.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchFrames.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"

namespace {

using namespace bench;

void Finish(benchmark::State& state, const CDIBImage& dst)
{
    benchmark::DoNotOptimize(dst.GetPixels()[kW * kH / 2]);
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}

void BltBlendWith(benchmark::State& state, bool plain, SimdLevel limit)
{
    Frames& f = SharedFrames();
    PathScope scope(plain, limit);
    for (auto _ : state) {
        f.src.BltBlend(&f.dst, 0, 0, 0, 0, kW, kH, 0xFFFFFFFF);
        benchmark::ClobberMemory();
    }
    Finish(state, f.dst);
}

void BltFastWith(benchmark::State& state, bool plain, SimdLevel limit)
{
    Frames& f = SharedFrames();
    PathScope scope(plain, limit);
    for (auto _ : state) {
        f.src.BltFast(&f.dst, 0, 0, 0, 0, kW, kH, 0xFFC08040);
        benchmark::ClobberMemory();
    }
    Finish(state, f.dst);
}

void BM_BltBlend(benchmark::State& state) { BltBlendWith(state, false, SimdLevel::kAVX2); }
void BM_BltBlend_SSE2(benchmark::State& state) { BltBlendWith(state, false, SimdLevel::kSSE2); }
void BM_BltBlend_Scalar(benchmark::State& state) { BltBlendWith(state, false, SimdLevel::kScalar); }
void BM_BltBlendPlain(benchmark::State& state) { BltBlendWith(state, true, SimdLevel::kAVX2); }
void BM_BltBlendPlain_Scalar(benchmark::State& state) { BltBlendWith(state, true, SimdLevel::kScalar); }

// A modulated blend: the multiply that the unmodulated one saves.
void BM_BltBlendModulated(benchmark::State& state)
{
    Frames& f = SharedFrames();
    for (auto _ : state) {
        f.src.BltBlend(&f.dst, 0, 0, 0, 0, kW, kH, 0xC0FFE0A0);
        benchmark::ClobberMemory();
    }
    Finish(state, f.dst);
}

void BM_BltFast(benchmark::State& state) { BltFastWith(state, false, SimdLevel::kAVX2); }
void BM_BltFastPlain(benchmark::State& state) { BltFastWith(state, true, SimdLevel::kAVX2); }

void BM_Copy(benchmark::State& state)
{
    Frames& f = SharedFrames();
    for (auto _ : state) {
        f.src.Copy(&f.dst, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    Finish(state, f.dst);
}

void BM_FillFull(benchmark::State& state)
{
    Frames& f = SharedFrames();
    for (auto _ : state) {
        f.dst.FillFull(0xFF204080);
        benchmark::ClobberMemory();
    }
    Finish(state, f.dst);
}

void BM_PixmanOver(benchmark::State& state)
{
    Frames& f = SharedFrames();
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, f.src.GetPixels(), kW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, f.dst.GetPixels(), kW * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    Finish(state, f.dst);
}

void BM_Memcpy(benchmark::State& state)
{
    Frames& f = SharedFrames();
    for (auto _ : state) {
        std::memcpy(f.dst.GetPixels(), f.src.GetPixels(), static_cast<size_t>(kFrameBytes));
        benchmark::ClobberMemory();
    }
    Finish(state, f.dst);
}

}  // namespace

BENCHMARK(BM_BltBlend);
BENCHMARK(BM_BltBlend_SSE2);
BENCHMARK(BM_BltBlend_Scalar);
BENCHMARK(BM_BltBlendPlain);
BENCHMARK(BM_BltBlendPlain_Scalar);
BENCHMARK(BM_BltBlendModulated);
BENCHMARK(BM_BltFast);
BENCHMARK(BM_BltFastPlain);
BENCHMARK(BM_Copy);
BENCHMARK(BM_FillFull);
BENCHMARK(BM_PixmanOver);
BENCHMARK(BM_Memcpy);
