#include "tools/PxfEncode.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>

#include "base/ExecLog.h"
#include "base/LittleEndian.h"
#include "graphics/PxfReader.h"

namespace {

void PutU16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(std::string& s, uint32_t v)
{
    PutU16(s, v & 0xFFFF);
    PutU16(s, v >> 16);
}

uint32_t Colour(uint32_t pixel) { return pixel & 0x00FFFFFF; }

// The delta word that takes `from` to `to` (both 0x00RRGGBB), or -1 when one word cannot.
int32_t DeltaWord(uint32_t from, uint32_t to)
{
    int32_t d[3];  // R, G, B, modulo 256
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - i * 8;
        d[i] = static_cast<int32_t>(((to >> shift) - (from >> shift)) & 0xFF);
    }
    bool small = true;
    for (int32_t v : d)
        if (v > 15 && v < 256 - 15) small = false;
    if (small) {
        // 4-bit magnitudes at bits 10, 5, 0 with their signs at bits 14, 9, 4.
        const int magShift[3] = {10, 5, 0};
        const int signBit[3] = {14, 9, 4};
        int32_t word = 0;
        for (int i = 0; i < 3; ++i) {
            const int32_t s = d[i] >= 128 ? d[i] - 256 : d[i];
            word |= (s < 0 ? -s : s) << magShift[i];
            if (s < 0) word |= 1 << signBit[i];
        }
        return word;
    }
    if (d[0] <= 31 && d[1] <= 31 && d[2] <= 31) return 0x8000 | (d[0] << 10) | (d[1] << 5) | d[2];
    return -1;
}

// Pixels from i on (at most cap) whose value under `key` equals that of pixel i.
size_t RunLength(const uint32_t* p, size_t total, size_t i, size_t cap, uint32_t mask)
{
    size_t n = 1;
    while (i + n < total && n < cap && (p[i + n] & mask) == (p[i] & mask)) ++n;
    return n;
}

void AppendTriple(std::string& s, uint32_t colour)
{
    s += static_cast<char>(colour & 0xFF);
    s += static_cast<char>((colour >> 8) & 0xFF);
    s += static_cast<char>((colour >> 16) & 0xFF);
}

