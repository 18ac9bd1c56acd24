// The span loops of the quad rasteriser with AVX2, eight pixels a step.
//
// Positions run in 32-bit lanes (the caller's walk is checked to fit, else the scalar loop runs);
// lane coordinates are clamped to the image before any texel is loaded, so no lane reads outside
// it. Where all eight lanes interpolate inside the image, each lane's four texels are loaded as two
// 64-bit pairs. Channels are widened to 16-bit lanes; divisions by 255 are the exact multiply-high
// (x * 0x8081) >> 23. The unpacks work within 128-bit halves, and so do the weights spread to
// match them; the final pack restores the pixel order.
//
// Everything here has internal linkage so that no AVX2-built copy of a shared function is linked
// in place of the baseline one.
#include <immintrin.h>

#include "graphics/BlendPixel.h"
#include "graphics/QuadSpan.h"

namespace {

inline __m256i Zero() { return _mm256_setzero_si256(); }
inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

inline __m256i Div255(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

inline __m256i SpreadAlpha(__m256i x)
{
    x = _mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_shufflehi_epi16(x, _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m256i Clamp32(__m256i x, __m256i hi) { return _mm256_min_epi32(_mm256_max_epi32(x, Zero()), hi); }

// The positions of lanes 0..7 of a walk and the step of eight pixels, in wrapping 32-bit lanes: a
// lane whose true value fits 32 bits holds exactly that value.
struct Lanes {
    __m256i u;
    __m256i v;
    __m256i du8;
    __m256i dv8;

    explicit Lanes(const quad::Walk& w)
    {
        const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const auto low = [](int64_t x) { return static_cast<int>(static_cast<uint32_t>(x)); };
        const __m256i du = _mm256_set1_epi32(low(w.du));
        const __m256i dv = _mm256_set1_epi32(low(w.dv));
        u = _mm256_add_epi32(_mm256_set1_epi32(low(w.u)), _mm256_mullo_epi32(du, index));
        v = _mm256_add_epi32(_mm256_set1_epi32(low(w.v)), _mm256_mullo_epi32(dv, index));
        du8 = _mm256_slli_epi32(du, 3);
        dv8 = _mm256_slli_epi32(dv, 3);
    }

    void Advance()
    {
        u = _mm256_add_epi32(u, du8);
        v = _mm256_add_epi32(v, dv8);
    }
};

// Row-major indices of (col, row); both are clamped to the image.
inline __m256i Index(const quad::Texture& t, __m256i col, __m256i row)
{
    return _mm256_add_epi32(_mm256_mullo_epi32(row, _mm256_set1_epi32(t.width)), col);
}

// Eight texels by index. Loads one by one: where gathers are microcoded (or slowed by the
// mitigations of some processors) they lose to scalar loads from vector-made indices.
inline void LoadTexels(const quad::Texture& t, __m256i index, uint32_t* out)
{
    alignas(32) int32_t ix[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(ix), index);
    for (int j = 0; j < 8; ++j) {
        out[j] = t.pixels[ix[j]];
    }
}

inline __m256i Texels(const quad::Texture& t, __m256i index)
{
    alignas(32) uint32_t p[8];
    LoadTexels(t, index, p);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

void FetchNearest(const quad::Texture& t, const quad::Walk& w, int32_t n, uint32_t* out)
{
    if (!quad::FitsLanes(w, n)) {
        quad::FetchNearestScalar(t, w, n, out);
        return;
    }
    Lanes l(w);
    const __m256i maxCol = _mm256_set1_epi32(t.width - 1);
    const __m256i maxRow = _mm256_set1_epi32(t.height - 1);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i col = Clamp32(_mm256_srai_epi32(l.u, 16), maxCol);
        const __m256i row = Clamp32(_mm256_srai_epi32(l.v, 16), maxRow);
        LoadTexels(t, Index(t, col, row), out + i);
        l.Advance();
    }
    const quad::Walk rest{w.u + i * w.du, w.v + i * w.dv, w.du, w.dv};
    quad::FetchNearestScalar(t, rest, n - i, out + i);
}

// (a * ifv + b * fv) >> 16 per 16-bit lane, from the 32-bit products' halves and the carry of
// their low halves. a, b <= 255 * 255; the result is at most 255.
inline __m256i Vertical(__m256i a, __m256i b, __m256i ifv, __m256i fv)
{
    const __m256i hi = _mm256_add_epi16(_mm256_mulhi_epu16(a, ifv), _mm256_mulhi_epu16(b, fv));
    const __m256i lo1 = _mm256_mullo_epi16(a, ifv);
    const __m256i lo = _mm256_add_epi16(lo1, _mm256_mullo_epi16(b, fv));
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i carry = _mm256_cmpgt_epi16(_mm256_xor_si256(lo1, bias), _mm256_xor_si256(lo, bias));
    return _mm256_sub_epi16(hi, carry);
}

// The bilinear sum of widened pixels: with A = (255 - fu) p00 + fu p01 and
// B = (255 - fu) p10 + fu p11 (each at most 255 * 255), the four-weight sum is
// (255 - fv) A + fv B exactly.
inline __m256i Bilinear(__m256i p00, __m256i p01, __m256i p10, __m256i p11, __m256i fu, __m256i fv)
{
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i ifu = _mm256_sub_epi16(c255, fu);
    const __m256i a = _mm256_add_epi16(_mm256_mullo_epi16(p00, ifu), _mm256_mullo_epi16(p01, fu));
    const __m256i b = _mm256_add_epi16(_mm256_mullo_epi16(p10, ifu), _mm256_mullo_epi16(p11, fu));
    return Vertical(a, b, _mm256_sub_epi16(c255, fv), fv);
}

// Eight bilinear samples; fu and fv hold each pixel's fraction byte in its 32-bit lane.
inline __m256i Bilinear8(__m256i p00, __m256i p01, __m256i p10, __m256i p11, __m256i fu, __m256i fv)
{
    const __m256i fu2 = _mm256_or_si256(fu, _mm256_slli_epi32(fu, 16));
    const __m256i fv2 = _mm256_or_si256(fv, _mm256_slli_epi32(fv, 16));
    const __m256i z = Zero();
    const __m256i lo = Bilinear(_mm256_unpacklo_epi8(p00, z), _mm256_unpacklo_epi8(p01, z),
                                _mm256_unpacklo_epi8(p10, z), _mm256_unpacklo_epi8(p11, z),
                                _mm256_unpacklo_epi32(fu2, fu2), _mm256_unpacklo_epi32(fv2, fv2));
    const __m256i hi = Bilinear(_mm256_unpackhi_epi8(p00, z), _mm256_unpackhi_epi8(p01, z),
                                _mm256_unpackhi_epi8(p10, z), _mm256_unpackhi_epi8(p11, z),
                                _mm256_unpackhi_epi32(fu2, fu2), _mm256_unpackhi_epi32(fv2, fv2));
    return _mm256_packus_epi16(lo, hi);
}

// Two horizontally adjacent texels as one 64-bit value in each 64-bit half of a 128-bit lane:
// pixels a, b in the low lane and c, d in the high one.
inline __m256i Pairs(const uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d)
{
    const auto pair = [](const uint32_t* p, const uint32_t* q) {
        const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(q)));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(pair(a, b)), pair(c, d), 1);
}

void FetchSmooth(const quad::Texture& t, const quad::Walk& w, int32_t n, uint32_t* out)
{
    if (!quad::FitsLanes(w, n)) {
        quad::FetchSmoothScalar(t, w, n, out);
        return;
    }
    Lanes l(w);
    const __m256i maxCol = _mm256_set1_epi32(t.width - 1);
    const __m256i maxRow = _mm256_set1_epi32(t.height - 1);
    const __m256i minusOne = _mm256_set1_epi32(-1);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const int64_t pitch = t.width;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i col = _mm256_srai_epi32(l.u, 16);
        const __m256i row = _mm256_srai_epi32(l.v, 16);
        const __m256i fu = _mm256_and_si256(_mm256_srli_epi32(l.u, 8), byte);
        const __m256i fv = _mm256_and_si256(_mm256_srli_epi32(l.v, 8), byte);
        // Smoothed where col < width - 1 and row < height - 1; elsewhere the nearest texel p00.
        const __m256i smooth = _mm256_and_si256(_mm256_cmpgt_epi32(maxCol, col), _mm256_cmpgt_epi32(maxRow, row));
        const __m256i inside = _mm256_and_si256(
            smooth, _mm256_and_si256(_mm256_cmpgt_epi32(col, minusOne), _mm256_cmpgt_epi32(row, minusOne)));
        if (_mm256_movemask_epi8(inside) == -1) {
            // Every lane interpolates inside the image: its four texels are two pairs, one above
            // the other. Pairs of lanes 0, 1, 4, 5 and of 2, 3, 6, 7 are split into their first
            // and second texels in lane order.
            alignas(32) int32_t ix[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(ix), Index(t, col, row));
            const uint32_t* p = t.pixels;
            const __m256 top0 = _mm256_castsi256_ps(Pairs(p + ix[0], p + ix[1], p + ix[4], p + ix[5]));
            const __m256 top1 = _mm256_castsi256_ps(Pairs(p + ix[2], p + ix[3], p + ix[6], p + ix[7]));
            const __m256 bot0 = _mm256_castsi256_ps(
                Pairs(p + ix[0] + pitch, p + ix[1] + pitch, p + ix[4] + pitch, p + ix[5] + pitch));
            const __m256 bot1 = _mm256_castsi256_ps(
                Pairs(p + ix[2] + pitch, p + ix[3] + pitch, p + ix[6] + pitch, p + ix[7] + pitch));
            const __m256i p00 = _mm256_castps_si256(_mm256_shuffle_ps(top0, top1, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m256i p01 = _mm256_castps_si256(_mm256_shuffle_ps(top0, top1, _MM_SHUFFLE(3, 1, 3, 1)));
            const __m256i p10 = _mm256_castps_si256(_mm256_shuffle_ps(bot0, bot1, _MM_SHUFFLE(2, 0, 2, 0)));
            const __m256i p11 = _mm256_castps_si256(_mm256_shuffle_ps(bot0, bot1, _MM_SHUFFLE(3, 1, 3, 1)));
            Store(out + i, Bilinear8(p00, p01, p10, p11, fu, fv));
        } else {
            const __m256i c0 = Clamp32(col, maxCol);
            const __m256i r0 = Clamp32(row, maxRow);
            const __m256i p00 = Texels(t, Index(t, c0, r0));
            if (_mm256_testz_si256(smooth, smooth)) {
                Store(out + i, p00);
            } else {
                const __m256i c1 = Clamp32(_mm256_add_epi32(col, one), maxCol);
                const __m256i r1 = Clamp32(_mm256_add_epi32(row, one), maxRow);
                const __m256i s = Bilinear8(p00, Texels(t, Index(t, c1, r0)), Texels(t, Index(t, c0, r1)),
                                            Texels(t, Index(t, c1, r1)), fu, fv);
                Store(out + i, _mm256_blendv_epi8(p00, s, smooth));
            }
        }
        l.Advance();
    }
    const quad::Walk rest{w.u + i * w.du, w.v + i * w.dv, w.du, w.dv};
    quad::FetchSmoothScalar(t, rest, n - i, out + i);
}

// d = (d * (255 - k) + m * k) >> 8 on widened pixels, k = m.A.
inline __m256i Lerp256(__m256i d16, __m256i m16)
{
    const __m256i k = SpreadAlpha(m16);
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), k);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d16, inv), _mm256_mullo_epi16(m16, k)), 8);
}

