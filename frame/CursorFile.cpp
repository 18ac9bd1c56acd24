#include "frame/CursorFile.h"

#include <png.h>

#include <cstring>
#include <utility>
#include <vector>

#include "base/ExecLog.h"
#include "base/LittleEndian.h"

namespace {

// Cursor pictures are at most 256 pixels on a side (a directory stores 256 as 0).
constexpr uint32_t kMaxSide = 256;
constexpr size_t kDirHeader = 6;
constexpr size_t kDirEntry = 16;
constexpr size_t kInfoHeader = 40;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// --- Bitmap images -------------------------------------------------------------------------------

// The colour bitmap and AND mask of one directory entry; n bytes at p.
bool DecodeBitmap(const uint8_t* p, size_t n, platform::CursorImage& image)
{
    if (n < kInfoHeader) return false;
    const uint32_t headerSize = GetU32(p);
    const int32_t width = GetI32(p + 4);
    const int32_t doubledHeight = GetI32(p + 8);
    const uint16_t bpp = GetU16(p + 14);
    const uint32_t compression = GetU32(p + 16);
    const uint32_t coloursUsed = GetU32(p + 32);
    // Later header versions only add fields; the palette follows the header whatever its size.
    if (headerSize < kInfoHeader || headerSize > n) return false;
    if (compression != 0) return false;  // BI_RGB only
    if (width < 1 || static_cast<uint32_t>(width) > kMaxSide) return false;
    if (doubledHeight < 2 || doubledHeight % 2 != 0 || static_cast<uint32_t>(doubledHeight / 2) > kMaxSide)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(doubledHeight / 2);

    // Indexed bitmaps hold 2^bpp colours unless told fewer; deeper ones may still carry a palette
    // (an optimisation hint) that sits between header and bits.
    uint64_t paletteCount = coloursUsed;
    if (bpp <= 8) {
        if (paletteCount == 0) paletteCount = 1u << bpp;
        if (paletteCount > (1u << bpp)) return false;
    }
    const uint64_t xorStride = (static_cast<uint64_t>(w) * bpp + 31) / 32 * 4;
    const uint64_t andStride = (static_cast<uint64_t>(w) + 31) / 32 * 4;
    const uint64_t paletteAt = headerSize;
    const uint64_t xorAt = paletteAt + paletteCount * 4;
    const uint64_t andAt = xorAt + xorStride * h;
    const uint64_t end = andAt + andStride * h;
    if (end > n) return false;
    const uint8_t* palette = p + paletteAt;
    const uint8_t* xorBits = p + xorAt;
    const uint8_t* andBits = p + andAt;

    bool useAlpha = false;
    if (bpp == 32) {
        for (uint32_t y = 0; y < h && !useAlpha; ++y) {
            const uint8_t* row = xorBits + y * xorStride;
            for (uint32_t x = 0; x < w; ++x) {
                if (row[x * 4 + 3] != 0) {
                    useAlpha = true;
                    break;
                }
            }
        }
    }

    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (uint32_t fileRow = 0; fileRow < h; ++fileRow) {
        const uint8_t* row = xorBits + fileRow * xorStride;
        const uint8_t* mask = andBits + fileRow * andStride;
        uint32_t* out = pixels.data() + static_cast<size_t>(h - 1 - fileRow) * w;  // bottom row first
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t b = 0, g = 0, r = 0, a = 0;
            if (bpp <= 8) {
                const uint32_t bitPos = x * bpp;
                const uint32_t shift = 8 - bpp - bitPos % 8;
                const uint32_t index = (row[bitPos / 8] >> shift) & ((1u << bpp) - 1);
                if (index >= paletteCount) return false;
                const uint8_t* c = palette + index * 4;
                b = c[0];
                g = c[1];
                r = c[2];
            } else if (bpp == 24) {
                b = row[x * 3];
                g = row[x * 3 + 1];
                r = row[x * 3 + 2];
            } else {
                b = row[x * 4];
                g = row[x * 4 + 1];
                r = row[x * 4 + 2];
                a = row[x * 4 + 3];
            }
            if (!useAlpha) {
                const bool maskSet = (mask[x / 8] >> (7 - x % 8)) & 1;
                a = 255;
                if (maskSet && (b | g | r) == 0) a = 0;
            }
            // Transparent pixels carry no colour.
            if (a == 0) b = g = r = 0;
            out[x] = b | (g << 8) | (r << 16) | (a << 24);
        }
    }
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
    image.pixels = std::move(pixels);
    return true;
}

