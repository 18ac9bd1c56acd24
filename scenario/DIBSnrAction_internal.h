#pragma once
// The kind states of CDIBSnrAction that its kind files share, and the helpers they use.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/DIBVertex.h"
#include "graphics/ImageRef.h"
#include "scenario/DIBSnrAction.h"

struct CDIBSnrAction::RasterState {
    int32_t elapsedIn = 0;   // ms of the fade-in done
    int32_t elapsedOut = 0;  // ms of the fade-out done
    int32_t phase = 0;       // ms into the wave
    DIBVERTEX quads[kRasterCells * kRasterCells] = {};
    RasterPoint grid[kRasterPoints * kRasterPoints] = {};
    // kMapWidth x kMapHeight bytes, 1 where this draw has blended; null when it could not be had.
    std::unique_ptr<uint8_t[]> map;
    // Scratch of the rectangle cells: page pixels that were blended before the rectangle.
    std::vector<std::pair<size_t, uint32_t>> kept;
};

struct CDIBSnrAction::RainState {
    int32_t reserved = 0;  // saved; always 0
    CImageRef drop;
    std::string dropName;  // the name the drop image was read under
    // The drops exist: the drop image was read and the arrays below hold count drops.
    bool ready = false;
    int32_t count = 0;
    std::unique_ptr<DIBVERTEX[]> quads;  // the visible drops of the last draw, sorted
    std::unique_ptr<int32_t[]> x;        // start position of each drop
    std::unique_ptr<int32_t[]> y;
    std::unique_ptr<int32_t[]> z;
    std::unique_ptr<int32_t[]> time;  // ms since the drop started falling; negative while it waits
    std::unique_ptr<float[]> phase;   // angle of the drop's swing, 0 to 2 pi
    std::unique_ptr<float[]> scale;   // height factor of the drop, 0.1 to 1.0
};

namespace snr_action {

constexpr double kTwoPi = 6.283185307179586;

// a + b with the 32-bit wrap-around of the stored counters.
inline int32_t AddWrap(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// An image quads can address: sides of 1 to 32767 pixels (16-bit corners) and pixels.
bool IsDrawable(const CDIBImage* image);

// The corner of a quad, each coordinate cut to 16 bits.
void SetCorner(DIBVERTEX& q, int i, int32_t x, int32_t y, int32_t z);
// The corners of the rectangle of w x h pixels at (x, y), right and bottom inclusive, all at
// depth z; positions wrap around as the 16-bit corners do.
void SetRectCorners(DIBVERTEX& q, int32_t x, int32_t y, int32_t w, int32_t h, int32_t z);
// The whole image as the quad's source.
void SetWholeSource(DIBVERTEX& q, const CDIBImage* image);

}  // namespace snr_action
