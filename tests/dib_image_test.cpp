// The image surface: creation, dirty region, fills, rectangle blits with their clipping and the
// damaged geometry they must survive, and the two filters.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/GameRandom.h"
#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"
#include "support/PixelCheck.h"

namespace {

using pixelcheck::Hex;

// A pixel that names its own coordinates, opaque: 0xFF000000 | y << 12 | x.
constexpr uint32_t Coord(int32_t x, int32_t y)
{
    // Twelve bits for x and twelve for y fit below the alpha byte, so coordinates must stay within
    // 0..4095. Coord(3, 2) is 0xFF002003.
    return 0xFF000000u | static_cast<uint32_t>(y) << 12 | static_cast<uint32_t>(x);
}

// The fatal assertion needs a void function and leaves only this helper, not the test that called
// it. Rows are packed without padding, so pixel (x, y) is at y * w + x.
void MakeCoordImage(CDIBImage& img, int32_t w, int32_t h)
{
    ASSERT_TRUE(img.Create(w, h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            img.GetPixels()[y * w + x] = Coord(x, y);
        }
    }
}

// No bounds check: x and y must lie inside the image.
uint32_t At(const CDIBImage& img, int32_t x, int32_t y) { return img.GetPixels()[y * img.GetWidth() + x]; }

// Tests that switch the pixel path use this fixture. TearDown also runs after a fatal assertion
// has left a test early, so a forced path cannot leak into the next test.
class DIBImagePaths : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetForcePlainPixelPath(false);
        SetPixelSimdLimit(SimdLevel::kAVX2);
    }
};

// ---- surface ----

TEST(DIBImage, CreateRefusesSizesItCannotHold)
{
    // The last rows are positive but too large: 46341 * 46341 is 2147488281, just above INT32_MAX.
    // INT32_MIN squared is 2^62, whose low 32 bits are zero, so a wrapped product would not even
    // look negative.
    const std::array<std::array<int32_t, 2>, 7> bad = {{
        {0, 5},
        {5, 0},
        {-1, 5},
        {5, -1},
        {INT32_MIN, INT32_MIN},
        {INT32_MAX, 2},
        {46341, 46341},
    }};
    // A refused Create must leave the image empty, with no pointer and no size, not half set up.
    for (const auto& s : bad) {
        CDIBImage img;
        EXPECT_FALSE(img.Create(s[0], s[1])) << s[0] << " x " << s[1];
        EXPECT_EQ(img.GetPixels(), nullptr);
        EXPECT_EQ(img.GetWidth(), 0);
        EXPECT_EQ(img.GetSize(), 0);
        img.Release();  // and an empty image releases quietly
    }
}

TEST(DIBImage, CreateMakesAZeroFilledAlignedSurfaceClippedToItself)
{
    CDIBImage img;
    ASSERT_TRUE(img.Create(37, 11));
    EXPECT_EQ(img.GetWidth(), 37);
    EXPECT_EQ(img.GetHeight(), 11);
    EXPECT_EQ(img.GetSize(), 37 * 11 * 4);
    // Aligned SSE loads and stores fault on an address that is not a multiple of 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(img.GetPixels()) % 16, 0u);
    for (int i = 0; i < 37 * 11; ++i) {
        ASSERT_EQ(img.GetPixels()[i], 0u);
    }
    // The clip box is inclusive: a width of 37 gives right = 36. Region rectangles further down
    // are exclusive on the right and bottom instead.
    const CDIBImage::ClipBox& c = img.GetClip();
    EXPECT_EQ((std::array<int32_t, 4>{c.left, c.top, c.right, c.bottom}), (std::array<int32_t, 4>{0, 0, 36, 10}));

    img.Release();
    EXPECT_EQ(img.GetPixels(), nullptr);
    // A released image can be created again with another size, here 3 * 2 * 4 = 24 bytes.
    ASSERT_TRUE(img.Create(3, 2));
    EXPECT_EQ(img.GetSize(), 24);
}

