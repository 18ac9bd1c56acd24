// The quad rasteriser and the stretched blits: the geometry of the edge walk and the row fill on
// source images whose pixels name their own coordinates, hand-computed steps of the wide and narrow
// rules, the left clip, smoothing and its edges, the shortcuts to the rectangle blits, the shadowed
// blend, and damaged quads. Every case runs under each arithmetic variant and each SIMD level the
// processor has; random quads are also checked against a small reference rasteriser written here
// from the rules, and every SIMD level against the scalar loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/BlendPixel.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"
#include "support/PixelCheck.h"

namespace {

using pixelcheck::Hex;

constexpr uint32_t kNone = 0xFFFFFFFFu;  // no modulation

// ---- pictures ----

// An opaque picture whose pixel (x, y) holds x in its low 12 bits and y in the next 12.
uint32_t CoordPixel(int32_t x, int32_t y)
{
    return 0xFF000000u | (static_cast<uint32_t>(y) << 12) | static_cast<uint32_t>(x);
}
int32_t ColOf(uint32_t p) { return static_cast<int32_t>(p & 0xFFFu); }
int32_t RowOf(uint32_t p) { return static_cast<int32_t>((p >> 12) & 0xFFFu); }

std::unique_ptr<CDIBImage> MakeImage(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& pixel)
{
    auto img = std::make_unique<CDIBImage>();
    EXPECT_TRUE(img->Create(w, h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            img->GetPixels()[y * w + x] = pixel(x, y);
        }
    }
    return img;
}

std::unique_ptr<CDIBImage> CoordImage(int32_t w, int32_t h) { return MakeImage(w, h, CoordPixel); }

// A destination filled with a marker that no source pixel of these tests has.
constexpr uint32_t kUntouched = 0x00ABCDEFu;
std::unique_ptr<CDIBImage> Blank(int32_t w, int32_t h)
{
    return MakeImage(w, h, [](int32_t, int32_t) { return kUntouched; });
}

std::unique_ptr<CDIBImage> RandomImage(int32_t w, int32_t h, uint64_t seed)
{
    pixelcheck::SplitMix64 rng(seed);
    return MakeImage(w, h, [&rng](int32_t, int32_t) {
        uint32_t p = static_cast<uint32_t>(rng.Next());
        switch (rng.Next() % 4) {  // alphas 0 and 255 are the values the rules treat apart
        case 0:
            p &= 0x00FFFFFFu;
            break;
        case 1:
            p |= 0xFF000000u;
            break;
        default:
            break;
        }
        return p;
    });
}

uint32_t At(const CDIBImage& img, int32_t x, int32_t y) { return img.GetPixels()[y * img.GetWidth() + x]; }

std::vector<uint32_t> PixelsOf(const CDIBImage& img)
{
    return std::vector<uint32_t>(img.GetPixels(), img.GetPixels() + img.GetWidth() * img.GetHeight());
}

// The first differing pixel, for the failure message; empty when the images agree.
std::string FirstDifference(const CDIBImage& got, const std::vector<uint32_t>& want)
{
    const int32_t w = got.GetWidth();
    for (size_t i = 0; i < want.size(); ++i) {
        if (got.GetPixels()[i] != want[i]) {
            return "first difference at (" + std::to_string(i % w) + ", " + std::to_string(i / w) + "): got " +
                   Hex(got.GetPixels()[i]) + ", want " + Hex(want[i]);
        }
    }
    return "";
}

// Corners (x, y) and sources (u, v) in corner order 0..3, colour, shades.
DIBVERTEX Quad(std::initializer_list<int> xy, std::initializer_list<int> uv, uint32_t color = kNone,
               std::initializer_list<int> z = {0, 0, 0, 0})
{
    DIBVERTEX q{};
    auto p = xy.begin();
    auto t = uv.begin();
    auto s = z.begin();
    for (int i = 0; i < 4; ++i) {
        q.pos[i].x = static_cast<int16_t>(*p++);
        q.pos[i].y = static_cast<int16_t>(*p++);
        q.pos[i].z = static_cast<int16_t>(*s++);
        q.tex[i].u = static_cast<int16_t>(*t++);
        q.tex[i].v = static_cast<int16_t>(*t++);
    }
    q.color = color;
    return q;
}

// An axis-aligned quad: destination box (x0, y0)-(x1, y1) onto source box (u0, v0)-(u1, v1).
DIBVERTEX Box(int x0, int y0, int x1, int y1, int u0, int v0, int u1, int v1, uint32_t color = kNone)
{
    return Quad({x0, y0, x1, y0, x1, y1, x0, y1}, {u0, v0, u1, v0, u1, v1, u0, v1}, color);
}

// ---- the reference rasteriser, from the rules ----

struct RefSample {
    int32_t x;
    int32_t y;
    int64_t u;  // 16.16
    int64_t v;
    int64_t q;
};

// Every pixel the rules fill, in drawing order, with its 16.16 source position (and shade).
std::vector<RefSample> ReferenceSamples(const DIBVERTEX& quad, int32_t width, int32_t height, bool wide,
                                        const int32_t* shade = nullptr)
{
    struct End {
        int64_t x, u, v, q;
        bool set;
    };
    std::vector<End> lo(height, End{0, 0, 0, 0, false});
    std::vector<End> hi(height, End{0, 0, 0, 0, false});
    const auto candidate = [&](int64_t y, int64_t x, int64_t u, int64_t v, int64_t q) {
        if (y < 0 || y >= height) {
            return;
        }
        if (!lo[y].set || x < lo[y].x) {
            lo[y] = End{x, u, v, q, true};
        }
        if (!hi[y].set || x > hi[y].x) {
            hi[y] = End{x, u, v, q, true};
        }
    };
    for (int e = 0; e < 4; ++e) {
        const int a = e;
        const int b = (e + 1) % 4;
        const int64_t ya = quad.pos[a].y;
        const int64_t yb = quad.pos[b].y;
        const int64_t qa = shade ? shade[a] : 0;
        const int64_t qb = shade ? shade[b] : 0;
        if (ya == yb) {
            candidate(ya, quad.pos[a].x, quad.tex[a].u, quad.tex[a].v, qa);
            candidate(yb, quad.pos[b].x, quad.tex[b].u, quad.tex[b].v, qb);
            continue;
        }
        const int t = ya < yb ? a : b;  // upper end
        const int l = ya < yb ? b : a;
        const int64_t dy = quad.pos[l].y - quad.pos[t].y;
        const int64_t ql = shade ? shade[l] : 0;
        const int64_t qt = shade ? shade[t] : 0;
        const int64_t sx = (int64_t{quad.pos[l].x - quad.pos[t].x} * 65536) / dy;
        const int64_t su = (int64_t{quad.tex[l].u - quad.tex[t].u} * 65536) / dy;
        const int64_t sv = (int64_t{quad.tex[l].v - quad.tex[t].v} * 65536) / dy;
        const int64_t sq = ((ql - qt) * 65536) / dy;
        int64_t x = int64_t{quad.pos[t].x} * 65536;
        int64_t u = int64_t{quad.tex[t].u} * 65536;
        int64_t v = int64_t{quad.tex[t].v} * 65536;
        int64_t q = qt * 65536;
        for (int64_t y = quad.pos[t].y; y <= quad.pos[l].y; ++y) {
            candidate(y, x >> 16, u >> 16, v >> 16, q >> 16);
            x += sx;
            u += su;
            v += sv;
            q += sq;
        }
    }
    std::vector<RefSample> out;
    for (int32_t y = 0; y < height; ++y) {
        if (!lo[y].set) {
            continue;
        }
        const int64_t n = hi[y].x - lo[y].x + 1;
        const int64_t widen = wide ? 1 : 0;
        const int64_t du = ((hi[y].u - lo[y].u + widen) * 65536) / n;
        const int64_t dv = ((hi[y].v - lo[y].v + widen) * 65536) / n;
        const int64_t dq = ((hi[y].q - lo[y].q) * 65536) / n;
        int64_t u = lo[y].u * 65536;
        int64_t v = lo[y].v * 65536;
        int64_t q = lo[y].q * 65536;
        int64_t x = lo[y].x;
        if (x < 0) {
            u += (du * (-x * 65536)) >> 16;
            v += (dv * (-x * 65536)) >> 16;
            q += (dq * (-x * 65536)) >> 16;
            x = 0;
        }
        for (; x <= std::min<int64_t>(hi[y].x, width - 1); ++x, u += du, v += dv, q += dq) {
            out.push_back(RefSample{static_cast<int32_t>(x), y, u, v, q});
        }
    }
    return out;
}

// A picture as the reference reads it.
struct RefPicture {
    const uint32_t* pixels;
    int32_t width;
    int32_t height;
};
RefPicture Picture(const CDIBImage& img) { return {img.GetPixels(), img.GetWidth(), img.GetHeight()}; }

// The texel fetch with the coordinates clamped to the image.
uint32_t RefTexel(const RefPicture& src, int64_t col, int64_t row)
{
    col = std::clamp<int64_t>(col, 0, src.width - 1);
    row = std::clamp<int64_t>(row, 0, src.height - 1);
    return src.pixels[row * src.width + col];
}

// The four-weight bilinear sample, or the nearest texel on the last column and row.
uint32_t RefTexelAt(const RefPicture& src, int64_t u, int64_t v, bool smooth)
{
    const int64_t col = u >> 16;
    const int64_t row = v >> 16;
    if (!smooth || col >= src.width - 1 || row >= src.height - 1) {
        return RefTexel(src, col, row);
    }
    const uint32_t fu = static_cast<uint32_t>((u >> 8) & 0xFF);
    const uint32_t fv = static_cast<uint32_t>((v >> 8) & 0xFF);
    const uint32_t p[4] = {RefTexel(src, col, row), RefTexel(src, col + 1, row), RefTexel(src, col, row + 1),
                           RefTexel(src, col + 1, row + 1)};
    const uint32_t w[4] = {(255 - fu) * (255 - fv), fu * (255 - fv), (255 - fu) * fv, fu * fv};
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        uint32_t sum = 0;
        for (int i = 0; i < 4; ++i) {
            sum += w[i] * ((p[i] >> sh) & 0xFF);
        }
        out |= (sum >> 16) << sh;
    }
    return out;
}