// d = (d * (255 - k) + m * k) / 255 on widened pixels, k = m.A.
inline __m256i Lerp255(__m256i d16, __m256i m16)
{
    const __m256i k = SpreadAlpha(m16);
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), k);
    return Div255(_mm256_add_epi16(_mm256_mullo_epi16(d16, inv), _mm256_mullo_epi16(m16, k)));
}

inline __m256i TransparentMask(__m256i s)
{
    return _mm256_cmpeq_epi32(_mm256_and_si256(s, _mm256_set1_epi32(static_cast<int>(0xFF000000u))), Zero());
}

// blend::BlendMMX on eight pixels. With colour 0xFFFFFFFF, (s * 255) >> 8 is s - 1 saturated at 0.
template <bool kWhite>
inline __m256i BlendMMX8(__m256i d, __m256i s, __m256i col16)
{
    __m256i mlo;
    __m256i mhi;
    if (kWhite) {
        const __m256i m = _mm256_subs_epu8(s, _mm256_set1_epi8(1));
        mlo = _mm256_unpacklo_epi8(m, Zero());
        mhi = _mm256_unpackhi_epi8(m, Zero());
    } else {
        mlo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, Zero()), col16), 8);
        mhi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, Zero()), col16), 8);
    }
    const __m256i r = _mm256_packus_epi16(Lerp256(_mm256_unpacklo_epi8(d, Zero()), mlo),
                                          Lerp256(_mm256_unpackhi_epi8(d, Zero()), mhi));
    return _mm256_blendv_epi8(r, d, TransparentMask(s));
}

