#include "graphics/DIBWater.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "base/ExecLog.h"
#include "graphics/BlendPixel.h"
#include "graphics/CPUFeature.h"
#include "graphics/FloatToInt.h"
#include "graphics/QuadSpan.h"

namespace {

// Quads address pixels with 16-bit coordinates.
constexpr int32_t kMaxSide = 32767;

int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int16_t Coord(int32_t v) { return static_cast<int16_t>(v); }

template <class T>
std::unique_ptr<T[]> MakeZeroed(size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// (difference << 16) / n, truncated toward zero. Two divisions a row add up over a frame's
// 30 000 rows, so they run in 32 bits whenever the operands fit, as every real quad's do.
int64_t StepPerPixel(int64_t difference, int64_t n)
{
    if (difference >= -32768 && difference < 32768 && n <= INT32_MAX) {
        return static_cast<int32_t>(difference * 65536) / static_cast<int32_t>(n);
    }
    return difference * 65536 / n;
}

// The rows of one quad, gathered so that the blend runs over many of them at once: a quad's rows
// are a dozen pixels or so, too short for the row kernels on their own. Each row's texels and
// target pixels are copied into the batch; the blend runs over the whole batch, and the pixels go
// back to their rows. The rows of a batch must not share a target pixel (the rows of one quad
// never do): every row goes back whole.
class SpanBatch {
public:
    SpanBatch(const quad::Texture& tex, const quad::SpanKernels* kernels, bool mmx, uint32_t color)
        : mTex(tex), mKernels(kernels), mMmx(mmx), mColor(color)
    {
    }
    SpanBatch(const SpanBatch&) = delete;
    SpanBatch& operator=(const SpanBatch&) = delete;
    ~SpanBatch() { Flush(); }

    // n target pixels from d on with their mask bytes, to be blended with the texels of the walk
    // where the texel's alpha is not 0 and the mask byte is still 0; those pixels are marked now.
    // Fetches hold positions to the picture.
    void Add(quad::Walk w, int32_t n, uint32_t* d, uint8_t* mask)
    {
        while (n > 0) {
            if (mUsed == kPixels || mCount == kRows) {
                Flush();
            }
            const int32_t c = std::min(n, kPixels - mUsed);
            uint32_t* s = mSrc + mUsed;
            uint32_t* t = mDst + mUsed;
            if (Inside(w, c)) {
                int64_t u = w.u;
                int64_t v = w.v;
                for (int32_t i = 0; i < c; ++i, u += w.du, v += w.dv) {
                    s[i] = Mark(mTex.pixels[(v >> 16) * mTex.width + (u >> 16)], mask[i]);
                    t[i] = d[i];
                }
            } else {
                quad::FetchNearestScalar(mTex, w, c, s);
                for (int32_t i = 0; i < c; ++i) {
                    s[i] = Mark(s[i], mask[i]);
                    t[i] = d[i];
                }
            }
            mRows[mCount++] = Row{d, mUsed, c};
            mUsed += c;
            w.u += c * w.du;
            w.v += c * w.dv;
            d += c;
            mask += c;
            n -= c;
        }
    }

    void Flush()
    {
        if (mUsed == 0) {
            return;
        }
        if (mKernels != nullptr) {
            (mMmx ? mKernels->blendMMX : mKernels->blendPlain)(mDst, mSrc, mUsed, mColor);
        } else {
            for (int32_t i = 0; i < mUsed; ++i) {
                if ((mSrc[i] >> 24) != 0) {
                    mDst[i] = mMmx ? blend::BlendMMX(mDst[i], mSrc[i], mColor)
                                   : blend::BlendPlain(mDst[i], mSrc[i], mColor);
                }
            }
        }
        for (int32_t r = 0; r < mCount; ++r) {
            std::memcpy(mRows[r].d, mDst + mRows[r].offset, static_cast<size_t>(mRows[r].n) * 4);
        }
        mUsed = 0;
        mCount = 0;
    }

private:
    static constexpr int32_t kPixels = 2048;
    static constexpr int32_t kRows = 128;

    // A pixel already drawn gets a texel of alpha 0, which the blend passes over; one that the
    // texel will draw is marked.
    static uint32_t Mark(uint32_t texel, uint8_t& mask)
    {
        if (mask != 0) {
            return 0;
        }
        if ((texel >> 24) != 0) {
            mask = 1;
        }
        return texel;
    }

    // True when every position of an n-pixel walk lies in the picture. A corner on the picture's
    // right or bottom edge lies one past its last pixel, and a walk that reaches it must be held
    // to the picture; positions are linear, so the two ends decide.
    bool Inside(const quad::Walk& w, int32_t n) const
    {
        const int64_t ue = w.u + (n - 1) * w.du;
        const int64_t ve = w.v + (n - 1) * w.dv;
        return std::min(w.u, ue) >= 0 && std::min(w.v, ve) >= 0 && (std::max(w.u, ue) >> 16) < mTex.width &&
               (std::max(w.v, ve) >> 16) < mTex.height;
    }

    struct Row {
        uint32_t* d;
        int32_t offset;
        int32_t n;
    };

    const quad::Texture mTex;
    const quad::SpanKernels* const mKernels;
    const bool mMmx;
    const uint32_t mColor;
    alignas(32) uint32_t mSrc[kPixels];
    alignas(32) uint32_t mDst[kPixels];
    Row mRows[kRows];
    int32_t mUsed = 0;
    int32_t mCount = 0;
};

}  // namespace

CDIBWater::CDIBWater() { AddExecLog("CDIBWater::CDIBWater"); }

CDIBWater::~CDIBWater()
{
    AddExecLog("CDIBWater::~CDIBWater");
    CDIBWater::Release();
}

void CDIBWater::Release()
{
    AddExecLog("CDIBWater::Release");
    CDIBImage::Release();
    mHeights[0].reset();
    mHeights[1].reset();
    mPoints.reset();
    mQuads.reset();
    mMask.reset();
    mGx = mGy = 0;
    mCurrent = 0;
    mMove = false;
    mClock = 0;
}

bool CDIBWater::Initialize(int32_t width, int32_t height)
{
    AddExecLog("CDIBWater::Initialize");
    Release();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return false;
    }
    const float grid = static_cast<float>(kGridSize);
    int32_t gx = kGridSize;
    int32_t gy = kGridSize;
    if (height < width) {
        gy = TruncToInt32(static_cast<float>(height) / static_cast<float>(width) * grid);
    } else {
        gx = TruncToInt32(static_cast<float>(width) / static_cast<float>(height) * grid);
    }
    // The steps between points divide by gx - 1 and gy - 1.
    if (gx < 2 || gy < 2) {
        return false;
    }
    if (!Create(width, height)) {
        return false;
    }
    const size_t cells = static_cast<size_t>(4) * gx * gy;
    mHeights[0] = MakeZeroed<int32_t>(cells);
    mHeights[1] = MakeZeroed<int32_t>(cells);
    mPoints = MakeZeroed<Point>(static_cast<size_t>(gx) * gy);
    mQuads = MakeZeroed<DIBVERTEX>(static_cast<size_t>(gx - 1) * (gy - 1));
    mMask = MakeZeroed<uint8_t>(kMaskPixels);
    if (!mHeights[0] || !mHeights[1] || !mPoints || !mQuads || !mMask) {
        Release();
        return false;
    }
    mGx = gx;
    mGy = gy;