uint32_t RefTexelAt(const CDIBImage& src, int64_t u, int64_t v, bool smooth)
{
    return RefTexelAt(Picture(src), u, v, smooth);
}

// ---- paths ----

struct Path {
    const char* name;
    bool plain;
    SimdLevel simd;
};

void PrintTo(const Path& path, std::ostream* os) { *os << path.name; }

std::vector<Path> AvailablePaths()
{
    std::vector<Path> out;
    for (bool plain : {false, true}) {
        out.push_back({plain ? "PlainScalar" : "MMXScalar", plain, SimdLevel::kScalar});
        if (CpuSimdLevel() >= SimdLevel::kSSE2) {
            out.push_back({plain ? "PlainSSE2" : "MMXSSE2", plain, SimdLevel::kSSE2});
        }
        if (CpuSimdLevel() >= SimdLevel::kAVX2) {
            out.push_back({plain ? "PlainAVX2" : "MMXAVX2", plain, SimdLevel::kAVX2});
        }
    }
    return out;
}

class QuadRaster : public ::testing::TestWithParam<Path> {
protected:
    void SetUp() override
    {
        SetForcePlainPixelPath(GetParam().plain);
        SetPixelSimdLimit(GetParam().simd);
    }
    void TearDown() override
    {
        SetForcePlainPixelPath(false);
        SetPixelSimdLimit(SimdLevel::kAVX2);
    }
    bool Plain() const { return GetParam().plain; }
};

// ---- the shortcuts to the rectangle blits ----

