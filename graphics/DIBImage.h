#pragma once
// The one pixel surface of the engine: every picture that is loaded, composed, transformed or shown
// is a CDIBImage or derives from it. 32 bits a pixel, bytes B, G, R, A (read as a little-endian u32
// a pixel is 0xAARRGGBB), rows top-down, pitch exactly width * 4, pixel (x, y) at index
// y * width + x. The pixels are a zero-filled, 16-byte-aligned block of our own.
//
// Drawing between two images is called on the source image with the destination first. Everything
// that writes clips to the destination's clip rectangle clamped to the image, and reads only source
// pixels inside the source image. Images are made, drawn and released on the main thread only.
//
// The virtual operations keep the order of the original virtual table; derived images append theirs
// after the last one.
#include <cstdint>
#include <memory>

#include "graphics/DIBFont.h"
#include "graphics/DIBVertex.h"
#include "platform/Geometry.h"
#include "platform/Region.h"

namespace platform {
class Font;
}

class CDIBImage {
public:
    // Clip rectangle, every edge inclusive.
    struct ClipBox {
        int32_t left;
        int32_t top;
        int32_t right;
        int32_t bottom;
    };

    CDIBImage();
    CDIBImage(const CDIBImage&) = delete;
    CDIBImage& operator=(const CDIBImage&) = delete;

    virtual ~CDIBImage();

    // Frees the pixels, the region and its snapshot. Does nothing on an empty image.
    virtual void Release();
    // Makes a zero-filled width x height surface; the clip becomes the whole image. False, with the
    // image left empty, for a non-positive size, a size whose byte count does not fit 31 bits, or
    // a failed allocation. Expects an empty image (callers that re-create call Release first).
    virtual bool Create(int32_t width, int32_t height);

    // Dirty region. Screens make it in Initialize, empty it in Move and snapshot it in Update.
    // Every region operation but CreateRGN and GetRGN does nothing while there is no region.
    virtual bool CreateRGN();
    virtual platform::Region* GetRGN();
    virtual void ClearRGN();
    virtual void MergeRGN(const platform::Region* region);
    virtual void FullRGN();
    // The bounding box of the four destination corners, (min x, min y) to (max x + 1, max y + 1)
    // exclusive; not clamped to the image.
    virtual void AddRGN(const DIBVERTEX* quad);
    // Right and bottom exclusive. An empty or inverted rectangle adds nothing.
    virtual void AddRGN(const platform::Rect* rect);
    virtual void UpdateRegionData();
    // The last snapshot; null before the first UpdateRegionData.
    virtual const platform::RegionData* GetRegionData();

    // Glyph text, Shift-JIS, drawn into this image and cut to the image itself (the clip rectangle
    // plays no part). The image holds one font at a time, made by BeginDrawString and dropped by
    // EndDrawString; callers pair the two around their drawing, and Release leaves the font alone.
    // Without a font nothing is drawn. A text ends at its zero byte, or at a lead byte the zero
    // follows; a null text is an empty one.
    //
    // Makes the font of the description (the face name may be null: no name) and records the
    // description in the image's DIBFONT; a font held before is dropped first.
    virtual void BeginDrawString(const char* face, int32_t height, int32_t weight, bool italic, bool underline,
                                 bool strikeOut, int32_t escapement);
    // Drops the font; nothing when there is none.
    virtual void EndDrawString();
    // Anti-aliased glyphs in the R, G, B of color, the top-left corner of the first cell at (x, y);
    // touched pixels become opaque. p and q are not used.
    virtual void DrawString(int32_t x, int32_t y, uint32_t color, const char* text, int32_t p, int32_t q);
    // The text in shadowColor at (x + dx, y + dy), then in color at (x, y).
    virtual void DrawStringS(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t color, uint32_t shadowColor,
                             const char* text, int32_t p, int32_t q);
    // Multi-line text laid out as DrawText lays it, without anti-aliasing: every pixel the text inks
    // is mixed with color by color's alpha (d * (255 - a) + c * a) >> 8, and becomes opaque.
    virtual void DrawString2(int32_t x, int32_t y, uint32_t color, const char* text);

    // Fills. FillFull and FillAlpha ignore the clip; FillBox clips.
    virtual void FillFull(uint32_t color);
    virtual void FillBox(uint32_t color, int32_t x, int32_t y, int32_t w, int32_t h);
    // Sets every alpha byte to the low 8 bits of alpha.
    virtual void FillAlpha(uint32_t alpha);
    virtual void StretchFillBox(const DIBVERTEX* quad);

    // Rectangle blits from this image onto dst. An empty rectangle (w or h <= 0) draws nothing; the
    // part of the source rectangle outside this image is cut off together with its destination.
    virtual void Copy(CDIBImage* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h);
    // The quad forms take the top-left corner and the source size u1 - u0 + 1 by v3 - v0 + 1; the
    // other corners are ignored, nothing is scaled.
    virtual void Copy(CDIBImage* dst, const DIBVERTEX* quad);
    // The whole pixel array (GetSize() bytes) to caller memory.
    virtual void Copy(void* out);
    virtual void StretchBltCopy(CDIBImage* dst, const DIBVERTEX* quad, bool smooth);
    virtual void BltBlend(CDIBImage* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                          uint32_t color);
    virtual void BltBlend(CDIBImage* dst, const DIBVERTEX* quad);
    virtual void StretchBltBlend(CDIBImage* dst, const DIBVERTEX* quad, bool smooth);
    virtual void StretchBltBlendShadow(CDIBImage* dst, const DIBVERTEX* quad, bool smooth);
    virtual void BltFast(CDIBImage* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                         uint32_t color);
    virtual void BltFast(CDIBImage* dst, const DIBVERTEX* quad);
    virtual void StretchBltFast(CDIBImage* dst, const DIBVERTEX* quad, bool smooth);
    virtual void StretchBltAddBlend(CDIBImage* dst, const DIBVERTEX* quad);
    // Adds one texel to one pixel in place, saturating. Derived images keep this rule.
    virtual void AddBlendPixel(uint32_t* d, const uint32_t* s, uint32_t color);
    virtual void StretchBltXorBlend(CDIBImage* dst, const DIBVERTEX* quad);
    virtual void StretchBltOneBlend(CDIBImage* dst, const DIBVERTEX* quad);
    virtual void StretchBltGrayBlend(CDIBImage* dst, const DIBVERTEX* quad);