TEST(DIBImage, CopyOutGivesTheWholePixelArray)
{
    CDIBImage img;
    MakeCoordImage(img, 13, 7);
    // One extra element behind the 91 pixels acts as a guard: a copy that runs too far overwrites
    // 0xDEADBEEF.
    std::vector<uint32_t> out(13 * 7 + 1, 0xDEADBEEF);
    img.Copy(out.data());
    EXPECT_EQ(std::memcmp(out.data(), img.GetPixels(), 13 * 7 * 4), 0);
    EXPECT_EQ(out.back(), 0xDEADBEEF);
}

// ---- dirty region ----

std::vector<std::array<int32_t, 4>> RegionBoxes(CDIBImage& img)
{
    // GetRegionData returns a snapshot, so it has to be refreshed before reading. A missing
    // snapshot comes back as an empty list, so a test that must tell null from empty asks the
    // image directly.
    img.UpdateRegionData();
    std::vector<std::array<int32_t, 4>> out;
    const platform::RegionData* data = img.GetRegionData();
    if (data != nullptr) {
        for (const platform::Rect& r : data->rects) {
            out.push_back({r.left, r.top, r.right, r.bottom});
        }
    }
    return out;
}

TEST(DIBImage, RegionOperationsWaitForCreateRGN)
{
    CDIBImage img;
    ASSERT_TRUE(img.Create(8, 8));
    EXPECT_EQ(img.GetRGN(), nullptr);
    // With no region object yet, these calls must neither crash nor create one as a side effect.
    img.FullRGN();
    const platform::Rect r{1, 1, 3, 3};
    img.AddRGN(&r);
    img.UpdateRegionData();
    EXPECT_EQ(img.GetRegionData(), nullptr);

    ASSERT_TRUE(img.CreateRGN());
    ASSERT_NE(img.GetRGN(), nullptr);
    EXPECT_TRUE(img.GetRGN()->IsEmpty());
    EXPECT_EQ(img.GetRegionData(), nullptr) << "no snapshot before the first UpdateRegionData";
}

TEST(DIBImage, FullRegionCoversTheLastRowAndColumnAndClearLeavesOnlyWhatIsOutside)
{
    CDIBImage img;
    ASSERT_TRUE(img.Create(20, 10));
    ASSERT_TRUE(img.CreateRGN());
    img.FullRGN();
    // Right and bottom are exclusive, so 20 and 10 take in column 19 and row 9.
    EXPECT_EQ(RegionBoxes(img), (std::vector<std::array<int32_t, 4>>{{0, 0, 20, 10}}));
    EXPECT_EQ(img.GetRegionData()->bounds.right, 20);

    // This rectangle sticks out on the left, right and bottom. Clearing subtracts 0..20 x 0..10
    // from it, which leaves a piece on each side in rows 8 and 9, and the full width from row 10
    // to row 13.
    const platform::Rect outside{-5, 8, 25, 14};
    img.AddRGN(&outside);
    img.ClearRGN();
    EXPECT_EQ(RegionBoxes(img),
              (std::vector<std::array<int32_t, 4>>{{-5, 8, 0, 10}, {20, 8, 25, 10}, {-5, 10, 25, 14}}));
}

TEST(DIBImage, QuadRegionIsTheUnclampedBoundingBoxOfItsCorners)
{
    CDIBImage img;
    ASSERT_TRUE(img.Create(20, 10));
    ASSERT_TRUE(img.CreateRGN());
    DIBVERTEX q{};
    // The corners span x -4..30 and y -1..12. They count as covered pixels, so the exclusive edges
    // become 31 and 13, and nothing is cut to the 20 x 10 image.
    q.pos[0] = {-4, 2, 0};
    q.pos[1] = {30, -1, 0};
    q.pos[2] = {25, 12, 0};
    q.pos[3] = {0, 7, 0};
    img.AddRGN(&q);
    EXPECT_EQ(RegionBoxes(img), (std::vector<std::array<int32_t, 4>>{{-4, -1, 31, 13}}));

    // Merging another image's region; the snapshot is replaced on every update.
    CDIBImage other;
    ASSERT_TRUE(other.Create(4, 4));
    ASSERT_TRUE(other.CreateRGN());
    const platform::Rect r{40, 0, 42, 1};
    other.AddRGN(&r);
    // The merged rectangle covers only row 0, so the large box is split into bands above, at and
    // below that row. Boxes are listed by top, then by left.
    img.MergeRGN(other.GetRGN());
    EXPECT_EQ(RegionBoxes(img),
              (std::vector<std::array<int32_t, 4>>{{-4, -1, 31, 0}, {-4, 0, 31, 1}, {40, 0, 42, 1}, {-4, 1, 31, 13}}));
}