TEST_P(QuadRaster, UnscaledQuadEqualsTheRectangleCopy)
{
    auto src = RandomImage(40, 30, 1);
    auto viaQuad = Blank(64, 48);
    auto viaCopy = Blank(64, 48);
    DIBVERTEX q;
    for (bool smooth : {false, true}) {
        src->SetVertex(&q, -3, 5, 7, 2, 20, 9, kNone);
        src->StretchBltCopy(viaQuad.get(), &q, smooth);
        src->Copy(viaCopy.get(), -3, 5, 7, 2, 20, 9);
        EXPECT_EQ(FirstDifference(*viaQuad, PixelsOf(*viaCopy)), "");
    }
}

// The rectangle blend's MMX pair rule differs from the per-pixel blend under a transparent texel
// next to an opaque one: it shows which way a quad went.
TEST_P(QuadRaster, UnscaledBlendGoesToTheRectangleBlend)
{
    auto src = MakeImage(2, 2, [](int32_t x, int32_t) { return x == 0 ? 0x00000000u : 0xFFFFFFFFu; });
    auto dst = MakeImage(2, 2, [](int32_t, int32_t) { return 0xFF808080u; });
    DIBVERTEX q;
    src->SetVertex(&q, 0, 0, 0, 0, 2, 2, kNone);
    src->StretchBltBlend(dst.get(), &q, true);
    // MMX pair rule: the transparent texel gives (0x80 * 255) >> 8 = 0x7F and alpha 254; the plain
    // rectangle rule leaves it. The opaque white texel: MMX m = 254, k = 254,
    // (128 * 1 + 254 * 254) >> 8 = 252, alpha (255 + 254 * 254) >> 8 = 253; plain gives white.
    const uint32_t under = Plain() ? 0xFF808080u : 0xFE7F7F7Fu;
    const uint32_t over = Plain() ? 0xFFFFFFFFu : 0xFDFCFCFCu;
    for (int32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(Hex(At(*dst, 0, y)), Hex(under));
        EXPECT_EQ(Hex(At(*dst, 1, y)), Hex(over));
    }
}

TEST_P(QuadRaster, UnscaledFastAndFillGoToTheRectangleForms)
{
    auto src = RandomImage(8, 8, 2);
    auto viaQuad = Blank(12, 12);
    auto viaRect = Blank(12, 12);
    DIBVERTEX q;
    src->SetVertex(&q, 2, 3, 1, 1, 6, 5, 0xFF8040C0u);
    src->StretchBltFast(viaQuad.get(), &q, false);
    src->BltFast(viaRect.get(), 2, 3, 1, 1, 6, 5, 0xFF8040C0u);
    EXPECT_EQ(FirstDifference(*viaQuad, PixelsOf(*viaRect)), "");

    viaQuad->StretchFillBox(&q);
    viaRect->FillBox(0xFF8040C0u, 2, 3, 6, 5);
    EXPECT_EQ(FirstDifference(*viaQuad, PixelsOf(*viaRect)), "");
}

TEST_P(QuadRaster, SetVertexAndSetStretchVertexBuildTheirQuads)
{
    auto src = Blank(30, 20);
    DIBVERTEX q;
    ASSERT_EQ(src->SetVertex(&q, 5, 6, 7, 8, 10, 4, 0x80FFFFFFu), &q);
    const int want[4][4] = {{5, 6, 7, 8}, {14, 6, 16, 8}, {14, 9, 16, 11}, {5, 9, 7, 11}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.pos[i].x, want[i][0]);
        EXPECT_EQ(q.pos[i].y, want[i][1]);
        EXPECT_EQ(q.pos[i].z, 0);
        EXPECT_EQ(q.tex[i].u, want[i][2]);
        EXPECT_EQ(q.tex[i].v, want[i][3]);
    }
    EXPECT_EQ(q.color, 0x80FFFFFFu);

    src->SetStretchVertex(&q, -2, 3, 100, 50, kNone);
    const int wantS[4][4] = {{-2, 3, 0, 0}, {97, 3, 29, 0}, {97, 52, 29, 19}, {-2, 52, 0, 19}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.pos[i].x, wantS[i][0]);
        EXPECT_EQ(q.pos[i].y, wantS[i][1]);
        EXPECT_EQ(q.pos[i].z, 0);
        EXPECT_EQ(q.tex[i].u, wantS[i][2]);
        EXPECT_EQ(q.tex[i].v, wantS[i][3]);
    }
}

// ---- step rules ----

// 100 source columns onto 200 pixels. Wide: du = (100 << 16) / 200 = 32768, every column twice.
// Narrow: du = (99 << 16) / 200 = 32440 (truncated), pixel 199 at 6455560 >> 16 = 98.
TEST_P(QuadRaster, WideRuleVisitsEveryColumnTwiceNarrowRuleStopsShort)
{
    auto src = CoordImage(100, 4);
    auto wide = Blank(200, 4);
    auto narrow = Blank(200, 4);
    const DIBVERTEX q = Box(0, 0, 199, 3, 0, 0, 99, 3);
    src->StretchBltCopy(wide.get(), &q, false);
    src->StretchBltFast(narrow.get(), &q, false);  // colour 0xFFFFFFFF: the opaque texel itself
    for (int32_t y = 0; y < 4; ++y) {
        std::map<int32_t, int> wideCount;
        std::map<int32_t, int> narrowCount;
        for (int32_t x = 0; x < 200; ++x) {
            ASSERT_EQ(ColOf(At(*wide, x, y)), x / 2) << "x=" << x;
            ASSERT_EQ(ColOf(At(*narrow, x, y)), (x * 32440) >> 16) << "x=" << x;
            ++wideCount[ColOf(At(*wide, x, y))];
            ++narrowCount[ColOf(At(*narrow, x, y))];
        }
        EXPECT_EQ(wideCount.size(), 100u);
        for (const auto& [col, count] : wideCount) {
            EXPECT_EQ(count, 2) << "column " << col;
        }
        EXPECT_EQ(narrowCount.rbegin()->first, 98);
        EXPECT_EQ(narrowCount.count(99), 0u);
    }
}

