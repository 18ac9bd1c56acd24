// The four simple transitions: 1 Blt, 2 Fade, 3 Alpha (through a rule image) and 4 Wipe (through a
// scaled mask), and the scalar row loops of the cross-fades.
//
// Every per-pixel draw works on the part that the target and the pictures it reads have in
// common (they are all 800 x 600 in the game), each image addressed with its own width.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/ExecLog.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"
#include "graphics/OverlapRows.h"

namespace {

inline uint32_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFFu; }

void CrossFadeRowScalar(uint32_t* d, const uint32_t* a, const uint32_t* b, int32_t n, uint32_t k, bool opaque)
{
    for (int32_t i = 0; i < n; ++i) {
        d[i] = overlap::CrossFadePixel(a[i], b[i], k, opaque);
    }
}

// The colour bytes of a and b weighted (b * q + a * (255 - q)) / 255, alpha 255: the plain
// division of the rule image's blends.
inline uint32_t MixPixel255(uint32_t a, uint32_t b, uint32_t q)
{
    const uint32_t inv = 255u - q;
    uint32_t out = 0xFF000000u;
    for (int sh = 0; sh < 24; sh += 8) {
        out |= ((Ch(b, sh) * q + Ch(a, sh) * inv) / 255u) << sh;
    }
    return out;
}

// The width and height that every image of the list covers; 0 x 0 when one is missing or empty.
struct Extent {
    int32_t w;
    int32_t h;
};

Extent CommonExtent(std::initializer_list<const CDIBImage*> images)
{
    Extent e{INT32_MAX, INT32_MAX};
    for (const CDIBImage* img : images) {
        if (img == nullptr || img->GetPixels() == nullptr) {
            return Extent{0, 0};
        }
        e.w = std::min(e.w, img->GetWidth());
        e.h = std::min(e.h, img->GetHeight());
    }
    return e;
}

inline uint32_t* Row(CDIBImage* img, int32_t y)
{
    return img->GetPixels() + static_cast<size_t>(y) * static_cast<size_t>(img->GetWidth());
}

inline const uint32_t* Row(const CDIBImage* img, int32_t y)
{
    return img->GetPixels() + static_cast<size_t>(y) * static_cast<size_t>(img->GetWidth());
}

// elapsed * scale / duration, in 64 bits so that no product of long durations can wrap.
inline int32_t Progress(int32_t elapsed, int64_t scale, int32_t duration)
{
    return static_cast<int32_t>(int64_t{elapsed} * scale / duration);
}

// Every target pixel the cross-fade of a to b by k (0..254), in the variant CheckMMX chooses: the
// MMX code fades all four bytes, the plain code writes alpha 255.
void CrossFadeImage(CDIBImage* target, const CDIBImage* a, const CDIBImage* b, uint32_t k)
{
    const Extent e = CommonExtent({target, a, b});
    const bool opaque = !CheckMMX();
    const OverlapRowKernels::CrossFadeFn row = OverlapRows().crossFade;
    for (int32_t y = 0; y < e.h; ++y) {
        row(Row(target, y), Row(a, y), Row(b, y), e.w, k, opaque);
    }
}

// One axis of GDI's plain stretch of n source pixels onto m destination pixels (m >= 1): the
// source pixels [first, last) that make destination pixel d. Stretching, a destination pixel
// takes the source pixel under its centre; shrinking, it gathers every source pixel whose centre
// falls into it (the stretch mode then combines them).
struct Span {
    int32_t first;
    int32_t last;
};

inline int32_t ShrinkStart(int64_t n, int64_t m, int64_t d)
{
    // The smallest s whose centre (2s + 1) / 2 * m / n lies at or right of d.
    const int64_t num = 2 * d * n - m;
    return num <= 0 ? 0 : static_cast<int32_t>((num + 2 * m - 1) / (2 * m));
}

inline Span SourceSpan(int64_t n, int64_t m, int64_t d)
{
    if (m >= n) {
        const int32_t s = static_cast<int32_t>((2 * d + 1) * n / (2 * m));
        return Span{s, s + 1};
    }
    return Span{ShrinkStart(n, m, d), ShrinkStart(n, m, d + 1)};
}

}  // namespace

