// The Raster kind of CDIBSnrAction: the layer's image drawn through a 50 x 50 grid whose points
// swing on a sine wave that fades in and out.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "base/ExecLog.h"
#include "graphics/BlendPixel.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBCamera.h"
#include "graphics/DIBImage.h"
#include "graphics/FloatToInt.h"
#include "graphics/QuadSpan.h"
#include "scenario/DIBSnrAction.h"
#include "scenario/DIBSnrAction_internal.h"

using snr_action::AddWrap;
using snr_action::kTwoPi;

namespace {

constexpr size_t kMapSize = static_cast<size_t>(CDIBSnrAction::kMapWidth) * CDIBSnrAction::kMapHeight;

// theta less its whole turns when it is above one turn.
double ReduceTurns(double theta)
{
    if (theta > kTwoPi) theta -= std::trunc(theta / kTwoPi) * kTwoPi;
    return theta;
}

// Texels sampled per kernel call.
constexpr int32_t kChunk = 256;

// a / b truncated toward zero (b > 0), in 32 bits where both fit: a row's step, 30 000 times a
// frame.
inline int64_t StepOf(int64_t a, int64_t b)
{
    if (a >= INT32_MIN && a <= INT32_MAX && b <= INT32_MAX) {
        return static_cast<int32_t>(a) / static_cast<int32_t>(b);
    }
    return a / b;
}

// Whether any of n map bytes is set, eight at a time.
inline bool AnyMarked(const uint8_t* mark, int32_t n)
{
    uint64_t any = 0;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, mark + i, 8);
        any |= word;
    }
    for (; i < n; ++i) any |= mark[i];
    return any != 0;
}

// One pixel of a walked cell: blended when its texel shows and this draw has not blended it yet.
template <bool kMMX>
inline void BlendOnce(uint32_t& d, uint8_t& mark, uint32_t texel, uint32_t colour)
{
    if ((texel >> 24) == 0 || mark != 0) return;
    d = kMMX ? blend::BlendMMX(d, texel, colour) : blend::BlendPlain(d, texel, colour);
    mark = 1;
}

// n pixels of one row from d on, the texels of walk; the map row from mark on.
template <bool kMMX>
void BlendRun(const quad::Texture& tex, quad::Walk walk, int32_t n, uint32_t* d, uint8_t* mark, uint32_t colour,
              const quad::SpanKernels* k)
{
    if (k == nullptr || !quad::FitsLanes(walk, n)) {
        for (int32_t i = 0; i < n; ++i, walk.u += walk.du, walk.v += walk.dv) {
            BlendOnce<kMMX>(d[i], mark[i], quad::NearestTexel(tex, walk.u, walk.v), colour);
        }
        return;
    }
    // The kernels sample a chunk, and blend it at once where no pixel of it was blended before
    // (cells meet along their edges only, so that is nearly always).
    alignas(32) uint32_t buf[kChunk];
    const quad::SpanKernels::RowFn row = kMMX ? k->blendMMX : k->blendPlain;
    for (int32_t off = 0; off < n; off += kChunk) {
        const int32_t c = std::min(kChunk, n - off);
        k->fetchNearest(tex, walk, c, buf);
        if (!AnyMarked(mark + off, c)) {
            row(d + off, buf, c, colour);
            for (int32_t i = 0; i < c; ++i) mark[off + i] = (buf[i] >> 24) != 0 ? 1 : 0;
        } else {
            for (int32_t i = 0; i < c; ++i) BlendOnce<kMMX>(d[off + i], mark[off + i], buf[i], colour);
        }
        walk.u += c * walk.du;
        walk.v += c * walk.dv;
    }
}