// A 100-wide source onto 150 pixels: du = (100 << 16) / 150 = 43690. With the left edge at -50
// the row starts at FixMul (43690, 50 << 16) = 2184500, exactly where pixel 50 of the whole quad
// would be; rows above the image start where the unclipped walk would have got to.
TEST_P(QuadRaster, LeftAndTopClipMatchTheUnclippedQuad)
{
    auto src = CoordImage(100, 60);
    auto clipped = Blank(120, 50);
    auto whole = Blank(200, 100);
    const DIBVERTEX cut = Quad({-50, -30, 99, -30, 103, 49, -46, 49}, {0, 0, 99, 0, 99, 59, 0, 59});
    const DIBVERTEX full = Quad({0, 0, 149, 0, 153, 79, 4, 79}, {0, 0, 99, 0, 99, 59, 0, 59});
    src->StretchBltCopy(clipped.get(), &cut, false);
    src->StretchBltCopy(whole.get(), &full, false);
    for (int32_t y = 0; y < 50; ++y) {
        for (int32_t x = 0; x < 120; ++x) {
            ASSERT_EQ(Hex(At(*clipped, x, y)), Hex(At(*whole, x + 50, y + 30))) << "x=" << x << " y=" << y;
        }
    }
    // Row 0 of the image is row 30 of the quad. Its left crossing: x steps (4 << 16) / 79 = 3318,
    // -50 * 65536 + 30 * 3318 >> 16 = -49, v steps (59 << 16) / 79 = 48944, 30 * 48944 >> 16 = 22;
    // its right crossing 99 * 65536 + 99540 >> 16 = 100. n = 150, du = 43690, dv = (1 << 16) / 150
    // = 436; the cut of 49 gives u = 43690 * 49 >> 16 = 32, v = 22 * 65536 + 436 * 49 -> row 22.
    EXPECT_EQ(Hex(At(*clipped, 0, 0)), Hex(CoordPixel(32, 22)));
}

// Mirrored by its sources: u from 99 down to 0 over 100 pixels. Wide rule:
// du = ((0 - 99 + 1) << 16) / 100 = -64225, so pixel x samples (99 * 65536 - 64225 x) >> 16.
// Mirrored by its corners (corner 0 on the right) the spans, and so the picture, are the same.
TEST_P(QuadRaster, MirroredQuadDrawsMirrored)
{
    auto src = CoordImage(100, 10);
    auto bySource = Blank(100, 10);
    auto byCorner = Blank(100, 10);
    const DIBVERTEX mirroredSource = Box(0, 0, 99, 9, 99, 0, 0, 9);
    const DIBVERTEX mirroredCorners = Quad({99, 0, 0, 0, 0, 9, 99, 9}, {0, 0, 99, 0, 99, 9, 0, 9});
    src->StretchBltCopy(bySource.get(), &mirroredSource, false);
    src->StretchBltCopy(byCorner.get(), &mirroredCorners, false);
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            ASSERT_EQ(ColOf(At(*bySource, x, y)), (99 * 65536 - 64225 * x) >> 16) << "x=" << x;
            ASSERT_EQ(RowOf(At(*bySource, x, y)), y);
        }
    }
    EXPECT_EQ(FirstDifference(*byCorner, PixelsOf(*bySource)), "");
    // Upside down: v from 9 to 0 over 10 rows, wide per row (0 + 1 << 16) / 100 = 655.
    auto flipped = Blank(100, 10);
    const DIBVERTEX upsideDown = Box(0, 0, 99, 9, 0, 9, 99, 0);
    src->StretchBltCopy(flipped.get(), &upsideDown, false);
    for (int32_t y = 0; y < 10; ++y) {
        EXPECT_EQ(RowOf(At(*flipped, 0, y)), 9 - y);
        EXPECT_EQ(ColOf(At(*flipped, 99, y)), 99);
    }
}

// All four corners on row 5: only horizontal edges cross it, and they give the span 10..20.
// n = 11, du = (10 + 1 << 16) / 11 = 65536: texels 0..10 of source row 3.
TEST_P(QuadRaster, RowCrossedOnlyByHorizontalEdgesGetsItsSpan)
{
    auto src = CoordImage(16, 8);
    auto dst = Blank(32, 10);
    const DIBVERTEX flat = Quad({10, 5, 20, 5, 20, 5, 10, 5}, {0, 3, 10, 3, 10, 3, 0, 3});
    src->StretchBltCopy(dst.get(), &flat, false);
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            const bool inside = y == 5 && x >= 10 && x <= 20;
            ASSERT_EQ(Hex(At(*dst, x, y)), Hex(inside ? CoordPixel(x - 10, 3) : kUntouched)) << x << "," << y;
        }
    }
}

// ---- smoothing ----

// A 2 x 2 source on 8 x 8. Across a row u = x * (2 << 16) / 8 = 16384 x, so fu = 64 x and from
// x = 4 on the column is 1, the last one. Down the side edges v steps (1 << 16) / 7 = 9362 a row,
// whose integer part stays 0 down to row 6; across such a row the wide rule still spreads v over
// one texel, v = x * (1 << 16) / 8 = 8192 x, fv = 32 x. Row 7 takes v = 1 from the bottom edge:
// the last row, nearest texels although fu is not 0.
TEST_P(QuadRaster, SmoothingSkipsTheLastColumnAndRow)
{
    const uint32_t p[2][2] = {{0xFF0000C8u, 0x80C80000u}, {0x4000C800u, 0xFF102030u}};
    auto src = MakeImage(2, 2, [&p](int32_t x, int32_t y) { return p[y][x]; });
    auto dst = Blank(8, 8);
    const DIBVERTEX q = Box(0, 0, 7, 7, 0, 0, 1, 1);
    src->StretchBltCopy(dst.get(), &q, true);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            uint32_t want;
            if (y == 7) {
                want = p[1][x / 4];
            } else if (x >= 4) {
                want = p[0][1];
            } else {
                const uint32_t fu = 64 * x;
                const uint32_t fv = 32 * x;
                want = 0;
                for (int sh = 0; sh < 32; sh += 8) {
                    const auto c = [&](int r, int cc) { return (p[r][cc] >> sh) & 0xFF; };
                    const uint32_t sum = (255 - fu) * (255 - fv) * c(0, 0) + fu * (255 - fv) * c(0, 1) +
                                         (255 - fu) * fv * c(1, 0) + fu * fv * c(1, 1);
                    want |= (sum >> 16) << sh;
                }
            }
            ASSERT_EQ(Hex(At(*dst, x, y)), Hex(want)) << "x=" << x << " y=" << y;
        }
    }
}