// --- PNG images ----------------------------------------------------------------------------------

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// libpng's callbacks run inside its frames and leave by longjmp: they hold nothing to destroy.
void PngRead(png_structp png, png_bytep out, png_size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "truncated");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Decodes into pixels (resized here) and rows (row pointers into pixels); both belong to the caller
// so that a longjmp out of libpng skips no destructor in this frame.
bool DecodePngRows(PngSource& src, std::vector<uint32_t>& pixels, std::vector<png_bytep>& rows, uint32_t& width,
                   uint32_t& height)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, PngRead);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) png_error(png, "size");

    // Whatever the stored form, rows come out as B,G,R,A bytes.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "row size");

    pixels.assign(static_cast<size_t>(width) * height, 0);
    rows.resize(height);
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * width);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool DecodePng(const uint8_t* p, size_t n, platform::CursorImage& image)
{
    PngSource src{p, n, 0};
    std::vector<uint32_t> pixels;
    std::vector<png_bytep> rows;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!DecodePngRows(src, pixels, rows, width, height)) return false;
    // The bytes decoded are B,G,R,A in memory: turn them into values independent of the host's order.
    for (uint32_t& px : pixels) {
        const auto* b = reinterpret_cast<const uint8_t*>(&px);
        px = GetU32(b);
        if ((px >> 24) == 0) px = 0;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels = std::move(pixels);
    return true;
}

// --- Containers ----------------------------------------------------------------------------------

bool ParseCur(const uint8_t* data, size_t size, platform::CursorImage& out)
{
    if (size < kDirHeader) return false;
    if (GetU16(data) != 0 || GetU16(data + 2) != 2) return false;
    const uint16_t count = GetU16(data + 4);
    if (count == 0 || kDirHeader + static_cast<size_t>(count) * kDirEntry > size) return false;

    const uint8_t* best = nullptr;
    uint32_t bestDistance = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kDirHeader + static_cast<size_t>(i) * kDirEntry;
        const uint32_t w = e[0] ? e[0] : 256;
        const uint32_t h = e[1] ? e[1] : 256;
        const uint32_t distance = (w > 32 ? w - 32 : 32 - w) + (h > 32 ? h - 32 : 32 - h);
        if (!best || distance < bestDistance) {
            best = e;
            bestDistance = distance;
        }
    }
    const uint16_t hotX = GetU16(best + 4);
    const uint16_t hotY = GetU16(best + 6);
    const uint32_t length = GetU32(best + 8);
    const uint32_t offset = GetU32(best + 12);
    if (offset > size || length > size - offset || length == 0) return false;
    const uint8_t* payload = data + offset;

    platform::CursorImage image;
    const bool png = length >= sizeof kPngSignature && std::memcmp(payload, kPngSignature, sizeof kPngSignature) == 0;
    if (!(png ? DecodePng(payload, length, image) : DecodeBitmap(payload, length, image))) return false;
    image.hotX = hotX;
    image.hotY = hotY;
    if (!image.IsValid()) return false;
    out = std::move(image);
    return true;
}

bool IdIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

bool ParseAni(const uint8_t* data, size_t size, platform::CursorImage& out)
{
    if (size < 12 || !IdIs(data, "RIFF") || !IdIs(data + 8, "ACON")) return false;
    // Chunks are read up to the end the RIFF header gives, or the end of the data when that is less.
    // That end must hold the form type: every bound below is taken from it, so a RIFF size below 4
    // would let the file choose how far past its own end the chunks are looked for.
    const uint64_t declaredEnd = static_cast<uint64_t>(GetU32(data + 4)) + 8;
    const size_t end = declaredEnd < size ? static_cast<size_t>(declaredEnd) : size;
    if (end < 12) return false;

    size_t pos = 12;
    while (end - pos >= 8) {
        const uint8_t* chunk = data + pos;
        const uint32_t chunkSize = GetU32(chunk + 4);
        if (chunkSize > end - pos - 8) return false;
        if (IdIs(chunk, "LIST") && chunkSize >= 4 && IdIs(chunk + 8, "fram")) {
            const size_t listEnd = pos + 8 + chunkSize;
            size_t sub = pos + 12;
            while (listEnd - sub >= 8) {
                const uint8_t* s = data + sub;
                const uint32_t subSize = GetU32(s + 4);
                if (subSize > listEnd - sub - 8) return false;
                if (IdIs(s, "icon")) return ParseCur(s + 8, subSize, out);
                sub += 8 + static_cast<size_t>(subSize) + (subSize & 1);
                if (sub > listEnd) break;
            }
            return false;  // a frame list without frames
        }
        pos += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1);
        if (pos > end) break;
    }
    return false;
}

}  // namespace

bool CCursorFile::Parse(const uint8_t* data, size_t size, platform::CursorImage& out)
{
    AddExecLog("CCursorFile::Parse");
    if (!data) return false;
    if (size >= 4 && IdIs(data, "RIFF")) return ParseAni(data, size, out);
    return ParseCur(data, size, out);
}
