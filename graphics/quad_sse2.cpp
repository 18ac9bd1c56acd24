// The span loops of the quad rasteriser with SSE2, four pixels a step.
//
// Positions run in 32-bit lanes (the caller's walk is checked to fit, else the scalar loop runs).
// SSE2 has no gather: lane coordinates are clamped in vector registers and the texels are loaded
// one by one; the bilinear weights and the pixel rules are vector code. Channels are widened to
// 16-bit lanes; divisions by 255 are the exact multiply-high (x * 0x8081) >> 23.
//
// Everything here has internal linkage so that no SSE2-built copy of a shared function is linked
// in place of the baseline one.
#include <emmintrin.h>

#include "graphics/BlendPixel.h"
#include "graphics/QuadSpan.h"

namespace {

inline __m128i Zero() { return _mm_setzero_si128(); }
inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

inline __m128i Clamp32(__m128i x, __m128i hi)
{
    x = _mm_and_si128(x, _mm_cmpgt_epi32(x, Zero()));
    return Select(_mm_cmpgt_epi32(x, hi), hi, x);
}

inline __m128i Div255(__m128i x)
{
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

inline __m128i SpreadAlpha(__m128i x)
{
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(x, _MM_SHUFFLE(3, 3, 3, 3));
}

// The positions of lanes 0..3 of a walk and the step of four pixels, in wrapping 32-bit lanes: a
// lane whose true value fits 32 bits holds exactly that value.
struct Lanes {
    __m128i u;
    __m128i v;
    __m128i du4;
    __m128i dv4;

    explicit Lanes(const quad::Walk& w)
    {
        const auto lane = [](int64_t base, int64_t step, int i) {
            return static_cast<int>(static_cast<uint32_t>(base) +
                                    static_cast<uint32_t>(step) * static_cast<uint32_t>(i));
        };
        u = _mm_setr_epi32(lane(w.u, w.du, 0), lane(w.u, w.du, 1), lane(w.u, w.du, 2), lane(w.u, w.du, 3));
        v = _mm_setr_epi32(lane(w.v, w.dv, 0), lane(w.v, w.dv, 1), lane(w.v, w.dv, 2), lane(w.v, w.dv, 3));
        du4 = _mm_set1_epi32(lane(0, w.du, 4));
        dv4 = _mm_set1_epi32(lane(0, w.dv, 4));
    }

    void Advance()
    {
        u = _mm_add_epi32(u, du4);
        v = _mm_add_epi32(v, dv4);
    }
};

inline uint32_t At(const quad::Texture& t, int32_t col, int32_t row)
{
    return t.pixels[static_cast<int64_t>(row) * t.width + col];
}

void FetchNearest(const quad::Texture& t, const quad::Walk& w, int32_t n, uint32_t* out)
{
    if (!quad::FitsLanes(w, n)) {
        quad::FetchNearestScalar(t, w, n, out);
        return;
    }
    Lanes l(w);
    const __m128i maxCol = _mm_set1_epi32(t.width - 1);
    const __m128i maxRow = _mm_set1_epi32(t.height - 1);
    int32_t i = 0;
    alignas(16) int32_t col[4];
    alignas(16) int32_t row[4];
    for (; i + 4 <= n; i += 4) {
        _mm_store_si128(reinterpret_cast<__m128i*>(col), Clamp32(_mm_srai_epi32(l.u, 16), maxCol));
        _mm_store_si128(reinterpret_cast<__m128i*>(row), Clamp32(_mm_srai_epi32(l.v, 16), maxRow));
        out[i] = At(t, col[0], row[0]);
        out[i + 1] = At(t, col[1], row[1]);
        out[i + 2] = At(t, col[2], row[2]);
        out[i + 3] = At(t, col[3], row[3]);
        l.Advance();
    }
    const quad::Walk rest{w.u + i * w.du, w.v + i * w.dv, w.du, w.dv};
    quad::FetchNearestScalar(t, rest, n - i, out + i);
}

// (a * ifv + b * fv) >> 16 per 16-bit lane, from the 32-bit products' halves and the carry of
// their low halves. a, b <= 255 * 255; the result is at most 255.
inline __m128i Vertical(__m128i a, __m128i b, __m128i ifv, __m128i fv)
{
    const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(a, ifv), _mm_mulhi_epu16(b, fv));
    const __m128i lo1 = _mm_mullo_epi16(a, ifv);
    const __m128i lo = _mm_add_epi16(lo1, _mm_mullo_epi16(b, fv));
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(lo1, bias), _mm_xor_si128(lo, bias));
    return _mm_sub_epi16(hi, carry);
}

// The bilinear sum of two widened pixels: with A = (255 - fu) p00 + fu p01 and
// B = (255 - fu) p10 + fu p11 (each at most 255 * 255), the four-weight sum is
// (255 - fv) A + fv B exactly.
inline __m128i Bilinear2(__m128i p00, __m128i p01, __m128i p10, __m128i p11, __m128i fu, __m128i fv)
{
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i ifu = _mm_sub_epi16(c255, fu);
    const __m128i a = _mm_add_epi16(_mm_mullo_epi16(p00, ifu), _mm_mullo_epi16(p01, fu));
    const __m128i b = _mm_add_epi16(_mm_mullo_epi16(p10, ifu), _mm_mullo_epi16(p11, fu));
    return Vertical(a, b, _mm_sub_epi16(c255, fv), fv);
}