// libpng's write side leaves by longjmp; its callbacks hold nothing to destroy.
void PngWriteCallback(png_structp png, png_bytep data, size_t length)
{
    // No exception may cross libpng's frames: a failed append becomes a libpng error.
    bool appended = true;
    try {
        static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        appended = false;
    }
    if (!appended) png_error(png, "out of memory");
}
void PngFlushCallback(png_structp) {}
void PngErrorCallback(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarningCallback(png_structp, png_const_charp) {}

bool WriteRows(png_structp png, png_infop info, int width, int height, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::string PxfAssemble(const PxfFile& file)
{
    AddExecLog("PxfAssemble");
    const size_t words = static_cast<size_t>(std::clamp(static_cast<int>(file.words), 0, 6));
    const size_t cellBytes = file.cells.size() * words * 2;
    std::string s(CPxfReader::kPayloadOffset + file.payload.size() + 12 + cellBytes + 4, '\0');
    CLittleEndianWriter out(reinterpret_cast<uint8_t*>(s.data()), s.size());
    // The header, at the offsets the reader takes its fields from; what lies between is zero.
    out.Bytes("PXF ", 4);
    out.U16(92);
    out.Seek(CPxfReader::kKindOffset);
    out.U16(file.kind);
    out.Seek(CPxfReader::kWidthOffset);
    out.U16(file.width);
    out.Seek(CPxfReader::kHeightOffset);
    out.U16(file.height);
    out.U32(static_cast<uint32_t>(file.width) * file.height * 4);
    out.U32(static_cast<uint32_t>(file.payload.size() + 4));
    out.Seek(CPxfReader::kEncodingOffset);
    out.U16(file.encoding);
    out.Seek(CPxfReader::kPayloadSizeOffset);
    out.U32(static_cast<uint32_t>(file.payload.size()));
    out.Bytes(file.payload.data(), file.payload.size());
    // The cell table: u32 0, its length, the count, the words per cell and the cells.
    out.U32(0);
    out.U32(static_cast<uint32_t>(4 + file.cells.size() * static_cast<size_t>(file.words) * 2));
    out.U16(static_cast<uint16_t>(file.cells.size()));
    out.U16(static_cast<uint16_t>(file.words));
    for (const SprtInfo& c : file.cells) {
        const int16_t values[6] = {c.x, c.y, c.w, c.h, c.ox, c.oy};
        for (size_t i = 0; i < words; ++i) out.I16(values[i]);
    }
    out.U32(0);
    return s;
}

std::string PxfEncodeRaw(const uint32_t* pixels, int width, int height)
{
    AddExecLog("PxfEncodeRaw");
    const size_t total = static_cast<size_t>(width) * height;
    std::string s;
    s.reserve(total * 4);
    for (size_t i = 0; i < total; ++i) {
        AppendTriple(s, pixels[i]);
        s += static_cast<char>(pixels[i] >> 24);
    }
    return s;
}

std::string PxfEncodeRlx(const uint32_t* pixels, int width, int height)
{
    AddExecLog("PxfEncodeRlx");
    const size_t total = static_cast<size_t>(width) * height;
    constexpr uint32_t kAlpha = 0xFF000000;
    constexpr uint32_t kColour = 0x00FFFFFF;

    std::string alpha;
    for (size_t i = 0; i < total;) {
        const size_t run = RunLength(pixels, total, i, 0x8000, kAlpha);
        if (run >= 3) {
            PutU16(alpha, 0x8000 | static_cast<uint32_t>(run - 1));
            alpha += static_cast<char>(pixels[i] >> 24);
            i += run;
            continue;
        }
        size_t n = 0;
        while (i + n < total && n < 0x7FFF && RunLength(pixels, total, i + n, 3, kAlpha) < 3) ++n;
        PutU16(alpha, static_cast<uint32_t>(n));
        for (size_t k = 0; k < n; ++k) alpha += static_cast<char>(pixels[i + k] >> 24);
        i += n;
    }

    std::string colour;
    const auto before = [&](size_t i) { return i == 0 ? 0u : Colour(pixels[i - 1]); };
    for (size_t i = 0; i < total;) {
        const size_t run = RunLength(pixels, total, i, 64, kColour);
        if (run >= 2) {
            colour += static_cast<char>(0x40 | (run - 1));
            AppendTriple(colour, pixels[i]);
            i += run;
            continue;
        }
        if (DeltaWord(before(i), Colour(pixels[i])) >= 0) {
            size_t n = 0;
            while (i + n < total && n < 63 && DeltaWord(before(i + n), Colour(pixels[i + n])) >= 0 &&
                   (n == 0 || RunLength(pixels, total, i + n, 3, kColour) < 3))
                ++n;
            colour += static_cast<char>(0x80 | n);
            for (size_t k = 0; k < n; ++k)
                PutU16(colour, static_cast<uint32_t>(DeltaWord(before(i + k), Colour(pixels[i + k]))));
            i += n;
            continue;
        }
        size_t n = 0;
        while (i + n < total && n < 63 &&
               (n == 0 || (RunLength(pixels, total, i + n, 2, kColour) < 2 &&
                           DeltaWord(before(i + n), Colour(pixels[i + n])) < 0)))
            ++n;
        colour += static_cast<char>(n);
        for (size_t k = 0; k < n; ++k) AppendTriple(colour, pixels[i + k]);
        i += n;
    }

    std::string s;
    PutU32(s, static_cast<uint32_t>(alpha.size()));
    s += alpha;
    PutU32(s, static_cast<uint32_t>(colour.size()));
    s += colour;
    return s;
}

bool PxfEncodePng(const uint32_t* pixels, int width, int height, std::string& out)
{
    AddExecLog("PxfEncodePng");
    out.clear();
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    std::unique_ptr<png_bytep[]> rows(new png_bytep[static_cast<size_t>(height)]);
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(
            const_cast<uint32_t*>(pixels + static_cast<size_t>(y) * width));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorCallback, PngWarningCallback);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &out, PngWriteCallback, PngFlushCallback);
    const bool ok = WriteRows(png, info, width, height, rows.get());
    png_destroy_write_struct(&png, &info);
    if (!ok) out.clear();
    return ok;
}

bool PxfEncode(const uint32_t* pixels, int width, int height, uint16_t encoding, const std::vector<SprtInfo>& cells,
               int16_t words, std::string& out, std::string& error)
{
    AddExecLog("PxfEncode");
    if (width <= 0 || height <= 0 || width > CPxfReader::kMaxSide || height > CPxfReader::kMaxSide) {
        error = "the picture must be 1 to 32767 pixels on each side";
        return false;
    }
    if (words != 4 && words != 6) {
        error = "words per cell must be 4 or 6";
        return false;
    }
    if (cells.size() > 32767) {
        error = "more than 32767 cells";
        return false;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        const SprtInfo& c = cells[i];
        if (c.x < 0 || c.y < 0 || c.w < 0 || c.h < 0 || c.x + c.w > width || c.y + c.h > height) {
            error = "cell " + std::to_string(i) + " lies outside the picture";
            return false;
        }
    }
    PxfFile file;
    file.width = static_cast<uint16_t>(width);
    file.height = static_cast<uint16_t>(height);
    file.encoding = encoding;
    file.words = words;
    file.cells = cells;
    switch (encoding) {
    case CPxfReader::kEncodingRaw:
        file.payload = PxfEncodeRaw(pixels, width, height);
        break;
    case CPxfReader::kEncodingRLX:
        file.payload = PxfEncodeRlx(pixels, width, height);
        break;
    case CPxfReader::kEncodingPNG:
        if (!PxfEncodePng(pixels, width, height, file.payload)) {
            error = "the PNG payload cannot be made";
            return false;
        }
        break;
    default:
        error = "unknown encoding " + std::to_string(encoding);
        return false;
    }
    out = PxfAssemble(file);
    return true;
}
