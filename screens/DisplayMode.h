#pragma once
// The display mode as the option screen shows and switches it; the main window implements it.
// Main thread.

class IDisplayMode {
public:
    virtual ~IDisplayMode() = default;
    // The window shows the game full screen now.
    virtual bool IsFullScreen() const = 0;
    // Sends the window its display-mode message (0x600, wParam 1 full screen or 0 window, lParam 0)
    // and returns once the window has handled it.
    virtual void SendDisplayMode(bool fullScreen) = 0;
};
