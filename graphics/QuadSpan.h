#pragma once
// The span loops of the quad rasteriser: sampling the source along one destination row, and the
// per-pixel steps that have SIMD forms. The inline functions here are the reference; the SIMD
// tables (quad_sse2.cpp, quad_avx2.cpp) give the same bytes and run their tails through them.
//
// Positions are 16.16 fixed point in 64-bit integers; the integer part is the arithmetic shift
// right by 16. Every texel fetch clamps its column and row to the image, so a damaged quad whose
// source corners lie outside the source reads the border instead of foreign memory; inside the
// image nothing changes.
//
// The functions have internal linkage: the SIMD files, built with other instruction sets, include
// this header too, and their copies must never stand in for the baseline ones.
#include <cstdint>

namespace quad {

// The source of a quad operation; width and height are at least 1.
struct Texture {
    const uint32_t* pixels;
    int32_t width;
    int32_t height;
};

// Where one row starts in the source and how far each destination pixel moves it.
struct Walk {
    int64_t u;
    int64_t v;
    int64_t du;
    int64_t dv;
};

static inline int32_t ClampCoord(int64_t c, int32_t size)
{
    return c < 0 ? 0 : (c >= size ? size - 1 : static_cast<int32_t>(c));
}

static inline uint32_t Texel(const Texture& t, int64_t col, int64_t row)
{
    return t.pixels[static_cast<int64_t>(ClampCoord(row, t.height)) * t.width + ClampCoord(col, t.width)];
}

static inline uint32_t NearestTexel(const Texture& t, int64_t u, int64_t v) { return Texel(t, u >> 16, v >> 16); }

// Bilinear sample at (u, v) from the top 8 bits of each fraction. The weights sum to 255 * 255 and
// the sum is shifted by 16, so a uniform 255 samples as 253, alpha included.
static inline uint32_t GetSmoothPixel(const Texture& t, int64_t u, int64_t v)
{
    const uint32_t fu = static_cast<uint32_t>(u >> 8) & 0xFFu;
    const uint32_t fv = static_cast<uint32_t>(v >> 8) & 0xFFu;
    const int64_t col = u >> 16;
    const int64_t row = v >> 16;
    const uint32_t p00 = Texel(t, col, row);
    const uint32_t p01 = Texel(t, col + 1, row);
    const uint32_t p10 = Texel(t, col, row + 1);
    const uint32_t p11 = Texel(t, col + 1, row + 1);
    const uint32_t w00 = (255 - fu) * (255 - fv);
    const uint32_t w01 = fu * (255 - fv);
    const uint32_t w10 = (255 - fu) * fv;
    const uint32_t w11 = fu * fv;
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t sum = w00 * ((p00 >> sh) & 0xFFu) + w01 * ((p01 >> sh) & 0xFFu) + w10 * ((p10 >> sh) & 0xFFu) +
                             w11 * ((p11 >> sh) & 0xFFu);
        out |= (sum >> 16) << sh;
    }
    return out;
}

// The texel of a smoothed operation: bilinear inside, nearest on the last column and row.
static inline uint32_t SmoothOrNearest(const Texture& t, int64_t u, int64_t v)
{
    if ((u >> 16) < t.width - 1 && (v >> 16) < t.height - 1) {
        return GetSmoothPixel(t, u, v);
    }
    return NearestTexel(t, u, v);
}

// True when every position of an n-pixel walk fits a 32-bit lane. Positions are linear along the
// row, so the two ends decide; SIMD loops take 32-bit lanes only then.
static inline bool FitsLanes(const Walk& w, int32_t n)
{
    const int64_t last = static_cast<int64_t>(n) - 1;
    const int64_t ue = w.u + last * w.du;
    const int64_t ve = w.v + last * w.dv;
    const auto fits = [](int64_t x) { return x >= INT32_MIN && x <= INT32_MAX; };
    return fits(w.u) && fits(ue) && fits(w.v) && fits(ve);
}

static inline void FetchNearestScalar(const Texture& t, const Walk& w, int32_t n, uint32_t* out)
{
    int64_t u = w.u;
    int64_t v = w.v;
    for (int32_t i = 0; i < n; ++i, u += w.du, v += w.dv) {
        out[i] = NearestTexel(t, u, v);
    }
}

static inline void FetchSmoothScalar(const Texture& t, const Walk& w, int32_t n, uint32_t* out)
{
    int64_t u = w.u;
    int64_t v = w.v;
    for (int32_t i = 0; i < n; ++i, u += w.du, v += w.dv) {
        out[i] = SmoothOrNearest(t, u, v);
    }
}

// The SIMD forms of the span loops, one table per instruction set.
struct SpanKernels {
    // Writes the n texels of a walk to out (nearest, or smoothed as SmoothOrNearest).
    using FetchFn = void (*)(const Texture& t, const Walk& w, int32_t n, uint32_t* out);
    // Applies a per-pixel rule of the stretched blits to n destination pixels and n texels.
    using RowFn = void (*)(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col);

    const char* name;
    FetchFn fetchNearest;
    FetchFn fetchSmooth;
    RowFn blendMMX;    // where the texel's alpha is not 0: blend::BlendMMX
    RowFn blendPlain;  // where the texel's alpha is not 0: blend::BlendPlain
    RowFn mulColor;    // d := blend::MulColor (texel, col.R, col.G, col.B)
};

// Call only when the processor has the instruction set.
const SpanKernels& SpanKernelsSSE2();
const SpanKernels& SpanKernelsAVX2();
// The kernels of the chosen instruction set; null for the scalar reference.
const SpanKernels* SpanKernelsInUse();

}  // namespace quad
