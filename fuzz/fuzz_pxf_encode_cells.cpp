// pxf-encode's cell-file reader; what it reads is written into a picture and read back.
#include "graphics/DIBSprite.h"
#include "support/FuzzSupport.h"
#include "tools/PxfEncode.h"

std::vector<std::string> FuzzSeeds()
{
    // The second seed mixes four-number and six-number lines with a blank line, a CRLF ending,
    // leading spaces and a tab; the third has the int16_t extremes as its position and an empty
    // size.
    return {
        "0 0 16 16\n",
        "0 0 8 8\n8 0 8 8\r\n\n  0 8 8 8 -3 4\n8\t8 8 8 0 0\n",
        "-32768 32767 0 0\n",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<SprtInfo> cells;
    int16_t words = 0;
    std::string error;
    if (!PxfParseCells(fuzz::Bytes(data, size), cells, words, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (words != 4 && words != 6) __builtin_trap();
    std::vector<uint32_t> pixels(16 * 16, 0xFF336699u);
    std::string pxf;
    if (!PxfEncode(pixels.data(), 16, 16, 1, cells, words, pxf, error)) return 0;  // cells outside the picture
    CDIBSprite sprite;
    // The count is checked before the loop, so each index below names a cell the sprite has.
    if (!sprite.ReadMemory(pxf.data(), pxf.size()) || sprite.GetSprtCount() != static_cast<int32_t>(cells.size()))
        __builtin_trap();
    for (size_t i = 0; i < cells.size(); ++i) {
        const SprtInfo* c = sprite.GetSprtInfo(static_cast<int32_t>(i));
        // Offsets are compared only when words is 6; with 4, just position and size must come
        // back.
        if (c->x != cells[i].x || c->y != cells[i].y || c->w != cells[i].w || c->h != cells[i].h ||
            (words == 6 && (c->ox != cells[i].ox || c->oy != cells[i].oy)))
            __builtin_trap();
    }
    return 0;
}
