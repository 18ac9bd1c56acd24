#pragma once
// What the pixel benchmarks share: the 800 x 600 frame, a half-transparent picture over an opaque
// one, and a scope that sets the pixel path for one benchmark and restores it after.
#include <cstdint>

#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"

namespace bench {

constexpr int32_t kW = 800;
constexpr int32_t kH = 600;
constexpr int64_t kFrameBytes = int64_t{kW} * kH * 4;

// A picture of alpha 128 in varied colours: no pixel takes a transparent or opaque shortcut.
inline void FillHalfTransparent(CDIBImage& img)
{
    uint32_t seed = 12345;
    for (int32_t i = 0; i < kW * kH; ++i) {
        seed = seed * 1664525u + 1013904223u;
        img.GetPixels()[i] = 0x80000000u | (seed >> 8);
    }
}

// The half-transparent source and an opaque destination, made once.
struct Frames {
    CDIBImage src;
    CDIBImage dst;
    Frames()
    {
        src.Create(kW, kH);
        dst.Create(kW, kH);
        FillHalfTransparent(src);
        dst.FillFull(0xFF336699);
    }
};

inline Frames& SharedFrames()
{
    static Frames frames;
    return frames;
}

class PathScope {
public:
    PathScope(bool plain, SimdLevel limit)
    {
        SetForcePlainPixelPath(plain);
        SetPixelSimdLimit(limit);
    }
    ~PathScope()
    {
        SetForcePlainPixelPath(false);
        SetPixelSimdLimit(SimdLevel::kAVX2);
    }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;
};

}  // namespace bench
