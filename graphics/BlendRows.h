#pragma once
// The row loops of the rectangle blits, one table per instruction set. Each loop takes the first
// visible pixel of a clipped row, the matching source pixel and the row's length (n >= 1); the MMX
// blend's pixel pairs start at that first pixel. Every table gives the bytes of the scalar one.
#include <cstdint>

struct BlendRowKernels {
    using RowFn = void (*)(uint32_t* d, const uint32_t* s, int32_t n, uint32_t col);

    const char* name;
    RowFn rectBlendMMX;
    RowFn rectBlendPlain;
    RowFn rectFastMMX;
    RowFn rectFastPlain;
};

// The reference loops of BlendPixel.cpp.
const BlendRowKernels& BlendRowsScalar();
// blend_sse2.cpp and blend_avx2.cpp; call only when the processor has the instruction set.
const BlendRowKernels& BlendRowsSSE2();
const BlendRowKernels& BlendRowsAVX2();
// The table of the current PixelSimdLevel.
const BlendRowKernels& BlendRows();
