// The rectangle row loops with AVX2, eight pixels a step.
//
// The 16-bit lanes of the MMX code are formed without unpacking: the even bytes of a pixel (B, R)
// are masked in place and the odd bytes (G, A) shifted down, each channel in the low byte of its
// own 16-bit lane; the two halves are joined again with a shift and an OR. Each lane holds exactly
// the value the MMX lane held, so every product and shift is the MMX one, and the loop leaves the
// shuffle port almost idle. Divisions by 255 are the exact multiply-high (x * 0x8081) >> 23.
//
// A row's last 1 to 7 pixels are run through the same code on a padded copy whose extra texels are
// fully transparent: in the MMX blend a last odd pixel then forms a pair with a transparent texel,
// which is exactly the single-pixel rule (skipped when its own alpha is 0, blended otherwise).
//
// Everything here has internal linkage so that no AVX2-built copy of a shared function is linked
// in place of the baseline one.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "graphics/BlendRows.h"

namespace {

using V = __m256i;
// Pixels ahead of the loop to prefetch: frames of 800 x 600 come from the outer caches, and the
// prefetch (which never faults) runs on into the next row when rows are contiguous.
constexpr int kPrefetch = 128;
constexpr int kLine = 16;
constexpr int kStep = 8;

inline V Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
inline void Store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }

inline V LowBytes() { return _mm256_set1_epi16(0x00FF); }
inline V AlphaMask() { return _mm256_set1_epi32(static_cast<int>(0xFF000000u)); }
inline V Even(V x) { return _mm256_and_si256(x, LowBytes()); }  // B, R
inline V Odd(V x) { return _mm256_srli_epi16(x, 8); }           // G, A

// Low bytes of even lanes and of odd lanes back into pixels.
inline V Join(V even, V odd) { return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8)); }

inline V Div255(V x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// The alpha lane of the odd half copied to both lanes of its pixel.
inline V SpreadAlpha(V odd)
{
    const V ctrl = _mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15,  //
                                    2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15);
    return _mm256_shuffle_epi8(odd, ctrl);
}

// All ones in the 32 bits of each pixel whose texel has alpha 0.
inline V TransparentMask(V s) { return _mm256_cmpeq_epi32(_mm256_and_si256(s, AlphaMask()), _mm256_setzero_si256()); }

// The colour split like a pixel.
struct Color16 {
    V even;
    V odd;
    explicit Color16(uint32_t col)
    {
        const V c = _mm256_set1_epi32(static_cast<int>(col));
        even = Even(c);
        odd = Odd(c);
    }
};

// Steps 2 and 3 of the MMX blend on one step of pixels, no alpha test: m = (s * col) >> 8, k = m.A,
// d = (d * (255 - k) + m * k) >> 8. With colour 0xFFFFFFFF, (s * 255) >> 8 is s - 1 saturated
// at 0, which saves the multiply.
template <bool kWhite>
inline V BlendStep(V d, V s, const Color16& col)
{
    V mE;
    V mO;
    if (kWhite) {
        const V m = _mm256_subs_epu8(s, _mm256_set1_epi8(1));
        mE = Even(m);
        mO = Odd(m);
    } else {
        mE = _mm256_srli_epi16(_mm256_mullo_epi16(Even(s), col.even), 8);
        mO = _mm256_srli_epi16(_mm256_mullo_epi16(Odd(s), col.odd), 8);
    }
    const V k = SpreadAlpha(mO);
    const V inv = _mm256_xor_si256(k, LowBytes());  // 255 - k
    const V e = _mm256_add_epi16(_mm256_mullo_epi16(Even(d), inv), _mm256_mullo_epi16(mE, k));
    const V o = _mm256_add_epi16(_mm256_mullo_epi16(Odd(d), inv), _mm256_mullo_epi16(mO, k));
    // e >> 8 into the even bytes, the high byte of o (o >> 8, shifted back) into the odd bytes.
    return _mm256_or_si256(_mm256_srli_epi16(e, 8), _mm256_andnot_si256(LowBytes(), o));
}

// The address is formed as an integer: it may lie past the end of the picture.
inline void Prefetch(const uint32_t* p)
{
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + kPrefetch * 4), _MM_HINT_T0);
}