// Four bilinear samples; fu and fv hold each pixel's fraction byte in its 32-bit lane.
inline __m128i Bilinear4(__m128i p00, __m128i p01, __m128i p10, __m128i p11, __m128i fu, __m128i fv)
{
    const __m128i fu2 = _mm_or_si128(fu, _mm_slli_epi32(fu, 16));
    const __m128i fv2 = _mm_or_si128(fv, _mm_slli_epi32(fv, 16));
    const __m128i z = Zero();
    const __m128i lo = Bilinear2(_mm_unpacklo_epi8(p00, z), _mm_unpacklo_epi8(p01, z), _mm_unpacklo_epi8(p10, z),
                                 _mm_unpacklo_epi8(p11, z), _mm_unpacklo_epi32(fu2, fu2), _mm_unpacklo_epi32(fv2, fv2));
    const __m128i hi = Bilinear2(_mm_unpackhi_epi8(p00, z), _mm_unpackhi_epi8(p01, z), _mm_unpackhi_epi8(p10, z),
                                 _mm_unpackhi_epi8(p11, z), _mm_unpackhi_epi32(fu2, fu2), _mm_unpackhi_epi32(fv2, fv2));
    return _mm_packus_epi16(lo, hi);
}

// Two horizontally adjacent texels, p[0] and p[1] and then q[0] and q[1].
inline __m128 Pairs(const uint32_t* p, const uint32_t* q)
{
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_castpd_ps(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(q)));
}

void FetchSmooth(const quad::Texture& t, const quad::Walk& w, int32_t n, uint32_t* out)
{
    if (!quad::FitsLanes(w, n)) {
        quad::FetchSmoothScalar(t, w, n, out);
        return;
    }
    Lanes l(w);
    const __m128i maxCol = _mm_set1_epi32(t.width - 1);
    const __m128i maxRow = _mm_set1_epi32(t.height - 1);
    const __m128i minusOne = _mm_set1_epi32(-1);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i byte = _mm_set1_epi32(0xFF);
    const int64_t pitch = t.width;
    alignas(16) int32_t c0[4];
    alignas(16) int32_t c1[4];
    alignas(16) int32_t r0[4];
    alignas(16) int32_t r1[4];
    alignas(16) uint32_t p[4][4];
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i col = _mm_srai_epi32(l.u, 16);
        const __m128i row = _mm_srai_epi32(l.v, 16);
        const __m128i fu = _mm_and_si128(_mm_srli_epi32(l.u, 8), byte);
        const __m128i fv = _mm_and_si128(_mm_srli_epi32(l.v, 8), byte);
        // Smoothed where col < width - 1 and row < height - 1; elsewhere the nearest texel p00.
        const __m128i smooth = _mm_and_si128(_mm_cmplt_epi32(col, maxCol), _mm_cmplt_epi32(row, maxRow));
        const __m128i inside = _mm_and_si128(
            smooth, _mm_and_si128(_mm_cmpgt_epi32(col, minusOne), _mm_cmpgt_epi32(row, minusOne)));
        _mm_store_si128(reinterpret_cast<__m128i*>(c0), Clamp32(col, maxCol));
        _mm_store_si128(reinterpret_cast<__m128i*>(r0), Clamp32(row, maxRow));
        if (_mm_movemask_epi8(inside) == 0xFFFF) {
            // Every lane interpolates inside the image: its four texels are two pairs, one above
            // the other, split into first and second texels.
            const uint32_t* a[4];
            for (int j = 0; j < 4; ++j) {
                a[j] = t.pixels + static_cast<int64_t>(r0[j]) * pitch + c0[j];
            }
            const __m128 top0 = Pairs(a[0], a[1]);
            const __m128 top1 = Pairs(a[2], a[3]);
            const __m128 bot0 = Pairs(a[0] + pitch, a[1] + pitch);
            const __m128 bot1 = Pairs(a[2] + pitch, a[3] + pitch);
            const __m128i p00 = _mm_castps_si128(_mm_shuffle_ps(top0, top1, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i p01 = _mm_castps_si128(_mm_shuffle_ps(top0, top1, _MM_SHUFFLE(3, 1, 3, 1)));
            const __m128i p10 = _mm_castps_si128(_mm_shuffle_ps(bot0, bot1, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m128i p11 = _mm_castps_si128(_mm_shuffle_ps(bot0, bot1, _MM_SHUFFLE(3, 1, 3, 1)));
            Store(out + i, Bilinear4(p00, p01, p10, p11, fu, fv));
        } else {
            _mm_store_si128(reinterpret_cast<__m128i*>(c1), Clamp32(_mm_add_epi32(col, one), maxCol));
            _mm_store_si128(reinterpret_cast<__m128i*>(r1), Clamp32(_mm_add_epi32(row, one), maxRow));
            for (int j = 0; j < 4; ++j) {
                p[0][j] = At(t, c0[j], r0[j]);
                p[1][j] = At(t, c1[j], r0[j]);
                p[2][j] = At(t, c0[j], r1[j]);
                p[3][j] = At(t, c1[j], r1[j]);
            }
            const __m128i p00 = _mm_load_si128(reinterpret_cast<const __m128i*>(p[0]));
            const __m128i s = Bilinear4(p00, _mm_load_si128(reinterpret_cast<const __m128i*>(p[1])),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(p[2])),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(p[3])), fu, fv);
            Store(out + i, Select(smooth, s, p00));
        }
        l.Advance();
    }
    const quad::Walk rest{w.u + i * w.du, w.v + i * w.dv, w.du, w.dv};
    quad::FetchSmoothScalar(t, rest, n - i, out + i);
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

inline __m128i TransparentMask(__m128i s)
{
    return _mm_cmpeq_epi32(_mm_and_si128(s, _mm_set1_epi32(static_cast<int>(0xFF000000u))), Zero());
}

// blend::BlendMMX on four pixels. With colour 0xFFFFFFFF, (s * 255) >> 8 is s - 1 saturated at 0.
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
    const __m128i r = _mm_packus_epi16(Lerp256(_mm_unpacklo_epi8(d, Zero()), mlo),
                                       Lerp256(_mm_unpackhi_epi8(d, Zero()), mhi));
    return Select(TransparentMask(s), d, r);
}

template <bool kWhite>
void BlendMMXRowT(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    const __m128i col16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(col)), Zero());
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i);
        if (_mm_movemask_epi8(TransparentMask(sv)) == 0xFFFF) {
            continue;
        }
        Store(d + i, BlendMMX4<kWhite>(Load(d + i), sv, col16));
    }
    for (; i < n; ++i) {
        d[i] = blend::BlendMMX(d[i], s[i], col);
    }
}

void BlendMMXRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    if (col == 0xFFFFFFFFu) {
        BlendMMXRowT<true>(d, s, n, col);
    } else {
        BlendMMXRowT<false>(d, s, n, col);
    }
}

// blend::BlendPlain on four pixels: m = s * col / 255 per channel, whose alpha is k; colour
// channels (d * (255 - k) + m * k) / 255; alpha min(d.A + k, 255). A texel of alpha 0 has k = 0
// and leaves the pixel as it was through the formula itself.
void BlendPlainRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    if (col == 0) {
        return;
    }
    const __m128i col16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(col)), Zero());
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = Load(s + i);
        if (_mm_movemask_epi8(TransparentMask(sv)) == 0xFFFF) {
            continue;
        }
        const __m128i dv = Load(d + i);
        const __m128i mlo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, Zero()), col16));
        const __m128i mhi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, Zero()), col16));
        const __m128i rgb = _mm_packus_epi16(Lerp255(_mm_unpacklo_epi8(dv, Zero()), mlo),
                                             Lerp255(_mm_unpackhi_epi8(dv, Zero()), mhi));
        const __m128i a = _mm_adds_epu8(dv, _mm_packus_epi16(mlo, mhi));
        Store(d + i, Select(alpha, a, rgb));
    }
    for (; i < n; ++i) {
        if ((s[i] >> 24) != 0) {
            d[i] = blend::BlendPlain(d[i], s[i], col);
        }
    }
}

// d := blend::MulColor (texel, col.R, col.G, col.B).
void MulColorRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    const uint32_t rgb = col & 0x00FFFFFFu;
    int32_t i = 0;
    if (rgb == 0x00FFFFFFu) {
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; i + 4 <= n; i += 4) {
            Store(d + i, _mm_or_si128(Load(s + i), alpha));
        }
    } else if (rgb == 0) {
        const __m128i black = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; i + 4 <= n; i += 4) {
            Store(d + i, black);
        }
    } else {
        // The texel's alpha times 255 / 255 is the texel's alpha.
        const __m128i col16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(rgb | 0xFF000000u)), Zero());
        for (; i + 4 <= n; i += 4) {
            const __m128i sv = Load(s + i);
            const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, Zero()), col16));
            const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, Zero()), col16));
            Store(d + i, _mm_packus_epi16(lo, hi));
        }
    }
    const uint32_t r = (col >> 16) & 0xFFu;
    const uint32_t g = (col >> 8) & 0xFFu;
    const uint32_t b = col & 0xFFu;
    for (; i < n; ++i) {
        d[i] = blend::MulColor(s[i], r, g, b);
    }
}

}  // namespace

namespace quad {

const SpanKernels& SpanKernelsSSE2()
{
    static const SpanKernels kernels = {
        "sse2", FetchNearest, FetchSmooth, BlendMMXRow, BlendPlainRow, MulColorRow,
    };
    return kernels;
}

}  // namespace quad
