/*
 * Owns a block of 32-bit pixels and implements the fills, rectangle blits, single-pixel blends and
 * filters that work on it. In a blit this object is the source and dst the target: the request is
 * first cut to the target's clip and the source's bounds, then handed on row by row to a copy or a
 * blend kernel. Create makes the block and sets the clip to the whole image, and Release returns
 * the object to its empty state. The dirty region is kept apart from the pixels: the fills, blits
 * and filters here do not add to it, so callers record changes with the region methods and then
 * call UpdateRegionData to refresh what GetRegionData hands out.
 */
#include "graphics/DIBImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/ExecLog.h"
#include "base/GameRandom.h"
#include "graphics/BlendPixel.h"
#include "graphics/BlendRows.h"
#include "graphics/CPUFeature.h"

namespace {

// Allocation and deletion must both use this alignment; a block from aligned new may not go to the
// plain operator delete.
constexpr std::align_val_t kPixelAlign{16};

// Returns a block in which every pixel is 0, or null when memory runs out; nothing is thrown.
uint32_t* AllocPixels(size_t bytes)
{
    void* p = ::operator new(bytes, kPixelAlign, std::nothrow);
    if (p != nullptr) {
        std::memset(p, 0, bytes);
    }
    return static_cast<uint32_t*>(p);
}

void FreePixels(uint32_t* p)
{
    if (p != nullptr) {
        ::operator delete(p, kPixelAlign);
    }
}

// A rectangle blit cut to what may be touched: the destination clip on the destination side, the
// source image on the source side. Offsets are kept in 64 bits until they are known to be in range,
// so no sum of caller values can wrap.
struct BlitBox {
    int32_t dx;
    int32_t dy;
    int32_t sx;
    int32_t sy;
    int32_t w;
    int32_t h;
};

// One axis: destination start d, source start s, length n; [lo, hi] is the destination clip and
// [0, srcLen) the source. False when nothing is left.
bool ClipAxis(int64_t d, int64_t s, int64_t n, int64_t lo, int64_t hi, int64_t srcLen, int32_t* outD, int32_t* outS,
              int32_t* outN)
{
    if (n <= 0) {
        return false;
    }
    // Example: d = -5, s = 0, n = 20, clip 0..9 and a source of 12. The clip leaves destination
    // 0..9 and moves the source start to 5; source 5..14 overruns index 11 by 3, so the result is
    // destination 0..6, source 5..11, length 7.
    int64_t d0 = std::max(d, lo);
    int64_t d1 = std::min(d + n - 1, hi);
    if (d0 > d1) {
        return false;
    }
    // The source moves with the cut; then the part of the source outside its image is cut off
    // together with the destination pixels it would have fed.
    int64_t s0 = s + (d0 - d);
    // A source start of -3 at destination 10 moves the destination start to 13 and the source
    // start to 0, so the pixels that do exist keep their places.
    if (s0 < 0) {
        d0 -= s0;
        s0 = 0;
    }
    const int64_t s1 = s0 + (d1 - d0);
    if (s1 > srcLen - 1) {
        d1 -= s1 - (srcLen - 1);
    }
    // The source cuts can use up what the clip had left, for example when the source start lies
    // beyond the image, so emptiness is tested a second time.
    if (d0 > d1) {
        return false;
    }
    *outD = static_cast<int32_t>(d0);
    *outS = static_cast<int32_t>(s0);
    *outN = static_cast<int32_t>(d1 - d0 + 1);
    return true;
}

// On true, every row and column of the box lies inside both images and w and h are at least 1. On
// false the box must not be used, since the x fields may be filled while the y fields are not. A
// target without pixels needs no test of its own because DrawClip gives it an empty clip.
bool ClipBlit(const CDIBImage::ClipBox& clip, const CDIBImage& src, int32_t dx, int32_t dy, int32_t sx, int32_t sy,
              int32_t w, int32_t h, BlitBox* out)
{
    if (src.GetPixels() == nullptr) {
        return false;
    }
    return ClipAxis(dx, sx, w, clip.left, clip.right, src.GetWidth(), &out->dx, &out->sx, &out->w) &&
           ClipAxis(dy, sy, h, clip.top, clip.bottom, src.GetHeight(), &out->dy, &out->sy, &out->h);
}

// The rectangle of a quad form: top-left corner, source size from corners 0, 1 and 3.
struct QuadRect {
    int32_t dx, dy, sx, sy, w, h;
};

// Texture corners are inclusive here: u from 10 to 19 means a width of 10. The size comes from the
// texture alone, so a quad whose destination is larger or smaller is still drawn unscaled. A
// mirrored quad gets a size of 0 or less, which ClipAxis rejects.
QuadRect RectOfQuad(const DIBVERTEX& q)
{
    return {q.pos[0].x, q.pos[0].y, q.tex[0].u, q.tex[0].v, q.tex[1].u - q.tex[0].u + 1, q.tex[3].v - q.tex[0].v + 1};
}

uint32_t ClampByte(int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace

CDIBImage::CDIBImage() = default;

CDIBImage::~CDIBImage()
{
    AddExecLog("CDIBImage::~CDIBImage");
    // During destruction the call reaches this class's Release and not an override, so a derived
    // class has to free its own members in its own destructor.
    Release();
}

// The clip is left as it is; DrawClip ignores it while there are no pixels, and Create sets it
// anew. A second call finds null pointers and changes nothing.
void CDIBImage::Release()
{
    AddExecLog("CDIBImage::Release");
    FreePixels(mPixels);
    mPixels = nullptr;
    mWidth = 0;
    mHeight = 0;
    mSize = 0;
    mRegion.reset();
    mRegionData.reset();
}

bool CDIBImage::Create(int32_t width, int32_t height)
{
    AddExecLog("CDIBImage::Create");
    // A refused size returns before anything is freed, so an existing surface survives it. A
    // failed allocation further down does not spare it: the old block is gone by then and the
    // image is left empty.
    if (width <= 0 || height <= 0) {
        return false;
    }
    // The byte count is an i32 everywhere it travels.
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    if (bytes > INT32_MAX) {
        return false;
    }
    // Callers release before re-creating; a surface left over from a missed Release is not leaked.
    FreePixels(mPixels);
    mPixels = AllocPixels(static_cast<size_t>(bytes));
    if (mPixels == nullptr) {
        mWidth = mHeight = mSize = 0;
        return false;
    }
    mWidth = width;
    mHeight = height;
    mSize = static_cast<int32_t>(bytes);
    // Right and bottom are inclusive, so a width of 800 gives a right edge of 799.
    mClip = {0, 0, width - 1, height - 1};
    return true;
}

// The stored clip may reach beyond the image and is cut to it here: left -5 and right 900 on a
// width of 800 become 0 and 799. Without pixels the result has right below left, which makes
// FillBox and the blits stop before they touch memory. The whole-image fills and the filters do
// not consult the clip.
CDIBImage::ClipBox CDIBImage::DrawClip() const
{
    if (mPixels == nullptr) {
        return {0, 0, -1, -1};
    }
    return {std::max(mClip.left, 0), std::max(mClip.top, 0), std::min(mClip.right, mWidth - 1),
            std::min(mClip.bottom, mHeight - 1)};
}

// ---- dirty region ----

bool CDIBImage::CreateRGN()
{
    AddExecLog("CDIBImage::CreateRGN");
    // An existing region is destroyed and replaced, so pointers obtained earlier from GetRGN
    // become invalid.
    mRegion = std::make_unique<platform::Region>();
    return true;
}

platform::Region* CDIBImage::GetRGN()
{
    AddExecLog("CDIBImage::GetRGN");
    return mRegion.get();
}

void CDIBImage::ClearRGN()
{
    AddExecLog("CDIBImage::ClearRGN");
    if (mRegion) {
        // Only the image's own rectangle is subtracted. AddRGN does not cut its rectangles to the
        // image, so area added outside it is not covered by this call.
        mRegion->SubtractRect({0, 0, mWidth, mHeight});
    }
}

void CDIBImage::MergeRGN(const platform::Region* region)
{
    AddExecLog("CDIBImage::MergeRGN");
    if (mRegion && region != nullptr) {
        mRegion->Union(*region);
    }
}

void CDIBImage::FullRGN()
{
    AddExecLog("CDIBImage::FullRGN");
    if (mRegion) {
        mRegion->UnionRect({0, 0, mWidth, mHeight});
    }
}

// Adds the upright bounding box of the four corners, so a rotated quad marks more than it covers,
// and the corners may come in any order.
void CDIBImage::AddRGN(const DIBVERTEX* quad)
{
    AddExecLog("CDIBImage::AddRGN");
    if (!mRegion || quad == nullptr) {
        return;
    }
    int32_t x0 = quad->pos[0].x;
    int32_t x1 = x0;
    int32_t y0 = quad->pos[0].y;
    int32_t y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min<int32_t>(x0, quad->pos[i].x);
        x1 = std::max<int32_t>(x1, quad->pos[i].x);
        y0 = std::min<int32_t>(y0, quad->pos[i].y);
        y1 = std::max<int32_t>(y1, quad->pos[i].y);
    }
    // Corners are inclusive but the region's rectangles end one past the last pixel: corners from
    // 10 to 19 add 10..20.
    mRegion->UnionRect({x0, y0, x1 + 1, y1 + 1});
}

void CDIBImage::AddRGN(const platform::Rect* rect)
{
    AddExecLog("CDIBImage::AddRGN");
    if (mRegion && rect != nullptr) {
        mRegion->UnionRect(*rect);
    }
}

// Takes a snapshot of the region. Later changes to the region do not show in it until the next
// call, which also destroys the old snapshot and any pointer GetRegionData gave out. Without a
// region the previous snapshot stays.
void CDIBImage::UpdateRegionData()
{
    AddExecLog("CDIBImage::UpdateRegionData");
    if (!mRegion) {
        return;
    }
    auto data = std::make_unique<platform::RegionData>();
    data->bounds = mRegion->Bounds();
    data->rects = mRegion->Rects();
    mRegionData = std::move(data);
}

const platform::RegionData* CDIBImage::GetRegionData()
{
    AddExecLog("CDIBImage::GetRegionData");
    return mRegionData.get();
}

// ---- fills and raw access ----

void CDIBImage::FillFull(uint32_t color)
{
    AddExecLog("CDIBImage::FillFull");
    if (mPixels != nullptr) {
        std::fill_n(mPixels, static_cast<size_t>(mWidth) * mHeight, color);
    }
}

void CDIBImage::FillBox(uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h)
{
    AddExecLog("CDIBImage::FillBox");
    const ClipBox clip = DrawClip();
    const int64_t x0 = std::max<int64_t>(x, clip.left);
    // The sum is taken in 64 bits so that a large x and w cannot wrap. On a width of 800, x = 790
    // and w = 20 end at 799 and fill 10 columns.
    const int64_t x1 = std::min<int64_t>(int64_t{x} + w - 1, clip.right);
    const int64_t y0 = std::max<int64_t>(y, clip.top);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + h - 1, clip.bottom);
    // Covers a width or height of 0 or less, a box outside the clip and an image without pixels.
    if (x1 < x0 || y1 < y0) {
        return;
    }
    const size_t n = static_cast<size_t>(x1 - x0 + 1);
    for (int64_t row = y0; row <= y1; ++row) {
        std::fill_n(mPixels + row * mWidth + x0, n, color);
    }
}

