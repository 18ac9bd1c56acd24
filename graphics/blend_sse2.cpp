// The rectangle row loops with SSE2, four pixels a step. Channels are widened to 16-bit lanes as the
// MMX code did; divisions by 255 are the exact multiply-high (x * 0x8081) >> 23.
//
// A row's last 1 to 3 pixels are run through the same code on a padded copy whose extra texels are
// fully transparent: in the MMX blend a last odd pixel then forms a pair with a transparent texel,
// which is exactly the single-pixel rule (skipped when its own alpha is 0, blended otherwise).
//
// Everything here has internal linkage so that no SSE2-built copy of a shared function is linked
// in place of the baseline one.
#include <emmintrin.h>

#include <cstring>

#include "graphics/BlendRows.h"

namespace {

constexpr int kStep = 4;

inline __m128i Zero() { return _mm_setzero_si128(); }
inline __m128i AlphaMask() { return _mm_set1_epi32(static_cast<int>(0xFF000000u)); }

// The colour in 16-bit lanes, B G R A B G R A.
inline __m128i Color16(uint32_t col)
{
    return _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(col)), Zero());
}

inline __m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7); }

// Each pixel's alpha lane copied to its four lanes.
inline __m128i SpreadAlpha(__m128i x)
{
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(x, _MM_SHUFFLE(3, 3, 3, 3));
}

// Lanes that are all ones where the texel's alpha is 0.
inline __m128i TransparentMask(__m128i s) { return _mm_cmpeq_epi32(_mm_and_si128(s, AlphaMask()), Zero()); }

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// d = (d * (255 - k) + m * k) >> 8 on two widened pixels, k = m.A.
inline __m128i Lerp256(__m128i d16, __m128i m16)
{
    const __m128i k = SpreadAlpha(m16);
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), k);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, inv), _mm_mullo_epi16(m16, k)), 8);
}

// d = (d * (255 - k) + m * k) / 255 on two widened pixels, k = m.A.
inline __m128i Lerp255(__m128i d16, __m128i m16)
{
    const __m128i k = SpreadAlpha(m16);
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), k);
    return Div255(_mm_add_epi16(_mm_mullo_epi16(d16, inv), _mm_mullo_epi16(m16, k)));
}

// Steps 2 and 3 of the MMX blend on four pixels, no alpha test. With colour 0xFFFFFFFF,
// (s * 255) >> 8 is s - 1 saturated at 0, which saves the multiply.
template <bool kWhite>
inline __m128i BlendMMX4(__m128i d, __m128i s, __m128i col16)
{
    __m128i mlo;
    __m128i mhi;
    if (kWhite) {
        const __m128i m = _mm_subs_epu8(s, _mm_set1_epi8(1));
        mlo = _mm_unpacklo_epi8(m, Zero());
        mhi = _mm_unpackhi_epi8(m, Zero());
    } else {
        mlo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, Zero()), col16), 8);
        mhi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, Zero()), col16), 8);
    }
    const __m128i lo = Lerp256(_mm_unpacklo_epi8(d, Zero()), mlo);
    const __m128i hi = Lerp256(_mm_unpackhi_epi8(d, Zero()), mhi);
    return _mm_packus_epi16(lo, hi);
}

// Runs op over whole steps of the row, then once over a padded copy of the rest.
template <class Op>
inline void ForRow(uint32_t* d, const uint32_t* s, int32_t n, const Op& op)
{
    int32_t i = 0;
    for (; i + kStep <= n; i += kStep) {
        op(d + i, s + i);
    }
    if (i < n) {
        const size_t bytes = static_cast<size_t>(n - i) * 4;
        uint32_t bd[kStep] = {};
        uint32_t bs[kStep] = {};
        std::memcpy(bd, d + i, bytes);
        std::memcpy(bs, s + i, bytes);
        op(bd, bs);
        std::memcpy(d + i, bd, bytes);
    }
}

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

