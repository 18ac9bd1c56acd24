/*
 * Turns PNG files into pixels and pixels into PXF files. PxfReadPng delivers 0xAARRGGBB pixels and
 * PxfParseCells the cells; PxfEncode checks sizes and cells, has the encoder for the chosen
 * encoding make the payload, and passes it to PxfAssemble, which adds the header and the cell
 * table. libpng reports errors by longjmp, so the functions that call setjmp keep no locals with
 * destructors; buffers and libpng structs belong to their callers, which free them on success and
 * failure alike.
 */
#include "tools/PxfEncode.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/ExecLog.h"
#include "graphics/PxfReader.h"

namespace {

// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12. Bits above the lowest 16
// are dropped.
void PutU16(std::string& s, uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first, so 0x12345678 becomes 78 56 34 12.
void PutU32(std::string& s, uint32_t v)
{
    PutU16(s, v & 0xFFFF);
    PutU16(s, v >> 16);
}

// Drops alpha, which the RLX encoding stores in a stream of its own.
uint32_t Colour(uint32_t pixel) { return pixel & 0x00FFFFFF; }

// The delta word that takes `from` to `to` (both 0x00RRGGBB), or -1 when one word cannot.
int32_t DeltaWord(uint32_t from, uint32_t to)
{
    int32_t d[3];  // R, G, B, modulo 256
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - i * 8;
        // The difference wraps: going from 250 to 5 gives 11, since 250 + 11 is 261, or 5 modulo
        // 256.
        d[i] = static_cast<int32_t>(((to >> shift) - (from >> shift)) & 0xFF);
    }
    bool small = true;
    // Values 0 to 15 are steps up and 241 to 255 are steps down by 15 to 1; 16 to 240 do not fit a
    // signed 4-bit magnitude.
    for (int32_t v : d)
        if (v > 15 && v < 256 - 15) small = false;
    if (small) {
        // 4-bit magnitudes at bits 10, 5, 0 with their signs at bits 14, 9, 4.
        const int magShift[3] = {10, 5, 0};
        const int signBit[3] = {14, 9, 4};
        int32_t word = 0;
        for (int i = 0; i < 3; ++i) {
            // Back to a signed step, 254 becoming -2. Steps of R +3, G -2, B 0 give 3 << 10, 2 <<
            // 5 and sign bit 9, together 0x0E40.
            const int32_t s = d[i] >= 128 ? d[i] - 256 : d[i];
            word |= (s < 0 ? -s : s) << magShift[i];
            if (s < 0) word |= 1 << signBit[i];
        }
        // Bit 15 is still clear here, which tells this form from the one below.
        return word;
    }
    // Second form, marked by bit 15: three upward steps of 0 to 31 in five bits each. Steps of 20,
    // 0 and 31 give 0xD01F. Both forms are non-negative, so -1 stays free to mean failure.
    if (d[0] <= 31 && d[1] <= 31 && d[2] <= 31) return 0x8000 | (d[0] << 10) | (d[1] << 5) | d[2];
    return -1;
}

// Pixels from i on (at most cap) whose value under `key` equals that of pixel i.
size_t RunLength(const uint32_t* p, size_t total, size_t i, size_t cap, uint32_t mask)
{
    // Counts pixel i itself, so the result is at least 1; i has to be below `total`. Callers that
    // only ask whether a run of 2 or 3 starts here pass that number as `cap` to stop the scan
    // early.
    size_t n = 1;
    while (i + n < total && n < cap && (p[i + n] & mask) == (p[i] & mask)) ++n;
    return n;
}

// Blue first, then green and red; alpha is not written.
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
    // The exception is caught and its handler left before png_error is called, because png_error
    // jumps away and must not do so from inside a catch block.
    try {
        static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        appended = false;
    }
    if (!appended) png_error(png, "out of memory");
}
void PngFlushCallback(png_structp) {}
// Returns to the setjmp in WriteRows. The message is dropped; PxfEncode reports a text of its own.
void PngErrorCallback(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarningCallback(png_structp, png_const_charp) {}

bool WriteRows(png_structp png, png_infop info, int width, int height, png_bytep* rows)
{
    // A libpng error in the calls below comes back here as a second return, with a non-zero value.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // On a little-endian machine a 0xAARRGGBB pixel lies in memory as B, G, R, A, while PNG stores
    // R first; this has libpng swap them.
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Read position in a PNG held in memory; `bytes` is borrowed. `pos` never passes the end, so the
// subtraction in ReadCallback cannot wrap.
struct PngSource {
    const std::string* bytes;
    size_t pos;
};

// libpng's callbacks leave by longjmp; they hold nothing to destroy.
void ReadCallback(png_structp png, png_bytep out, size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compares with what is left and not with pos + length, a sum that could overflow.
    if (length > src->bytes->size() - src->pos) png_error(png, "the file ends inside the picture");
    std::memcpy(out, src->bytes->data() + src->pos, length);
    src->pos += length;
}
void ErrorCallback(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void WarningCallback(png_structp, png_const_charp) {}

// Reads the header; the size comes back through w and h.
bool ReadPngInfo(png_structp png, png_infop info, png_uint_32& w, png_uint_32& h)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    w = png_get_image_width(png, info);
    h = png_get_image_height(png, info);
    return true;
}

// Any PNG a person may hand in (palette, grey, 16 bits, transparency chunk, interlaced) as 8-bit
// B, G, R, A rows; pictures without alpha become opaque.
bool ReadPngRows(png_structp png, png_infop info, png_bytep* rows)
{
    // Set anew because the jump target from ReadPngInfo died when that function returned.
    if (setjmp(png_jmpbuf(png))) return false;
    // Turns palette, low-bit grey and transparency chunks into full 8-bit channels, so the calls
    // after it have fewer forms to deal with.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // Lets png_read_image run all the passes of an interlaced picture; it has to come before
    // png_read_update_info.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows were allocated with four bytes per pixel; any other converted size would not match
    // them, so nothing is read in that case.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(png_get_image_width(png, info)) * 4) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

std::string PxfAssemble(const PxfFile& file)
{
    AddExecLog("PxfAssemble");
    std::string s = "PXF ";
    PutU16(s, 92);
    PutU16(s, file.kind);
    PutU32(s, 0);
    PutU16(s, file.width);
    PutU16(s, file.height);
    // Widened before multiplying, so the product is unsigned 32-bit. The largest picture side,
    // 32767, gives 4294705156, which still fits.
    PutU32(s, static_cast<uint32_t>(file.width) * file.height * 4);
    // Counts the payload and the four-byte length word written in front of it.
    PutU32(s, static_cast<uint32_t>(file.payload.size() + 4));
    PutU16(s, file.encoding);
    // The fields so far take 26 bytes; 66 zeros bring the header to 92, the number written after
    // the signature.
    s.append(66, '\0');
    PutU32(s, static_cast<uint32_t>(file.payload.size()));
    s += file.payload;
    PutU32(s, 0);
    // Four bytes for the count and words fields plus two per value: 3 cells of 4 words give 4 + 24
    // = 28.
    PutU32(s, static_cast<uint32_t>(4 + file.cells.size() * static_cast<size_t>(file.words) * 2));
    PutU16(s, static_cast<uint16_t>(file.cells.size()));
    PutU16(s, static_cast<uint16_t>(file.words));
    for (const SprtInfo& c : file.cells) {
        const int16_t values[6] = {c.x, c.y, c.w, c.h, c.ox, c.oy};
        // With 4 words the loop stops before ox and oy, so those offsets are not stored. PxfEncode
        // lets only 4 or 6 through.
        for (int i = 0; i < file.words && i < 6; ++i) PutU16(s, static_cast<uint16_t>(values[i]));
    }
    PutU32(s, 0);
    return s;
}

std::string PxfEncodeRaw(const uint32_t* pixels, int width, int height)
{
    AddExecLog("PxfEncodeRaw");
    const size_t total = static_cast<size_t>(width) * height;
    std::string s;
    s.reserve(total * 4);
    for (size_t i = 0; i < total; ++i) {
        // Four bytes per pixel in the order B, G, R, A, without row padding.
        AppendTriple(s, pixels[i]);
        s += static_cast<char>(pixels[i] >> 24);
    }
    return s;
}

// Writes two streams, alpha and then colour, each preceded by its length in bytes. Both run over
// the pixels as one sequence, so runs may cross row ends.
std::string PxfEncodeRlx(const uint32_t* pixels, int width, int height)
{
    AddExecLog("PxfEncodeRlx");
    const size_t total = static_cast<size_t>(width) * height;
    constexpr uint32_t kAlpha = 0xFF000000;
    constexpr uint32_t kColour = 0x00FFFFFF;

    std::string alpha;
    for (size_t i = 0; i < total;) {
        const size_t run = RunLength(pixels, total, i, 0x8000, kAlpha);
        // A run takes three bytes, so two equal values are no longer as literals. Five pixels of
        // alpha 255 become 0x8004 and FF, stored as 04 80 FF.
        if (run >= 3) {
            PutU16(alpha, 0x8000 | static_cast<uint32_t>(run - 1));
            alpha += static_cast<char>(pixels[i] >> 24);
            i += run;
            continue;
        }
        // Literals go on until a run of three starts or the count reaches 0x7FFF, the most that
        // leaves the run flag clear. No such run starts at i, so n is at least 1 and the loop
        // advances.
        size_t n = 0;
        while (i + n < total && n < 0x7FFF && RunLength(pixels, total, i + n, 3, kAlpha) < 3) ++n;
        PutU16(alpha, static_cast<uint32_t>(n));
        for (size_t k = 0; k < n; ++k) alpha += static_cast<char>(pixels[i + k] >> 24);
        i += n;
    }

    std::string colour;
    // The first pixel has no predecessor and is measured from black.
    const auto before = [&](size_t i) { return i == 0 ? 0u : Colour(pixels[i - 1]); };
    for (size_t i = 0; i < total;) {
        // The top two bits of a colour command choose its kind: 01 a run, 10 delta words, 00
        // literal triples. Six bits remain for the count; a run stores its length minus one, so 64
        // pixels fit as 0x7F.
        const size_t run = RunLength(pixels, total, i, 64, kColour);
        if (run >= 2) {
            colour += static_cast<char>(0x40 | (run - 1));
            AppendTriple(colour, pixels[i]);
            i += run;
            continue;
        }
        if (DeltaWord(before(i), Colour(pixels[i])) >= 0) {
            size_t n = 0;
            // Ends at a run of three or more. A pair stays inside: as two words it takes 4 bytes,
            // as much as a run command, and the block need not be broken.
            while (i + n < total && n < 63 && DeltaWord(before(i + n), Colour(pixels[i + n])) >= 0 &&
                   (n == 0 || RunLength(pixels, total, i + n, 3, kColour) < 3))
                ++n;
            colour += static_cast<char>(0x80 | n);
            for (size_t k = 0; k < n; ++k)
                PutU16(colour, static_cast<uint32_t>(DeltaWord(before(i + k), Colour(pixels[i + k]))));
            i += n;
            continue;
        }
        // Reached when pixel i starts no run and no delta word can reach it, so it is taken
        // unconditionally, which keeps n above zero. The block stops at the first later pixel that
        // a run or a delta word could cover.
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
    // Held here and not in WriteRows, so a jump inside libpng skips no destructor.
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
    // The write callback may already have appended part of the PNG.
    if (!ok) out.clear();
    return ok;
}

bool PxfEncode(const uint32_t* pixels, int width, int height, uint16_t encoding, const std::vector<SprtInfo>& cells,
               int16_t words, std::string& out, std::string& error)
{
    AddExecLog("PxfEncode");
    // This limit also keeps both sides within their 16-bit fields and the pixel byte count within
    // 32 bits.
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
        // The sums are computed as int, so two int16_t values cannot overflow. The far edge may
        // touch the border: x 600 with w 40 fits a width of 640. Empty cells pass.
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
    // `out` is assigned only on success.
    out = PxfAssemble(file);
    return true;
}

bool PxfReadPng(const std::string& bytes, std::vector<uint32_t>& pixels, int& width, int& height, std::string& error)
{
    AddExecLog("PxfReadPng");
    // The length is tested first because png_sig_cmp looks at eight bytes. They are not consumed:
    // `src` starts at 0 and libpng reads the signature again.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
    if (png == nullptr) {
        error = "libpng cannot start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "libpng cannot start";
        return false;
    }
    PngSource src{&bytes, 0};
    png_set_read_fn(png, &src, ReadCallback);
    png_uint_32 w = 0;
    png_uint_32 h = 0;
    bool ok = ReadPngInfo(png, info, w, h);
    // The size the game takes, checked before any pixel is allocated: the header alone may ask for
    // gigabytes.
    const auto side = static_cast<png_uint_32>(CPxfReader::kMaxSide);
    if (ok &&
        (w < 1 || h < 1 || w > side || h > side || static_cast<int64_t>(w) * h * 4 > CPxfReader::kMaxPictureBytes)) {
        error = "the picture is " + std::to_string(w) + "x" + std::to_string(h) +
                ": a PXF picture has 1 to 32767 pixels on each side and at most 64 MiB of pixels (16777216)";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    std::vector<png_bytep> rows;
    if (ok) {
        // Allocated between the two setjmp functions, after the size check, so no jump crosses a
        // vector's construction.
        pixels.assign(static_cast<size_t>(w) * h, 0);
        rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * w);
        ok = ReadPngRows(png, info, rows.data());
    }
    // Frees both structs whether or not the rows were read.
    png_destroy_read_struct(&png, &info, nullptr);
    // Covers a failed header as well as failed rows. `pixels` may then hold part of the picture;
    // width and height are set only on success.
    if (!ok) {
        error = "the PNG file is damaged";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool PxfParseCells(const std::string& text, std::vector<SprtInfo>& cells, int16_t& words, std::string& error)
{
    AddExecLog("PxfParseCells");
    // Becomes 6 as soon as one line has six numbers; cells from lines with four then keep offsets
    // of 0.
    words = 4;
    size_t lineNo = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        std::string line = text.substr(start, stop - start);
        start = stop + 1;
        // Blank lines are counted too, so the number in the message matches the line in the file.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<long> values;
        const char* p = line.c_str();
        bool bad = false;
        while (true) {
            while (*p == ' ' || *p == '\t') ++p;
            if (*p == '\0') break;
            char* next = nullptr;
            // strtol sets errno on overflow but does not clear it, so an old value would look like
            // a failure.
            errno = 0;
            const long v = std::strtol(p, &next, 10);
            // A number has to be followed by a blank or the line's end, so "12a" and "3,4" are
            // refused.
            const bool separated = *next == '\0' || *next == ' ' || *next == '\t';
            if (next == p || errno != 0 || v < INT16_MIN || v > INT16_MAX || !separated) {
                bad = true;
                break;
            }
            values.push_back(v);
            p = next;
        }
        // Lines that are empty or hold only blanks are skipped.
        if (values.empty() && !bad) continue;
        if (bad || (values.size() != 4 && values.size() != 6)) {
            error = "cell file line " + std::to_string(lineNo) + ": expected \"x y w h [ox oy]\" with 16-bit numbers";
            return false;
        }
        if (values.size() == 6) words = 6;
        SprtInfo c{};
        c.x = static_cast<int16_t>(values[0]);
        c.y = static_cast<int16_t>(values[1]);
        c.w = static_cast<int16_t>(values[2]);
        c.h = static_cast<int16_t>(values[3]);
        if (values.size() == 6) {
            c.ox = static_cast<int16_t>(values[4]);
            c.oy = static_cast<int16_t>(values[5]);
        }
        // Appended to whatever the caller passed in; when a later line fails, the cells read
        // before it remain.
        cells.push_back(c);
    }
    return true;
}
