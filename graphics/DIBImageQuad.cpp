// The quad rasteriser and the stretched blits of CDIBImage.
//
// A quad is filled row by row: its four edges are walked into the span table (per destination row
// the leftmost and the rightmost crossing, with the source position at each), then every row is
// filled from its left to its right crossing while the source position advances linearly. All
// positions are 16.16 fixed point. They are kept in 64-bit integers: a corner difference of 32768
// or more, which a projected quad can have, overflows 32 bits once shifted, and in the 32-bit range
// the 64-bit results are the same.
//
// The fused per-pixel loops below are the reference. When SIMD is on (and the source is not the
// destination itself) a row is sampled in chunks by the SpanKernels and the chunk goes through the
// kernel form of the pixel step; both give the same bytes.
#include <algorithm>
#include <climits>
#include <vector>

#include "base/ExecLog.h"
#include "graphics/BlendPixel.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"
#include "graphics/QuadSpan.h"

namespace {

// The source step per destination pixel: the wide rule spreads a row over one more source pixel,
// so that an unscaled row visits every source pixel once; the narrow rule ends one short of the
// right end's texel.
enum class StepRule {
    kWide,
    kNarrow,
};

// Texels sampled per kernel call; a 1 KiB buffer on the stack.
constexpr int32_t kChunk = 256;

// An axis-aligned quad whose source rectangle has the destination's size: the operations that have
// a rectangle form hand it over.
bool IsUnscaledRect(const DIBVERTEX& q)
{
    const auto& p = q.pos;
    const auto& t = q.tex;
    return p[0].x < p[1].x && p[0].x == p[3].x && p[1].x == p[2].x && p[0].y == p[1].y && p[2].y == p[3].y &&
           p[0].y < p[3].y && t[0].u == t[3].u && t[1].u == t[2].u && t[0].v == t[1].v && t[2].v == t[3].v &&
           p[1].x - p[0].x == t[1].u - t[0].u && p[1].x - p[0].x == p[2].x - p[3].x &&
           p[1].x - p[0].x == t[2].u - t[3].u && p[3].y - p[0].y == t[3].v - t[0].v &&
           p[3].y - p[0].y == p[2].y - p[1].y && p[3].y - p[0].y == t[2].v - t[1].v;
}

int32_t UnscaledWidth(const DIBVERTEX& q) { return q.tex[1].u - q.tex[0].u + 1; }
int32_t UnscaledHeight(const DIBVERTEX& q) { return q.tex[3].v - q.tex[0].v + 1; }

// A corner computed from 32-bit positions and sizes (taken from save records and setup files, too),
// brought into the 16-bit range a quad holds: far positions stay far instead of wrapping around
// onto the picture.
int16_t Corner(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// z as a shade, clamped to 0..255 (0 full colour, 255 black).
int32_t Shade(int16_t z) { return std::clamp<int32_t>(z, 0, 255); }

// The colour's R, G and B scaled by q / 256; its alpha stays.
uint32_t ShadeColor(uint32_t col, uint32_t q)
{
    const uint32_t r = ((((col >> 16) & 0xFFu) * q) >> 8) << 16;
    const uint32_t g = ((((col >> 8) & 0xFFu) * q) >> 8) << 8;
    const uint32_t b = ((col & 0xFFu) * q) >> 8;
    return (col & 0xFF000000u) | r | g | b;
}

const quad::SpanKernels* FastKernels(const CDIBImage* src, const CDIBImage* dst)
{
    // The reference reads each texel just before it writes the pixel; when an image draws onto
    // itself a row may read what the same row has just written, so only that order will do.
    if (src == dst) {
        return nullptr;
    }
    return quad::SpanKernelsInUse();
}

}  // namespace

struct CDIBImage::QuadRaster {
    // The span table rows [top, bottom], entry y - top for row y.
    struct Rows {
        DIBSPAN* spans;
        int32_t top;
        int32_t bottom;
    };