    const float su = static_cast<float>(width) / static_cast<float>(gx - 1);
    const float sv = static_cast<float>(height) / static_cast<float>(gy - 1);
    for (int32_t i = 0; i < gy; ++i) {
        for (int32_t j = 0; j < gx; ++j) {
            Point& p = mPoints[static_cast<size_t>(i) * gx + j];
            p.u = TruncToInt32(static_cast<float>(j) * su);
            p.v = TruncToInt32(static_cast<float>(i) * sv);
        }
    }
    for (int32_t i = 0; i + 1 < gy; ++i) {
        for (int32_t j = 0; j + 1 < gx; ++j) {
            const Point* corner[4] = {GetPoint(i, j), GetPoint(i, j + 1), GetPoint(i + 1, j + 1), GetPoint(i + 1, j)};
            DIBVERTEX& q = mQuads[static_cast<size_t>(i) * (gx - 1) + j];
            for (int k = 0; k < 4; ++k) {
                q.tex[k] = {Coord(corner[k]->u), Coord(corner[k]->v)};
            }
        }
    }
    return true;
}

void CDIBWater::SetMove(bool on, bool clear)
{
    AddExecLog("CDIBWater::SetMove");
    mMove = on;
    if (clear && mHeights[0]) {
        const size_t cells = static_cast<size_t>(4) * mGx * mGy;
        std::fill_n(mHeights[0].get(), cells, 0);
        std::fill_n(mHeights[1].get(), cells, 0);
    }
}

