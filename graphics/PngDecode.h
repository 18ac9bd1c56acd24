#pragma once
// The PNG payload of a PXF picture, decoded from memory with libpng. Main thread (the read cursor
// belongs to the call).
#include <cstddef>
#include <cstdint>

// Decodes the PNG stream at data[0, size) into width x height pixels, B, G, R, A, rows top-down.
// The stream must be 8 bits per channel, colour type RGB with alpha (copied unchanged) or RGB
// (alpha 0), of exactly width x height, interlaced or not; anything else, a stream that does not
// start with the PNG signature, one that runs past `size` and every error libpng reports fail the
// decode, with the library's structures freed. The pixels may then be partly written.
// On success `end` is the offset of the byte after the last one libpng read: the end of the stream.
bool PngDecode(const uint8_t* data, size_t size, int32_t width, int32_t height, uint32_t* pixels, size_t& end);