template <bool kWhite>
void RectBlendMMXRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    const __m128i col16 = Color16(col);
    ForRow(d, s, n, [col16](uint32_t* pd, const uint32_t* ps) {
        const __m128i sv = Load(ps);
        const __m128i z = TransparentMask(sv);
        // A pair is left alone only when both of its texels are transparent.
        const __m128i pairZ = _mm_and_si128(z, _mm_shuffle_epi32(z, _MM_SHUFFLE(2, 3, 0, 1)));
        const int skip = _mm_movemask_epi8(pairZ);
        if (skip == 0xFFFF) {
            return;
        }
        const __m128i dv = Load(pd);
        const __m128i r = BlendMMX4<kWhite>(dv, sv, col16);
        Store(pd, skip == 0 ? r : Select(pairZ, dv, r));
    });
}

void RectBlendRowMMX(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    if (col == 0xFFFFFFFFu) {
        RectBlendMMXRow<true>(d, s, n, col);
    } else {
        RectBlendMMXRow<false>(d, s, n, col);
    }
}

template <bool kWhite>
void RectBlendPlainRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    const __m128i col16 = Color16(col);
    ForRow(d, s, n, [col16](uint32_t* pd, const uint32_t* ps) {
        const __m128i sv = Load(ps);
        const __m128i z = TransparentMask(sv);
        const int skip = _mm_movemask_epi8(z);
        if (skip == 0xFFFF) {
            return;
        }
        const __m128i dv = Load(pd);
        __m128i mlo = _mm_unpacklo_epi8(sv, Zero());
        __m128i mhi = _mm_unpackhi_epi8(sv, Zero());
        if (!kWhite) {
            mlo = Div255(_mm_mullo_epi16(mlo, col16));
            mhi = Div255(_mm_mullo_epi16(mhi, col16));
        }
        const __m128i lo = Lerp255(_mm_unpacklo_epi8(dv, Zero()), mlo);
        const __m128i hi = Lerp255(_mm_unpackhi_epi8(dv, Zero()), mhi);
        const __m128i r = _mm_packus_epi16(lo, hi);
        Store(pd, skip == 0 ? r : Select(z, dv, r));
    });
}

void RectBlendRowPlain(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    if (col == 0) {
        return;  // m = 0, k = 0: every pixel stays
    }
    if (col == 0xFFFFFFFFu) {
        RectBlendPlainRow<true>(d, s, n, col);
    } else {
        RectBlendPlainRow<false>(d, s, n, col);
    }
}

void RectFastRowMMX(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    const __m128i col16 = Color16(col);
    if ((col & 0x00FFFFFFu) == 0x00FFFFFFu) {
        ForRow(d, s, n, [](uint32_t* pd, const uint32_t* ps) {
            Store(pd, _mm_or_si128(_mm_subs_epu8(Load(ps), _mm_set1_epi8(1)), AlphaMask()));
        });
        return;
    }
    ForRow(d, s, n, [col16](uint32_t* pd, const uint32_t* ps) {
        const __m128i sv = Load(ps);
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, Zero()), col16), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, Zero()), col16), 8);
        Store(pd, _mm_or_si128(_mm_packus_epi16(lo, hi), AlphaMask()));
    });
}

void RectFastRowPlain(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    const __m128i col16 = Color16(col);
    ForRow(d, s, n, [col, col16](uint32_t* pd, const uint32_t* ps) {
        const __m128i sv = Load(ps);
        const __m128i z = TransparentMask(sv);
        const int skip = _mm_movemask_epi8(z);
        if (skip == 0xFFFF) {
            return;
        }
        __m128i r;
        if (col == 0) {
            r = AlphaMask();
        } else if (col == 0xFFFFFFFFu) {
            r = _mm_or_si128(sv, AlphaMask());
        } else {
            const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, Zero()), col16));
            const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, Zero()), col16));
            r = _mm_or_si128(_mm_packus_epi16(lo, hi), AlphaMask());
        }
        Store(pd, skip == 0 ? r : Select(z, Load(pd), r));
    });
}

}  // namespace

const BlendRowKernels& BlendRowsSSE2()
{
    static const BlendRowKernels kernels = {
        "sse2", RectBlendRowMMX, RectBlendRowPlain, RectFastRowMMX, RectFastRowPlain,
    };
    return kernels;
}
