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

// The game's picture, what every screen draws and the window shows: 800 x 600 pixels. Like every
// Rect it is half-open: x runs over 0..799 and y over 0..599, so x = 800 lies outside it.
inline constexpr int32_t kPictureWidth = 800;
inline constexpr int32_t kPictureHeight = 600;
inline constexpr Rect kPictureRect{0, 0, kPictureWidth, kPictureHeight};

// Whether picture position (x, y) is one of its pixels.
constexpr bool InPicture(int32_t x, int32_t y) { return x >= 0 && x < kPictureWidth && y >= 0 && y < kPictureHeight; }

// Where the 800x600 picture lies in a client area of width x height: scaled by the largest factor
// that fits, centred, with bars on the sides that are left over.
struct PictureViewport {
    int x = 0;
    int y = 0;
    int width = kPictureWidth;
    int height = kPictureHeight;

    static PictureViewport Fit(int clientWidth, int clientHeight)
    {
        PictureViewport v;
        if (clientWidth <= 0 || clientHeight <= 0) return v;
        // Compare 800/600 with the client's aspect in integers: the narrower side decides the scale.
        if (static_cast<int64_t>(clientWidth) * kPictureHeight <= static_cast<int64_t>(clientHeight) * kPictureWidth) {
            v.width = clientWidth;
            v.height = static_cast<int>(static_cast<int64_t>(clientWidth) * kPictureHeight / kPictureWidth);
        } else {
            v.height = clientHeight;
            v.width = static_cast<int>(static_cast<int64_t>(clientHeight) * kPictureWidth / kPictureHeight);
        }
        v.x = (clientWidth - v.width) / 2;
        v.y = (clientHeight - v.height) / 2;
        return v;
    }

    // True when the picture is shown at a whole factor (1x, 2x, 3x ...) in both directions.
    bool IsWholeScale() const
    {
        return width > 0 && height > 0 && width % kPictureWidth == 0 && height % kPictureHeight == 0 &&
               width / kPictureWidth == height / kPictureHeight;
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
        px = map(px, x, width, kPictureWidth);
        py = map(py, y, height, kPictureHeight);
    }
};

}  // namespace platform