// The weights sum to 255 * 255 and the sum is shifted by 16: a uniform 255 comes out as 253.
TEST_P(QuadRaster, SmoothedUniformWhiteIs253)
{
    auto src = MakeImage(4, 4, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    auto dst = Blank(9, 9);
    const DIBVERTEX q = Box(0, 0, 8, 8, 0, 0, 3, 3);
    src->StretchBltCopy(dst.get(), &q, true);
    EXPECT_EQ(Hex(At(*dst, 0, 0)), Hex(0xFDFDFDFDu));
    EXPECT_EQ(Hex(At(*dst, 8, 8)), Hex(0xFFFFFFFFu));  // last column and row: nearest
}

// ---- the per-operation steps ----

// Two texels, opaque white and red at alpha 128, stretched 2 -> 4 across opaque blue: the wide
// rule gives each twice. Values of the per-pixel blend (not the rectangle rule).
TEST_P(QuadRaster, StretchBltBlendUsesThePerPixelBlend)
{
    auto src = MakeImage(2, 1, [](int32_t x, int32_t) { return x == 0 ? 0xFFFFFFFFu : 0x80FF0000u; });
    auto dst = MakeImage(4, 1, [](int32_t, int32_t) { return 0xFF0000FFu; });
    const DIBVERTEX q = Box(0, 0, 3, 0, 0, 0, 1, 0);
    src->StretchBltBlend(dst.get(), &q, false);
    // White onto blue: MMX m = 254, k = 254: B (255 + 254 * 254) >> 8 = 253, R, G 252, A 253;
    // plain: white, alpha 255. Red 128 onto blue: MMX R 126, B 127, A 190; plain R 128, B 127, A 255.
    const uint32_t white = Plain() ? 0xFFFFFFFFu : 0xFDFCFCFDu;
    const uint32_t red = Plain() ? 0xFF80007Fu : 0xBE7E007Fu;
    EXPECT_EQ(Hex(At(*dst, 0, 0)), Hex(white));
    EXPECT_EQ(Hex(At(*dst, 1, 0)), Hex(white));
    EXPECT_EQ(Hex(At(*dst, 2, 0)), Hex(red));
    EXPECT_EQ(Hex(At(*dst, 3, 0)), Hex(red));
}

// Fast: the texel modulated by the colour's R, G, B, written whatever its alpha. Colour
// 0x00804020 on texel 0x40FF80FF: R 255 * 128 / 255 = 128, G 128 * 64 / 255 = 32,
// B 255 * 32 / 255 = 32, alpha 0x40 kept.
TEST_P(QuadRaster, StretchBltFastModulatesEveryPixel)
{
    auto src = MakeImage(2, 1, [](int32_t x, int32_t) { return x == 0 ? 0x40FF80FFu : 0x00FFFFFFu; });
    auto dst = Blank(5, 1);
    const DIBVERTEX q = Box(0, 0, 4, 0, 0, 0, 1, 0, 0x00804020u);
    src->StretchBltFast(dst.get(), &q, false);
    // Narrow: du = (1 << 16) / 5 = 13107; pixels 0..4 sample columns 0, 0, 0, 0, 0 (4 * 13107 < 65536).
    for (int32_t x = 0; x < 5; ++x) {
        EXPECT_EQ(Hex(At(*dst, x, 0)), Hex(0x40802020u));
    }
    const DIBVERTEX black = Box(0, 0, 4, 0, 0, 0, 1, 0, 0x80000000u);
    src->StretchBltFast(dst.get(), &black, false);
    EXPECT_EQ(Hex(At(*dst, 2, 0)), Hex(0xFF000000u));
}

// The additive blend goes through the virtual table: a derived image's rule is the one that runs.
class MarkingImage : public CDIBImage {
public:
    void AddBlendPixel(uint32_t* d, const uint32_t* s, uint32_t color) override
    {
        *d = (*s & 0xFFFFu) | (color << 16);
        ++calls;
    }
    int calls = 0;
};

TEST_P(QuadRaster, StretchBltAddBlendCallsTheVirtualRule)
{
    MarkingImage src;
    ASSERT_TRUE(src.Create(4, 4));
    for (int32_t i = 0; i < 16; ++i) {
        src.GetPixels()[i] = CoordPixel(i % 4, i / 4);
    }
    auto dst = Blank(8, 8);
    const DIBVERTEX q = Box(0, 0, 7, 7, 0, 0, 3, 3, 0x00001234u);
    src.StretchBltAddBlend(dst.get(), &q);
    EXPECT_EQ(src.calls, 64);
    // Narrow: du = (3 << 16) / 8 = 24576; pixel 7 samples column (7 * 24576) >> 16 = 2.
    EXPECT_EQ(Hex(At(*dst, 7, 7)), Hex(0x12340000u | (CoordPixel(2, 2) & 0xFFFFu)));
}

// The remaining steps, each against the per-pixel rule it names, along the narrow walk.
TEST_P(QuadRaster, NarrowBlendsApplyTheirRuleAlongTheWalk)
{
    auto src = RandomImage(13, 11, 3);
    auto dstInit = RandomImage(40, 30, 4);
    const DIBVERTEX q = Quad({3, 1, 36, 6, 30, 27, 1, 22}, {0, 0, 12, 0, 12, 10, 0, 10}, 0xC0A0FF30u);
    struct Op {
        const char* name;
        void (CDIBImage::*draw)(CDIBImage*, const DIBVERTEX*);
        std::function<uint32_t(uint32_t, uint32_t, uint32_t)> rule;
    };
    const bool plain = Plain();
    const Op ops[] = {
        {"xor", &CDIBImage::StretchBltXorBlend,
         [plain](uint32_t d, uint32_t s, uint32_t c) {
             return plain ? blend::XorBlendPlain(d, s, c) : blend::XorBlendMMX(d, s, c);
         }},
        {"one", &CDIBImage::StretchBltOneBlend, blend::OneBlend},
        {"gray", &CDIBImage::StretchBltGrayBlend, blend::GrayBlend},
        {"add", &CDIBImage::StretchBltAddBlend, blend::AddBlend},
    };
    for (const Op& op : ops) {
        auto dst = RandomImage(40, 30, 4);
        std::vector<uint32_t> want = PixelsOf(*dstInit);
        for (const RefSample& s : ReferenceSamples(q, 40, 30, false)) {
            uint32_t& d = want[s.y * 40 + s.x];
            d = op.rule(d, RefTexelAt(*src, s.u, s.v, false), q.color);
        }
        ((*src).*op.draw)(dst.get(), &q);
        EXPECT_EQ(FirstDifference(*dst, want), "") << op.name;
    }
}

// ---- the shadowed blend ----

TEST_P(QuadRaster, ShadowWithoutShadesIsTheBlend)
{
    auto src = RandomImage(20, 20, 5);
    auto shadow = RandomImage(50, 50, 6);
    auto plainBlend = RandomImage(50, 50, 6);
    const DIBVERTEX q = Quad({4, 2, 45, 9, 40, 47, 2, 30}, {0, 0, 19, 0, 19, 19, 0, 19}, 0xC0FFE0A0u);
    for (bool smooth : {false, true}) {
        src->StretchBltBlendShadow(shadow.get(), &q, smooth);
        src->StretchBltBlend(plainBlend.get(), &q, smooth);
        EXPECT_EQ(FirstDifference(*shadow, PixelsOf(*plainBlend)), "");
    }
}

// Shade 255 everywhere: the colour becomes black with its alpha. Opaque white texel onto opaque
// grey: MMX m = (0, 0, 0, 254), k = 254: colour 0, alpha (255 + 254 * 254) >> 8 = 253; plain
// k = 255: black, alpha 255.
TEST_P(QuadRaster, FullShadeBlendsBlack)
{
    auto src = MakeImage(3, 3, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    auto dst = MakeImage(8, 8, [](int32_t, int32_t) { return 0xFF808080u; });
    const DIBVERTEX q = Quad({0, 0, 7, 0, 7, 7, 0, 7}, {0, 0, 2, 0, 2, 2, 0, 2}, kNone, {255, 300, 255, 255});
    src->StretchBltBlendShadow(dst.get(), &q, false);
    const uint32_t want = Plain() ? 0xFF000000u : 0xFD000000u;
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            ASSERT_EQ(Hex(At(*dst, x, y)), Hex(want)) << x << "," << y;
        }
    }
}