// ---- fills ----

TEST_F(DIBImagePaths, FillFullSetsEveryPixelOnBothPaths)
{
    // false leaves the choice of path to the library, true forces the plain one. Both must also
    // fill the three pixels left over after three blocks of 16.
    for (bool plain : {false, true}) {
        SetForcePlainPixelPath(plain);
        CDIBImage img;
        ASSERT_TRUE(img.Create(17, 3));  // 51 pixels: not a multiple of 16
        img.FillFull(0x12345678);
        for (int i = 0; i < 51; ++i) {
            ASSERT_EQ(img.GetPixels()[i], 0x12345678u) << i;
        }
    }
}

struct FillCase {
    const char* what;
    int32_t x, y, w, h;
    std::array<int32_t, 4> filled;  // inclusive x0, y0, x1, y1; x1 < x0 for none
};

// Clipping by example: x = -3 with width 6 covers columns -3..2, so 0..2 remain. In the huge cases
// x + w can exceed 32 bits, as in 7 + INT32_MAX. INT32_MIN + INT32_MAX is -1, so that rectangle
// ends before column 0.
TEST(DIBImage, FillBoxFillsOnlyTheClippedRectangle)
{
    const std::vector<FillCase> cases = {
        {"inside", 2, 1, 3, 2, {2, 1, 4, 2}},
        {"left of and above the image", -3, -2, 6, 5, {0, 0, 2, 2}},
        {"past the right and bottom", 8, 6, 100, 100, {8, 6, 9, 7}},
        {"negative size", 5, 5, -2, 3, {0, 0, -1, -1}},
        {"zero height", 5, 5, 2, 0, {0, 0, -1, -1}},
        {"wholly right", 10, 0, 5, 5, {0, 0, -1, -1}},
        {"huge origin", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, {0, 0, -1, -1}},
        {"huge negative origin, huge size", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, {0, 0, -1, -1}},
        {"huge size from inside", 7, 5, INT32_MAX, INT32_MAX, {7, 5, 9, 7}},
    };
    for (const FillCase& c : cases) {
        CDIBImage img;
        ASSERT_TRUE(img.Create(10, 8));
        img.FillBox(0xFFABCDEF, c.x, c.y, c.w, c.h);
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                // For the cases that fill nothing x1 is -1, so this is false for every pixel and
                // the whole image must still be zero.
                const bool in = x >= c.filled[0] && x <= c.filled[2] && y >= c.filled[1] && y <= c.filled[3];
                ASSERT_EQ(At(img, x, y), in ? 0xFFABCDEFu : 0u) << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(DIBImage, FillAlphaTakesTheLowByteAndKeepsTheColour)
{
    CDIBImage img;
    MakeCoordImage(img, 9, 4);
    // Only 0xFF of 0x1FF counts. The picture is already opaque, so it must come out unchanged,
    // with no spill of the ninth bit into the colour.
    img.FillAlpha(0x1FF);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            ASSERT_EQ(At(img, x, y), Coord(x, y));
        }
    }
    // The low byte of 0x130 is 0x30, which replaces the alpha while the lower 24 bits stay.
    img.FillAlpha(0x130);
    EXPECT_EQ(At(img, 3, 2), (Coord(3, 2) & 0x00FFFFFFu) | 0x30000000u);
}

