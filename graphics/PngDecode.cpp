#include "graphics/PngDecode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include "base/ExecLog.h"

namespace {

// The read cursor over the stream in memory.
struct PngCursor {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// libpng's callbacks run inside its frames and leave by longjmp, so they hold nothing to destroy.

// Copies the bytes libpng asks for and advances the cursor; asking past the end of the stream is an
// error of the stream (a truncated or damaged PXF member).
void PngReadCallback(png_structp png, png_bytep out, size_t length)
{
    // libpng's callbacks are traced as the picture's steps they serve.
    AddExecLogText("CDIBSprite::PNGRead");
    auto* cursor = static_cast<PngCursor*>(png_get_io_ptr(png));
    if (length > cursor->size - cursor->pos) png_error(png, "read past the end of the stream");
    std::memcpy(out, cursor->data + cursor->pos, length);
    cursor->pos += length;
}

// Warnings are only traced; the decode goes on.
void PngWarningCallback(png_structp, png_const_charp) { AddExecLogText("CDIBSprite::PNGReadError"); }

// Errors are traced and end the decode at the setjmp in ReadRows. Leaving by png_longjmp here keeps
// libpng's default handler from printing to standard error.
void PngErrorCallback(png_structp png, png_const_charp)
{
    AddExecLogText("CDIBSprite::PNGReadError");
    png_longjmp(png, 1);
}

// Everything that can end in libpng's error exit. Only trivially destructible locals live in this
// frame, and nothing that changes after setjmp is read once it has returned a second time.
bool ReadRows(png_structp png, png_infop info, int32_t width, int32_t height, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png))) return false;

    png_read_info(png, info);
    png_uint_32 w = 0;
    png_uint_32 h = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    // The converter writes 8-bit RGB with alpha (sometimes RGB) of the header's size; palettes,
    // grey, 16 bits and a size that differs from the header's are refused rather than guessed at.
    if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height)) return false;
    if (depth != 8) return false;
    if (colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_RGB_ALPHA) return false;

    png_set_bgr(png);
    // RGB rows become B, G, R, 0: the picture is fully transparent, as the game expects of them.
    if (colorType == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) return false;

    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool PngDecode(const uint8_t* data, size_t size, int32_t width, int32_t height, uint32_t* pixels, size_t& end)
{
    AddExecLog("PngDecode");
    if (data == nullptr || pixels == nullptr || width <= 0 || height <= 0) return false;
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;

    // Row pointers into the pixels; made before libpng runs, so that its error exit skips no
    // destructor.
    std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[static_cast<size_t>(height)]);
    if (!rows) return false;
    for (int32_t y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(pixels + static_cast<size_t>(y) * width);

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorCallback, PngWarningCallback);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngCursor cursor{data, size, 0};
    png_set_read_fn(png, &cursor, PngReadCallback);

    const bool ok = ReadRows(png, info, width, height, rows.get());
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return false;
    end = cursor.pos;
    return true;
}