// Shades 0 on the left corners and 255 on the right, 256 pixels wide: q runs from 255 with the
// narrow step ((0 - 255) << 16) / 256 = -65280, and pixel x blends with R, G, B = 255 * (q >> 16) >> 8.
TEST_P(QuadRaster, ShadeRunsAcrossTheRow)
{
    auto src = MakeImage(2, 2, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    auto dst = MakeImage(256, 3, [](int32_t, int32_t) { return 0xFF000000u; });
    const DIBVERTEX q = Quad({0, 0, 255, 0, 255, 2, 0, 2}, {0, 0, 1, 0, 1, 1, 0, 1}, kNone, {0, 255, 255, 0});
    src->StretchBltBlendShadow(dst.get(), &q, false);
    for (int32_t x = 0; x < 256; ++x) {
        const uint32_t qi = static_cast<uint32_t>((255 * 65536 - 65280 * x) >> 16);
        const uint32_t c = (255 * qi) >> 8;
        const uint32_t color = 0xFF000000u | (c << 16) | (c << 8) | c;
        uint32_t want = 0xFF000000u;
        const uint32_t s = 0xFFFFFFFFu;
        want = Plain() ? blend::BlendPlain(want, s, color) : blend::BlendMMX(want, s, color);
        ASSERT_EQ(Hex(At(*dst, x, 1)), Hex(want)) << "x=" << x;
    }
}

// Through the 1:1 shortcut the colour is shaded by corner 0 alone, so shade 0 still drops
// every colour channel by one step: BltBlend with 0xFFFEFEFE.
TEST_P(QuadRaster, UnscaledShadowBlendsWithCornerZerosShade)
{
    auto src = RandomImage(10, 10, 7);
    auto viaQuad = RandomImage(16, 16, 8);
    auto viaRect = RandomImage(16, 16, 8);
    DIBVERTEX q;
    src->SetVertex(&q, 3, 2, 0, 0, 10, 10, kNone);
    q.pos[1].z = 200;
    q.pos[2].z = 255;
    src->StretchBltBlendShadow(viaQuad.get(), &q, false);
    src->BltBlend(viaRect.get(), 3, 2, 0, 0, 10, 10, 0xFFFEFEFEu);
    EXPECT_EQ(FirstDifference(*viaQuad, PixelsOf(*viaRect)), "");
}

// ---- fills ----

TEST_P(QuadRaster, StretchFillBoxFillsTheSpans)
{
    pixelcheck::SplitMix64 rng(9);
    for (int c = 0; c < 40; ++c) {
        auto dst = Blank(60, 50);
        DIBVERTEX q{};
        for (auto& p : q.pos) {
            p.x = static_cast<int16_t>(static_cast<int>(rng.Next() % 100) - 20);
            p.y = static_cast<int16_t>(static_cast<int>(rng.Next() % 80) - 15);
        }
        q.color = static_cast<uint32_t>(rng.Next());
        std::vector<uint32_t> want = PixelsOf(*dst);
        for (const RefSample& s : ReferenceSamples(q, 60, 50, true)) {
            want[s.y * 60 + s.x] = q.color;
        }
        dst->StretchFillBox(&q);
        ASSERT_EQ(FirstDifference(*dst, want), "") << "case " << c;
    }
}

// ---- random quads against the reference ----

DIBVERTEX RandomQuad(pixelcheck::SplitMix64& rng, int32_t dw, int32_t dh, int32_t sw, int32_t sh, bool outside)
{
    DIBVERTEX q{};
    const int32_t cx = static_cast<int32_t>(rng.Next() % dw);
    const int32_t cy = static_cast<int32_t>(rng.Next() % dh);
    for (auto& p : q.pos) {
        p.x = static_cast<int16_t>(cx + static_cast<int>(rng.Next() % (2 * dw)) - dw);
        p.y = static_cast<int16_t>(cy + static_cast<int>(rng.Next() % (2 * dh)) - dh);
        p.z = static_cast<int16_t>(static_cast<int>(rng.Next() % 400) - 70);
    }
    for (auto& t : q.tex) {
        const int32_t slack = outside ? 40 : 0;
        t.u = static_cast<int16_t>(static_cast<int>(rng.Next() % (sw + 2 * slack)) - slack);
        t.v = static_cast<int16_t>(static_cast<int>(rng.Next() % (sh + 2 * slack)) - slack);
    }
    q.color = rng.Next() % 4 == 0 ? kNone : static_cast<uint32_t>(rng.Next());
    return q;
}

// The copy shows the walk itself: each pixel must hold the reference's texel, nearest or smoothed.
// Sources partly outside the image read clamped texels.
TEST_P(QuadRaster, RandomQuadsMatchTheReference)
{
    pixelcheck::SplitMix64 rng(10);
    auto src = RandomImage(37, 29, 11);
    for (int c = 0; c < 300; ++c) {
        const bool smooth = c % 2 == 1;
        const DIBVERTEX q = RandomQuad(rng, 90, 70, 37, 29, c % 3 == 0);
        auto dst = Blank(90, 70);
        std::vector<uint32_t> want = PixelsOf(*dst);
        for (const RefSample& s : ReferenceSamples(q, 90, 70, true)) {
            want[s.y * 90 + s.x] = RefTexelAt(*src, s.u, s.v, smooth);
        }
        src->StretchBltCopy(dst.get(), &q, smooth);
        ASSERT_EQ(FirstDifference(*dst, want), "") << "case " << c;
    }
}

// Every SIMD level gives the scalar loops' bytes, for every operation, with and without smoothing.
TEST_P(QuadRaster, SimdLevelsMatchTheScalarLoops)
{
    if (GetParam().simd == SimdLevel::kScalar) {
        GTEST_SKIP() << "the scalar loops are the reference";
    }
    using Smoothed = void (CDIBImage::*)(CDIBImage*, const DIBVERTEX*, bool);
    using Unsmoothed = void (CDIBImage::*)(CDIBImage*, const DIBVERTEX*);
    const Smoothed smoothed[] = {&CDIBImage::StretchBltCopy, &CDIBImage::StretchBltBlend,
                                 &CDIBImage::StretchBltBlendShadow, &CDIBImage::StretchBltFast};
    const Unsmoothed unsmoothed[] = {&CDIBImage::StretchBltAddBlend, &CDIBImage::StretchBltXorBlend,
                                     &CDIBImage::StretchBltOneBlend, &CDIBImage::StretchBltGrayBlend};
    pixelcheck::SplitMix64 rng(12);
    auto src = RandomImage(301, 97, 13);
    const auto base = PixelsOf(*RandomImage(340, 120, 14));
    const auto fresh = [&base]() {
        auto img = std::make_unique<CDIBImage>();
        EXPECT_TRUE(img->Create(340, 120));
        std::copy(base.begin(), base.end(), img->GetPixels());
        return img;
    };
    for (int c = 0; c < 120; ++c) {
        // Rows longer than one chunk of sampled texels, sources also outside the image.
        const DIBVERTEX q = RandomQuad(rng, 340, 120, 301, 97, c % 4 == 0);
        const auto run = [&](const std::function<void(CDIBImage*)>& draw) {
            auto fast = fresh();
            auto ref = fresh();
            draw(fast.get());
            SetPixelSimdLimit(SimdLevel::kScalar);
            draw(ref.get());
            SetPixelSimdLimit(GetParam().simd);
            return FirstDifference(*fast, PixelsOf(*ref));
        };
        const bool smooth = c % 2 == 0;
        for (Smoothed op : smoothed) {
            ASSERT_EQ(run([&](CDIBImage* d) { ((*src).*op)(d, &q, smooth); }), "") << "case " << c;
        }
        const Unsmoothed op = unsmoothed[c % 4];
        ASSERT_EQ(run([&](CDIBImage* d) { ((*src).*op)(d, &q); }), "") << "case " << c;
    }
}

// An image drawn onto itself reads, pixel by pixel, what the same row has just written.
TEST_P(QuadRaster, DrawingOntoItselfReadsWhatItHasWritten)
{
    for (bool smooth : {false, true}) {
        auto img = RandomImage(64, 40, 15);
        std::vector<uint32_t> want = PixelsOf(*img);
        const DIBVERTEX q = Quad({5, 3, 60, 8, 50, 37, 2, 30}, {40, 30, 0, 28, 3, 0, 44, 2});
        const RefPicture live{want.data(), 64, 40};
        for (const RefSample& s : ReferenceSamples(q, 64, 40, true)) {
            want[s.y * 64 + s.x] = RefTexelAt(live, s.u, s.v, smooth);
        }
        img->StretchBltCopy(img.get(), &q, smooth);
        EXPECT_EQ(FirstDifference(*img, want), "") << (smooth ? "smooth" : "nearest");
    }
}

// ---- damaged geometry ----

// 4096 rows were once the limit of the span table: the table now follows the destination.
TEST_P(QuadRaster, DestinationTallerThan4096Rows)
{
    auto src = CoordImage(2, 2);
    auto dst = Blank(3, 5000);
    const DIBVERTEX q = Box(0, 0, 2, 4999, 0, 0, 1, 1);
    src->StretchBltCopy(dst.get(), &q, false);
    // v steps (1 << 16) / 4999 = 13 a row down the side edges, whose crossings stay on source row
    // 0; only the bottom edge, a horizontal one, brings row 1 into the last row. Across a row
    // du = (2 << 16) / 3 = 43690: columns 0, 0, 1.
    for (int32_t y = 0; y < 5000; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            ASSERT_EQ(Hex(At(*dst, x, y)), Hex(CoordPixel(x / 2, y == 4999 ? 1 : 0))) << x << "," << y;
        }
    }
}

