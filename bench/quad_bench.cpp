// The stretched blits on a full 800 x 600 frame: a half-transparent 800 x 600 picture whose
// top-left 534 x 400 pixels are stretched 1.5 times onto the whole frame, once axis-aligned and
// once turned by 30 degrees about the frame's centre (partly off the frame), each with and without
// smoothing. Every benchmark reports the bytes of the destination pixels it fills, so that the
// ratios to BM_BltBlend and to the pixman peers (the same scale as a transformed OVER, nearest and
// bilinear) can be read off one run:
//   pelorus-bench --benchmark_filter='BM_(StretchBltBlend|PixmanScaled|BltBlend$)'
// BM_StretchBltBlend* run what players get (the MMX rules on the best instruction set); *Plain
// forces the plain rules, *_SSE2 and *_Scalar cap the instruction set.
#include <pixman.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench/BenchFrames.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"

namespace {

using namespace bench;

// 534 x 400 source pixels (0..533, 0..399) onto 800 x 600, turned by deg about the frame's centre.
DIBVERTEX ScaledQuad(double deg)
{
    const double c = std::cos(deg * M_PI / 180.0);
    const double s = std::sin(deg * M_PI / 180.0);
    const double cx = (kW - 1) / 2.0;
    const double cy = (kH - 1) / 2.0;
    const double corner[4][2] = {{0, 0}, {kW - 1, 0}, {kW - 1, kH - 1}, {0, kH - 1}};
    const int16_t tex[4][2] = {{0, 0}, {533, 0}, {533, 399}, {0, 399}};
    DIBVERTEX q{};
    for (int i = 0; i < 4; ++i) {
        const double x = corner[i][0] - cx;
        const double y = corner[i][1] - cy;
        q.pos[i].x = static_cast<int16_t>(std::lround(cx + x * c - y * s));
        q.pos[i].y = static_cast<int16_t>(std::lround(cy + x * s + y * c));
        q.tex[i].u = tex[i][0];
        q.tex[i].v = tex[i][1];
    }
    q.color = 0xFFFFFFFFu;
    return q;
}

// The destination pixels a quad covers: the fill walks the same edges and spans.
int64_t CoveredPixels(const DIBVERTEX& quad)
{
    CDIBImage probe;
    probe.Create(kW, kH);
    DIBVERTEX q = quad;
    q.color = 1;
    probe.StretchFillBox(&q);
    int64_t n = 0;
    for (int32_t i = 0; i < kW * kH; ++i) {
        n += probe.GetPixels()[i] != 0 ? 1 : 0;
    }
    return n;
}

void StretchBlend(benchmark::State& state, double deg, bool smooth, bool plain, SimdLevel limit)
{
    Frames& f = SharedFrames();
    const DIBVERTEX q = ScaledQuad(deg);
    PathScope scope(plain, limit);
    for (auto _ : state) {
        f.src.StretchBltBlend(&f.dst, &q, smooth);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(f.dst.GetPixels()[kW * kH / 2]);
    state.SetBytesProcessed(state.iterations() * CoveredPixels(q) * 4);
}

void BM_StretchBltBlend(benchmark::State& st) { StretchBlend(st, 0, false, false, SimdLevel::kAVX2); }
void BM_StretchBltBlend_SSE2(benchmark::State& st) { StretchBlend(st, 0, false, false, SimdLevel::kSSE2); }
void BM_StretchBltBlend_Scalar(benchmark::State& st) { StretchBlend(st, 0, false, false, SimdLevel::kScalar); }
void BM_StretchBltBlendPlain(benchmark::State& st) { StretchBlend(st, 0, false, true, SimdLevel::kAVX2); }
void BM_StretchBltBlendPlain_Scalar(benchmark::State& st) { StretchBlend(st, 0, false, true, SimdLevel::kScalar); }

void BM_StretchBltBlendSmooth(benchmark::State& st) { StretchBlend(st, 0, true, false, SimdLevel::kAVX2); }
void BM_StretchBltBlendSmooth_SSE2(benchmark::State& st) { StretchBlend(st, 0, true, false, SimdLevel::kSSE2); }
void BM_StretchBltBlendSmooth_Scalar(benchmark::State& st) { StretchBlend(st, 0, true, false, SimdLevel::kScalar); }
void BM_StretchBltBlendSmoothPlain(benchmark::State& st) { StretchBlend(st, 0, true, true, SimdLevel::kAVX2); }
void BM_StretchBltBlendSmoothPlain_Scalar(benchmark::State& st) { StretchBlend(st, 0, true, true, SimdLevel::kScalar); }

void BM_StretchBltBlendRotated(benchmark::State& st) { StretchBlend(st, 30, false, false, SimdLevel::kAVX2); }
void BM_StretchBltBlendRotated_Scalar(benchmark::State& st) { StretchBlend(st, 30, false, false, SimdLevel::kScalar); }
void BM_StretchBltBlendRotatedPlain(benchmark::State& st) { StretchBlend(st, 30, false, true, SimdLevel::kAVX2); }
void BM_StretchBltBlendRotatedSmooth(benchmark::State& st) { StretchBlend(st, 30, true, false, SimdLevel::kAVX2); }
void BM_StretchBltBlendRotatedSmooth_Scalar(benchmark::State& st)
{
    StretchBlend(st, 30, true, false, SimdLevel::kScalar);
}
void BM_StretchBltBlendRotatedSmoothPlain(benchmark::State& st) { StretchBlend(st, 30, true, true, SimdLevel::kAVX2); }

// The layers' other two stretches, axis-aligned.
void BM_StretchBltCopy(benchmark::State& state)
{
    Frames& f = SharedFrames();
    const DIBVERTEX q = ScaledQuad(0);
    for (auto _ : state) {
        f.src.StretchBltCopy(&f.dst, &q, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * CoveredPixels(q) * 4);
}

void BM_StretchBltFast(benchmark::State& state)
{
    Frames& f = SharedFrames();
    DIBVERTEX q = ScaledQuad(0);
    q.color = 0xFFC08040u;
    for (auto _ : state) {
        f.src.StretchBltFast(&f.dst, &q, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * CoveredPixels(q) * 4);
}

// pixman's OVER of the same picture through a 1.5x scale, as a peer.
void PixmanScaled(benchmark::State& state, pixman_filter_t filter)
{
    Frames& f = SharedFrames();
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, f.src.GetPixels(), kW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, f.dst.GetPixels(), kW * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(534.0 / 800.0), pixman_double_to_fixed(400.0 / 600.0));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}

void BM_PixmanScaledOver(benchmark::State& st) { PixmanScaled(st, PIXMAN_FILTER_NEAREST); }
void BM_PixmanScaledOverBilinear(benchmark::State& st) { PixmanScaled(st, PIXMAN_FILTER_BILINEAR); }

}  // namespace

BENCHMARK(BM_StretchBltBlend);
BENCHMARK(BM_StretchBltBlend_SSE2);
BENCHMARK(BM_StretchBltBlend_Scalar);
BENCHMARK(BM_StretchBltBlendPlain);
BENCHMARK(BM_StretchBltBlendPlain_Scalar);
BENCHMARK(BM_StretchBltBlendSmooth);
BENCHMARK(BM_StretchBltBlendSmooth_SSE2);
BENCHMARK(BM_StretchBltBlendSmooth_Scalar);
BENCHMARK(BM_StretchBltBlendSmoothPlain);
BENCHMARK(BM_StretchBltBlendSmoothPlain_Scalar);
BENCHMARK(BM_StretchBltBlendRotated);
BENCHMARK(BM_StretchBltBlendRotated_Scalar);
BENCHMARK(BM_StretchBltBlendRotatedPlain);
BENCHMARK(BM_StretchBltBlendRotatedSmooth);
BENCHMARK(BM_StretchBltBlendRotatedSmooth_Scalar);
BENCHMARK(BM_StretchBltBlendRotatedSmoothPlain);
BENCHMARK(BM_StretchBltCopy);
BENCHMARK(BM_StretchBltFast);
BENCHMARK(BM_PixmanScaledOver);
BENCHMARK(BM_PixmanScaledOverBilinear);