void CDIBWater::SetDrawParam(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color)
{
    AddExecLog("CDIBWater::SetDrawParam");
    mDrawX = x;
    mDrawY = y;
    mDrawW = w;
    mDrawH = h;
    mColor = color;
}

int64_t CDIBWater::CellIndex(int64_t row, int64_t column) const
{
    const int64_t r = row + mGy / 2;
    const int64_t c = column + mGx / 2;
    if (r < 0 || r >= 2 * int64_t{mGy} || c < 0 || c >= 2 * int64_t{mGx}) {
        return -1;
    }
    return r * 2 * mGx + c;
}

int32_t CDIBWater::GetCell(int32_t row, int32_t column, bool previous) const
{
    const int64_t i = CellIndex(row, column);
    if (i < 0 || !mHeights[0]) {
        return 0;
    }
    return mHeights[previous ? 1 - mCurrent : mCurrent][i];
}

const CDIBWater::Point* CDIBWater::GetPoint(int32_t row, int32_t column) const
{
    if (!mPoints || row < 0 || row >= mGy || column < 0 || column >= mGx) {
        return nullptr;
    }
    return &mPoints[static_cast<size_t>(row) * mGx + column];
}

const DIBVERTEX* CDIBWater::GetQuad(int32_t row, int32_t column) const
{
    if (!mQuads || row < 0 || row + 1 >= mGy || column < 0 || column + 1 >= mGx) {
        return nullptr;
    }
    return &mQuads[static_cast<size_t>(row) * (mGx - 1) + column];
}

void CDIBWater::Drop(int32_t x, int32_t y, int32_t w, int32_t h, int32_t strength)
{
    AddExecLog("CDIBWater::Drop");
    if (!mHeights[0] || w < 1 || h < 1) {
        return;
    }
    const int32_t q0 = TruncToInt32(static_cast<float>(int64_t{x} - w / 2) / static_cast<float>(mWidth) *
                                    static_cast<float>(mGx));
    const int32_t r0 = TruncToInt32(static_cast<float>(int64_t{y} - h / 2) / static_cast<float>(mHeight) *
                                    static_cast<float>(mGy));
    // Only the columns q0 + k and rows r0 + i inside [-g / 2, g + g / 2) are touched, so the loops
    // run over those alone however large the rectangle is.
    const int64_t k0 = std::max<int64_t>(0, -int64_t{mGx / 2} - q0);
    const int64_t k1 = std::min<int64_t>(w, int64_t{mGx} + mGx / 2 - q0);
    const int64_t i0 = std::max<int64_t>(0, -int64_t{mGy / 2} - r0);
    const int64_t i1 = std::min<int64_t>(h, int64_t{mGy} + mGy / 2 - r0);
    int32_t* cur = mHeights[mCurrent].get();
    for (int64_t i = i0; i < i1; ++i) {
        for (int64_t k = k0; k < k1; ++k) {
            int32_t& cell = cur[CellIndex(r0 + i, q0 + k)];
            cell = Saturate(int64_t{cell} + strength);
        }
    }
}