void CDIBImage::FillAlpha(uint32_t alpha)
{
    AddExecLog("CDIBImage::FillAlpha");
    if (mPixels == nullptr) {
        return;
    }
    // Only the low byte counts: 0x1FF sets an alpha of 0xFF.
    const uint32_t a = (alpha & 0xFFu) << 24;
    const size_t n = static_cast<size_t>(mWidth) * mHeight;
    for (size_t i = 0; i < n; ++i) {
        mPixels[i] = (mPixels[i] & 0x00FFFFFFu) | a;
    }
}

// The caller's buffer must hold width * height * 4 bytes; rows follow each other without padding.
void CDIBImage::Copy(void* out)
{
    AddExecLog("CDIBImage::Copy");
    if (mPixels != nullptr && out != nullptr) {
        FastMemCopy(out, mPixels, static_cast<size_t>(mSize));
    }
}

// ---- rectangle blits ----

void CDIBImage::Copy(CDIBImage* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    AddExecLog("CDIBImage::Copy");
    BlitBox b;
    if (dst == nullptr || !ClipBlit(dst->DrawClip(), *this, dx, dy, sx, sy, w, h, &b)) {
        return;
    }
    // Pixels are moved as they are, alpha included, with no blending.
    const size_t bytes = static_cast<size_t>(b.w) * 4;
    for (int32_t row = 0; row < b.h; ++row) {
        // The two images may differ in width, so each row address is built from its own image's
        // width.
        uint32_t* d = dst->mPixels + static_cast<size_t>(b.dy + row) * dst->mWidth + b.dx;
        const uint32_t* s = mPixels + static_cast<size_t>(b.sy + row) * mWidth + b.sx;
        if (dst == this) {
            std::memmove(d, s, bytes);  // the block copy must not see overlapping blocks
        } else {
            FastMemCopy(d, s, bytes);
        }
    }
}