// ---- rectangle blits ----

TEST(DIBImage, CopyCutOnTheLeftMovesTheSource)
{
    CDIBImage src, dst;
    MakeCoordImage(src, 60, 30);
    ASSERT_TRUE(dst.Create(50, 25));
    // Ten columns fall off the left edge, so destination column 0 must show source column 10. Of
    // the 50 columns 40 remain, 0..39, and rows 20 to 24 are not touched.
    src.Copy(&dst, -10, 0, 0, 0, 50, 20);
    for (int32_t y = 0; y < 25; ++y) {
        for (int32_t x = 0; x < 50; ++x) {
            const uint32_t want = (x <= 39 && y <= 19) ? Coord(x + 10, y) : 0u;
            ASSERT_EQ(Hex(At(dst, x, y)), Hex(want)) << x << "," << y;
        }
    }
}

TEST(DIBImage, CopyWithinOneImageShiftsRows)
{
    CDIBImage img;
    MakeCoordImage(img, 16, 4);
    // Copying left to right in place would read pixels it had just written and smear column 0 over
    // the row. Column 0 itself is outside the destination and keeps its value.
    img.Copy(&img, 1, 0, 0, 0, 15, 4);  // overlapping blocks: a plain block copy may not see them
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(At(img, 0, y), Coord(0, y));
        for (int32_t x = 1; x < 16; ++x) {
            ASSERT_EQ(At(img, x, y), Coord(x - 1, y));
        }
    }
}

// The rectangle forms take the position from corner 0 and the size from the texture coordinates:
// u1 and v3 are the last source column and row, inclusive, so the width is u1 - u0 + 1 and the
// height v3 - v0 + 1.
DIBVERTEX Quad(int16_t x, int16_t y, int16_t u0, int16_t v0, int16_t u1, int16_t v3, uint32_t col)
{
    DIBVERTEX q{};
    q.pos[0] = {x, y, 0};
    // Corners 1 to 3 and sources 2 of a 4x scaled rectangle: the rectangle forms must ignore them.
    q.pos[1] = {static_cast<int16_t>(x + 100), y, 0};
    q.pos[2] = {static_cast<int16_t>(x + 100), static_cast<int16_t>(y + 100), 77};
    q.pos[3] = {x, static_cast<int16_t>(y + 100), 0};
    q.tex[0] = {u0, v0};
    q.tex[1] = {u1, v0};
    q.tex[2] = {99, 99};
    q.tex[3] = {u0, v3};
    q.color = col;
    return q;
}

TEST_F(DIBImagePaths, QuadFormsCopyTheTopLeftSourceRectangleUnscaled)
{
    CDIBImage src;
    MakeCoordImage(src, 20, 20);
    const DIBVERTEX q = Quad(3, 2, 5, 6, 8, 10, 0xFFFFFFFF);  // 4 x 5 from (5, 6) to (3, 2)
    // The plain rules with no modulation write opaque texels unchanged, so all three forms must
    // give the same picture.
    SetForcePlainPixelPath(true);
    // The forced path stays on for all three forms, and the fixture switches it off afterwards.
    for (int form = 0; form < 3; ++form) {
        CDIBImage dst;
        ASSERT_TRUE(dst.Create(30, 30));
        if (form == 0) {
            src.Copy(&dst, &q);
        } else if (form == 1) {
            src.BltBlend(&dst, &q);
        } else {
            src.BltFast(&dst, &q);
        }
        for (int32_t y = 0; y < 30; ++y) {
            for (int32_t x = 0; x < 30; ++x) {
                // The width is 8 - 5 + 1 = 4 and the height 10 - 6 + 1 = 5, so columns 3..6 and
                // rows 2..6 are written. The last one, (6, 6), shows source (8, 10).
                const bool in = x >= 3 && x < 7 && y >= 2 && y < 7;
                const uint32_t want = in ? Coord(x - 3 + 5, y - 2 + 6) : 0u;
                ASSERT_EQ(Hex(At(dst, x, y)), Hex(want)) << "form " << form << " at " << x << "," << y;
            }
        }
    }
}

