#pragma once
// A set of pixels made of rectangles: the dirty regions of images and of the back buffer. Every
// rectangle is half-open (right and bottom exclusive) in 32-bit coordinates; coordinates may be
// negative or lie outside any image. Main thread only, like the images that own regions. Nothing
// here fails except memory exhaustion, after which the region is left empty.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

class Region {
public:
    Region();
    ~Region();
    Region(const Region& other);
    Region& operator=(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(Region&& other) noexcept;

    // Makes the region empty.
    void Clear();

    // region := region U rect. An empty or inverted rectangle adds nothing.
    void UnionRect(const Rect& rect);
    // region := region U other.
    void Union(const Region& other);
    // region := region - rect. An empty or inverted rectangle removes nothing.
    void SubtractRect(const Rect& rect);
    // region := region - other.
    void Subtract(const Region& other);

    bool IsEmpty() const;
    // The smallest rectangle holding the region; all zero for an empty region.
    Rect Bounds() const;
    // The rectangles in bands: sorted by top, then left; within a band all share top and bottom;
    // no two overlap. Empty list for an empty region.
    std::vector<Rect> Rects() const;
    size_t RectCount() const;

private:
    // Holds the backend's region record, which this header must not name.
    alignas(8) unsigned char mStorage[32];
};

// A snapshot of a region: its bounding box and its band-ordered rectangle list (GDI's RGNDATA).
struct RegionData {
    Rect bounds;
    std::vector<Rect> rects;
};

}  // namespace platform
