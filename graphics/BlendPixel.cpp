/*
 * Applies the one-pixel rules of the header to whole rows and picks the set of row loops for the
 * current SIMD level. A level without its own set gets the scalar one.
 */
#include "graphics/BlendPixel.h"

#include "graphics/BlendRows.h"
#include "graphics/CPUFeature.h"

namespace blend {

// Starting the tail at pixel 0 makes it cover the whole row.
void RectBlendRowMMX(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col) { RectBlendTailMMX(d, s, 0, n, col); }

void RectBlendRowPlain(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    // Only a shortcut: with colour 0 the pixel rule has k = 0 and returns d * 255 / 255 = d.
    if (col == 0) {
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        d[i] = RectBlendPlain(d[i], s[i], col);
    }
}

void RectFastRowMMX(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    for (int32_t i = 0; i < n; ++i) {
        // The old pixel is not read, so texels of alpha 0 are written too, unlike in the plain
        // variant.
        d[i] = RectFastMMX(s[i], col);
    }
}

void RectFastRowPlain(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col)
{
    for (int32_t i = 0; i < n; ++i) {
        d[i] = RectFastPlain(d[i], s[i], col);
    }
}

}  // namespace blend

const BlendRowKernels& BlendRowsScalar()
{
    static const BlendRowKernels kernels = {
        "scalar", blend::RectBlendRowMMX, blend::RectBlendRowPlain, blend::RectFastRowMMX, blend::RectFastRowPlain,
    };
    return kernels;
}

const BlendRowKernels& BlendRows()
{
    switch (PixelSimdLevel()) {
    case SimdLevel::kAVX2:
        return BlendRowsAVX2();
    case SimdLevel::kSSE2:
        return BlendRowsSSE2();
    case SimdLevel::kScalar:
        break;
    }
    return BlendRowsScalar();
}