// Corner differences of 32768 and more: (40000 << 16) overflows 32 bits. The parallelogram's
// slanted edges step 400 pixels a row, so only row 50 (x 0..100) lies in the image; it holds
// source row 50, columns 0..100 (du = (101 << 16) / 101, dv = (1 << 16) / 101 = 648).
TEST_P(QuadRaster, CornerDifferencesBeyond16Bits)
{
    auto src = CoordImage(101, 101);
    auto dst = Blank(200, 100);
    const DIBVERTEX q = Quad({-20000, 0, -19900, 0, 20100, 100, 20000, 100}, {0, 0, 100, 0, 100, 100, 0, 100});
    src->StretchBltCopy(dst.get(), &q, false);
    for (int32_t y = 0; y < 100; ++y) {
        for (int32_t x = 0; x < 200; ++x) {
            const bool inside = y == 50 && x <= 100;
            ASSERT_EQ(Hex(At(*dst, x, y)), Hex(inside ? CoordPixel(x, 50) : kUntouched)) << x << "," << y;
        }
    }
    // A row 40001 pixels wide cut at its left at 20000: du = (100 << 16) / 40001 = 163, and the
    // cut moves u by FixMul (163, 20000 << 16) = 3260000, texel (3260000 + 163 x) >> 16.
    auto wide = CoordImage(100, 10);
    auto dst2 = Blank(200, 10);
    const DIBVERTEX span = Box(-20000, 0, 20000, 9, 0, 0, 99, 9);
    wide->StretchBltCopy(dst2.get(), &span, false);
    for (int32_t x = 0; x < 200; ++x) {
        ASSERT_EQ(ColOf(At(*dst2, x, 3)), (3260000 + 163 * x) >> 16) << "x=" << x;
        ASSERT_EQ(RowOf(At(*dst2, x, 3)), 3);
    }
}