const OverlapRowKernels& OverlapRowsScalar()
{
    static const OverlapRowKernels kernels = {"scalar", CrossFadeRowScalar};
    return kernels;
}

const OverlapRowKernels& OverlapRows()
{
    switch (PixelSimdLevel()) {
    case SimdLevel::kAVX2:
        return OverlapRowsAVX2();
    case SimdLevel::kSSE2:
        return OverlapRowsSSE2();
    case SimdLevel::kScalar:
        break;
    }
    return OverlapRowsScalar();
}

// ---- 1 Blt ----

void CDIBOverlap::InitBlt(CDIBImage* from, CDIBImage* to, int32_t duration)
{
    AddExecLog("CDIBOverlap::InitBlt");
    Start(from, to, kOverlapBlt, duration);
    m_effect.emplace<BltEffect>();
}

void CDIBOverlap::DrawBlt(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawBlt");
    if (m_to != nullptr) {
        m_to->Copy(target, 0, 0, 0, 0, m_to->GetWidth(), m_to->GetHeight());
    }
}

void CDIBOverlap::ReleaseBlt() { AddExecLog("CDIBOverlap::ReleaseBlt"); }

// ---- 2 Fade ----

void CDIBOverlap::InitFade(CDIBImage* from, CDIBImage* to, int32_t duration)
{
    AddExecLog("CDIBOverlap::InitFade");
    Start(from, to, kOverlapFade, duration);
    m_effect.emplace<FadeEffect>();
}

void CDIBOverlap::DrawFade(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawFade");
    const int32_t k = Progress(m_elapsed, 255, m_duration);
    if (k >= 255) {
        DrawBlt(target);
        return;
    }
    CrossFadeImage(target, m_from, m_to, static_cast<uint32_t>(k));
}

void CDIBOverlap::ReleaseFade() { AddExecLog("CDIBOverlap::ReleaseFade"); }

// ---- 3 Alpha ----

void CDIBOverlap::InitAlpha(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode, const char* rule,
                            int32_t vague)
{
    AddExecLog("CDIBOverlap::InitAlpha");
    Start(from, to, kOverlapAlpha, duration);
    AlphaEffect& e = m_effect.emplace<AlphaEffect>();
    e.mode = mode;
    e.rule = TakePictureSizedImage(rule);
    e.vague = std::clamp(vague, 0, 255);
    if (mode != 0 || !e.rule) {
        return;
    }
    // The middle picture: each pixel already as far as its rule byte says, (to * h + from *
    // (255 - h)) / 255 with h the blue byte.
    const Extent ext = CommonExtent({m_from, m_to, e.rule.Get()});
    auto middle = std::make_unique<CDIBImage>();
    if (!middle->Create(ext.w, ext.h)) {
        return;  // not reported; mode 0 then draws nothing
    }
    for (int32_t y = 0; y < ext.h; ++y) {
        uint32_t* d = Row(middle.get(), y);
        const uint32_t* f = Row(m_from, y);
        const uint32_t* t = Row(m_to, y);
        const uint32_t* r = Row(e.rule.Get(), y);
        for (int32_t x = 0; x < ext.w; ++x) {
            d[x] = MixPixel255(f[x], t[x], Ch(r[x], 0));
        }
    }
    e.middle = std::move(middle);
}

void CDIBOverlap::DrawAlpha(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawAlpha");
    const AlphaEffect* e = std::get_if<AlphaEffect>(&m_effect);
    if (e == nullptr) {
        return;
    }
    // Without a usable rule image (its error box was shown at the start) the transition only holds
    // its time: the target keeps what it showed.
    if (!e->rule) {
        return;
    }
    switch (e->mode) {
    case 0:
        DrawAlpha00(target);
        break;
    case 1:
        DrawAlpha01(target);
        break;
    case 2:
        DrawAlpha02(target);
        break;
    default:
        break;
    }
}