// The blend of the pixels of one walked cell: rows from the top, the last row only when it is
// also the first, each row without its right end; every pixel takes its nearest texel and is
// blended once per draw at most.
template <bool kMMX>
void BlendCellRows(const CDIBImage::SpanRows& rows, const CDIBImage::ClipBox& clip, const CDIBImage& image,
                   CDIBImage& target, uint32_t colour, uint8_t* map)
{
    const quad::Texture tex{image.GetPixels(), image.GetWidth(), image.GetHeight()};
    const quad::SpanKernels* k = quad::SpanKernelsInUse();
    uint32_t* pixels = target.GetPixels();
    const int64_t pitch = target.GetWidth();
    bool drawn = false;
    for (int32_t y = rows.top; y <= rows.bottom; ++y) {
        const CDIBImage::DIBSPAN& s = rows.spans[y - rows.top];
        if (s.xmin > s.xmax) continue;
        const CDIBImage::DIBSPAN* next = y < rows.bottom ? &rows.spans[y + 1 - rows.top] : nullptr;
        if (drawn && (next == nullptr || next->xmin > next->xmax)) break;
        drawn = true;
        const int64_t n = static_cast<int64_t>(s.xmax) - s.xmin + 1;
        quad::Walk walk;
        walk.du = StepOf(static_cast<int64_t>(s.umax - s.umin + 1) * 65536, n);
        walk.dv = StepOf(static_cast<int64_t>(s.vmax - s.vmin + 1) * 65536, n);
        walk.u = static_cast<int64_t>(s.umin) * 65536;
        walk.v = static_cast<int64_t>(s.vmin) * 65536;
        int32_t x = s.xmin;
        if (x < clip.left) {
            const int64_t cut = static_cast<int64_t>(clip.left - s.xmin) * 65536;
            walk.u += CDIBImage::FixMul(walk.du, cut);
            walk.v += CDIBImage::FixMul(walk.dv, cut);
            x = clip.left;
        }
        const int32_t last = std::min(s.xmax - 1, clip.right);
        if (x > last) continue;
        BlendRun<kMMX>(tex, walk, last - x + 1, pixels + y * pitch + x,
                       map + static_cast<size_t>(y) * CDIBSnrAction::kMapWidth + x, colour, k);
    }
}

}  // namespace

bool CDIBSnrAction::SetupRaster()
{
    AddExecLog("CDIBSnrAction::SetupRaster");
    // The period is doubled in place, so the saved block holds the doubled value.
    mParam.SetI32(ActionParam::kRasterPeriod,
                  AddWrap(mParam.GetI32(ActionParam::kRasterPeriod), mParam.GetI32(ActionParam::kRasterPeriod)));
    mRaster.reset(new (std::nothrow) RasterState);
    if (mRaster == nullptr) return false;
    // Without the map every cell is drawn by the layer blit.
    mRaster->map.reset(new (std::nothrow) uint8_t[kMapSize]);
    return true;
}

void CDIBSnrAction::ReleaseRaster()
{
    AddExecLog("CDIBSnrAction::ReleaseRaster");
    mRaster.reset();
}

void CDIBSnrAction::SaveRaster(CLittleEndianWriter& out) const
{
    AddExecLog("CDIBSnrAction::SaveRaster");
    out.I32(mRaster != nullptr ? mRaster->phase : 0);
    out.I32(mRaster != nullptr ? mRaster->elapsedIn : 0);
    out.I32(mRaster != nullptr ? mRaster->elapsedOut : 0);
}

bool CDIBSnrAction::LoadRaster(const Record& record)
{
    AddExecLog("CDIBSnrAction::LoadRaster");
    mRaster.reset(new (std::nothrow) RasterState);
    if (mRaster == nullptr) return false;
    mRaster->map.reset(new (std::nothrow) uint8_t[kMapSize]);
    mRaster->phase = record.phase;
    mRaster->elapsedIn = record.elapsedIn;
    mRaster->elapsedOut = record.elapsedOut;
    return true;
}