// Runs op over whole steps of the row, then once over a padded copy of the rest.
template <class Op>
inline void ForRow(uint32_t* d, const uint32_t* s, int32_t n, const Op& op)
{
    int32_t i = 0;
    // One prefetch of each picture per 64-byte line.
    for (; i + kLine <= n; i += kLine) {
        Prefetch(s + i);
        Prefetch(d + i);
        for (int32_t j = 0; j < kLine; j += kStep) {
            op(d + i + j, s + i + j);
        }
    }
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

template <bool kWhite>
void RectBlendMMXRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    const Color16 c(col);
    ForRow(d, s, n, [&c](uint32_t* pd, const uint32_t* ps) {
        const V sv = Load(ps);
        // A pair is left alone only when both of its texels are transparent: both alpha bytes of
        // its 64 bits are 0.
        const V pairAlpha = _mm256_and_si256(sv, _mm256_set1_epi64x(static_cast<long long>(0xFF000000FF000000ull)));
        const V pairZ = _mm256_cmpeq_epi64(pairAlpha, _mm256_setzero_si256());
        const int skip = _mm256_movemask_epi8(pairZ);
        if (skip == -1) {
            return;
        }
        const V dv = Load(pd);
        const V r = BlendStep<kWhite>(dv, sv, c);
        Store(pd, skip == 0 ? r : _mm256_blendv_epi8(r, dv, pairZ));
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

// The plain rectangle blend: m = s (colour 0xFFFFFFFF) or s * col / 255, k = m.A,
// d = (d * (255 - k) + m * k) / 255 in all four channels; nothing under a transparent texel.
template <bool kWhite>
void RectBlendPlainRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    const Color16 c(col);
    ForRow(d, s, n, [&c](uint32_t* pd, const uint32_t* ps) {
        const V sv = Load(ps);
        const V z = TransparentMask(sv);
        const int skip = _mm256_movemask_epi8(z);
        if (skip == -1) {
            return;
        }
        const V dv = Load(pd);
        V mE = Even(sv);
        V mO = Odd(sv);
        if (!kWhite) {
            mE = Div255(_mm256_mullo_epi16(mE, c.even));
            mO = Div255(_mm256_mullo_epi16(mO, c.odd));
        }
        const V k = SpreadAlpha(mO);
        const V inv = _mm256_xor_si256(k, LowBytes());
        const V e = Div255(_mm256_add_epi16(_mm256_mullo_epi16(Even(dv), inv), _mm256_mullo_epi16(mE, k)));
        const V o = Div255(_mm256_add_epi16(_mm256_mullo_epi16(Odd(dv), inv), _mm256_mullo_epi16(mO, k)));
        const V r = Join(e, o);
        Store(pd, skip == 0 ? r : _mm256_blendv_epi8(r, dv, z));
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
    if ((col & 0x00FFFFFFu) == 0x00FFFFFFu) {
        ForRow(d, s, n, [](uint32_t* pd, const uint32_t* ps) {
            Store(pd, _mm256_or_si256(_mm256_subs_epu8(Load(ps), _mm256_set1_epi8(1)), AlphaMask()));
        });
        return;
    }
    const Color16 c(col);
    ForRow(d, s, n, [&c](uint32_t* pd, const uint32_t* ps) {
        const V sv = Load(ps);
        const V e = _mm256_srli_epi16(_mm256_mullo_epi16(Even(sv), c.even), 8);
        const V o = _mm256_andnot_si256(LowBytes(), _mm256_mullo_epi16(Odd(sv), c.odd));
        Store(pd, _mm256_or_si256(_mm256_or_si256(e, o), AlphaMask()));
    });
}

void RectFastRowPlain(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    const Color16 c(col);
    ForRow(d, s, n, [col, &c](uint32_t* pd, const uint32_t* ps) {
        const V sv = Load(ps);
        const V z = TransparentMask(sv);
        const int skip = _mm256_movemask_epi8(z);
        if (skip == -1) {
            return;
        }
        V r;
        if (col == 0) {
            r = AlphaMask();
        } else if (col == 0xFFFFFFFFu) {
            r = _mm256_or_si256(sv, AlphaMask());
        } else {
            const V e = Div255(_mm256_mullo_epi16(Even(sv), c.even));
            const V o = Div255(_mm256_mullo_epi16(Odd(sv), c.odd));
            r = _mm256_or_si256(Join(e, o), AlphaMask());
        }
        Store(pd, skip == 0 ? r : _mm256_blendv_epi8(r, Load(pd), z));
    });
}

}  // namespace

const BlendRowKernels& BlendRowsAVX2()
{
    static const BlendRowKernels kernels = {
        "avx2", RectBlendRowMMX, RectBlendRowPlain, RectFastRowMMX, RectFastRowPlain,
    };
    return kernels;
}
