/*
 * Fits a window rectangle to a list of display rectangles. KeepOnDisplay returns the window as it
 * is when one display holds it whole; otherwise it picks one display by overlap, or by gap when
 * nothing overlaps, and shifts each axis separately with Into. Differences of coordinates are
 * taken in 64 bits, so far-apart edges do not overflow.
 */
#include "frame/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

#include "base/ExecLog.h"

namespace {

int64_t OverlapArea(const platform::Rect& a, const platform::Rect& b)
{
    // Negative when the rectangles are apart on this axis. Both signs are tested below, since two
    // negative extents would multiply to a positive area.
    const int64_t w = static_cast<int64_t>(std::min(a.right, b.right)) - std::max(a.left, b.left);
    const int64_t h = static_cast<int64_t>(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// How far apart the two rectangles lie (0 when they touch or overlap), squared.
int64_t GapSquared(const platform::Rect& a, const platform::Rect& b)
{
    const int64_t dx = std::max<int64_t>(
        {0, static_cast<int64_t>(b.left) - a.right, static_cast<int64_t>(a.left) - b.right});
    const int64_t dy = std::max<int64_t>(
        {0, static_cast<int64_t>(b.top) - a.bottom, static_cast<int64_t>(a.top) - b.bottom});
    return dx * dx + dy * dy;
}

// The start of an extent of `size` moved by the least distance into [lo, hi); lo when it is larger.
int32_t Into(int32_t start, int32_t size, int32_t lo, int32_t hi)
{
    const int64_t end = static_cast<int64_t>(start) + size;
    // The far edge goes first and the near edge last, so an oversized window ends at lo. With [0,
    // 1920), start 1800 and size 400 give 1520; size 2000 gives -80, then 0.
    if (end > hi) start = static_cast<int32_t>(static_cast<int64_t>(hi) - size);
    return std::max(start, lo);
}

}  // namespace

platform::Rect KeepOnDisplay(const platform::Rect& window, const std::vector<platform::Rect>& displays)
{
    AddExecLog("KeepOnDisplay");
    const platform::Rect* best = nullptr;
    int64_t bestArea = 0;
    for (const platform::Rect& d : displays) {
        if (d.IsEmpty()) continue;
        const int64_t area = OverlapArea(window, d);
        // The overlap equals the window's own area only when this display holds all of it. The
        // test for more than 0 keeps an empty window from matching as 0 == 0.
        if (area == static_cast<int64_t>(window.Width()) * window.Height() && area > 0) return window;
        if (!best || area > bestArea) {
            best = &d;
            bestArea = area;
        }
    }
    if (!best) return window;
    // Without any overlap, best is merely the first display that is not empty, so the nearest is
    // searched for here. On equal gaps the earlier display stays.
    if (bestArea == 0) {
        for (const platform::Rect& d : displays) {
            if (!d.IsEmpty() && GapSquared(window, d) < GapSquared(window, *best)) best = &d;
        }
    }
    const int32_t w = window.Width(), h = window.Height();
    const int32_t left = Into(window.left, w, best->left, best->right);
    const int32_t top = Into(window.top, h, best->top, best->bottom);
    return platform::Rect{left, top, left + w, top + h};
}