void CDIBOverlap::DrawAlpha00(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawAlpha00");
    const AlphaEffect& e = std::get<AlphaEffect>(m_effect);
    if (!e.middle) {
        return;
    }
    if (m_elapsed >= m_duration) {
        DrawBlt(target);
        return;
    }
    // Two stages over 0..509: from to the middle picture, then the middle picture to `to`.
    const int32_t m = Progress(m_elapsed, 510, m_duration);
    if (m > 254) {
        CrossFadeImage(target, e.middle.get(), m_to, static_cast<uint32_t>(m - 255));
    } else {
        CrossFadeImage(target, m_from, e.middle.get(), static_cast<uint32_t>(m));
    }
}

void CDIBOverlap::DrawAlpha01(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawAlpha01");
    const AlphaEffect& e = std::get<AlphaEffect>(m_effect);
    // A pixel has changed once its rule byte reaches 255 - a: bright rule pixels first.
    const uint32_t threshold = static_cast<uint32_t>(255 - Progress(m_elapsed, 255, m_duration));
    const Extent ext = CommonExtent({target, m_from, m_to, e.rule.Get()});
    for (int32_t y = 0; y < ext.h; ++y) {
        uint32_t* d = Row(target, y);
        const uint32_t* f = Row(m_from, y);
        const uint32_t* t = Row(m_to, y);
        const uint32_t* r = Row(e.rule.Get(), y);
        for (int32_t x = 0; x < ext.w; ++x) {
            d[x] = Ch(r[x], 0) >= threshold ? t[x] : f[x];
        }
    }
}

void CDIBOverlap::DrawAlpha02(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawAlpha02");
    const AlphaEffect& e = std::get<AlphaEffect>(m_effect);
    const int32_t v = e.vague;
    if (v == 0) {
        // An edge of no width is the hard edge; the soft formula would divide by it.
        DrawAlpha01(target);
        return;
    }
    const int32_t b = Progress(m_elapsed, v + 255, m_duration);
    const Extent ext = CommonExtent({target, m_from, m_to, e.rule.Get()});
    for (int32_t y = 0; y < ext.h; ++y) {
        uint32_t* d = Row(target, y);
        const uint32_t* f = Row(m_from, y);
        const uint32_t* t = Row(m_to, y);
        const uint32_t* r = Row(e.rule.Get(), y);
        for (int32_t x = 0; x < ext.w; ++x) {
            // Truncating toward zero: any negative progress stays at or below 0.
            const int32_t q = (static_cast<int32_t>(Ch(r[x], 0)) + b - 255) * 255 / v;
            d[x] = q <= 0 ? f[x] : MixPixel255(f[x], t[x], static_cast<uint32_t>(std::min(q, 255)));
        }
    }
}

void CDIBOverlap::ReleaseAlpha()
{
    AddExecLog("CDIBOverlap::ReleaseAlpha");
    if (AlphaEffect* e = std::get_if<AlphaEffect>(&m_effect)) {
        e->rule.Reset();
        e->middle.reset();
    }
}

// ---- 4 Wipe ----

void CDIBOverlap::InitWipe(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode, const char* mask)
{
    AddExecLog("CDIBOverlap::InitWipe");
    Start(from, to, kOverlapWipe, duration);
    WipeEffect& e = m_effect.emplace<WipeEffect>();
    e.mode = mode;
    e.mask = TakePictureSizedImage(mask);
}

void CDIBOverlap::DrawWipe(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawWipe");
    const WipeEffect* e = std::get_if<WipeEffect>(&m_effect);
    if (e == nullptr) {
        return;
    }
    // The mask's rectangle (0, 0, W, H) of the target's size is what gets scaled.
    if (!e->mask || e->mask->GetWidth() < target->GetWidth() || e->mask->GetHeight() < target->GetHeight()) {
        DrawBlt(target);
        return;
    }
    switch (e->mode) {
    case 0:
        DrawWipe00(target);
        break;
    case 1:
        DrawWipe01(target);
        break;
    default:
        break;
    }
}