void CDIBImage::Copy(CDIBImage* dst, const DIBVERTEX* quad)
{
    AddExecLog("CDIBImage::Copy");
    if (quad != nullptr) {
        const QuadRect r = RectOfQuad(*quad);
        Copy(dst, r.dx, r.dy, r.sx, r.sy, r.w, r.h);
    }
}

// Shared frame of the blending blits. The row function gets pointers and a count that are already
// cut, so it needs no bounds checks, and it is not called at all when nothing is left.
void CDIBImage::BlitRows(CDIBImage* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                         uint32_t color, PixelRowFn row)
{
    BlitBox b;
    if (dst == nullptr || !ClipBlit(dst->DrawClip(), *this, dx, dy, sx, sy, w, h, &b)) {
        return;
    }
    for (int32_t y = 0; y < b.h; ++y) {
        row(dst->mPixels + static_cast<size_t>(b.dy + y) * dst->mWidth + b.dx,
            mPixels + static_cast<size_t>(b.sy + y) * mWidth + b.sx, b.w, color);
    }
}

void CDIBImage::BltBlend(CDIBImage* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                         uint32_t color)
{
    AddExecLog("CDIBImage::BltBlend");
    const BlendRowKernels& k = BlendRows();
    // The kernel is picked once per call, not per row, so all rows of one blit follow the same
    // rule.
    BlitRows(dst, dx, dy, sx, sy, w, h, color, CheckMMX() ? k.rectBlendMMX : k.rectBlendPlain);
}