// Negative sizes, sources far outside the image, corners at the ends of the 16-bit range, empty
// images: nothing reads or writes outside an image (the sanitizer build watches), and what is
// drawn is the reference's clamped texels.
TEST_P(QuadRaster, DamagedQuadsStayInsideTheImages)
{
    auto src = CoordImage(17, 13);
    std::vector<DIBVERTEX> quads;
    DIBVERTEX q;
    quads.push_back(*src->SetVertex(&q, 5, 5, 3, 3, -8, -6, kNone));
    quads.push_back(*src->SetVertex(&q, 5, 5, 3, 3, 0, 0, kNone));
    quads.push_back(*src->SetVertex(&q, 2, 2, 10, 8, 30, 30, kNone));  // 1:1 shape, source beyond the image
    quads.push_back(Box(0, 0, 63, 47, -30000, -30000, 30000, 30000));
    quads.push_back(Box(-32768, -32768, 32767, 32767, 0, 0, 16, 12));
    quads.push_back(Box(32767, 32767, -32768, -32768, 16, 12, 0, 0));
    quads.push_back(Quad({-32768, 0, 32767, 10, -32768, 47, 32767, 20}, {32767, -32768, -32768, 32767, 0, 0, 5, 5}));
    quads.push_back(Quad({30, -32768, 31, 32767, 32, -32768, 33, 32767}, {0, 0, 16, 0, 16, 12, 0, 12}));
    for (size_t i = 0; i < quads.size(); ++i) {
        for (bool smooth : {false, true}) {
            auto dst = Blank(64, 48);
            std::vector<uint32_t> want = PixelsOf(*dst);
            for (const RefSample& s : ReferenceSamples(quads[i], 64, 48, true)) {
                want[s.y * 64 + s.x] = RefTexelAt(*src, s.u, s.v, smooth);
            }
            src->StretchBltCopy(dst.get(), &quads[i], smooth);
            if (i != 2) {  // quad 2 takes the rectangle copy, which cuts its source off instead
                EXPECT_EQ(FirstDifference(*dst, want), "") << "quad " << i;
            }
            src->StretchBltBlend(dst.get(), &quads[i], smooth);
            src->StretchBltBlendShadow(dst.get(), &quads[i], smooth);
            src->StretchBltFast(dst.get(), &quads[i], smooth);
        }
        auto dst = Blank(64, 48);
        src->StretchBltAddBlend(dst.get(), &quads[i]);
        src->StretchBltXorBlend(dst.get(), &quads[i]);
        src->StretchBltOneBlend(dst.get(), &quads[i]);
        src->StretchBltGrayBlend(dst.get(), &quads[i]);
        dst->StretchFillBox(&quads[i]);
    }
    // Empty source or destination: nothing happens.
    CDIBImage empty;
    auto dst = Blank(8, 8);
    const DIBVERTEX any = Box(0, 0, 7, 7, 0, 0, 3, 3);
    empty.StretchBltCopy(dst.get(), &any, true);
    empty.StretchBltBlend(dst.get(), &any, false);
    src->StretchBltCopy(&empty, &any, false);
    empty.StretchFillBox(&any);
    EXPECT_EQ(FirstDifference(*dst, PixelsOf(*Blank(8, 8))), "");
}

// A quad wholly outside the image, on any side, draws nothing.
TEST_P(QuadRaster, QuadsOutsideTheImageDrawNothing)
{
    auto src = CoordImage(8, 8);
    const DIBVERTEX outside[] = {
        Box(-20, 2, -1, 9, 0, 0, 7, 7),
        Box(32, 2, 50, 9, 0, 0, 7, 7),
        Box(2, -20, 9, -1, 0, 0, 7, 7),
        Box(2, 24, 9, 40, 0, 0, 7, 7),
    };
    for (const DIBVERTEX& q : outside) {
        auto dst = Blank(32, 24);
        src->StretchBltCopy(dst.get(), &q, true);
        dst->StretchFillBox(&q);
        EXPECT_EQ(FirstDifference(*dst, PixelsOf(*Blank(32, 24))), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, QuadRaster, ::testing::ValuesIn(AvailablePaths()),
                         [](const ::testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

}  // namespace