// The operations of a rectangle blit, each run over every pixel of a malformed geometry.
enum class Blit { kCopy, kBlend, kFast };

// Lets one table of geometries drive all three operations. The blending ones also take a
// modulation colour; white leaves the texel as it is, while Copy has no such argument.
void RunBlit(Blit op, CDIBImage& src, CDIBImage& dst, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w,
             int32_t h)
{
    switch (op) {
    case Blit::kCopy:
        src.Copy(&dst, dx, dy, sx, sy, w, h);
        break;
    case Blit::kBlend:
        src.BltBlend(&dst, dx, dy, sx, sy, w, h, 0xFFFFFFFF);
        break;
    case Blit::kFast:
        src.BltFast(&dst, dx, dy, sx, sy, w, h, 0xFFFFFFFF);
        break;
    }
}

// The values go to the blit as they are, negative or huge, without any adjustment by the test.
struct Geometry {
    const char* what;
    int32_t dx, dy, sx, sy, w, h;
};

// A destination pixel is written exactly when it is inside the destination, inside the requested
// rectangle, and its source pixel is inside the source image; it then shows that source pixel.
TEST_F(DIBImagePaths, MalformedRectanglesTouchOnlyWhatLiesInsideBothImages)
{
    // In 'source left of and above the image', four columns and three rows of the source are
    // missing, so drawing starts at (1 + 4, 1 + 3) = (5, 4). In the last case destination column x
    // shows source column x - 1, so column 0 stays empty and 1..9 are drawn.
    const std::vector<Geometry> cases = {
        {"negative width", 2, 2, 0, 0, -5, 4},
        {"negative height", 2, 2, 0, 0, 5, -4},
        {"zero width", 2, 2, 0, 0, 0, 4},
        {"mirrored quad size", 5, 5, 4, 4, -3, -3},
        {"source left of and above the image", 1, 1, -4, -3, 8, 7},
        {"source right of and below the image", 0, 0, 9, 10, 8, 8},
        {"source wholly outside", 0, 0, 50, 50, 8, 8},
        {"source far negative", 0, 0, INT32_MIN, INT32_MIN, 8, 8},
        {"huge size", 0, 0, 0, 0, INT32_MAX, INT32_MAX},
        {"huge destination", INT32_MAX, INT32_MAX, 0, 0, INT32_MAX, INT32_MAX},
        {"huge negative destination", INT32_MIN, INT32_MIN, 0, 0, INT32_MAX, INT32_MAX},
        {"huge source with huge size", -3, -3, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {"destination cut and source cut", -2, -1, -3, 5, 12, 12},
    };
    // Four different sizes, so that a width taken for a height, or the source's for the
    // destination's, changes the result.
    constexpr int32_t kSw = 12, kSh = 14, kDw = 10, kDh = 9;
    for (Blit op : {Blit::kCopy, Blit::kBlend, Blit::kFast}) {
        for (const Geometry& g : cases) {
            CDIBImage src, dst;
            MakeCoordImage(src, kSw, kSh);
            ASSERT_TRUE(dst.Create(kDw, kDh));
            SetForcePlainPixelPath(true);  // plain rules with no modulation write opaque texels exactly
            RunBlit(op, src, dst, g.dx, g.dy, g.sx, g.sy, g.w, g.h);
            SetForcePlainPixelPath(false);
            for (int32_t y = 0; y < kDh; ++y) {
                for (int32_t x = 0; x < kDw; ++x) {
                    // The model works backwards from each destination pixel to its source. The sum
                    // is 64-bit from its first term, because INT32_MAX + x or x - INT32_MIN would
                    // overflow in 32 bits.
                    const int64_t sx = int64_t{g.sx} + x - g.dx;
                    const int64_t sy = int64_t{g.sy} + y - g.dy;
                    // A zero or negative size needs no case of its own: no offset is both at least
                    // 0 and below it.
                    const bool inRect = x - int64_t{g.dx} >= 0 && x - int64_t{g.dx} < g.w && y - int64_t{g.dy} >= 0 &&
                                        y - int64_t{g.dy} < g.h;
                    const bool inSrc = sx >= 0 && sx < kSw && sy >= 0 && sy < kSh;
                    const uint32_t want = inRect && inSrc ? Coord(static_cast<int32_t>(sx), static_cast<int32_t>(sy))
                                                          : 0u;
                    ASSERT_EQ(Hex(At(dst, x, y)), Hex(want))
                        << g.what << " op " << static_cast<int>(op) << " at " << x << "," << y;
                }
            }
        }
    }
}

// A decreasing texture coordinate gives a negative size, which must count as empty rather than be
// turned round or read as a huge unsigned length.
TEST_F(DIBImagePaths, MirroredQuadFormsDrawNothing)
{
    CDIBImage src, dst;
    MakeCoordImage(src, 20, 20);
    ASSERT_TRUE(dst.Create(20, 20));
    // The width comes to 4 - 10 + 1 = -5.
    const DIBVERTEX mirrored = Quad(2, 2, 10, 3, 4, 9, 0xFFFFFFFF);  // u decreasing
    const DIBVERTEX flipped = Quad(2, 2, 3, 10, 9, 4, 0xFFFFFFFF);   // v decreasing
    for (const DIBVERTEX& q : {mirrored, flipped}) {
        src.Copy(&dst, &q);
        src.BltBlend(&dst, &q);
        src.BltFast(&dst, &q);
    }
    // All 20 x 20 pixels must still hold the zeros from Create, after six blits into the same
    // destination.
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(dst.GetPixels()[i], 0u);
    }
}

