#pragma once
// Plain rectangle and point types shared by the platform contracts and the engine.
// Rectangles are half-open: right and bottom are exclusive.
#include <cstdint>

namespace platform {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

}  // namespace platform

namespace platform {

// Where the 800x600 picture lies in a client area of width x height: scaled by the largest factor
// that fits, centred, with bars on the sides that are left over.
struct PictureViewport {
    int x = 0;
    int y = 0;
    int width = 800;
    int height = 600;

    static PictureViewport Fit(int clientWidth, int clientHeight)
    {
        PictureViewport v;
        if (clientWidth <= 0 || clientHeight <= 0) return v;
        // Compare 800/600 with the client's aspect in integers: the narrower side decides the scale.
        if (static_cast<int64_t>(clientWidth) * 600 <= static_cast<int64_t>(clientHeight) * 800) {
            v.width = clientWidth;
            v.height = static_cast<int>(static_cast<int64_t>(clientWidth) * 600 / 800);
        } else {
            v.height = clientHeight;
            v.width = static_cast<int>(static_cast<int64_t>(clientHeight) * 800 / 600);
        }
        v.x = (clientWidth - v.width) / 2;
        v.y = (clientHeight - v.height) / 2;
        return v;
    }

    // True when the picture is shown at a whole factor (1x, 2x, 3x ...) in both directions.
    bool IsWholeScale() const
    {
        return width > 0 && height > 0 && width % 800 == 0 && height % 600 == 0 && width / 800 == height / 600;
    }

    // Client coordinates to picture coordinates, rounding toward minus infinity.
    void ToPicture(int& px, int& py) const
    {
        auto map = [](int c, int origin, int extent, int picture) {
            int64_t d = static_cast<int64_t>(c - origin) * picture;
            int64_t q = d / extent;
            if (d % extent != 0 && d < 0) --q;
            return static_cast<int>(q);
        };
        px = map(px, x, width, 800);
        py = map(py, y, height, 600);
    }
};

}  // namespace platform
