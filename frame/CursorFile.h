#pragma once
// Cursor files as stored in a data source, read from memory into a picture and its hotspot for the
// platform's colour cursors. Main thread.
//
// A ".cur" file is an icon directory of type 2 whose entries carry the hotspot; the entry closest to
// 32x32 is taken (the first of equals), and its image is either a device-independent bitmap (a
// colour bitmap at 1, 4, 8, 24 or 32 bits per pixel, bottom row first, followed by a 1-bit AND mask;
// the header gives twice the height) or a PNG stream. A 32-bit bitmap with any alpha byte set uses
// its alpha and ignores the mask. A mask bit of 1 is transparent where the colour is black; where it
// is not, the system this data was made for inverts the screen, which a colour cursor cannot do, so
// that pixel shows its colour.
//
// An ".ani" file ("RIFF" of form "ACON") shows its first frame: the first "icon" chunk of its
// "fram" list, itself a cursor file as above, hotspot included.
//
// Every count, size and offset is checked against the bytes at hand: a damaged or truncated file
// fails, it is never read outside the buffer.
#include <cstddef>
#include <cstdint>

#include "platform/Cursors.h"

class CCursorFile {
public:
    // Reads a whole .cur or .ani file (told apart by its first bytes). On success out holds a valid
    // picture (platform::CursorImage::IsValid); on failure out is unchanged.
    static bool Parse(const uint8_t* data, size_t size, platform::CursorImage& out);
};
