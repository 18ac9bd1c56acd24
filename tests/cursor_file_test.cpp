#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/CursorFile.h"

namespace {

using platform::CursorImage;
using Bytes = std::vector<uint8_t>;

// PNG streams written by python3 (zlib.compress, zlib.crc32, struct.pack), one filter-0 row each.
// kPngRgba: 3x2 RGBA, rows (255,0,0,255) (0,255,0,128) (0,0,255,0) / (255,255,255,255) (0,0,0,255)
// (128,128,128,64). kPngPalette: 2x2 indexed, PLTE (10,20,30) (200,100,50) (1,2,3), tRNS 0 - 0x7f
// (entry 1 opaque), rows 1 2 / 0 1. kPngTooWide: 300x1 RGBA, all zero.
const uint8_t kPngRgba[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                            0x44, 0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00,
                            0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x1b, 0x49, 0x44, 0x41, 0x54, 0x78,
                            0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x1b, 0x40, 0x14, 0xc3, 0x7f, 0x20,
                            0x60, 0x00, 0x52, 0x0d, 0x0d, 0x0d, 0x0e, 0x00, 0x8e, 0x59, 0x0b, 0x38, 0xc5, 0x85,
                            0xe7, 0x04, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const uint8_t kPngPalette[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x03, 0x00, 0x00, 0x00, 0x45, 0x68, 0xfd, 0x16, 0x00, 0x00, 0x00,
    0x09, 0x50, 0x4c, 0x54, 0x45, 0x0a, 0x14, 0x1e, 0xc8, 0x64, 0x32, 0x01, 0x02, 0x03, 0xb8, 0x8b, 0x9f, 0x6d,
    0x00, 0x00, 0x00, 0x03, 0x74, 0x52, 0x4e, 0x53, 0x00, 0xff, 0x7f, 0xa9, 0xe8, 0x55, 0x01, 0x00, 0x00, 0x00,
    0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x64, 0x62, 0x60, 0x60, 0x04, 0x00, 0x00, 0x14, 0x00,
    0x05, 0xd6, 0xc1, 0xe0, 0x07, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const uint8_t kPngTooWide[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x01,
    0x2c, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x64, 0x38, 0x93, 0x29, 0x00, 0x00, 0x00, 0x12, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x18, 0x05, 0xa3, 0x60, 0x14, 0x8c, 0x82, 0x21, 0x02, 0x00, 0x04, 0xb1,
    0x00, 0x01, 0xc9, 0x5b, 0x35, 0x19, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void Set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A device-independent bitmap as stored in an icon directory entry. values are the pixels, top row
// first: palette indices for 1 to 8 bits, 0xAARRGGBB for 24 and 32 bits (24 drops the alpha); mask
// holds the AND bits, top row first (empty: all 0).
struct Dib {
    int width = 0;
    int height = 0;
    int bpp = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint32_t> values;
    std::vector<uint8_t> mask;
    uint32_t coloursUsed = 0;
};

Bytes Encode(const Dib& d)
{
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(d.width));
    Put32(b, static_cast<uint32_t>(d.height * 2));
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(d.bpp));
    Put32(b, 0);  // BI_RGB
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, d.coloursUsed);
    Put32(b, 0);
    for (uint32_t c : d.palette) Put32(b, c);
    const size_t xorStride = (static_cast<size_t>(d.width) * d.bpp + 31) / 32 * 4;
    const size_t andStride = (static_cast<size_t>(d.width) + 31) / 32 * 4;
    for (int fileRow = 0; fileRow < d.height; ++fileRow) {
        const int y = d.height - 1 - fileRow;
        Bytes row(xorStride, 0);
        for (int x = 0; x < d.width; ++x) {
            const uint32_t v = d.values[static_cast<size_t>(y) * d.width + x];
            if (d.bpp <= 8) {
                const int bit = x * d.bpp;
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - d.bpp - bit % 8));
            } else {
                const int n = d.bpp / 8;
                for (int i = 0; i < n; ++i) row[x * n + i] = static_cast<uint8_t>(v >> (8 * i));
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    for (int fileRow = 0; fileRow < d.height; ++fileRow) {
        const int y = d.height - 1 - fileRow;
        Bytes row(andStride, 0);
        for (int x = 0; x < d.width && !d.mask.empty(); ++x) {
            if (d.mask[static_cast<size_t>(y) * d.width + x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

struct Entry {
    int width;  // as the directory stores it (0 means 256)
    int height;
    int hotX;
    int hotY;
    Bytes image;
};

// A .cur file: directory, entries, then the images in order.
Bytes EncodeCur(const std::vector<Entry>& entries)
{
    Bytes b;
    Put16(b, 0);
    Put16(b, 2);
    Put16(b, static_cast<uint32_t>(entries.size()));
    size_t offset = 6 + 16 * entries.size();
    for (const Entry& e : entries) {
        b.push_back(static_cast<uint8_t>(e.width));
        b.push_back(static_cast<uint8_t>(e.height));
        b.push_back(0);
        b.push_back(0);
        Put16(b, static_cast<uint32_t>(e.hotX));
        Put16(b, static_cast<uint32_t>(e.hotY));
        Put32(b, static_cast<uint32_t>(e.image.size()));
        Put32(b, static_cast<uint32_t>(offset));
        offset += e.image.size();
    }
    for (const Entry& e : entries) b.insert(b.end(), e.image.begin(), e.image.end());
    return b;
}

void PutChunk(Bytes& b, const char* id, const Bytes& data)
{
    PutId(b, id);
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
}

// An .ani file: "anih", an "INFO" list, a chunk of odd size (so a padding byte follows), then the
// "fram" list with one "icon" per frame.
Bytes EncodeAni(const std::vector<Bytes>& frames)
{
    Bytes anih;
    Put32(anih, 36);
    Put32(anih, static_cast<uint32_t>(frames.size()));  // frames
    Put32(anih, static_cast<uint32_t>(frames.size()));  // steps
    for (int i = 0; i < 4; ++i) Put32(anih, 0);
    Put32(anih, 10);  // display rate
    Put32(anih, 1);   // AF_ICON
    Bytes info;
    PutId(info, "INFO");
    PutChunk(info, "INAM", Bytes{'a', 'b', 0});
    Bytes fram;
    PutId(fram, "fram");
    for (const Bytes& f : frames) PutChunk(fram, "icon", f);

    Bytes body;
    PutId(body, "ACON");
    PutChunk(body, "anih", anih);
    PutChunk(body, "LIST", info);
    PutChunk(body, "note", Bytes{1, 2, 3});
    PutChunk(body, "LIST", fram);
    Bytes b;
    PutId(b, "RIFF");
    Put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

bool Parse(const Bytes& b, CursorImage& out) { return CCursorFile::Parse(b.data(), b.size(), out); }

// 32x32, 1 bit: white where x + y is even within the 8x8 block at (4, 6), black elsewhere; the AND
// mask is set outside the 16x16 square at (2, 2), so black there is transparent.
Dib Cursor32()
{
    Dib d{32, 32, 1, {0x000000, 0xFFFFFF}, {}, {}, 0};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool white = x >= 4 && x < 12 && y >= 6 && y < 14 && (x + y) % 2 == 0;
            d.values.push_back(white ? 1 : 0);
            d.mask.push_back((x >= 2 && x < 18 && y >= 2 && y < 18) ? 0 : 1);
        }
    }
    return d;
}

uint32_t Cursor32Expected(int x, int y)
{
    if (x >= 4 && x < 12 && y >= 6 && y < 14 && (x + y) % 2 == 0) return 0xFFFFFFFF;
    if (x >= 2 && x < 18 && y >= 2 && y < 18) return 0xFF000000;
    return 0;
}

// A small picture at each depth, 5x3 so that rows need padding.
Dib Small(int bpp, const std::vector<uint32_t>& colours)
{
    Dib d{5, 3, bpp, {}, {}, {}, 0};
    if (bpp <= 8) d.palette.assign(size_t{1} << bpp, 0);
    for (int i = 0; i < 15; ++i) {
        const uint32_t c = colours[i % colours.size()];
        if (bpp <= 8) {
            const uint32_t index = static_cast<uint32_t>((i * 7 + 1) % d.palette.size());
            d.palette[index] = c & 0xFFFFFF;
            d.values.push_back(index);
        } else {
            d.values.push_back(c);
        }
    }
    return d;
}

TEST(CursorFile, Minimal32x32CurKeepsHotspotPixelsAndMaskTransparency)
{
    const Bytes file = EncodeCur({{32, 32, 5, 7, Encode(Cursor32())}});
    CursorImage img;
    ASSERT_TRUE(Parse(file, img));
    EXPECT_EQ(img.width, 32);
    EXPECT_EQ(img.height, 32);
    EXPECT_EQ(img.hotX, 5);
    EXPECT_EQ(img.hotY, 7);
    ASSERT_EQ(img.pixels.size(), 32u * 32u);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(img.pixels[y * 32 + x], Cursor32Expected(x, y)) << "at " << x << "," << y;
        }
    }
}

TEST(CursorFile, EveryBitmapDepthDecodes)
{
    const std::vector<uint32_t> colours = {0x123456, 0xFF0000, 0x00FF00, 0x0000FF, 0xABCDEF, 0x010203, 0xFFFFFF};
    for (int bpp : {1, 4, 8, 24}) {
        SCOPED_TRACE(bpp);
        // One bit holds two colours only.
        const std::vector<uint32_t> use = bpp == 1 ? std::vector<uint32_t>{0x123456, 0xABCDEF} : colours;
        const Dib d = Small(bpp, use);
        CursorImage img;
        ASSERT_TRUE(Parse(EncodeCur({{5, 3, 4, 2, Encode(d)}}), img));
        ASSERT_EQ(img.width, 5);
        ASSERT_EQ(img.height, 3);
        for (int i = 0; i < 15; ++i) EXPECT_EQ(img.pixels[i], 0xFF000000u | use[i % use.size()]) << i;
    }
}

TEST(CursorFile, MaskedNonBlackPixelShowsItsColour)
{
    // Where the AND bit is set over a colour the original system inverts the screen.
    Dib d{2, 1, 24, {}, {0x00000000, 0x00808080}, {1, 1}, 0};
    CursorImage img;
    ASSERT_TRUE(Parse(EncodeCur({{2, 1, 0, 0, Encode(d)}}), img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x00000000, 0xFF808080}));
}

TEST(CursorFile, ThirtyTwoBitsUseAlphaWhenAnyIsSetElseTheMask)
{
    // With alpha the mask (all set here) is ignored; alpha 0 loses its colour.
    Dib withAlpha{3, 1, 32, {}, {0x80102030, 0xFF405060, 0x00708090}, {1, 1, 1}, 0};
    CursorImage img;
    ASSERT_TRUE(Parse(EncodeCur({{3, 1, 1, 0, Encode(withAlpha)}}), img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x80102030, 0xFF405060, 0x00000000}));

    Dib noAlpha{3, 1, 32, {}, {0x00000000, 0x00405060, 0x00000000}, {1, 0, 0}, 0};
    ASSERT_TRUE(Parse(EncodeCur({{3, 1, 1, 0, Encode(noAlpha)}}), img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x00000000, 0xFF405060, 0xFF000000}));
}

TEST(CursorFile, TakesTheEntryClosestTo32x32)
{
    // Each entry's picture is one colour, so the colour tells which entry was taken.
    auto entry = [](int side, uint32_t colour, int hot) {
        Dib d{side, side, 24, {}, std::vector<uint32_t>(static_cast<size_t>(side) * side, colour), {}, 0};
        return Entry{side & 0xFF, side & 0xFF, hot, hot, Encode(d)};
    };
    struct Case {
        std::vector<int> sides;
        int taken;
    };
    const std::vector<Case> cases = {
        {{16, 32, 48}, 1},
        {{48, 16}, 0},   // equal distance: the first
        {{256, 64}, 1},  // 256 is stored as 0
        {{20, 64, 40}, 2},
    };
    for (const Case& c : cases) {
        std::vector<Entry> entries;
        for (size_t i = 0; i < c.sides.size(); ++i) entries.push_back(entry(c.sides[i], 0x10 + i, static_cast<int>(i)));
        CursorImage img;
        ASSERT_TRUE(Parse(EncodeCur(entries), img));
        EXPECT_EQ(img.width, c.sides[c.taken]);
        EXPECT_EQ(img.pixels[0], 0xFF000000u | (0x10 + c.taken));
        EXPECT_EQ(img.hotX, c.taken);
    }
}

TEST(CursorFile, PngImagesDecodeToBgraWithTheirAlpha)
{
    CursorImage img;
    ASSERT_TRUE(Parse(EncodeCur({{3, 2, 2, 1, Bytes(std::begin(kPngRgba), std::end(kPngRgba))}}), img));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.hotX, 2);
    EXPECT_EQ(img.hotY, 1);
    EXPECT_EQ(img.pixels,
              (std::vector<uint32_t>{0xFFFF0000, 0x8000FF00, 0x00000000, 0xFFFFFFFF, 0xFF000000, 0x40808080}));

