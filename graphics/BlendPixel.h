#pragma once
// The per-pixel rules of the image operations, written out one pixel at a time. These are the
// readable reference: the SIMD row loops (blend_sse2.cpp, blend_avx2.cpp) must give the same bytes,
// and their tails call these.
//
// Pixels are 0xAARRGGBB. Two arithmetic variants exist and both are part of what players see:
//  - "MMX": channels in 16-bit lanes, products shifted right by 8 (division by 256, rounded down).
//    Every intermediate fits 16 bits.
//  - plain: integer division by 255, truncated.
// The functions have internal linkage: the SIMD files, built with other instruction sets, include
// this header too, and their copies must never stand in for the baseline ones.
#include <cstdint>

namespace blend {

static inline uint32_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFFu; }
static inline uint32_t Sat(uint32_t x) { return x > 255u ? 255u : x; }
static inline uint32_t Pack(uint32_t b, uint32_t g, uint32_t r, uint32_t a)
{
    return b | (g << 8) | (r << 16) | (a << 24);
}

// Steps 2 and 3 of the MMX alpha blend, without its alpha test: m = (s * col) >> 8 per channel,
// k = m.A, d = (d * (255 - k) + m * k) >> 8 per channel, alpha included.
static inline uint32_t BlendMMXNoTest(uint32_t d, uint32_t s, uint32_t col)
{
    const uint32_t k = (Ch(s, 24) * Ch(col, 24)) >> 8;
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t m = (Ch(s, sh) * Ch(col, sh)) >> 8;
        out |= ((Ch(d, sh) * (255u - k) + m * k) >> 8) << sh;
    }
    return out;
}

// CDIBImage::BlendPixel, MMX variant: a texel of alpha 0 leaves the pixel as it is.
static inline uint32_t BlendMMX(uint32_t d, uint32_t s, uint32_t col)
{
    return Ch(s, 24) == 0 ? d : BlendMMXNoTest(d, s, col);
}

// CDIBImage::BlendPixel, plain variant: k = col.A * s.A / 255, m = col * s / 255 per colour channel,
// d = (d * (255 - k) + m * k) / 255, alpha = min(d.A + k, 255). Colour 0 and texel alpha 0 give
// k = 0 and leave the pixel unchanged through the formula itself.
static inline uint32_t BlendPlain(uint32_t d, uint32_t s, uint32_t col)
{
    if (col == 0) {
        return d;
    }
    const uint32_t k = Ch(col, 24) * Ch(s, 24) / 255u;
    uint32_t out = 0;
    for (int sh = 0; sh < 24; sh += 8) {
        const uint32_t m = Ch(col, sh) * Ch(s, sh) / 255u;
        out |= ((Ch(d, sh) * (255u - k) + m * k) / 255u) << sh;
    }
    return out | (Sat(Ch(d, 24) + k) << 24);
}

// CDIBImage::MulColorPixel: the texel modulated by colour bytes r, g, b.
static inline uint32_t MulColor(uint32_t t, uint32_t r, uint32_t g, uint32_t b)
{
    if (r == 255 && g == 255 && b == 255) {
        return t | 0xFF000000u;
    }
    if (r == 0 && g == 0 && b == 0) {
        return 0xFF000000u;
    }
    return Pack(Ch(t, 0) * b / 255u, Ch(t, 8) * g / 255u, Ch(t, 16) * r / 255u, Ch(t, 24));
}

// CDIBImage::AddBlendPixel: d = min(d + k * m / 255, 255) per colour channel, alpha = min(d.A + k, 255).
static inline uint32_t AddBlend(uint32_t d, uint32_t s, uint32_t col)
{
    if (col == 0) {
        return d;
    }
    uint32_t k;
    uint32_t m[3];
    if (col == 0xFFFFFFFFu) {
        k = Ch(s, 24);
        for (int c = 0; c < 3; ++c) {
            m[c] = Ch(s, c * 8);
        }
    } else {
        k = Ch(col, 24) * Ch(s, 24) / 255u;
        for (int c = 0; c < 3; ++c) {
            m[c] = Ch(col, c * 8) * Ch(s, c * 8) / 255u;
        }
    }
    if (k == 0) {
        return d;
    }
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        out |= Sat(Ch(d, c * 8) + k * m[c] / 255u) << (c * 8);
    }
    return out | (Sat(Ch(d, 24) + k) << 24);
}

// CDIBImage::XorBlendPixel, MMX variant: the MMX blend (nothing under a texel of alpha 0), then
// B, G, R inverted; the alpha keeps the blended value.
static inline uint32_t XorBlendMMX(uint32_t d, uint32_t s, uint32_t col)
{
    return Ch(s, 24) == 0 ? d : BlendMMXNoTest(d, s, col) ^ 0x00FFFFFFu;
}

