#pragma once
// A font as callers keep it and hand it to CDIBImage::BeginDrawString, and as the image records the
// font it draws with.
#include <cstdint>

struct DIBFONT {
    // Shift-JIS, NUL-terminated; BeginDrawString keeps at most 255 bytes of it.
    char faceName[256];
    // > 0: the cell height (ascent + descent); < 0: the em height; 0: the default size.
    int32_t height;
    // 0 or 400 normal, 700 bold; from 600 up the text is bold.
    int32_t weight;
    // Each 0 or 1.
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    // Angle of the text line in tenths of a degree, anticlockwise.
    int32_t escapement;
};