    // One visible stretch of a row: n pixels from (x, y), the source walk from x on, and the shade
    // multiplier (16.16) with its step.
    struct Run {
        int32_t y;
        int32_t x;
        int32_t n;
        quad::Walk walk;
        int64_t q;
        int64_t dq;
    };

    struct EdgeEnd {
        int32_t x;
        int32_t y;
        int32_t u;
        int32_t v;
        int32_t q;
    };

    static void Candidate(DIBSPAN& s, int32_t x, int32_t u, int32_t v, int32_t q)
    {
        if (x < s.xmin) {
            s.xmin = x;
            s.umin = u;
            s.vmin = v;
            s.qmin = q;
        }
        if (x > s.xmax) {
            s.xmax = x;
            s.umax = u;
            s.vmax = v;
            s.qmax = q;
        }
    }

    // One edge from a to b into the rows [rows.top, rows.bottom]. Every row between the endpoints
    // takes one candidate, the integer part of the values interpolated from the upper endpoint with
    // steps truncated toward zero; a horizontal edge gives its row both endpoints, a then b.
    static void ScanEdge(const EdgeEnd& a, const EdgeEnd& b, const Rows& rows)
    {
        if ((a.y < rows.top && b.y < rows.top) || (a.y > rows.bottom && b.y > rows.bottom)) {
            return;
        }
        if (a.y == b.y) {
            DIBSPAN& s = rows.spans[a.y - rows.top];
            Candidate(s, a.x, a.u, a.v, a.q);
            Candidate(s, b.x, b.u, b.v, b.q);
            return;
        }
        const EdgeEnd& up = a.y < b.y ? a : b;
        const EdgeEnd& lo = a.y < b.y ? b : a;
        const int64_t dy = lo.y - up.y;
        const int64_t sx = (static_cast<int64_t>(lo.x - up.x) * 65536) / dy;
        const int64_t su = (static_cast<int64_t>(lo.u - up.u) * 65536) / dy;
        const int64_t sv = (static_cast<int64_t>(lo.v - up.v) * 65536) / dy;
        const int64_t sq = (static_cast<int64_t>(lo.q - up.q) * 65536) / dy;
        // Rows above the table are stepped over at once: k steps of an exact sum are k times the step.
        const int32_t y0 = std::max(up.y, rows.top);
        const int64_t skip = y0 - up.y;
        int64_t x = static_cast<int64_t>(up.x) * 65536 + skip * sx;
        int64_t u = static_cast<int64_t>(up.u) * 65536 + skip * su;
        int64_t v = static_cast<int64_t>(up.v) * 65536 + skip * sv;
        int64_t q = static_cast<int64_t>(up.q) * 65536 + skip * sq;
        const int32_t y1 = std::min(lo.y, rows.bottom);
        for (int32_t y = y0; y <= y1; ++y) {
            Candidate(rows.spans[y - rows.top], static_cast<int32_t>(x >> 16), static_cast<int32_t>(u >> 16),
                      static_cast<int32_t>(v >> 16), static_cast<int32_t>(q >> 16));
            x += sx;
            u += su;
            v += sv;
            q += sq;
        }
    }

    // Walks the quad's edges 0->1, 1->2, 2->3, 3->0 into the span table. Only the rows of the clip
    // that the quad spans are reset and walked: no other row can take a candidate. False when no
    // row is left. shade holds the corners' multipliers, or null for none.
    static bool Build(const DIBVERTEX& quad, const ClipBox& clip, const int32_t* shade, Rows* rows)
    {
        if (clip.left > clip.right || clip.top > clip.bottom) {
            return false;
        }
        int32_t minY = quad.pos[0].y;
        int32_t maxY = quad.pos[0].y;
        for (const auto& p : quad.pos) {
            minY = std::min<int32_t>(minY, p.y);
            maxY = std::max<int32_t>(maxY, p.y);
        }
        rows->top = std::max(clip.top, minY);
        rows->bottom = std::min(clip.bottom, maxY);
        if (rows->top > rows->bottom) {
            return false;
        }
        const int32_t count = rows->bottom - rows->top + 1;
        rows->spans = SpanTable(count);
        for (int32_t i = 0; i < count; ++i) {
            rows->spans[i] = DIBSPAN{INT32_MAX, INT32_MIN, 0, 0, 0, 0, 0, 0};
        }
        EdgeEnd ends[4];
        for (int i = 0; i < 4; ++i) {
            ends[i] = EdgeEnd{quad.pos[i].x, quad.pos[i].y, quad.tex[i].u, quad.tex[i].v, shade ? shade[i] : 0};
        }
        for (int i = 0; i < 4; ++i) {
            ScanEdge(ends[i], ends[(i + 1) & 3], *rows);
        }
        return true;
    }