void CDIBSnrAction::MoveRaster()
{
    AddExecLog("CDIBSnrAction::MoveRaster");
    if (mRaster == nullptr) return;
    RasterState& r = *mRaster;
    const int32_t tick = FrameTick();
    const int32_t fadeIn = mParam.GetI32(ActionParam::kRasterFadeIn);
    const int32_t fadeOut = mParam.GetI32(ActionParam::kRasterFadeOut);
    const int32_t period = mParam.GetI32(ActionParam::kRasterPeriod);
    mUpdated = 0;
    double speed = 1.0;
    if (mPlaying != 0) {
        if (r.elapsedIn <= fadeIn) {
            r.elapsedIn = AddWrap(r.elapsedIn, tick);
            if (r.elapsedIn > fadeIn) {
                r.elapsedIn = fadeIn;
                mStarted = 1;
            }
        }
        if (fadeIn > 0) speed = 1.0 + static_cast<double>(r.elapsedIn) / fadeIn;
    } else {
        if (r.elapsedOut <= fadeOut) {
            r.elapsedOut = AddWrap(r.elapsedOut, tick);
            if (r.elapsedOut > fadeOut) {
                r.elapsedOut = fadeOut;
                mEnded = 1;
                mActive = 0;
            }
        }
        if (fadeOut > 0) speed = 2.0 - static_cast<double>(r.elapsedOut) / fadeOut;
    }
    r.phase = AddWrap(r.phase, TruncToInt32(speed * tick));
    if (period <= 0) {
        // Without a period the wave stands still.
        r.phase = 0;
    } else if (r.phase >= period) {
        r.phase -= period;
    }
    mUpdated = 1;
}

void CDIBSnrAction::DrawRaster(const ActionDrawInfo& info)
{
    AddExecLog("CDIBSnrAction::DrawRaster");
    if (mRaster == nullptr) return;
    RasterState& r = *mRaster;
    const int32_t w = info.width;
    const int32_t h = info.height;
    const int32_t iw = info.image->GetWidth();
    const int32_t ih = info.image->GetHeight();
    const int32_t fadeIn = mParam.GetI32(ActionParam::kRasterFadeIn);
    const int32_t fadeOut = mParam.GetI32(ActionParam::kRasterFadeOut);
    const int32_t period = mParam.GetI32(ActionParam::kRasterPeriod);
    const int32_t amplitude = mParam.GetI32(ActionParam::kRasterAmplitude);
    const int32_t mode = mParam.GetI32(ActionParam::kRasterMode);

    // 1. The amplitude in effect.
    double a = 0.0;
    if (mActive != 0) {
        if (mPlaying != 0) {
            a = fadeIn > 0 ? amplitude * (static_cast<double>(r.elapsedIn) / fadeIn) : amplitude;
        } else {
            a = fadeOut > 0 ? amplitude * (1.0 - static_cast<double>(r.elapsedOut) / fadeOut) : amplitude;
        }
    }
    // 2. The grid's spacing, single precision.
    const float w1 = static_cast<float>((static_cast<double>(w) - 1.0) * 0.02);
    const float h1 = static_cast<float>((static_cast<double>(h) - 1.0) * 0.02);
    // 3. The spatial step: the waves are twice as dense at rest as at full amplitude.
    const double rest = amplitude != 0 ? a / amplitude : 0.0;
    const double k = (2.0 - rest) * kTwoPi * 0.019607844f;
    const double phi = (1.0 - (period > 0 ? static_cast<double>(r.phase) / period : 0.0)) * kTwoPi;
    // 4, 5. The points.
    const double su = iw * static_cast<double>(0.02f);
    const double sv = ih * static_cast<double>(0.02f);
    for (int i = 0; i < kRasterPoints; ++i) {
        const double thetaY = ReduceTurns(k * i + phi);
        const int32_t sy = TruncToInt32(a * std::sin(thetaY));
        const int32_t gy = TruncToInt32(i * static_cast<double>(h1));
        const int32_t gv = TruncToInt32(i * sv);
        for (int j = 0; j < kRasterPoints; ++j) {
            const double thetaX = ReduceTurns(k * j + phi);
            const int32_t sx = TruncToInt32(a * std::sin(thetaX));
            const int32_t gx = TruncToInt32(j * static_cast<double>(w1));
            RasterPoint& p = r.grid[i * kRasterPoints + j];
            switch (mode) {
            case 0:
                p.x = AddWrap(gx, sy);
                p.y = gy;
                break;
            case 1:
                p.x = gx;
                p.y = AddWrap(gy, sx);
                break;
            case 2:
                p.x = AddWrap(gx, sy);
                p.y = AddWrap(gy, sx);
                break;
            default:
                // Other modes do not wave.
                p.x = gx;
                p.y = gy;
                break;
            }
            p.u = TruncToInt32(j * su);
            p.v = gv;
            if (j == kRasterCells) {
                p.x = AddWrap(p.x, -1);
                p.u = AddWrap(p.u, -1);
            }
            if (i == kRasterCells) {
                p.y = AddWrap(p.y, -1);
                p.v = AddWrap(p.v, -1);
            }
        }
    }
    // 6. The map is for the blended draw of a page only.
    const bool useMap = info.blend != 0 && r.map != nullptr && info.target->GetWidth() == kMapWidth &&
                        info.target->GetHeight() == kMapHeight;
    if (useMap) std::memset(r.map.get(), 0, kMapSize);
    // 7. The cells.
    for (int row = 0; row < kRasterCells; ++row) {
        for (int col = 0; col < kRasterCells; ++col) {
            const RasterPoint* corner[4] = {
                &r.grid[row * kRasterPoints + col],
                &r.grid[row * kRasterPoints + col + 1],
                &r.grid[(row + 1) * kRasterPoints + col + 1],
                &r.grid[(row + 1) * kRasterPoints + col],
            };
            DIBVERTEX& q = r.quads[row * kRasterCells + col];
            for (int c = 0; c < 4; ++c) {
                snr_action::SetCorner(q, c, AddWrap(corner[c]->x, info.x), AddWrap(corner[c]->y, info.y), 0);
                q.tex[c].u = static_cast<int16_t>(corner[c]->u);
                q.tex[c].v = static_cast<int16_t>(corner[c]->v);
            }
            q.color = info.colour;
            if (info.camera != nullptr) info.camera->Transform(&q, 1);
            if (useMap) {
                BltRaster(info, q);
            } else {
                LayerBlit(info, q);
            }
        }
    }
}

