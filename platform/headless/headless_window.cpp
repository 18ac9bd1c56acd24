#include "platform/headless/headless_window.h"

#include <cstdio>

namespace platform {

bool HeadlessWindow::Create(const WindowDesc& desc)
{
    mDesc = desc;
    mExists = true;
    mMinimised = false;
    return true;
}

void HeadlessWindow::Raise()
{
    ++mRaises;
    if (mEcho) std::fprintf(stderr, "window raised\n");
    if (mMinimised) {
        mMinimised = false;
        mEvents.Post(msg::Size, SizeRestored, 0);
    }
}

void HeadlessWindow::Minimise()
{
    if (mMinimised) return;
    mMinimised = true;
    mEvents.Post(msg::Size, SizeMinimised, 0);
}

Rect HeadlessWindow::GetOuterRect() const
{
    return Rect{mDesc.x, mDesc.y, mDesc.x + mDesc.clientWidth, mDesc.y + mDesc.clientHeight};
}

void HeadlessWindow::MoveOuter(int x, int y)
{
    mDesc.x = x;
    mDesc.y = y;
    mEvents.Post(msg::Move, 0, PackPoint(x, y));
}

bool HeadlessWindow::GetDesktopMode(int& width, int& height, int& bitsPerPixel, int& refreshHz) const
{
    width = mDesktop.Width();
    height = mDesktop.Height();
    bitsPerPixel = mBits;
    refreshHz = 60;
    return true;
}

bool HeadlessWindow::SetFullScreen(bool on)
{
    if (!mExists) return false;
    mFullScreen = on;
    return true;
}

void HeadlessWindow::ClientToPicture(int& x, int& y) const
{
    // In full screen the client area is the desktop, as on a real display.
    if (!mFullScreen) return;
    PictureViewport::Fit(mDesktop.Width(), mDesktop.Height()).ToPicture(x, y);
}

}  // namespace platform