void CDIBWater::Step()
{
    const int32_t* cur = mHeights[mCurrent].get();
    int32_t* older = mHeights[1 - mCurrent].get();
    const int64_t stride = 2 * int64_t{mGx};
    for (int32_t i = 0; i < mGy; ++i) {
        for (int32_t j = 0; j < mGx; ++j) {
            const int64_t c = CellIndex(i, j);
            const int32_t* up = cur + c - stride;
            const int32_t* mid = cur + c;
            const int32_t* down = cur + c + stride;
            const int64_t sum = int64_t{up[-1]} + up[0] + up[1] + mid[-1] + mid[1] + down[-1] + down[0] + down[1];
            int64_t next = (sum >> 2) - older[c];
            next -= next / kDamping;
            const bool border = i == 0 || j == 0 || i == mGy - 1 || j == mGx - 1;
            older[c] = (next < 0 || border) ? 0 : Saturate(next);
        }
    }
    mCurrent = 1 - mCurrent;
}

void CDIBWater::Displace()
{
    const int32_t* cur = mHeights[mCurrent].get();
    const int32_t cap = mWidth > mHeight ? mDrawH / mGy : mDrawW / mGx;
    const float sx = static_cast<float>(mDrawW) / static_cast<float>(mGx - 1);
    const float sy = static_cast<float>(mDrawH) / static_cast<float>(mGy - 1);
    const auto a = [&](int32_t i, int32_t j) { return int64_t{std::min(cur[CellIndex(i, j)], cap)}; };
    for (int32_t i = 0; i < mGy; ++i) {
        for (int32_t j = 0; j < mGx; ++j) {
            Point& p = mPoints[static_cast<size_t>(i) * mGx + j];
            p.x = j == 0 ? mDrawX
                         : Saturate(int64_t{TruncToInt32(static_cast<float>(j) * sx)} + a(i, j + 1) - a(i, j) + mDrawX);
            p.y = i == 0 ? mDrawY
                         : Saturate(int64_t{TruncToInt32(static_cast<float>(i) * sy)} + a(i + 1, j) - a(i, j) + mDrawY);
        }
    }
    for (int32_t i = 0; i + 1 < mGy; ++i) {
        for (int32_t j = 0; j + 1 < mGx; ++j) {
            const Point* corner[4] = {GetPoint(i, j), GetPoint(i, j + 1), GetPoint(i + 1, j + 1), GetPoint(i + 1, j)};
            DIBVERTEX& q = mQuads[static_cast<size_t>(i) * (mGx - 1) + j];
            for (int k = 0; k < 4; ++k) {
                q.pos[k] = {Coord(corner[k]->x), Coord(corner[k]->y), 0};
            }
            q.color = mColor;
        }
    }
}

void CDIBWater::Move(int32_t ms)
{
    AddExecLog("CDIBWater::Move");
    if (!mMove) {
        mClock = 0;
        return;
    }
    if (!mHeights[0]) {
        return;
    }
    const int64_t clock = int64_t{mClock} + std::max(ms, 0);
    const int64_t steps = clock / kStep;
    mClock = static_cast<int32_t>(clock % kStep);
    for (int64_t n = 0; n < steps; ++n) {
        Step();
    }
    Displace();
}

void CDIBWater::Draw(CDIBImage* target)
{
    AddExecLog("CDIBWater::Draw");
    if (!mMove || !mQuads || target == nullptr || target->GetPixels() == nullptr) {
        return;
    }
    const int64_t pixels = int64_t{target->GetWidth()} * target->GetHeight();
    if (pixels > kMaskPixels) {
        return;
    }
    std::memset(mMask.get(), 0, static_cast<size_t>(pixels));
    const size_t quads = static_cast<size_t>(mGx - 1) * (mGy - 1);
    for (size_t i = 0; i < quads; ++i) {
        BltWater(target, &mQuads[i]);
    }
}