void CDIBSnrAction::BltRaster(const ActionDrawInfo& info, const DIBVERTEX& quad)
{
    AddExecLog("CDIBSnrAction::BltRaster");
    if (info.target == nullptr || info.image == nullptr) return;
    // The map covers one page; any other target is drawn without it.
    if (mRaster == nullptr || mRaster->map == nullptr || info.target->GetWidth() != kMapWidth ||
        info.target->GetHeight() != kMapHeight) {
        LayerBlit(info, quad);
        return;
    }
    const auto& p = quad.pos;
    const auto& t = quad.tex;
    CDIBImage::ClipBox clip = info.target->GetClip();
    clip.left = std::max(clip.left, 0);
    clip.top = std::max(clip.top, 0);
    clip.right = std::min(clip.right, info.target->GetWidth() - 1);
    clip.bottom = std::min(clip.bottom, info.target->GetHeight() - 1);
    // 1. A cell that is an unscaled rectangle is a rectangle blend, right and bottom exclusive.
    if (p[1].x - p[0].x == t[1].u - t[0].u && p[2].x - p[3].x == t[2].u - t[3].u &&
        p[3].y - p[0].y == t[3].v - t[0].v && p[2].y - p[1].y == t[2].v - t[1].v && p[0].x == p[3].x &&
        p[1].x == p[2].x && p[0].y == p[1].y && p[2].y == p[3].y && t[0].u == t[3].u && t[1].u == t[2].u &&
        t[0].v == t[1].v && t[2].v == t[3].v) {
        BlendRect(info, quad, clip);
        return;
    }
    // 2. The edges walked against the target's clip.
    CDIBImage::SpanRows rows;
    if (!CDIBImage::WalkSpans(quad, clip, &rows)) return;
    // 3, 4. The rows, each pixel blended at most once per draw.
    if (CheckMMX()) {
        BlendCellRows<true>(rows, clip, *info.image, *info.target, quad.color, mRaster->map.get());
    } else {
        BlendCellRows<false>(rows, clip, *info.image, *info.target, quad.color, mRaster->map.get());
    }
}