    // Calls fn (run) for the visible part of every row an edge reached, top to bottom.
    template <class Fn>
    static void ForEachRun(const Rows& rows, const ClipBox& clip, StepRule rule, const Fn& fn)
    {
        const int32_t widen = rule == StepRule::kWide ? 1 : 0;
        for (int32_t y = rows.top; y <= rows.bottom; ++y) {
            const DIBSPAN& s = rows.spans[y - rows.top];
            if (s.xmin > s.xmax) {
                continue;
            }
            const int32_t x0 = std::max(s.xmin, clip.left);
            const int32_t x1 = std::min(s.xmax, clip.right);
            if (x0 > x1) {
                continue;
            }
            const int64_t n = static_cast<int64_t>(s.xmax) - s.xmin + 1;
            Run run;
            run.y = y;
            run.x = x0;
            run.n = x1 - x0 + 1;
            run.walk.du = (static_cast<int64_t>(s.umax - s.umin + widen) * 65536) / n;
            run.walk.dv = (static_cast<int64_t>(s.vmax - s.vmin + widen) * 65536) / n;
            run.walk.u = static_cast<int64_t>(s.umin) * 65536;
            run.walk.v = static_cast<int64_t>(s.vmin) * 65536;
            run.dq = (static_cast<int64_t>(s.qmax - s.qmin) * 65536) / n;
            run.q = static_cast<int64_t>(s.qmin) * 65536;
            if (s.xmin < clip.left) {
                // The row is drawn (x1 >= left), so left - xmin < n and no product here leaves 49 bits.
                const int64_t cut = static_cast<int64_t>(clip.left - s.xmin) * 65536;
                run.walk.u += FixMul(run.walk.du, cut);
                run.walk.v += FixMul(run.walk.dv, cut);
                run.q += FixMul(run.dq, cut);
            }
            fn(run);
        }
    }

    // The reference row loop: each pixel samples its texel, then takes the step (d, texel).
    template <class Step>
    static void FusedRow(const quad::Texture& tex, const quad::Walk& w, int32_t n, bool smooth, uint32_t* d,
                         const Step& step)
    {
        int64_t u = w.u;
        int64_t v = w.v;
        if (smooth) {
            for (int32_t i = 0; i < n; ++i, u += w.du, v += w.dv) {
                step(d[i], quad::SmoothOrNearest(tex, u, v));
            }
        } else {
            for (int32_t i = 0; i < n; ++i, u += w.du, v += w.dv) {
                step(d[i], quad::NearestTexel(tex, u, v));
            }
        }
    }

    // The kernel row loop: texels sampled a chunk at a time, then the row step over the chunk.
    static void ChunkedRow(const quad::SpanKernels& k, const quad::Texture& tex, quad::Walk w, int32_t n, bool smooth,
                           uint32_t* d, quad::SpanKernels::RowFn row, uint32_t col)
    {
        alignas(32) uint32_t buf[kChunk];
        const quad::SpanKernels::FetchFn fetch = smooth ? k.fetchSmooth : k.fetchNearest;
        for (int32_t off = 0; off < n; off += kChunk) {
            const int32_t c = std::min(kChunk, n - off);
            fetch(tex, w, c, buf);
            row(d + off, buf, c, col);
            w.u += c * w.du;
            w.v += c * w.dv;
        }
    }