void CDIBWater::BltWater(CDIBImage* target, const DIBVERTEX* quad)
{
    AddExecLog("CDIBWater::BltWater");
    if (mPixels == nullptr || !mMask || quad == nullptr || target == nullptr || target->GetPixels() == nullptr) {
        return;
    }
    const auto& p = quad->pos;
    const auto& t = quad->tex;
    const bool flat = p[0].x < p[1].x && p[0].x == p[3].x && p[1].x == p[2].x && p[0].y < p[3].y && p[0].y == p[1].y &&
                      p[2].y == p[3].y && t[0].u == t[3].u && t[1].u == t[2].u && t[0].v == t[1].v &&
                      t[2].v == t[3].v && p[1].x - p[0].x == t[1].u - t[0].u && p[3].y - p[0].y == t[3].v - t[0].v;
    if (flat) {
        BltBlend(target, p[0].x, p[0].y, t[0].u, t[0].v, t[1].u - t[0].u, t[3].v - t[0].v, quad->color);
        return;
    }
    if (int64_t{target->GetWidth()} * target->GetHeight() > kMaskPixels) {
        return;
    }
    BltWaterQuad(target, *quad);
}

void CDIBWater::BltWaterQuad(CDIBImage* target, const DIBVERTEX& quad)
{
    const int32_t tw = target->GetWidth();
    const int32_t th = target->GetHeight();
    int32_t maxY = quad.pos[0].y;
    for (const auto& c : quad.pos) maxY = std::max<int32_t>(maxY, c.y);
    // The edge walk of the quad blits, over the target's rows.
    // Only the rows count: every column is in.
    SpanRows rows;
    if (!WalkSpans(quad, ClipBox{INT32_MIN, 0, INT32_MAX, th - 1}, &rows)) {
        return;
    }
    const DIBSPAN* spans = rows.spans;
    const int32_t top = rows.top;
    const int32_t bottom = rows.bottom;

    SpanBatch batch(quad::Texture{mPixels, mWidth, mHeight}, quad::SpanKernelsInUse(), CheckMMX(), quad.color);
    uint32_t* dst = target->GetPixels();
    uint8_t* mask = mMask.get();
    const auto rowEmpty = [&](int32_t y) {
        // Rows past the target's bottom are not walked; they belong to the quad while it reaches them.
        if (y > maxY) {
            return true;
        }
        if (y > bottom) {
            return false;
        }
        return spans[y - top].xmin > spans[y - top].xmax;
    };
    bool drawn = false;
    for (int32_t y = top; y <= bottom; ++y) {
        const DIBSPAN& s = spans[y - top];
        if (s.xmin > s.xmax || s.xmax < 0 || s.xmin >= tw) {
            continue;
        }
        // Rows are half-open: the quad's last row is the first row of the quad below.
        if (drawn && rowEmpty(y + 1)) {
            break;
        }
        drawn = true;
        const int64_t n = int64_t{s.xmax} - s.xmin + 1;
        const int64_t du = StepPerPixel(int64_t{s.umax} - s.umin + 1, n);
        const int64_t dv = StepPerPixel(int64_t{s.vmax} - s.vmin + 1, n);
        const int32_t x0 = std::max(s.xmin, 0);
        const int32_t x1 = std::min(s.xmax, tw);
        if (x0 >= x1) {
            continue;
        }
        const int64_t skip = x0 - s.xmin;
        const quad::Walk walk{int64_t{s.umin} * 65536 + du * skip, int64_t{s.vmin} * 65536 + dv * skip, du, dv};
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x0);
        batch.Add(walk, x1 - x0, dst + at, mask + at);
    }
}
