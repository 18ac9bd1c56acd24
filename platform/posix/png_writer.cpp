/*
 * Writes 32-bit pixels to a PNG file as 8-bit RGBA through libpng, repacking one row at a time.
 * The pixel rows must follow each other without padding, top row first.
 */
#include "platform/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace platform {

bool WritePng(const std::string& nativePath, const uint32_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0) return false;
    FILE* f = std::fopen(nativePath.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return false;
    }
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    // libpng reports errors by jumping back here, so this comes before the calls that write. row
    // is built earlier still, so its destructor runs on this path too.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            uint32_t p = src[x];  // 0xAARRGGBB
            // PNG stores the bytes as R, G, B, A: 0x80FF4020 becomes FF 40 20 80.
            row[x * 4 + 0] = static_cast<uint8_t>(p >> 16);
            row[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(p);
            row[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may be written out only now, so a failed close counts as a failed write.
    return std::fclose(f) == 0;
}

}  // namespace platform
