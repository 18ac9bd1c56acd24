#include "platform/headless/headless_window.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/PngWriter.h"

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

bool HeadlessWindow::SetDumpFolder(const std::string& nativeDir, std::string* error)
{
    mDumpDir.clear();
    if (nativeDir.empty()) return true;
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    struct stat st;
    if (stat(nativeDir.c_str(), &st) != 0) {
        if (errno != ENOENT || mkdir(nativeDir.c_str(), 0777) != 0) return fail(std::strerror(errno));
    } else if (!S_ISDIR(st.st_mode)) {
        return fail("not a folder");
    }
    if (access(nativeDir.c_str(), W_OK | X_OK) != 0) return fail(std::strerror(errno));
    mDumpDir = nativeDir;
    return true;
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

void HeadlessWindow::Present(const uint32_t* pixels, int width, int height, const std::vector<Rect>& clip)
{
    if (!mExists || !pixels || width != 800 || height != 600) return;
    for (const Rect& r : clip) {
        int left = std::max(r.left, 0), right = std::min(r.right, 800);
        int top = std::max(r.top, 0), bottom = std::min(r.bottom, 600);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                // A window shows no alpha: what reaches the display is the colour.
                mFrame[static_cast<size_t>(y) * 800 + x] = pixels[static_cast<size_t>(y) * 800 + x] | 0xFF000000u;
            }
        }
    }
    ++mPresents;
    if (!mDumpDir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06d.png", mPresents);
        if (!WritePng(mDumpDir + name, mFrame.data(), 800, 600)) {
            std::fprintf(stderr, "cannot write %s%s\n", mDumpDir.c_str(), name);
        }
    }
}

}  // namespace platform