// The image without a Create call stands once as the source and once as the destination, then goes
// through the fills and filters. Each call has to return without touching pixel memory.
TEST(DIBImage, BlitsBetweenEmptyImagesDoNothing)
{
    CDIBImage empty, img;
    MakeCoordImage(img, 4, 4);
    empty.Copy(&img, 0, 0, 0, 0, 4, 4);
    empty.BltBlend(&img, 0, 0, 0, 0, 4, 4, 0xFFFFFFFF);
    img.Copy(&empty, 0, 0, 0, 0, 4, 4);
    img.BltFast(&empty, 0, 0, 0, 0, 4, 4, 0xFFFFFFFF);
    empty.FillFull(1);
    empty.FillBox(1, 0, 0, 4, 4);
    empty.Mozaiku(2, true, true);
    empty.Befog(1);
    EXPECT_EQ(At(img, 3, 3), Coord(3, 3));
}

// ---- filters ----

// The same formula as picture() in tests/support/filter_reference.py.
void MakeFilterPicture(CDIBImage& img, int32_t w, int32_t h)
{
    ASSERT_TRUE(img.Create(w, h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Each channel follows its own pattern, alpha included, so mixing up channels or axes
            // changes the checksum. Any change to these formulas makes the expected checksums of
            // both filter tests wrong.
            const uint32_t b = (x * 37 + y * 91) & 0xFF;
            const uint32_t g = ((x * 13) ^ (y * 29)) & 0xFF;
            const uint32_t r = (x * y * 7 + 5) & 0xFF;
            const uint32_t a = ((x + y) * 17) & 0xFF;
            img.GetPixels()[y * w + x] = b | g << 8 | r << 16 | a << 24;
        }
    }
}

// GetSize counts bytes, not pixels, so the checksum covers the alpha as well.
uint32_t Crc(const CDIBImage& img) { return pixelcheck::Crc32(img.GetPixels(), static_cast<size_t>(img.GetSize())); }

// Without noise the filter must draw no random numbers, so seedAfter is then still the starting
// seed, 12345.
struct MosaicCase {
    int32_t w, h, size;
    bool noise, centre;
    uint32_t crc, seedAfter;  // from filter_reference.py, generator seeded with 12345
};

