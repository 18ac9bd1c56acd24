#pragma once
// The game's one top-level window: an 800x600 client area with caption and icon. The engine's window
// wrapper owns the window procedure; this object only makes, places and shows the window and turns
// the system's window events into messages on the event loop. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

struct WindowDesc {
    std::string captionSjis;
    int x = 0;  // outer top-left corner, screen coordinates
    int y = 0;
    int clientWidth = 800;
    int clientHeight = 600;
    // The icon as 32-bit B,G,R,A rows (may be empty).
    int iconWidth = 0;
    int iconHeight = 0;
    std::vector<uint32_t> iconPixels;
};

class Window {
public:
    virtual ~Window() = default;

    virtual bool Create(const WindowDesc& desc) = 0;
    virtual void Destroy() = 0;
    virtual bool Exists() const = 0;

    virtual void Show() = 0;
    // Brings the window to the front, restoring it when minimised.
    virtual void Raise() = 0;
    virtual void Minimise() = 0;
    virtual bool IsMinimised() const = 0;

    // Outer rectangle in screen coordinates, and how much the frame adds on each side of the client
    // area (left, top, right, bottom as positive widths).
    virtual Rect GetOuterRect() const = 0;
    virtual Rect GetFrameExtents() const = 0;
    virtual void MoveOuter(int x, int y) = 0;

    // Full screen: the window covers the desktop and shows the 800x600 picture scaled to fit, with
    // black bars where the aspect differs. Leaving it restores the window's place.
    virtual bool SetFullScreen(bool on) = 0;
    virtual bool IsFullScreen() const = 0;

    // Converts window client coordinates to 800x600 picture coordinates (identity in a window;
    // through the scale and the bars in full screen). Points outside the picture map outside 0..799.
    virtual void ClientToPicture(int& x, int& y) const = 0;

    // Shows the picture: pixels is width x height B,G,R,A rows (pitch width x 4). Only the clip
    // rectangles need to be new; the rest of what the window shows is kept from earlier presents.
    // The first present after the window was made or uncovered gets a clip of the whole picture.
    virtual void Present(const uint32_t* pixels, int width, int height, const std::vector<Rect>& clip) = 0;

    // Text input (and with it the input method) on or off.
    virtual void SetTextInput(bool on) = 0;

    // The desktop's rectangle (the display the window is on, else the first) and its display mode.
    virtual Rect GetDesktopRect() const = 0;
    // The rectangle of every display that windows may use (less the panels the desktop keeps for
    // itself), the first display first; empty when none can be read.
    virtual std::vector<Rect> GetDisplayRects() const = 0;
    virtual bool GetDesktopMode(int& width, int& height, int& bitsPerPixel, int& refreshHz) const = 0;
};

}  // namespace platform
