// pelorus-data pxf-encode, pxf-decode and pxf-info: PXF pictures to and from PNG files, and what a
// PXF file holds. Files are read the way the game reads them (CDIBSprite::ReadMemory), so a file the
// game would refuse is refused here with the text the game traces.
#include <cstdio>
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

// The three known names are the same words that pxf-encode accepts for --encoding.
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
    };
    // The failure pointer starts as null in LoadPxf and may still be null here; it has to be
    // handled before strcmp, which needs a real string.
    if (failure == nullptr) return "cannot be read as a PXF picture";
    for (const auto& m : kMeanings) {
        // Matches by content and not by address, so an equal text stored elsewhere still finds its
        // meaning.
        if (std::strcmp(failure, m.text) != 0) continue;
        return std::string(m.meaning) + " (" + platform::SjisToUtf8Lossy(failure) + ")";
    }
    // A text missing from the table is still shown, after a general phrase.
    return "cannot be read as a PXF picture (" + platform::SjisToUtf8Lossy(failure) + ")";
}

// Reads IN.pxf as the game would. On failure the message says why, the game's text after it.
bool LoadPxf(const char* command, const std::string& path, CDIBSprite& sprite, std::string& bytes, int& code)
{
    // `code` is set only on failure, after the message has been printed, so callers return it as
    // it is and print nothing more.
    std::optional<std::string> data = platform::ReadWholeFile(path);
    if (!data) {
        code = DataCommandError(command, path + ": cannot be read");
        return false;
    }
    // Handed to the caller before parsing, so the file's bytes outlive this call;
    // RunPxfInfoCommand reads the header from them a second time.
    bytes = std::move(*data);
    const char* failure = nullptr;
    if (!sprite.ReadMemory(bytes.data(), bytes.size(), &failure)) {
        code = DataCommandError(command, path + ": " + DescribePxfFailure(failure));
        return false;
    }
    return true;
}

}  // namespace

// Checks the arguments, reads the PNG, settles the cell list, encodes in memory and writes last. A
// failure at an earlier stage returns before OUT.pxf is touched.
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
            // Steps over the value, so a value that begins with '-' is not taken for an option.
            ++i;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            // Unlike in cat and pack, this holds in every position; a file whose name begins with
            // '-' has to be given with a path, such as "./-a.png". A lone "-" counts as a
            // positional.
            return DataCommandError("pxf-encode", "unknown option " + args[i] + "\n" + usage, 2);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) return DataCommandError("pxf-encode", usage, 2);
    // The encoding name is settled before any file is read, so a wrong one is reported as bad
    // usage with code 2.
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
    if (!PxfReadPng(*png, pixels, width, height, error))
        return DataCommandError("pxf-encode", positional[0] + ": " + error);

    std::vector<SprtInfo> cells;
    // Four words per cell (x, y, w, h) unless the cell file has a line with six numbers.
    int16_t words = 4;
    if (cellsPath) {
        std::optional<std::string> text = platform::ReadWholeFile(*cellsPath);
        if (!text) return DataCommandError("pxf-encode", *cellsPath + ": cannot be read");
        if (!PxfParseCells(*text, cells, words, error))
            return DataCommandError("pxf-encode", *cellsPath + ": " + error);
    } else {
        // Without a cell file one cell covers the whole picture: a 640x480 PNG gets 0, 0, 640,
        // 480. The casts cannot cut anything off, because PxfReadPng refuses sides above 32767.
        cells.push_back({0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0});
    }

    std::string out;
    // PxfEncode checks the cells against the picture's size, which PxfParseCells does not know.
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
    // LoadPxf has already printed the message.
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
    // Size and cells are taken from the sprite; kind, encoding and payload size come from this
    // second reader, which works on the same bytes. `bytes` is declared before it and lives until
    // the function returns.
    CPxfReader header(bytes.data(), bytes.size());
    header.ReadHeader();  // the load above has read it already
    std::printf("size %dx%d\n", sprite.GetWidth(), sprite.GetHeight());
    std::printf("kind %u\n", static_cast<unsigned>(header.GetKind()));
    std::printf("encoding %s (%u bytes)\n", EncodingName(header.GetEncoding()),
                static_cast<unsigned>(header.GetPayloadSize()));
    std::printf("cells %d (%d words)\n", sprite.GetSprtCount(), sprite.GetSprtWords());
    // Each row is the cell's index followed by its six fields; all six are printed even when the
    // line above reports 4 words.
    for (int i = 0; i < sprite.GetSprtCount(); ++i) {
        const SprtInfo* c = sprite.GetSprtInfo(i);
        std::printf("%d: %d %d %d %d %d %d\n", i, c->x, c->y, c->w, c->h, c->ox, c->oy);
    }
    if (std::fflush(stdout) != 0) return DataCommandError("pxf-info", "cannot write the listing");
    return 0;
}