TEST(DIBImage, MozaikuMatchesTheIndependentModel)
{
    const MosaicCase cases[] = {
        {8, 8, 3, true, true, 0x764D9775, 0x5399946A},  // overlapping centred cells with noise
        {11, 7, 4, false, true, 0xD54A5181, 12345},
        {11, 7, 4, true, false, 0xF2F146E5, 0x27E8D6CB},
        {5, 3, 8, false, false, 0x8D76E4B8, 12345},  // one cell larger than the image
    };
    for (const MosaicCase& c : cases) {
        CDIBImage img;
        MakeFilterPicture(img, c.w, c.h);
        // Seeding again for each case keeps its result independent of the cases before it.
        GameSrand(12345);
        img.Mozaiku(c.size, c.noise, c.centre);
        EXPECT_EQ(Hex(Crc(img)), Hex(c.crc)) << c.w << "x" << c.h << " size " << c.size;
        // The seed shows how many numbers were drawn, so a draw too many or too few is caught even
        // where the picture happens to match.
        EXPECT_EQ(Hex(GameRandSeed()), Hex(c.seedAfter)) << "three draws a cell";
    }
}

TEST(DIBImage, MozaikuEdgeCases)
{
    CDIBImage img, orig;
    MakeFilterPicture(img, 9, 5);
    MakeFilterPicture(orig, 9, 5);
    // A cell of one pixel is its own mean, so even the full filter run changes nothing.
    img.Mozaiku(1, false, false);
    EXPECT_EQ(Crc(img), Crc(orig)) << "size 1 leaves the picture";
    img.Mozaiku(0, true, true);
    img.Mozaiku(-4, true, true);
    EXPECT_EQ(Crc(img), Crc(orig)) << "sizes below 1 do nothing";

    // Larger than the image: one flat colour, the truncated means; alpha kept.
    CDIBImage flat;
    ASSERT_TRUE(flat.Create(2, 2));
    // The means are (10 + 20 + 30 + 41) / 4 = 25.25, cut to 25 = 0x19, in blue and green. Red is 0
    // throughout. The four alphas differ, to show that each pixel keeps its own.
    const uint32_t px[4] = {0x10000A0A, 0x20001414, 0x30001E1E, 0x40002929};  // B, G: 10, 20, 30, 41
    std::memcpy(flat.GetPixels(), px, sizeof px);
    // With the largest size, a cell end computed as start + size overflows 32 bits for any start
    // above 0.
    flat.Mozaiku(INT32_MAX, false, true);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Hex(flat.GetPixels()[i]), Hex((px[i] & 0xFF000000u) | 0x00001919u)) << i;
    }
}

TEST(DIBImage, BefogMatchesTheIndependentModel)
{
    struct Case {
        int32_t w, h, passes;
        uint32_t crc;
    };
    // The second case is the first picture with another pass, so it shows that passes build on
    // each other's result. The third is only two pixels wide, so both columns are at an edge.
    const Case cases[] = {
        {9, 6, 1, 0x34EE409C},
        {9, 6, 2, 0x4C0A7CCD},
        {2, 9, 1, 0x838C140F},
    };
    for (const Case& c : cases) {
        CDIBImage img;
        MakeFilterPicture(img, c.w, c.h);
        img.Befog(c.passes);
        EXPECT_EQ(Hex(Crc(img)), Hex(c.crc)) << c.w << "x" << c.h << " passes " << c.passes;
    }

    CDIBImage img, orig;
    MakeFilterPicture(img, 9, 6);
    MakeFilterPicture(orig, 9, 6);
    // No passes must leave every byte as it was.
    img.Befog(0);
    EXPECT_EQ(Crc(img), Crc(orig)) << "0 passes";
    CDIBImage one, oneOrig;
    MakeFilterPicture(one, 1, 1);
    MakeFilterPicture(oneOrig, 1, 1);
    // A single pixel has no neighbours to mix with, so it must survive any number of passes, here
    // three.
    one.Befog(3);
    EXPECT_EQ(Crc(one), Crc(oneOrig)) << "1 x 1";
}

}  // namespace