void CDIBImage::BltBlend(CDIBImage* dst, const DIBVERTEX* quad)
{
    AddExecLog("CDIBImage::BltBlend");
    if (quad != nullptr) {
        // The quad supplies the colour as well as the rectangle; a null target is caught later, in
        // BlitRows.
        const QuadRect r = RectOfQuad(*quad);
        BltBlend(dst, r.dx, r.dy, r.sx, r.sy, r.w, r.h, quad->color);
    }
}

void CDIBImage::BltFast(CDIBImage* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                        uint32_t color)
{
    AddExecLog("CDIBImage::BltFast");
    const BlendRowKernels& k = BlendRows();
    BlitRows(dst, dx, dy, sx, sy, w, h, color, CheckMMX() ? k.rectFastMMX : k.rectFastPlain);
}

void CDIBImage::BltFast(CDIBImage* dst, const DIBVERTEX* quad)
{
    AddExecLog("CDIBImage::BltFast");
    if (quad != nullptr) {
        const QuadRect r = RectOfQuad(*quad);
        BltFast(dst, r.dx, r.dy, r.sx, r.sy, r.w, r.h, quad->color);
    }
}

// ---- per-pixel rules ----

void CDIBImage::BlendPixel(uint32_t* d, const uint32_t* s, uint32_t color)
{
    *d = CheckMMX() ? blend::BlendMMX(*d, *s, color) : blend::BlendPlain(*d, *s, color);
}

