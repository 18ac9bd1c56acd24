#pragma once
// The row loops of the cross-fading transitions, one table per instruction set. Every table gives
// the bytes of the scalar one; the scalar loops (OverlapBasic.cpp) are the reference.
//
// The per-pixel rule has internal linkage: the SIMD files, built with other instruction sets, use
// it for their row tails, and their copies must never stand in for the baseline one.
#include <cstdint>

namespace overlap {

// The cross-fade of one pixel, (a * (255 - k) + b * k) >> 8 in each byte, k in 0..254. The largest
// sum is 255 * 255, so it fits a 16-bit lane.
static inline uint32_t CrossFadePixel(uint32_t a, uint32_t b, uint32_t k)
{
    const uint32_t inv = 255u - k;
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        out |= ((((a >> sh) & 0xFFu) * inv + ((b >> sh) & 0xFFu) * k) >> 8) << sh;
    }
    return out;
}

// The plain variant writes alpha 255.
static inline uint32_t CrossFadePixel(uint32_t a, uint32_t b, uint32_t k, bool opaque)
{
    const uint32_t p = CrossFadePixel(a, b, k);
    return opaque ? (p | 0xFF000000u) : p;
}

}  // namespace overlap

struct OverlapRowKernels {
    // d = (a * (255 - k) + b * k) >> 8 in each byte, k in 0..254. With `opaque` (the plain
    // variant) the alpha byte is 255 instead; without it (the MMX variant) alpha follows the
    // formula too. n >= 0.
    using CrossFadeFn = void (*)(uint32_t* d, const uint32_t* a, const uint32_t* b, int32_t n, uint32_t k, bool opaque);

    const char* name;
    CrossFadeFn crossFade;
};

const OverlapRowKernels& OverlapRowsScalar();
// overlap_sse2.cpp and overlap_avx2.cpp; call only when the processor has the instruction set.
const OverlapRowKernels& OverlapRowsSSE2();
const OverlapRowKernels& OverlapRowsAVX2();
// The table of the current PixelSimdLevel.
const OverlapRowKernels& OverlapRows();