    ASSERT_TRUE(Parse(EncodeCur({{2, 2, 0, 0, Bytes(std::begin(kPngPalette), std::end(kPngPalette))}}), img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFFC86432, 0x7F010203, 0x00000000, 0xFFC86432}));
}

TEST(CursorFile, AniTakesTheFirstFrameWithItsHotspot)
{
    Dib second{2, 2, 24, {}, {0x111111, 0x111111, 0x111111, 0x111111}, {}, 0};
    const Bytes first = EncodeCur({{32, 32, 9, 3, Encode(Cursor32())}});
    const Bytes file = EncodeAni({first, EncodeCur({{2, 2, 1, 1, Encode(second)}})});
    CursorImage img;
    ASSERT_TRUE(Parse(file, img));
    EXPECT_EQ(img.width, 32);
    EXPECT_EQ(img.hotX, 9);
    EXPECT_EQ(img.hotY, 3);
    EXPECT_EQ(img.pixels[6 * 32 + 4], Cursor32Expected(4, 6));
    EXPECT_EQ(img.pixels[0], 0u);

    const Bytes png = EncodeCur({{3, 2, 0, 1, Bytes(std::begin(kPngRgba), std::end(kPngRgba))}});
    ASSERT_TRUE(Parse(EncodeAni({png, first}), img));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.hotY, 1);
}

