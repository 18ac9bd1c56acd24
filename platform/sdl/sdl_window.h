#pragma once
// The SDL window and the SDL side of the event loop.
#include <SDL.h>

#include "platform/EventLoop.h"
#include "platform/Window.h"

namespace platform {

class SdlWindow final : public Window {
public:
    explicit SdlWindow(EventLoop& events) : mEvents(events) {}
    ~SdlWindow() override;

    bool Create(const WindowDesc& desc) override;
    void Destroy() override;
    bool Exists() const override { return mWindow != nullptr; }
    void Show() override;
    void Raise() override;
    void Minimise() override;
    bool IsMinimised() const override;
    Rect GetOuterRect() const override;
    Rect GetFrameExtents() const override;
    void MoveOuter(int x, int y) override;
    bool SetFullScreen(bool on) override;
    bool IsFullScreen() const override;
    void ClientToPicture(int& x, int& y) const override;
    void SetTextInput(bool on) override;
    void Present(const uint32_t* pixels, int width, int height, const std::vector<Rect>& clip) override;
    Rect GetDesktopRect() const override;
    std::vector<Rect> GetDisplayRects() const override;
    // Where the picture lies in the client area now.
    PictureViewport Viewport() const;
    bool GetDesktopMode(int& width, int& height, int& bitsPerPixel, int& refreshHz) const override;

    // Turns one SDL event into window messages (main thread).
    void Translate(const SDL_Event& event);
    SDL_Window* Handle() const { return mWindow; }

private:
    EventLoop& mEvents;
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;  // the picture as last presented
    uint32_t mWindowId = 0;
};

class SdlEventLoop final : public EventLoop {
public:
    SdlEventLoop();
    void SetWindow(SdlWindow* window) { mWindow = window; }
    void Wait(uint32_t timeoutMs) override;

protected:
    void PumpSystemEvents() override;
    void Wake() override;

private:
    void Dispatch(const SDL_Event& event);

    SdlWindow* mWindow = nullptr;
    uint32_t mWakeEvent = 0;
};

}  // namespace platform
