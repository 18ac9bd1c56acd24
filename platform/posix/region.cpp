// platform::Region over pixman's 32-bit regions, whose boxes are already half-open and kept in
// y-then-x bands. A failed pixman operation (out of memory) leaves a "broken" region behind; it is
// turned into an empty one so that later operations start clean.
#include <pixman.h>

#include <cstring>

#include "platform/Region.h"

namespace platform {

namespace {

static_assert(sizeof(pixman_region32_t) <= 32, "Region's storage must hold a pixman_region32_t");
static_assert(alignof(pixman_region32_t) <= 8, "Region's storage must be aligned for a pixman_region32_t");

pixman_region32_t* Raw(unsigned char* storage) { return reinterpret_cast<pixman_region32_t*>(storage); }
const pixman_region32_t* Raw(const unsigned char* storage)
{
    return reinterpret_cast<const pixman_region32_t*>(storage);
}

void Check(pixman_region32_t* r, pixman_bool_t ok)
{
    if (!ok) {
        pixman_region32_clear(r);
    }
}

// A one-box region for rect; false for an empty or inverted rectangle, which pixman would refuse
// with a warning on stderr.
bool InitBox(pixman_region32_t* r, const Rect& rect)
{
    if (rect.IsEmpty()) {
        return false;
    }
    const pixman_box32_t box = {rect.left, rect.top, rect.right, rect.bottom};
    if (!pixman_region32_init_rects(r, &box, 1)) {
        pixman_region32_fini(r);
        return false;
    }
    return true;
}

}  // namespace

Region::Region() { pixman_region32_init(Raw(mStorage)); }

Region::~Region() { pixman_region32_fini(Raw(mStorage)); }

Region::Region(const Region& other)
{
    pixman_region32_init(Raw(mStorage));
    Check(Raw(mStorage), pixman_region32_copy(Raw(mStorage), Raw(other.mStorage)));
}

Region& Region::operator=(const Region& other)
{
    if (this != &other) {
        Check(Raw(mStorage), pixman_region32_copy(Raw(mStorage), Raw(other.mStorage)));
    }
    return *this;
}

// A pixman region holds no pointer into itself, so its record moves as plain bytes.
Region::Region(Region&& other) noexcept
{
    std::memcpy(mStorage, other.mStorage, sizeof(pixman_region32_t));
    pixman_region32_init(Raw(other.mStorage));
}

Region& Region::operator=(Region&& other) noexcept
{
    if (this != &other) {
        pixman_region32_fini(Raw(mStorage));
        std::memcpy(mStorage, other.mStorage, sizeof(pixman_region32_t));
        pixman_region32_init(Raw(other.mStorage));
    }
    return *this;
}

void Region::Clear() { pixman_region32_clear(Raw(mStorage)); }

void Region::UnionRect(const Rect& rect)
{
    pixman_region32_t box;
    if (!InitBox(&box, rect)) {
        return;
    }
    Check(Raw(mStorage), pixman_region32_union(Raw(mStorage), Raw(mStorage), &box));
    pixman_region32_fini(&box);
}

void Region::Union(const Region& other)
{
    Check(Raw(mStorage), pixman_region32_union(Raw(mStorage), Raw(mStorage), Raw(other.mStorage)));
}

void Region::SubtractRect(const Rect& rect)
{
    pixman_region32_t box;
    if (!InitBox(&box, rect)) {
        return;
    }
    Check(Raw(mStorage), pixman_region32_subtract(Raw(mStorage), Raw(mStorage), &box));
    pixman_region32_fini(&box);
}

void Region::Subtract(const Region& other)
{
    Check(Raw(mStorage), pixman_region32_subtract(Raw(mStorage), Raw(mStorage), Raw(other.mStorage)));
}

bool Region::IsEmpty() const { return !pixman_region32_not_empty(Raw(mStorage)); }

Rect Region::Bounds() const
{
    if (IsEmpty()) {
        return {};
    }
    const pixman_box32_t* e = pixman_region32_extents(Raw(mStorage));
    return {e->x1, e->y1, e->x2, e->y2};
}

std::vector<Rect> Region::Rects() const
{
    std::vector<Rect> out;
    if (IsEmpty()) {
        return out;
    }
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(Raw(mStorage), &n);
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        out.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2});
    }
    return out;
}

size_t Region::RectCount() const { return IsEmpty() ? 0 : static_cast<size_t>(pixman_region32_n_rects(Raw(mStorage))); }

}  // namespace platform