// CDIBImage::XorBlendPixel, plain variant: the plain blend, then B, G, R inverted, also under a
// texel of alpha 0; the alpha is the blend's min(d.A + k, 255).
static inline uint32_t XorBlendPlain(uint32_t d, uint32_t s, uint32_t col)
{
    return BlendPlain(d, s, col) ^ 0x00FFFFFFu;
}

// CDIBImage::OneBlendPixel: the colour as a silhouette of the texel's alpha.
static inline uint32_t OneBlend(uint32_t d, uint32_t s, uint32_t col)
{
    const uint32_t k = Ch(s, 24) * Ch(col, 24) / 255u;
    uint32_t out = 0;
    for (int sh = 0; sh < 24; sh += 8) {
        out |= ((Ch(col, sh) * k + Ch(d, sh) * (255u - k)) / 255u) << sh;
    }
    return out | (Sat(Ch(d, 24) + k) << 24);
}

// The grey level of a texel: single-precision coefficients, products and sum in double, truncated.
// An opaque white texel gives 254.
static inline uint32_t GrayLevel(uint32_t s)
{
    const double g = static_cast<double>(0.11f) * Ch(s, 0) + static_cast<double>(0.3f) * Ch(s, 16) +
                     static_cast<double>(0.59f) * Ch(s, 8);
    return static_cast<uint32_t>(g);
}

// CDIBImage::GrayBlendPixel: the texel's grey level tinted by the colour, blended by k.
static inline uint32_t GrayBlend(uint32_t d, uint32_t s, uint32_t col)
{
    if (col == 0) {
        return d;
    }
    const uint32_t g = GrayLevel(s);
    const uint32_t k = Ch(col, 24) * Ch(s, 24) / 255u;
    uint32_t out = 0;
    for (int sh = 0; sh < 24; sh += 8) {
        const uint32_t m = Ch(col, sh) * g / 255u;
        out |= ((m * k + Ch(d, sh) * (255u - k)) / 255u) << sh;
    }
    return out | (Sat(Ch(d, 24) + k) << 24);
}

// The rectangle blend rule, plain variant, one pixel: nothing under a texel of alpha 0; m = s for
// colour 0xFFFFFFFF, 0 for colour 0, else s * col / 255 per channel with alpha; k = m.A;
// d = (d * (255 - k) + m * k) / 255 per channel, alpha included (the "over" alpha).
static inline uint32_t RectBlendPlain(uint32_t d, uint32_t s, uint32_t col)
{
    if (Ch(s, 24) == 0) {
        return d;
    }
    uint32_t m = 0;
    if (col == 0xFFFFFFFFu) {
        m = s;
    } else if (col != 0) {
        for (int sh = 0; sh < 32; sh += 8) {
            m |= (Ch(s, sh) * Ch(col, sh) / 255u) << sh;
        }
    }
    const uint32_t k = Ch(m, 24);
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        out |= ((Ch(d, sh) * (255u - k) + Ch(m, sh) * k) / 255u) << sh;
    }
    return out;
}

// The rectangle fast rule, MMX variant: every pixel is written opaque, B, G, R = s * col >> 8.
static inline uint32_t RectFastMMX(uint32_t s, uint32_t col)
{
    return Pack((Ch(s, 0) * Ch(col, 0)) >> 8, (Ch(s, 8) * Ch(col, 8)) >> 8, (Ch(s, 16) * Ch(col, 16)) >> 8, 255u);
}

// The rectangle fast rule, plain variant: nothing under a texel of alpha 0; colour 0 gives opaque
// black; else B, G, R = s * col / 255, opaque.
static inline uint32_t RectFastPlain(uint32_t d, uint32_t s, uint32_t col)
{
    if (Ch(s, 24) == 0) {
        return d;
    }
    if (col == 0) {
        return 0xFF000000u;
    }
    return Pack(Ch(s, 0) * Ch(col, 0) / 255u, Ch(s, 8) * Ch(col, 8) / 255u, Ch(s, 16) * Ch(col, 16) / 255u, 255u);
}

// The rectangle blend rule, MMX variant, over one clipped row of n pixels: pairs from the row's
// first pixel, a pair skipped only when both texels have alpha 0, otherwise both blended without the
// alpha test; an odd last pixel takes the full rule with its test.
void RectBlendRowMMX(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col);
void RectBlendRowPlain(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col);
void RectFastRowMMX(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col);
void RectFastRowPlain(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col);

// The MMX pair rule over pixels [i, n) of a row, i even: the tail of the SIMD row loops.
static inline void RectBlendTailMMX(uint32_t* d, const uint32_t* s, int32_t i, int32_t n, uint32_t col)
{
    for (; i + 1 < n; i += 2) {
        if ((s[i] | s[i + 1]) >> 24 != 0) {
            d[i] = BlendMMXNoTest(d[i], s[i], col);
            d[i + 1] = BlendMMXNoTest(d[i + 1], s[i + 1], col);
        }
    }
    if (i < n) {
        d[i] = BlendMMX(d[i], s[i], col);
    }
}

}  // namespace blend