void CDIBOverlap::DrawWipe00(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawWipe00");
    // The mask grows from nothing to 1.5 times the screen, so that its opening covers the screen.
    const int64_t w = target->GetWidth();
    const int64_t h = target->GetHeight();
    const int32_t dw = static_cast<int32_t>(m_elapsed * (w + w / 2) / m_duration);
    const int32_t dh = static_cast<int32_t>((h + h / 2) * m_elapsed / m_duration);
    DrawWipeScaled(target, dw, dh, m_to, m_from);
}

void CDIBOverlap::DrawWipe01(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawWipe01");
    const int64_t w = target->GetWidth();
    const int64_t h = target->GetHeight();
    const int64_t left = int64_t{m_duration} - m_elapsed;
    const int32_t dw = static_cast<int32_t>(left * (w + w / 2) / m_duration);
    const int32_t dh = static_cast<int32_t>(left * (h + h / 2) / m_duration);
    DrawWipeScaled(target, dw, dh, m_from, m_to);
}

void CDIBOverlap::DrawWipeScaled(CDIBImage* target, int32_t dw, int32_t dh, const CDIBImage* inside,
                                 const CDIBImage* outside)
{
    AddExecLog("CDIBOverlap::DrawWipeScaled");
    const CDIBImage* mask = std::get<WipeEffect>(m_effect).mask.Get();
    const int32_t sw = target->GetWidth();
    const int32_t sh = target->GetHeight();
    const Extent ext = CommonExtent({target, inside, outside});
    // The scaled mask's rectangle on the screen: centred, halves truncated toward zero.
    const int32_t x0 = sw / 2 - dw / 2;
    const int32_t y0 = sh / 2 - dh / 2;

    // The columns of the screen that the rectangle covers, with the mask columns of each.
    const int32_t xa = std::clamp(x0, 0, ext.w);
    const int32_t xb = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x0} + dw, xa, ext.w));
    std::vector<Span> columns(static_cast<size_t>(xb - xa));
    for (int32_t x = xa; x < xb; ++x) {
        columns[static_cast<size_t>(x - xa)] = SourceSpan(sw, dw, x - x0);
    }
    // Blue bytes of the scaled mask along one screen row. GDI's default stretch mode keeps the
    // AND of the pixels it merges when it shrinks, so black wins over white.
    std::vector<uint8_t> blue(columns.size());

    const size_t rowBytes = static_cast<size_t>(ext.w) * 4;
    for (int32_t y = 0; y < ext.h; ++y) {
        uint32_t* d = Row(target, y);
        const uint32_t* in = Row(inside, y);
        const uint32_t* out = Row(outside, y);
        const int64_t ry = int64_t{y} - y0;
        if (columns.empty() || ry < 0 || ry >= dh) {
            std::memcpy(d, out, rowBytes);
            continue;
        }
        const Span rows = SourceSpan(sh, dh, ry);
        std::fill(blue.begin(), blue.end(), uint8_t{0xFF});
        for (int32_t r = rows.first; r < rows.last; ++r) {
            const uint32_t* m = Row(mask, r);
            for (size_t i = 0; i < columns.size(); ++i) {
                uint8_t acc = blue[i];
                for (int32_t c = columns[i].first; c < columns[i].last; ++c) {
                    acc &= static_cast<uint8_t>(m[c]);
                }
                blue[i] = acc;
            }
        }
        std::memcpy(d, out, static_cast<size_t>(xa) * 4);
        for (int32_t x = xa; x < xb; ++x) {
            d[x] = blue[static_cast<size_t>(x - xa)] != 0 ? in[x] : out[x];
        }
        std::memcpy(d + xb, out + xb, static_cast<size_t>(ext.w - xb) * 4);
    }
}

void CDIBOverlap::ReleaseWipe()
{
    AddExecLog("CDIBOverlap::ReleaseWipe");
    if (WipeEffect* e = std::get_if<WipeEffect>(&m_effect)) {
        e->mask.Reset();
    }
}