uint32_t CDIBImage::MulColorPixel(uint32_t texel, uint32_t r, uint32_t g, uint32_t b)
{
    // Factors are masked, not clamped: 256 acts as 0 and not as 255.
    return blend::MulColor(texel, r & 0xFFu, g & 0xFFu, b & 0xFFu);
}

void CDIBImage::AddBlendPixel(uint32_t* d, const uint32_t* s, uint32_t color) { *d = blend::AddBlend(*d, *s, color); }

void CDIBImage::XorBlendPixel(uint32_t* d, const uint32_t* s, uint32_t color)
{
    *d = CheckMMX() ? blend::XorBlendMMX(*d, *s, color) : blend::XorBlendPlain(*d, *s, color);
}

void CDIBImage::OneBlendPixel(uint32_t* d, const uint32_t* s, uint32_t color) { *d = blend::OneBlend(*d, *s, color); }

void CDIBImage::GrayBlendPixel(uint32_t* d, const uint32_t* s, uint32_t color) { *d = blend::GrayBlend(*d, *s, color); }

// ---- filters ----

void CDIBImage::Mozaiku(int32_t size, bool noise, bool centre)
{
    AddExecLog("CDIBImage::Mozaiku");
    if (size < 1 || mPixels == nullptr) {
        return;
    }
    // Rounds up so that a partial cell covers the remainder. With a width of 100 and size 30 there
    // are 4 cells; centring gives ox = 5, the cells span 0..29, 25..59, 55..89 and 85..99, and
    // after the overwriting 25, 30, 30 and 15 columns of them remain visible.
    const int64_t cols = mWidth / size + (mWidth % size > 0 ? 1 : 0);
    const int64_t rows = mHeight / size + (mHeight % size > 0 ? 1 : 0);
    const int64_t ox = centre ? (mWidth % size) / 2 : 0;
    const int64_t oy = centre ? (mHeight % size) / 2 : 0;
    // Cells reach ox columns and oy rows into their right and lower neighbours, which come later
    // and overwrite the overlap; the means read what earlier cells wrote.
    for (int64_t i = 0; i < rows; ++i) {
        const int64_t y0 = std::max<int64_t>(i * size - oy, 0);
        const int64_t y1 = std::min<int64_t>(i * size + size - 1, mHeight - 1);
        for (int64_t j = 0; j < cols; ++j) {
            const int64_t x0 = std::max<int64_t>(j * size - ox, 0);
            const int64_t x1 = std::min<int64_t>(j * size + size - 1, mWidth - 1);
            if (x1 < x0 || y1 < y0) {
                continue;
            }
            // A cell can be as large as the image, and a 32-bit sum of 255s would wrap beyond
            // 16843009 pixels.
            uint64_t sumB = 0, sumG = 0, sumR = 0;
            for (int64_t y = y0; y <= y1; ++y) {
                const uint32_t* p = mPixels + y * mWidth;
                for (int64_t x = x0; x <= x1; ++x) {
                    sumB += p[x] & 0xFFu;
                    sumG += (p[x] >> 8) & 0xFFu;
                    sumR += (p[x] >> 16) & 0xFFu;
                }
            }
            const uint64_t n = static_cast<uint64_t>((x1 - x0 + 1) * (y1 - y0 + 1));
            int32_t r = static_cast<int32_t>(sumR / n);
            int32_t g = static_cast<int32_t>(sumG / n);
            int32_t b = static_cast<int32_t>(sumB / n);
            // One offset of -48..47 per channel serves the whole cell, so cells stay flat. Each
            // cell draws three numbers in the order red, green, blue; without noise the random
            // sequence is not touched.
            if (noise) {
                r += GameRand() % 96 - 48;
                g += GameRand() % 96 - 48;
                b += GameRand() % 96 - 48;
            }
            // Noise can leave the byte range, for example 240 + 47 = 287, and an unclamped value
            // would spill into the neighbouring channel.
            const uint32_t bgr = ClampByte(b) | (ClampByte(g) << 8) | (ClampByte(r) << 16);
            for (int64_t y = y0; y <= y1; ++y) {
                uint32_t* p = mPixels + y * mWidth;
                for (int64_t x = x0; x <= x1; ++x) {
                    p[x] = (p[x] & 0xFF000000u) | bgr;
                }
            }
        }
    }
}