inline __m256i Color16(uint32_t col) { return _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(col)), Zero()); }

template <bool kWhite>
void BlendMMXRowT(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    const __m256i col16 = Color16(col);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = Load(s + i);
        const __m256i z = TransparentMask(sv);
        if (_mm256_movemask_epi8(z) == -1) {
            continue;
        }
        Store(d + i, BlendMMX8<kWhite>(Load(d + i), sv, col16));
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

// blend::BlendPlain on eight pixels: m = s * col / 255 per channel, whose alpha is k; colour
// channels (d * (255 - k) + m * k) / 255; alpha min(d.A + k, 255). A texel of alpha 0 has k = 0
// and leaves the pixel as it was through the formula itself.
void BlendPlainRow(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    if (col == 0) {
        return;
    }
    const __m256i col16 = Color16(col);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = Load(s + i);
        if (_mm256_movemask_epi8(TransparentMask(sv)) == -1) {
            continue;
        }
        const __m256i dv = Load(d + i);
        const __m256i mlo = Div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, Zero()), col16));
        const __m256i mhi = Div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, Zero()), col16));
        const __m256i rgb = _mm256_packus_epi16(Lerp255(_mm256_unpacklo_epi8(dv, Zero()), mlo),
                                                Lerp255(_mm256_unpackhi_epi8(dv, Zero()), mhi));
        const __m256i a = _mm256_adds_epu8(dv, _mm256_packus_epi16(mlo, mhi));
        Store(d + i, _mm256_blendv_epi8(rgb, a, alpha));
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
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    if (rgb == 0x00FFFFFFu) {
        for (; i + 8 <= n; i += 8) {
            Store(d + i, _mm256_or_si256(Load(s + i), alpha));
        }
    } else if (rgb == 0) {
        for (; i + 8 <= n; i += 8) {
            Store(d + i, alpha);
        }
    } else {
        // The texel's alpha times 255 / 255 is the texel's alpha.
        const __m256i col16 = Color16(rgb | 0xFF000000u);
        for (; i + 8 <= n; i += 8) {
            const __m256i sv = Load(s + i);
            const __m256i lo = Div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, Zero()), col16));
            const __m256i hi = Div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, Zero()), col16));
            Store(d + i, _mm256_packus_epi16(lo, hi));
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

const SpanKernels& SpanKernelsAVX2()
{
    static const SpanKernels kernels = {
        "avx2", FetchNearest, FetchSmooth, BlendMMXRow, BlendPlainRow, MulColorRow,
    };
    return kernels;
}

}  // namespace quad
