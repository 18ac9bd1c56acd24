#pragma once
// Stretches a movie frame over the whole picture, as the full-screen player shows a movie whose
// size is not the window's: each picture pixel takes the frame pixel nearest its centre, a centre
// that falls exactly between two taking the upper or left one (ffmpeg's "neighbor" scaler samples
// the same pixels). Main thread.
#include <cstdint>
#include <vector>

class CDIBImage;

class CMovieStretch {
public:
    // The source pixel index along a side of source pixels for picture pixel d of a side of
    // picture pixels.
    static int32_t SourceIndex(int32_t d, int32_t source, int32_t picture);

    // src stretched onto the whole of dst; equal sizes copy. Nothing when either is empty.
    void Run(const CDIBImage& src, CDIBImage& dst);

private:
    // The column table of the last sizes seen.
    std::vector<int32_t> mColumns;
    int32_t mSourceWidth = 0;
    int32_t mPictureWidth = 0;
};
