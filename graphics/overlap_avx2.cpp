// The cross-fade rows of the transitions with AVX2, eight pixels a step.
//
// Each pixel's bytes are split into two 16-bit lanes without unpacking: the even bytes (B, R)
// masked in place, the odd bytes (G, A) shifted down. a * (255 - k) + b * k is at most 255 * 255,
// so each lane holds exactly the MMX code's value, and the shift by 8 is its division.
//
// Everything here has internal linkage so that no AVX2-built copy of a shared function is linked
// in place of the baseline one.
#include <immintrin.h>

#include <cstdint>

#include "graphics/OverlapRows.h"

namespace {

using V = __m256i;
constexpr int32_t kStep = 8;

inline V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
inline void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }

void CrossFadeRow(uint32_t* d, const uint32_t* a, const uint32_t* b, int32_t n, uint32_t k, bool opaque)
{
    const V low = _mm256_set1_epi16(0x00FF);
    const V wb = _mm256_set1_epi16(static_cast<short>(k));
    const V wa = _mm256_set1_epi16(static_cast<short>(255u - k));
    const V alpha = opaque ? _mm256_set1_epi32(static_cast<int>(0xFF000000u)) : _mm256_setzero_si256();
    int32_t i = 0;
    for (; i + kStep <= n; i += kStep) {
        const V va = Load(a + i);
        const V vb = Load(b + i);
        const V even = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(va, low), wa),
                                        _mm256_mullo_epi16(_mm256_and_si256(vb, low), wb));
        const V odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(va, 8), wa),
                                       _mm256_mullo_epi16(_mm256_srli_epi16(vb, 8), wb));
        // The even results shifted into their low bytes, the odd ones already in their high bytes.
        const V r = _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_andnot_si256(low, odd));
        Store(d + i, _mm256_or_si256(r, alpha));
    }
    for (; i < n; ++i) {
        d[i] = overlap::CrossFadePixel(a[i], b[i], k, opaque);
    }
}

}  // namespace

const OverlapRowKernels& OverlapRowsAVX2()
{
    static const OverlapRowKernels kernels = {"avx2", CrossFadeRow};
    return kernels;
}
