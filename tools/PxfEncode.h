#pragma once
// The PXF writer of the data tool and the tests: the container (graphics/PxfReader.h describes it)
// around a payload in any of the three encodings, or around bytes the caller assembled by hand.
// Pixels are width x height B, G, R, A values (0xAARRGGBB), rows top-down.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/DIBSprite.h"

// Every field of one file as it is written. The fields the reader ignores are written as the
// converter writes them (magic, 92, 0, the byte count, n + 4, zeros, the trailing word).
struct PxfFile {
    uint16_t kind = 1;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t encoding = 0;  // CPxfReader::Encoding
    std::string payload;    // n = its length
    int16_t words = 4;      // words per cell: 4 writes x, y, w, h; 6 adds ox, oy
    std::vector<SprtInfo> cells;
};

// The bytes of the file.
std::string PxfAssemble(const PxfFile& file);

// Payloads. Raw: the pixels' bytes. RLX: alpha runs (repeats of 3 or more), then colour runs:
// repeats of 2 or more, deltas from the pixel before where one word can carry the step, literal
// triples otherwise. PNG: an 8-bit RGB-with-alpha stream; false only when libpng fails.
std::string PxfEncodeRaw(const uint32_t* pixels, int width, int height);
std::string PxfEncodeRlx(const uint32_t* pixels, int width, int height);
bool PxfEncodePng(const uint32_t* pixels, int width, int height, std::string& out);

// A whole file of kind 1 with the pixels in the given encoding and these cells. False, with the
// reason in error, for an encoding other than 0, 1 and 2, a side of 0 or above 32767, words other
// than 4 and 6, more than 32767 cells, a cell outside the picture or a failed PNG encode.
bool PxfEncode(const uint32_t* pixels, int width, int height, uint16_t encoding, const std::vector<SprtInfo>& cells,
               int16_t words, std::string& out, std::string& error);

// The input readers of pxf-encode. A PNG file of any form a person may hand in (palette, grey, 16
// bits, a transparency chunk, interlaced) as B, G, R, A pixels; pictures without alpha become
// opaque. False, with the reason in error, for anything else, a damaged file, or a picture that a
// PXF cannot hold (sides of 1 to 32767, at most CPxfReader::kMaxPictureBytes), which is refused
// before any pixel is allocated.
bool PxfReadPng(const std::string& bytes, std::vector<uint32_t>& pixels, int& width, int& height, std::string& error);
// A cell file: one "x y w h [ox oy]" line of 16-bit numbers per cell, blank lines skipped; words
// becomes 6 when any line gives offsets. False with "cell file line N: ..." in error.
bool PxfParseCells(const std::string& text, std::vector<SprtInfo>& cells, int16_t& words, std::string& error);
