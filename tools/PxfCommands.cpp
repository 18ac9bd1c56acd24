// pelorus-data pxf-encode, pxf-decode and pxf-info: PXF pictures to and from PNG files, and what a
// PXF file holds. Files are read the way the game reads them (CDIBSprite::ReadMemory), so a file the
// game would refuse is refused here with the text the game traces.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/DIBSprite.h"
#include "graphics/PxfReader.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PngWriter.h"
#include "tools/PxfCommands.h"
#include "tools/PxfEncode.h"

namespace {

struct PngSource {
    const std::string* bytes;
    size_t pos;
};

// libpng's callbacks leave by longjmp; they hold nothing to destroy.
void ReadCallback(png_structp png, png_bytep out, size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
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
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(png_get_image_width(png, info)) * 4) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

bool LoadPng(const std::string& bytes, std::vector<uint32_t>& pixels, int& width, int& height, std::string& error)
{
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
    const auto side = static_cast<png_uint_32>(CPxfReader::kMaxSide);
    if (ok && (w < 1 || h < 1 || w > side || h > side || static_cast<uint64_t>(w) * h * 4 > INT32_MAX)) {
        error = "the picture must be 1 to 32767 pixels on each side and less than 2 GiB";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    std::vector<png_bytep> rows;
    if (ok) {
        pixels.assign(static_cast<size_t>(w) * h, 0);
        rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * w);
        ok = ReadPngRows(png, info, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        error = "the PNG file is damaged";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// One "x y w h [ox oy]" line per cell; blank lines are skipped. words becomes 6 when any line gives
// offsets.
bool ParseCells(const std::string& text, std::vector<SprtInfo>& cells, int16_t& words, std::string& error)
{
    words = 4;
    size_t lineNo = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        std::string line = text.substr(start, stop - start);
        start = stop + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<long> values;
        const char* p = line.c_str();
        bool bad = false;
        while (true) {
            while (*p == ' ' || *p == '\t') ++p;
            if (*p == '\0') break;
            char* next = nullptr;
            errno = 0;
            const long v = std::strtol(p, &next, 10);
            const bool separated = *next == '\0' || *next == ' ' || *next == '\t';
            if (next == p || errno != 0 || v < INT16_MIN || v > INT16_MAX || !separated) {
                bad = true;
                break;
            }
            values.push_back(v);
            p = next;
        }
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
        cells.push_back(c);
    }
    return true;
}

const char* EncodingName(uint16_t encoding)
{
    switch (encoding) {
    case CPxfReader::kEncodingRaw:
        return "raw";
    case CPxfReader::kEncodingRLX:
        return "rlx";
    case CPxfReader::kEncodingPNG:
        return "png";
    default:
        return "unknown";
    }
}

// What a failed read means, in words for the picture's author, with the game's own text after it.
std::string DescribePxfFailure(const char* failure)
{
    static const struct {
        const char* text;
        const char* meaning;
    } kMeanings[] = {
        {kPxfOpenError, "cannot be opened"},
        {kPxfMemoryError, "not enough memory for the picture"},
        {kPxfFormatError, "not a PXF picture, or a damaged one (its header, encoding or payload size is wrong)"},
        {kPxfCreateError, "the picture's size is not one a picture can have"},
        {kPxfDecodeError, "the picture's data cannot be decoded (damaged)"},
        {kPxfCellError, "the cell table is damaged"},
        {kPxfCellOutside, "a cell reaches outside the picture"},
    };
    if (failure == nullptr) return "cannot be read as a PXF picture";
    for (const auto& m : kMeanings) {
        if (std::strcmp(failure, m.text) != 0) continue;
        if (m.text == kPxfCellOutside) return m.meaning;
        return std::string(m.meaning) + " (" + platform::SjisToUtf8Lossy(failure) + ")";
    }
    return "cannot be read as a PXF picture (" + platform::SjisToUtf8Lossy(failure) + ")";
}

// Reads IN.pxf as the game would. On failure the message says why, the game's text after it.
bool LoadPxf(const char* command, const std::string& path, CDIBSprite& sprite, std::string& bytes, int& code)
{
    std::optional<std::string> data = platform::ReadWholeFile(path);
    if (!data) {
        code = DataCommandError(command, path + ": cannot be read");
        return false;
    }
    bytes = std::move(*data);
    const char* failure = nullptr;
    if (!sprite.ReadMemory(bytes.data(), bytes.size(), &failure)) {
        code = DataCommandError(command, path + ": " + DescribePxfFailure(failure));
        return false;
    }
    return true;
}

}  // namespace

int RunPxfEncodeCommand(const DataCommandArgs& args)
{
    const char* usage = "usage: pelorus-data pxf-encode IN.png OUT.pxf [--cells FILE] [--encoding raw|rlx|png]";
    std::optional<std::string> cellsPath;
    std::string encodingName = "rlx";
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--cells" || args[i] == "--encoding") {
            if (i + 1 >= args.size()) return DataCommandError("pxf-encode", usage, 2);
            if (args[i] == "--cells") {
                cellsPath = args[i + 1];
            } else {
                encodingName = args[i + 1];
            }
            ++i;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return DataCommandError("pxf-encode", "unknown option " + args[i] + "\n" + usage, 2);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) return DataCommandError("pxf-encode", usage, 2);
    uint16_t encoding = 0;
    if (encodingName == "raw") {
        encoding = CPxfReader::kEncodingRaw;
    } else if (encodingName == "rlx") {
        encoding = CPxfReader::kEncodingRLX;
    } else if (encodingName == "png") {
        encoding = CPxfReader::kEncodingPNG;
    } else {
        return DataCommandError("pxf-encode", "unknown encoding \"" + encodingName + "\" (raw, rlx or png)", 2);
    }

    std::optional<std::string> png = platform::ReadWholeFile(positional[0]);
    if (!png) return DataCommandError("pxf-encode", positional[0] + ": cannot be read");
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    std::string error;
    if (!LoadPng(*png, pixels, width, height, error))
        return DataCommandError("pxf-encode", positional[0] + ": " + error);

    std::vector<SprtInfo> cells;
    int16_t words = 4;
    if (cellsPath) {
        std::optional<std::string> text = platform::ReadWholeFile(*cellsPath);
        if (!text) return DataCommandError("pxf-encode", *cellsPath + ": cannot be read");
        if (!ParseCells(*text, cells, words, error)) return DataCommandError("pxf-encode", *cellsPath + ": " + error);
    } else {
        cells.push_back({0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0});
    }

    std::string out;
    if (!PxfEncode(pixels.data(), width, height, encoding, cells, words, out, error))
        return DataCommandError("pxf-encode", error);
    if (!platform::WriteFileAtomic(positional[1], out))
        return DataCommandError("pxf-encode", positional[1] + ": cannot be written");
    return 0;
}

int RunPxfDecodeCommand(const DataCommandArgs& args)
{
    if (args.size() != 2) return DataCommandError("pxf-decode", "usage: pelorus-data pxf-decode IN.pxf OUT.png", 2);
    CDIBSprite sprite;
    std::string bytes;
    int code = 0;
    if (!LoadPxf("pxf-decode", args[0], sprite, bytes, code)) return code;
    if (!platform::WritePng(args[1], sprite.GetPixels(), sprite.GetWidth(), sprite.GetHeight()))
        return DataCommandError("pxf-decode", args[1] + ": cannot be written");
    return 0;
}

int RunPxfInfoCommand(const DataCommandArgs& args)
{
    if (args.size() != 1) return DataCommandError("pxf-info", "usage: pelorus-data pxf-info IN.pxf", 2);
    CDIBSprite sprite;
    std::string bytes;
    int code = 0;
    if (!LoadPxf("pxf-info", args[0], sprite, bytes, code)) return code;
    CPxfReader header(bytes.data(), bytes.size());
    header.ReadHeader();  // the load above has read it already
    std::printf("size %dx%d\n", sprite.GetWidth(), sprite.GetHeight());
    std::printf("kind %u\n", static_cast<unsigned>(header.GetKind()));
    std::printf("encoding %s (%u bytes)\n", EncodingName(header.GetEncoding()),
                static_cast<unsigned>(header.GetPayloadSize()));
    std::printf("cells %d (%d words)\n", sprite.GetSprtCount(), sprite.GetSprtWords());
    for (int i = 0; i < sprite.GetSprtCount(); ++i) {
        const SprtInfo* c = sprite.GetSprtInfo(i);
        std::printf("%d: %d %d %d %d %d %d\n", i, c->x, c->y, c->w, c->h, c->ox, c->oy);
    }
    if (std::fflush(stdout) != 0) return DataCommandError("pxf-info", "cannot write the listing");
    return 0;
}