    // Filters, in place. B, G, R only; alpha is untouched. Mozaiku with noise draws three numbers
    // per cell from GameRand (R, then G, then B).
    virtual void Mozaiku(int32_t size, bool noise, bool centre);
    // Leaves the image unchanged when its working copy cannot be allocated.
    virtual void Befog(int32_t passes);

    virtual DIBVERTEX* SetVertex(DIBVERTEX* out, int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h,
                                 uint32_t color);
    virtual DIBVERTEX* SetStretchVertex(DIBVERTEX* out, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color);

    // Per-pixel rules. Those with two variants take the "MMX" one (divisions by 256) when CheckMMX
    // says so and the plain one (divisions by 255) otherwise; the formulas are in BlendPixel.h.
    static void BlendPixel(uint32_t* d, const uint32_t* s, uint32_t color);
    // Colour bytes r, g, b modulate the texel; the colour's alpha plays no part.
    static uint32_t MulColorPixel(uint32_t texel, uint32_t r, uint32_t g, uint32_t b);
    static void XorBlendPixel(uint32_t* d, const uint32_t* s, uint32_t color);
    static void OneBlendPixel(uint32_t* d, const uint32_t* s, uint32_t color);
    static void GrayBlendPixel(uint32_t* d, const uint32_t* s, uint32_t color);

    // One destination row of a quad: its leftmost and rightmost edge crossings (INT32_MAX and
    // INT32_MIN until an edge crosses), the source position at each, and the shade multipliers at
    // each. Crossings interpolate between 16-bit corners, so every value fits 16 bits; the wider
    // fields keep a crossing at x = 32767 or -32768 from looking like an untouched row.
    struct DIBSPAN {
        int32_t xmin;
        int32_t xmax;
        int32_t umin;
        int32_t vmin;
        int32_t umax;
        int32_t vmax;
        int32_t qmin;
        int32_t qmax;
    };

    // The rows [top, bottom] of a quad's edge walk: entry y - top is row y.
    struct SpanRows {
        const DIBSPAN* spans;
        int32_t top;
        int32_t bottom;
    };
    // The edge walk of the stretched blits on its own, for row loops of their own (the raster layer
    // action's): the quad's edges walked into the span scratch over the rows of clip that the quad
    // spans. False when no row is left. The rows stay valid until the next quad operation.
    static bool WalkSpans(const DIBVERTEX& quad, const ClipBox& clip, SpanRows* rows);

    // (a * b) >> 16 for the left clip of a row. The 16.16 values of the rasteriser are 64-bit: a
    // corner difference of 32768 or more no longer fits 32 bits once shifted, and a projected quad
    // can have one. In the 32-bit range the results are those of a 32-bit FixMul.
    static int64_t FixMul(int64_t a, int64_t b);

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // width * height * 4; 0 for an empty image.
    int32_t GetSize() const { return m_size; }
    uint32_t* GetPixels() { return m_pixels; }
    const uint32_t* GetPixels() const { return m_pixels; }
    const ClipBox& GetClip() const { return m_clip; }

protected:
    // The clip rectangle clamped to the image; right < left for an empty image.
    ClipBox DrawClip() const;
    // One rectangle blit, clipped to dst's clip and to this image, row by row through `row`
    // (d, s, n, colour): the rectangle blend and fast rules.
    using PixelRowFn = void (*)(uint32_t* d, const uint32_t* s, int32_t n, uint32_t color);
    void BlitRows(CDIBImage* dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h, uint32_t color,
                  PixelRowFn row);

    // Quad rasteriser and stretched blits
    // (this section belongs to the quad rasteriser, DIBImageQuad.cpp)

    // The span scratch: one table for every image (all drawing is on the main thread), at least
    // rows entries. A quad operation asks for the destination rows its quad covers, never more than
    // the destination's height nor than the 65536 rows 16-bit corners can span; the table only
    // grows, so once the tallest destination has been seen no quad operation allocates.
    static DIBSPAN* SpanTable(int32_t rows);

    // The edge walk and the row fill, defined in DIBImageQuad.cpp.
    struct QuadRaster;

    // End of the quad rasteriser's section

    uint32_t* m_pixels = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_size = 0;
    std::unique_ptr<platform::Region> m_region;
    std::unique_ptr<platform::RegionData> m_regionData;
    // The description of the last BeginDrawString, and the font made from it (null outside a
    // BeginDrawString / EndDrawString pair, or when no font could be made).
    DIBFONT m_font = {};
    std::shared_ptr<platform::Font> m_fontHandle;
    ClipBox m_clip = {0, 0, 0, 0};
};