// Every shorter prefix of a good file fails, and nothing is read past the buffer (the sanitizer
// build watches): the copies are exactly as long as the prefix.
TEST(CursorFile, EveryTruncationFails)
{
    const Bytes cur = EncodeCur({{32, 32, 5, 7, Encode(Cursor32())}});
    const Bytes png = EncodeCur({{3, 2, 0, 0, Bytes(std::begin(kPngRgba), std::end(kPngRgba))}});
    const Bytes ani = EncodeAni({cur, png});
    for (const Bytes* file : {&cur, &png, &ani}) {
        CursorImage img;
        ASSERT_TRUE(Parse(*file, img));
        for (size_t n = 0; n < file->size(); ++n) {
            const Bytes prefix(file->begin(), file->begin() + static_cast<std::ptrdiff_t>(n));
            CursorImage out;
            out.width = 77;
            ASSERT_FALSE(CCursorFile::Parse(prefix.data(), prefix.size(), out)) << "length " << n;
            ASSERT_EQ(out.width, 77);  // untouched on failure
        }
    }
}

TEST(CursorFile, DamagedFilesFail)
{
    const Bytes good = EncodeCur({{32, 32, 5, 7, Encode(Cursor32())}});
    const size_t bmp = 6 + 16;  // where the bitmap starts
    const Bytes pngFile = EncodeCur({{3, 2, 0, 0, Bytes(std::begin(kPngRgba), std::end(kPngRgba))}});
    struct Case {
        const char* what;
        Bytes file;
    };
    std::vector<Case> cases;
    auto edit = [&](const char* what, const Bytes& base, auto change) {
        Bytes b = base;
        change(b);
        cases.push_back({what, b});
    };
    edit("reserved not 0", good, [](Bytes& b) { b[0] = 1; });
    edit("icon, not cursor", good, [](Bytes& b) { b[2] = 1; });
    edit("no entries", good, [](Bytes& b) { b[4] = 0; });
    edit("entries past the end", good, [](Bytes& b) {
        b[4] = 0xFF;
        b[5] = 0xFF;
    });
    edit("offset past the end", good, [](Bytes& b) { Set32(b, 18, static_cast<uint32_t>(b.size()) + 1); });
    edit("huge offset", good, [](Bytes& b) { Set32(b, 18, 0xFFFFFFF0); });
    edit("length past the end", good, [](Bytes& b) { Set32(b, 14, static_cast<uint32_t>(b.size())); });
    edit("huge length", good, [](Bytes& b) { Set32(b, 14, 0xFFFFFFFF); });
    edit("length 0", good, [](Bytes& b) { Set32(b, 14, 0); });
    edit("length one short", good, [](Bytes& b) { Set32(b, 14, static_cast<uint32_t>(b.size() - 22 - 1)); });
    edit("header size 0", good, [&](Bytes& b) { Set32(b, bmp, 0); });
    edit("header size huge", good, [&](Bytes& b) { Set32(b, bmp, 0x7FFFFFFF); });
    edit("width 0", good, [&](Bytes& b) { Set32(b, bmp + 4, 0); });
    edit("width 300", good, [&](Bytes& b) { Set32(b, bmp + 4, 300); });
    edit("width negative", good, [&](Bytes& b) { Set32(b, bmp + 4, 0xFFFFFFE0); });
    edit("height 0", good, [&](Bytes& b) { Set32(b, bmp + 8, 0); });
    edit("height odd", good, [&](Bytes& b) { Set32(b, bmp + 8, 63); });
    edit("height huge", good, [&](Bytes& b) { Set32(b, bmp + 8, 0x7FFFFFFE); });
    edit("height top-down", good, [&](Bytes& b) { Set32(b, bmp + 8, static_cast<uint32_t>(-64)); });
    edit("16 bits", good, [&](Bytes& b) { b[bmp + 14] = 16; });
    edit("compressed", good, [&](Bytes& b) { Set32(b, bmp + 16, 1); });
    edit("palette larger than the depth", good, [&](Bytes& b) { Set32(b, bmp + 32, 3); });
    edit("hotspot x outside", good, [](Bytes& b) { b[10] = 32; });
    edit("hotspot y outside", good, [](Bytes& b) {
        b[12] = 0xFF;
        b[13] = 0xFF;
    });
    edit("png crc", pngFile, [](Bytes& b) { b[22 + 45] ^= 0x01; });  // a byte of the IDAT data
    edit("png signature only", pngFile, [](Bytes& b) {
        b.resize(22 + 8);
        Set32(b, 14, 8);
    });
    {
        // Index 2 in a bitmap whose palette holds two colours.
        Dib d{2, 1, 4, {0x000000, 0xFFFFFF}, {1, 2}, {}, 2};
        cases.push_back({"index outside the palette", EncodeCur({{2, 1, 0, 0, Encode(d)}})});
    }
    {
        // A palette hint on a 24-bit bitmap that reaches far past the data.
        Dib d{2, 1, 24, {}, {0, 0}, {}, 0x40000001};
        cases.push_back({"24-bit palette huge", EncodeCur({{2, 1, 0, 0, Encode(d)}})});
    }
    cases.push_back({"png too wide", EncodeCur({{0, 1, 0, 0, Bytes(std::begin(kPngTooWide), std::end(kPngTooWide))}})});
    cases.push_back({"empty", Bytes{}});

    const Bytes ani = EncodeAni({good});
    const size_t riffEnd = ani.size();
    // Offsets in the .ani: 12 anih chunk, 12 + 8 + 36 = 56 INFO list of size 4 + 8 + 3 + 1 = 16,
    // 80 the odd chunk (8 + 3 + 1), so the fram list is at 92 and its first icon at 104.
    ASSERT_EQ(ani[92], 'L');
    ASSERT_EQ(ani[104], 'i');
    edit("ani not ACON", ani, [](Bytes& b) { b[8] = 'X'; });
    edit("ani chunk past the end", ani, [](Bytes& b) { Set32(b, 16, 0x7FFFFFF0); });
    edit("ani list past the end", ani, [&](Bytes& b) { Set32(b, 96, static_cast<uint32_t>(riffEnd)); });
    edit("ani icon past the list", ani, [&](Bytes& b) { Set32(b, 108, static_cast<uint32_t>(riffEnd)); });
    edit("ani icon damaged", ani, [](Bytes& b) { b[112 + 2] = 1; });
    edit("ani without frames", ani, [](Bytes& b) { std::memcpy(&b[104], "junk", 4); });
    edit("ani without a frame list", ani, [](Bytes& b) { std::memcpy(&b[100], "xxxx", 4); });
    edit("ani RIFF size short of the frames", ani, [](Bytes& b) { Set32(b, 4, 92); });
    // A RIFF size below the form type once made the reader look for chunks past the file's end.
    edit("ani RIFF size 0 before its chunks", ani, [](Bytes& b) { Set32(b, 4, 0); });
    edit("ani RIFF size 3 before its chunks", ani, [](Bytes& b) { Set32(b, 4, 3); });
    {
        // The frame list first, in a RIFF of size 0: none of it lies inside the RIFF.
        Bytes fram;
        PutId(fram, "fram");
        PutChunk(fram, "icon", good);
        Bytes b;
        PutId(b, "RIFF");
        Put32(b, 0);
        PutId(b, "ACON");
        PutChunk(b, "LIST", fram);
        cases.push_back({"ani RIFF size 0, then the frame list", b});
        Set32(b, 4, static_cast<uint32_t>(b.size() - 8));
        CursorImage img;
        EXPECT_TRUE(Parse(b, img)) << "the same file with its RIFF size";
    }
    cases.push_back({"ani of 12 bytes with RIFF size 0", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O', 'N'}});

    for (const Case& c : cases) {
        CursorImage img;
        EXPECT_FALSE(CCursorFile::Parse(c.file.data(), c.file.size(), img)) << c.what;
    }
    // The unedited files are good, so each failure above comes from its edit.
    CursorImage img;
    EXPECT_TRUE(Parse(good, img));
    EXPECT_TRUE(Parse(pngFile, img));
    EXPECT_TRUE(Parse(ani, img));
}

}  // namespace