    // How the kernels may carry an operation: not at all, by sampling straight into the destination
    // (a copy), or by sampling a chunk and running a row form of the step over it.
    enum class Kernel {
        kNone,
        kFetch,
        kRow,
    };
    using RowMember = quad::SpanKernels::RowFn quad::SpanKernels::*;

    // Fills the quad on dst from src with a per-pixel step; row names the kernel form of the step.
    template <class Step>
    static void Draw(const CDIBImage& src, CDIBImage& dst, const DIBVERTEX& quad, StepRule rule, bool smooth,
                     const Step& step, Kernel form, RowMember row, uint32_t col)
    {
        if (src.m_pixels == nullptr || dst.m_pixels == nullptr) {
            return;
        }
        const ClipBox clip = dst.DrawClip();
        Rows rows;
        if (!Build(quad, clip, nullptr, &rows)) {
            return;
        }
        const quad::Texture tex{src.m_pixels, src.m_width, src.m_height};
        const quad::SpanKernels* k = form == Kernel::kNone ? nullptr : FastKernels(&src, &dst);
        uint32_t* pixels = dst.m_pixels;
        const int64_t pitch = dst.m_width;
        ForEachRun(rows, clip, rule, [&](const Run& run) {
            uint32_t* d = pixels + run.y * pitch + run.x;
            if (k == nullptr) {
                FusedRow(tex, run.walk, run.n, smooth, d, step);
            } else if (form == Kernel::kFetch) {
                (smooth ? k->fetchSmooth : k->fetchNearest)(tex, run.walk, run.n, d);
            } else {
                ChunkedRow(*k, tex, run.walk, run.n, smooth, d, (*k).*row, col);
            }
        });
    }

    // StretchBltBlend's walk and step with colour col (the shadowed blend without shades too).
    template <bool kMMX>
    static void DrawBlend(const CDIBImage& src, CDIBImage& dst, const DIBVERTEX& quad, bool smooth, uint32_t col)
    {
        const auto step = [col](uint32_t& d, uint32_t t) {
            if ((t >> 24) != 0) {
                d = kMMX ? blend::BlendMMX(d, t, col) : blend::BlendPlain(d, t, col);
            }
        };
        Draw(src, dst, quad, StepRule::kWide, smooth, step, Kernel::kRow,
             kMMX ? &quad::SpanKernels::blendMMX : &quad::SpanKernels::blendPlain, col);
    }

