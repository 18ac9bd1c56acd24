#include "media/MovieStretch.h"

#include <cstring>

#include "base/ExecLog.h"
#include "graphics/DIBImage.h"

int32_t CMovieStretch::SourceIndex(int32_t d, int32_t source, int32_t picture)
{
    // floor(((d + 0.5) * source - 0.5) / picture) in integers: the centre of picture pixel d in
    // source pixels, less the half pixel that rounds an exact tie down.
    return static_cast<int32_t>(((int64_t{2} * d + 1) * source - 1) / (int64_t{2} * picture));
}

void CMovieStretch::Run(const CDIBImage& src, CDIBImage& dst)
{
    AddExecLog("CMovieStretch::Run");
    const int32_t sw = src.GetWidth(), sh = src.GetHeight();
    const int32_t dw = dst.GetWidth(), dh = dst.GetHeight();
    if (src.GetPixels() == nullptr || dst.GetPixels() == nullptr) return;
    if (sw == dw && sh == dh) {
        std::memcpy(dst.GetPixels(), src.GetPixels(), static_cast<size_t>(src.GetSize()));
        return;
    }
    if (mSourceWidth != sw || mPictureWidth != dw) {
        mColumns.resize(static_cast<size_t>(dw));
        for (int32_t x = 0; x < dw; ++x) mColumns[static_cast<size_t>(x)] = SourceIndex(x, sw, dw);
        mSourceWidth = sw;
        mPictureWidth = dw;
    }
    const uint32_t* s = src.GetPixels();
    uint32_t* d = dst.GetPixels();
    int32_t previous = -1;
    for (int32_t y = 0; y < dh; ++y) {
        uint32_t* row = d + static_cast<size_t>(y) * dw;
        const int32_t sy = SourceIndex(y, sh, dh);
        if (sy == previous) {
            // A source row shown on several picture rows is stretched once.
            std::memcpy(row, row - dw, static_cast<size_t>(dw) * 4);
            continue;
        }
        const uint32_t* from = s + static_cast<size_t>(sy) * sw;
        for (int32_t x = 0; x < dw; ++x) row[x] = from[mColumns[static_cast<size_t>(x)]];
        previous = sy;
    }
}