void CDIBSnrAction::BlendRect(const ActionDrawInfo& info, const DIBVERTEX& quad, const CDIBImage::ClipBox& clip)
{
    AddExecLog("CDIBSnrAction::BlendRect");
    const int32_t x0 = quad.pos[0].x;
    const int32_t y0 = quad.pos[0].y;
    const int32_t u0 = quad.tex[0].u;
    const int32_t v0 = quad.tex[0].v;
    const int32_t w = quad.tex[1].u - quad.tex[0].u;
    const int32_t h = quad.tex[3].v - quad.tex[0].v;
    // The rectangle blend keeps its own pixel rule, but a neighbouring cell that waves over the
    // rectangle may have blended some of its pixels already: those are put back after it, and
    // every pixel it can reach counts as blended for the cells after it.
    uint8_t* map = mRaster->map.get();
    uint32_t* pixels = info.target->GetPixels();
    std::vector<std::pair<size_t, uint32_t>>& kept = mRaster->kept;
    kept.clear();
    const int32_t iw = info.image->GetWidth();
    const int32_t ih = info.image->GetHeight();
    const auto reach = [&](const auto& visit) {
        for (int32_t dy = 0; dy < h; ++dy) {
            const int32_t y = y0 + dy;
            const int32_t v = v0 + dy;
            if (y < clip.top || y > clip.bottom || v < 0 || v >= ih) continue;
            for (int32_t dx = 0; dx < w; ++dx) {
                const int32_t x = x0 + dx;
                const int32_t u = u0 + dx;
                if (x < clip.left || x > clip.right || u < 0 || u >= iw) continue;
                visit(static_cast<size_t>(y) * kMapWidth + static_cast<size_t>(x));
            }
        }
    };
    reach([&](size_t i) {
        if (map[i] != 0) kept.emplace_back(i, pixels[i]);
    });
    info.image->BltBlend(info.target, x0, y0, u0, v0, w, h, quad.color);
    for (const auto& k : kept) pixels[k.first] = k.second;
    reach([&](size_t i) { map[i] = 1; });
}

const int32_t* CDIBSnrAction::GetRasterPhase() const
{
    AddExecLog("CDIBSnrAction::GetRasterPhase");
    return mRaster != nullptr ? &mRaster->phase : nullptr;
}

const CDIBSnrAction::RasterPoint* CDIBSnrAction::GetRasterPoint(int row, int column) const
{
    AddExecLog("CDIBSnrAction::GetRasterPoint");
    if (mRaster == nullptr || row < 0 || row >= kRasterPoints || column < 0 || column >= kRasterPoints) return nullptr;
    return &mRaster->grid[row * kRasterPoints + column];
}

const DIBVERTEX* CDIBSnrAction::GetRasterCell(int row, int column) const
{
    AddExecLog("CDIBSnrAction::GetRasterCell");
    if (mRaster == nullptr || row < 0 || row >= kRasterCells || column < 0 || column >= kRasterCells) return nullptr;
    return &mRaster->quads[row * kRasterCells + column];
}

int32_t CDIBSnrAction::GetRasterElapsedIn() const
{
    AddExecLog("CDIBSnrAction::GetRasterElapsedIn");
    return mRaster != nullptr ? mRaster->elapsedIn : 0;
}

int32_t CDIBSnrAction::GetRasterElapsedOut() const
{
    AddExecLog("CDIBSnrAction::GetRasterElapsedOut");
    return mRaster != nullptr ? mRaster->elapsedOut : 0;
}