// Blurs by moving each colour channel halfway towards the mean of the 7 x 7 pixels around it, once
// per pass, and keeps alpha. The result reaches the image only after the last pass.
void CDIBImage::Befog(int32_t passes)
{
    AddExecLog("CDIBImage::Befog");
    if (mPixels == nullptr) {
        return;
    }
    const size_t count = static_cast<size_t>(mWidth) * mHeight;
    // If the working copy cannot be had, the image is left unchanged.
    std::unique_ptr<uint32_t[]> work(new (std::nothrow) uint32_t[count]);
    if (!work) {
        return;
    }
    std::memcpy(work.get(), mPixels, count * 4);
    uint32_t* w = work.get();
    const int32_t width = mWidth;
    const int32_t height = mHeight;
    // In place: pixels already updated in this pass are read with their new values.
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (int32_t y = 0; y < height; ++y) {
            // The window is cut at the borders instead of reading outside: an inner pixel averages
            // 49 pixels, a corner of a large image only 16, which is why n is counted for each
            // pixel.
            const int32_t ya = std::max(y - 3, 0);
            const int32_t yb = std::min(y + 3, height - 1);
            for (int32_t x = 0; x < width; ++x) {
                const int32_t xa = std::max(x - 3, 0);
                const int32_t xb = std::min(x + 3, width - 1);
                uint32_t sumB = 0, sumG = 0, sumR = 0;
                for (int32_t yy = ya; yy <= yb; ++yy) {
                    const uint32_t* p = w + static_cast<size_t>(yy) * width;
                    for (int32_t xx = xa; xx <= xb; ++xx) {
                        sumB += p[xx] & 0xFFu;
                        sumG += (p[xx] >> 8) & 0xFFu;
                        sumR += (p[xx] >> 16) & 0xFFu;
                    }
                }
                const uint32_t n = static_cast<uint32_t>((xb - xa + 1) * (yb - ya + 1));
                uint32_t& px = w[static_cast<size_t>(y) * width + x];
                // A mean of 100 and an own value of 200 give 150. Both divisions round down, so
                // repeated passes tend to darken slightly.
                const uint32_t b = (sumB / n + (px & 0xFFu)) / 2;
                const uint32_t g = (sumG / n + ((px >> 8) & 0xFFu)) / 2;
                const uint32_t r = (sumR / n + ((px >> 16) & 0xFFu)) / 2;
                px = (px & 0xFF000000u) | b | (g << 8) | (r << 16);
            }
        }
    }
    std::memcpy(mPixels, work.get(), count * 4);
}
