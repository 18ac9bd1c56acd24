#pragma once
// A window that exists only in memory: it remembers its caption, place and state so that tests can
// look at them, and can be told that the player closed it or switched away.
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Window.h"

namespace platform {

class HeadlessWindow final : public Window {
public:
    explicit HeadlessWindow(EventLoop& events) : mEvents(events) {}

    bool Create(const WindowDesc& desc) override;
    void Destroy() override
    {
        mExists = false;
        mShown = false;
    }
    bool Exists() const override { return mExists; }
    void Show() override { mShown = true; }
    void Raise() override;
    void Minimise() override;
    bool IsMinimised() const override { return mMinimised; }
    Rect GetOuterRect() const override;
    Rect GetFrameExtents() const override { return Rect{0, 0, 0, 0}; }
    void MoveOuter(int x, int y) override;
    bool SetFullScreen(bool on) override;
    bool IsFullScreen() const override { return mFullScreen; }
    void ClientToPicture(int& x, int& y) const override;
    void SetTextInput(bool on) override { mTextInput = on; }
    void Present(const uint32_t* pixels, int width, int height, const std::vector<Rect>& clip) override;
    Rect GetDesktopRect() const override { return mDesktop; }
    std::vector<Rect> GetDisplayRects() const override { return {mDesktop}; }
    bool GetDesktopMode(int& width, int& height, int& bitsPerPixel, int& refreshHz) const override;

    // Test controls.
    bool IsShown() const { return mShown; }
    bool IsTextInputOn() const { return mTextInput; }
    // The picture as presented so far (800x600 B,G,R,A, black before the first present).
    const std::vector<uint32_t>& Frame() const { return mFrame; }
    int PresentCount() const { return mPresents; }
    // Writes every presented frame to dir as frame-NNNNNN.png (numbered from 1). Empty: none.
    // A folder that does not exist is made (its parent must exist). False, with the reason in
    // *error and no folder set, when it cannot be made or is no writable folder.
    bool SetDumpFolder(const std::string& nativeDir, std::string* error = nullptr);
    int RaiseCount() const { return mRaises; }
    const WindowDesc& Desc() const { return mDesc; }
    void SetDesktop(const Rect& desktop, int bitsPerPixel)
    {
        mDesktop = desktop;
        mBits = bitsPerPixel;
    }
    // What the window system would tell the window when the player clicks its close box.
    void SimulateCloseBox() { mEvents.Post(msg::Close); }
    // Writes what a person would see happen to the window to standard error.
    void SetEcho(bool echo) { mEcho = echo; }

private:
    EventLoop& mEvents;
    WindowDesc mDesc;
    Rect mDesktop{0, 0, 1920, 1080};
    int mBits = 32;
    bool mExists = false;
    bool mShown = false;
    bool mMinimised = false;
    bool mFullScreen = false;
    bool mTextInput = true;
    std::vector<uint32_t> mFrame = std::vector<uint32_t>(800 * 600, 0xFF000000u);
    int mPresents = 0;
    std::string mDumpDir;
    int mRaises = 0;
    bool mEcho = true;
};

}  // namespace platform