    // The shadowed blend with shades: q runs along the edges and the rows, and every pixel blends
    // with the colour shaded by its own q.
    template <bool kMMX>
    static void DrawShadow(const CDIBImage& src, CDIBImage& dst, const DIBVERTEX& quad, bool smooth,
                           const int32_t* shade)
    {
        if (src.m_pixels == nullptr || dst.m_pixels == nullptr) {
            return;
        }
        const ClipBox clip = dst.DrawClip();
        Rows rows;
        if (!Build(quad, clip, shade, &rows)) {
            return;
        }
        const quad::Texture tex{src.m_pixels, src.m_width, src.m_height};
        const quad::SpanKernels* k = FastKernels(&src, &dst);
        const uint32_t col = quad.color;
        uint32_t* pixels = dst.m_pixels;
        const int64_t pitch = dst.m_width;
        const auto blendShaded = [col](uint32_t& d, uint32_t t, int64_t q) {
            if ((t >> 24) != 0) {
                const uint32_t c = ShadeColor(col, static_cast<uint32_t>(q >> 16));
                d = kMMX ? blend::BlendMMX(d, t, c) : blend::BlendPlain(d, t, c);
            }
        };
        ForEachRun(rows, clip, StepRule::kWide, [&](const Run& run) {
            uint32_t* d = pixels + run.y * pitch + run.x;
            int64_t q = run.q;
            if (k == nullptr) {
                int64_t u = run.walk.u;
                int64_t v = run.walk.v;
                for (int32_t i = 0; i < run.n; ++i, u += run.walk.du, v += run.walk.dv, q += run.dq) {
                    blendShaded(d[i], smooth ? quad::SmoothOrNearest(tex, u, v) : quad::NearestTexel(tex, u, v), q);
                }
                return;
            }
            // The texels come from the kernels a chunk at a time; the shade changes every pixel.
            alignas(32) uint32_t buf[kChunk];
            quad::Walk w = run.walk;
            for (int32_t off = 0; off < run.n; off += kChunk) {
                const int32_t c = std::min(kChunk, run.n - off);
                (smooth ? k->fetchSmooth : k->fetchNearest)(tex, w, c, buf);
                for (int32_t i = 0; i < c; ++i, q += run.dq) {
                    blendShaded(d[off + i], buf[i], q);
                }
                w.u += c * w.du;
                w.v += c * w.dv;
            }
        });
    }
};

CDIBImage::DIBSPAN* CDIBImage::SpanTable(int32_t rows)
{
    AddExecLog("CDIBImage::SpanTable");
    static std::vector<DIBSPAN> table;
    if (table.size() < static_cast<size_t>(rows)) {
        table.resize(static_cast<size_t>(rows));
    }
    return table.data();
}

int64_t CDIBImage::FixMul(int64_t a, int64_t b) { return (a * b) >> 16; }

bool CDIBImage::WalkSpans(const DIBVERTEX& quad, const ClipBox& clip, SpanRows* rows)
{
    AddExecLog("CDIBImage::WalkSpans");
    QuadRaster::Rows r;
    if (rows == nullptr || !QuadRaster::Build(quad, clip, nullptr, &r)) return false;
    *rows = SpanRows{r.spans, r.top, r.bottom};
    return true;
}

void CDIBImage::StretchFillBox(const DIBVERTEX* quad)
{
    AddExecLog("CDIBImage::StretchFillBox");
    if (quad == nullptr) {
        return;
    }
    if (IsUnscaledRect(*quad)) {
        FillBox(quad->color, quad->pos[0].x, quad->pos[0].y, UnscaledWidth(*quad), UnscaledHeight(*quad));
        return;
    }
    if (m_pixels == nullptr) {
        return;
    }
    const ClipBox clip = DrawClip();
    QuadRaster::Rows rows;
    if (!QuadRaster::Build(*quad, clip, nullptr, &rows)) {
        return;
    }
    for (int32_t y = rows.top; y <= rows.bottom; ++y) {
        const DIBSPAN& s = rows.spans[y - rows.top];
        const int32_t x0 = std::max(s.xmin, clip.left);
        const int32_t x1 = std::min(s.xmax, clip.right);
        if (x0 <= x1) {
            uint32_t* d = m_pixels + static_cast<int64_t>(y) * m_width;
            std::fill(d + x0, d + x1 + 1, quad->color);
        }
    }
}

void CDIBImage::StretchBltCopy(CDIBImage* dst, const DIBVERTEX* quad, bool smooth)
{
    AddExecLog("CDIBImage::StretchBltCopy");
    if (dst == nullptr || quad == nullptr) {
        return;
    }
    if (IsUnscaledRect(*quad)) {
        Copy(dst, quad->pos[0].x, quad->pos[0].y, quad->tex[0].u, quad->tex[0].v, UnscaledWidth(*quad),
             UnscaledHeight(*quad));
        return;
    }
    const auto step = [](uint32_t& d, uint32_t t) { d = t; };
    QuadRaster::Draw(*this, *dst, *quad, StepRule::kWide, smooth, step, QuadRaster::Kernel::kFetch, nullptr, 0);
}

void CDIBImage::StretchBltBlend(CDIBImage* dst, const DIBVERTEX* quad, bool smooth)
{
    AddExecLog("CDIBImage::StretchBltBlend");
    if (dst == nullptr || quad == nullptr) {
        return;
    }
    if (IsUnscaledRect(*quad)) {
        BltBlend(dst, quad->pos[0].x, quad->pos[0].y, quad->tex[0].u, quad->tex[0].v, UnscaledWidth(*quad),
                 UnscaledHeight(*quad), quad->color);
        return;
    }
    if (CheckMMX()) {
        QuadRaster::DrawBlend<true>(*this, *dst, *quad, smooth, quad->color);
    } else {
        QuadRaster::DrawBlend<false>(*this, *dst, *quad, smooth, quad->color);
    }
}

void CDIBImage::StretchBltBlendShadow(CDIBImage* dst, const DIBVERTEX* quad, bool smooth)
{
    AddExecLog("CDIBImage::StretchBltBlendShadow");
    if (dst == nullptr || quad == nullptr) {
        return;
    }
    int32_t q[4];
    bool shaded = false;
    for (int i = 0; i < 4; ++i) {
        const int32_t s = Shade(quad->pos[i].z);
        shaded = shaded || s != 0;
        q[i] = 255 - s;
    }
    if (IsUnscaledRect(*quad)) {
        BltBlend(dst, quad->pos[0].x, quad->pos[0].y, quad->tex[0].u, quad->tex[0].v, UnscaledWidth(*quad),
                 UnscaledHeight(*quad), ShadeColor(quad->color, static_cast<uint32_t>(q[0])));
        return;
    }
    const bool mmx = CheckMMX();
    if (!shaded) {
        if (mmx) {
            QuadRaster::DrawBlend<true>(*this, *dst, *quad, smooth, quad->color);
        } else {
            QuadRaster::DrawBlend<false>(*this, *dst, *quad, smooth, quad->color);
        }
    } else if (mmx) {
        QuadRaster::DrawShadow<true>(*this, *dst, *quad, smooth, q);
    } else {
        QuadRaster::DrawShadow<false>(*this, *dst, *quad, smooth, q);
    }
}

void CDIBImage::StretchBltFast(CDIBImage* dst, const DIBVERTEX* quad, bool smooth)
{
    AddExecLog("CDIBImage::StretchBltFast");
    if (dst == nullptr || quad == nullptr) {
        return;
    }
    if (IsUnscaledRect(*quad)) {
        BltFast(dst, quad->pos[0].x, quad->pos[0].y, quad->tex[0].u, quad->tex[0].v, UnscaledWidth(*quad),
                UnscaledHeight(*quad), quad->color);
        return;
    }
    const uint32_t col = quad->color;
    const uint32_t r = (col >> 16) & 0xFFu;
    const uint32_t g = (col >> 8) & 0xFFu;
    const uint32_t b = col & 0xFFu;
    const auto step = [r, g, b](uint32_t& d, uint32_t t) { d = blend::MulColor(t, r, g, b); };
    QuadRaster::Draw(*this, *dst, *quad, StepRule::kNarrow, smooth, step, QuadRaster::Kernel::kRow,
                     &quad::SpanKernels::mulColor, col);
}

void CDIBImage::StretchBltAddBlend(CDIBImage* dst, const DIBVERTEX* quad)
{
    AddExecLog("CDIBImage::StretchBltAddBlend");
    if (dst == nullptr || quad == nullptr) {
        return;
    }
    const uint32_t col = quad->color;
    // Through the virtual table: a derived image's rule is the one that runs.
    const auto step = [this, col](uint32_t& d, uint32_t t) { AddBlendPixel(&d, &t, col); };
    QuadRaster::Draw(*this, *dst, *quad, StepRule::kNarrow, false, step, QuadRaster::Kernel::kNone, nullptr, col);
}

void CDIBImage::StretchBltXorBlend(CDIBImage* dst, const DIBVERTEX* quad)
{
    AddExecLog("CDIBImage::StretchBltXorBlend");
    if (dst == nullptr || quad == nullptr) {
        return;
    }
    const uint32_t col = quad->color;
    if (CheckMMX()) {
        const auto step = [col](uint32_t& d, uint32_t t) { d = blend::XorBlendMMX(d, t, col); };
        QuadRaster::Draw(*this, *dst, *quad, StepRule::kNarrow, false, step, QuadRaster::Kernel::kNone, nullptr, col);
    } else {
        const auto step = [col](uint32_t& d, uint32_t t) { d = blend::XorBlendPlain(d, t, col); };
        QuadRaster::Draw(*this, *dst, *quad, StepRule::kNarrow, false, step, QuadRaster::Kernel::kNone, nullptr, col);
    }
}

void CDIBImage::StretchBltOneBlend(CDIBImage* dst, const DIBVERTEX* quad)
{
    AddExecLog("CDIBImage::StretchBltOneBlend");
    if (dst == nullptr || quad == nullptr) {
        return;
    }
    const uint32_t col = quad->color;
    const auto step = [col](uint32_t& d, uint32_t t) { d = blend::OneBlend(d, t, col); };
    QuadRaster::Draw(*this, *dst, *quad, StepRule::kNarrow, false, step, QuadRaster::Kernel::kNone, nullptr, col);
}

void CDIBImage::StretchBltGrayBlend(CDIBImage* dst, const DIBVERTEX* quad)
{
    AddExecLog("CDIBImage::StretchBltGrayBlend");
    if (dst == nullptr || quad == nullptr) {
        return;
    }
    const uint32_t col = quad->color;
    const auto step = [col](uint32_t& d, uint32_t t) { d = blend::GrayBlend(d, t, col); };
    QuadRaster::Draw(*this, *dst, *quad, StepRule::kNarrow, false, step, QuadRaster::Kernel::kNone, nullptr, col);
}

DIBVERTEX* CDIBImage::SetVertex(DIBVERTEX* out, int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
                                uint32_t color)
{
    AddExecLog("CDIBImage::SetVertex");
    if (out == nullptr) {
        return out;
    }
    const int16_t x0 = Corner(x);
    const int16_t y0 = Corner(y);
    const int16_t x1 = Corner(int64_t{x} + w - 1);
    const int16_t y1 = Corner(int64_t{y} + h - 1);
    const int16_t u0 = Corner(u);
    const int16_t v0 = Corner(v);
    const int16_t u1 = Corner(int64_t{u} + w - 1);
    const int16_t v1 = Corner(int64_t{v} + h - 1);
    out->pos[0] = {x0, y0, 0};
    out->pos[1] = {x1, y0, 0};
    out->pos[2] = {x1, y1, 0};
    out->pos[3] = {x0, y1, 0};
    out->tex[0] = {u0, v0};
    out->tex[1] = {u1, v0};
    out->tex[2] = {u1, v1};
    out->tex[3] = {u0, v1};
    out->color = color;
    return out;
}

DIBVERTEX* CDIBImage::SetStretchVertex(DIBVERTEX* out, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color)
{
    AddExecLog("CDIBImage::SetStretchVertex");
    if (out == nullptr) {
        return out;
    }
    const int16_t x0 = Corner(x);
    const int16_t y0 = Corner(y);
    const int16_t x1 = Corner(int64_t{x} + w - 1);
    const int16_t y1 = Corner(int64_t{y} + h - 1);
    const int16_t u1 = Corner(int64_t{m_width} - 1);
    const int16_t v1 = Corner(int64_t{m_height} - 1);
    out->pos[0] = {x0, y0, 0};
    out->pos[1] = {x1, y0, 0};
    out->pos[2] = {x1, y1, 0};
    out->pos[3] = {x0, y1, 0};
    out->tex[0] = {0, 0};
    out->tex[1] = {u1, 0};
    out->tex[2] = {u1, v1};
    out->tex[3] = {0, v1};
    out->color = color;
    return out;
}

// Chosen here, in a file built for the baseline processor.
const quad::SpanKernels* quad::SpanKernelsInUse()
{
    switch (PixelSimdLevel()) {
    case SimdLevel::kAVX2:
        return &SpanKernelsAVX2();
    case SimdLevel::kSSE2:
        return &SpanKernelsSSE2();
    case SimdLevel::kScalar:
        break;
    }
    return nullptr;
}
