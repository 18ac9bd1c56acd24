/*
 * Wraps one SDL window with a renderer and an 800 by 600 texture holding the picture, and turns
 * SDL events into window messages. Create builds the three together and leaves none of them behind
 * when one cannot be made. Present copies changed rectangles into the texture and draws it fitted
 * to the output. SdlEventLoop takes events from SDL's queue and hands them to Translate, which
 * posts messages to the window's EventLoop; Wait returns as soon as such a message is pending.
 */
#include "platform/sdl/sdl_window.h"

#include <algorithm>

#include "platform/Encoding.h"
#include "platform/sdl/sdl_dialogs.h"

namespace platform {

SdlWindow::~SdlWindow() { Destroy(); }

// Refuses while a window exists and leaves that one alone. The new window stays hidden until Show
// or Raise.
bool SdlWindow::Create(const WindowDesc& desc)
{
    if (mWindow) return false;
    std::string title = SjisToUtf8Lossy(desc.captionSjis);
    mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, desc.clientWidth,
                               desc.clientHeight, SDL_WINDOW_HIDDEN);
    if (!mWindow) return false;
    mWindowId = SDL_GetWindowID(mWindow);
    // -1 lets SDL choose the driver; if none can be set up, the software renderer is tried.
    mRenderer = SDL_CreateRenderer(mWindow, -1, 0);
    if (!mRenderer) mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
    if (mRenderer) {
        // B,G,R,A bytes are ARGB8888 read as 32-bit values; the alpha byte is not shown.
        mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 800, 600);
        if (mTexture) SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
    }
    // Covers a missing renderer as well, since the texture is then still null. Destroy releases
    // whatever was made so far.
    if (!mTexture) {
        Destroy();
        return false;
    }
    // The icon is optional and its failure does not fail Create. The size test keeps SDL from
    // reading past the pixels: 32 by 32 needs at least 1024 values.
    if (desc.iconWidth > 0 && desc.iconHeight > 0 &&
        desc.iconPixels.size() >= static_cast<size_t>(desc.iconWidth) * static_cast<size_t>(desc.iconHeight)) {
        // B,G,R,A bytes read as little-endian 32-bit values are 0xAARRGGBB.
        SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(desc.iconPixels.data()), desc.iconWidth,
                                                     desc.iconHeight, 32, desc.iconWidth * 4, 0x00FF0000, 0x0000FF00,
                                                     0x000000FF, 0xFF000000);
        if (icon) {
            SDL_SetWindowIcon(mWindow, icon);
            SDL_FreeSurface(icon);
        }
    }
    SetSdlDialogParent(mWindow);
    MoveOuter(desc.x, desc.y);
    return true;
}

void SdlWindow::Destroy()
{
    // Makes a second call harmless, so the destructor may follow an explicit Destroy.
    if (!mWindow) return;
    // The desktop gets its own mode back even when the game ends from full screen.
    SDL_SetWindowFullscreen(mWindow, 0);
    // Cleared before the window goes, so that dialogs are not left with a destroyed parent.
    SetSdlDialogParent(nullptr);
    // The texture belongs to the renderer and the renderer to the window, so they are released in
    // that order.
    if (mTexture) SDL_DestroyTexture(mTexture);
    if (mRenderer) SDL_DestroyRenderer(mRenderer);
    // The null pointers matter later: Present tests mTexture, and so does the next Create to see
    // whether it succeeded.
    mTexture = nullptr;
    mRenderer = nullptr;
    SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
    mWindowId = 0;
}

void SdlWindow::Show()
{
    if (mWindow) SDL_ShowWindow(mWindow);
}

void SdlWindow::Raise()
{
    if (!mWindow) return;
    // Showing a window does not undo minimising, so that is done first.
    if (IsMinimised()) SDL_RestoreWindow(mWindow);
    SDL_ShowWindow(mWindow);
    SDL_RaiseWindow(mWindow);
}

void SdlWindow::Minimise()
{
    if (mWindow) SDL_MinimizeWindow(mWindow);
}

bool SdlWindow::IsMinimised() const { return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) != 0; }

// The result holds four border thicknesses, not a position. Zeros when there is no window or the
// sizes are unknown.
Rect SdlWindow::GetFrameExtents() const
{
    int top = 0, left = 0, bottom = 0, right = 0;
    // Before the window is mapped the window manager has not told the border sizes yet: 0.
    if (mWindow && SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0;
    }
    return Rect{left, top, right, bottom};
}

// SDL reports the client area; the borders are added around it. A client area of 800 by 600 at
// (100, 100) with borders left 4, top 24, right 4 and bottom 4 gives {96, 76, 904, 704}.
Rect SdlWindow::GetOuterRect() const
{
    if (!mWindow) return Rect{};
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(mWindow, &x, &y);
    SDL_GetWindowSize(mWindow, &w, &h);
    Rect f = GetFrameExtents();
    return Rect{x - f.left, y - f.top, x + w + f.right, y + h + f.bottom};
}

// The reverse of GetOuterRect: with a left border of 4 and a top border of 24, (96, 76) places the
// client area at (100, 100).
void SdlWindow::MoveOuter(int x, int y)
{
    if (!mWindow) return;
    Rect f = GetFrameExtents();
    SDL_SetWindowPosition(mWindow, x + f.left, y + f.top);
}

bool SdlWindow::SetFullScreen(bool on)
{
    if (!mWindow) return false;
    // The desktop kind of full screen keeps the display's mode; the picture is scaled by Present
    // instead.
    return SDL_SetWindowFullscreen(mWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool SdlWindow::IsFullScreen() const
{
    // The flag value includes SDL's plain full-screen bit, so either kind of full screen counts.
    return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// Fitted to the window size, the units of client coordinates, whereas Present fits to the
// renderer's output size. Outside full screen the default viewport is returned.
PictureViewport SdlWindow::Viewport() const
{
    if (!IsFullScreen()) return PictureViewport{};
    int w = 0, h = 0;
    SDL_GetWindowSize(mWindow, &w, &h);
    return PictureViewport::Fit(w, h);
}

// Outside full screen the coordinates are left as they are.
void SdlWindow::ClientToPicture(int& x, int& y) const
{
    if (IsFullScreen()) Viewport().ToPicture(x, y);
}

void SdlWindow::SetTextInput(bool on)
{
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlWindow::Present(const uint32_t* pixels, int width, int height, const std::vector<Rect>& clip)
{
    // The texture has a fixed size and the row arithmetic below depends on it, so any other
    // picture size is ignored.
    if (!mTexture || !pixels || width != 800 || height != 600) return;
    // Only the changed rectangles travel to the texture; the texture keeps the rest.
    for (const Rect& r : clip) {
        // Cut to the picture: {-10, 0, 50, 20} becomes x 0 with width 50. Rectangles with nothing
        // left are skipped.
        SDL_Rect area{std::max(r.left, 0), std::max(r.top, 0), 0, 0};
        area.w = std::min(r.right, 800) - area.x;
        area.h = std::min(r.bottom, 600) - area.y;
        if (area.w <= 0 || area.h <= 0) continue;
        // The source is the full picture, so the pitch is a whole row of 3200 bytes, not the
        // area's width. An area at column 5, row 2 starts at pixel 2 * 800 + 5 = 1605.
        SDL_UpdateTexture(mTexture, &area, pixels + static_cast<size_t>(area.y) * 800 + area.x, 800 * 4);
    }
    // The whole texture is drawn even if clip is empty, because the back buffer's contents cannot
    // be relied on after a present.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(mRenderer, &outW, &outH);
    PictureViewport v = PictureViewport::Fit(outW, outH);
    SDL_Rect dest{v.x, v.y, v.width, v.height};
    // Nearest keeps every pixel sharp at a whole factor; at any other factor it would make some
    // rows and columns twice as thick as their neighbours (glyph strokes most of all).
    SDL_SetTextureScaleMode(mTexture, v.IsWholeScale() ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    // Black fills the bars where the picture does not cover the output.
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    SDL_RenderCopy(mRenderer, mTexture, nullptr, &dest);
    SDL_RenderPresent(mRenderer);
}

Rect SdlWindow::GetDesktopRect() const
{
    int display = mWindow ? SDL_GetWindowDisplayIndex(mWindow) : 0;
    if (display < 0) display = 0;
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(display, &r) != 0) return Rect{0, 0, 0, 0};
    return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

std::vector<Rect> SdlWindow::GetDisplayRects() const
{
    std::vector<Rect> rects;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{0, 0, 0, 0};
        // A display is left out only when both queries fail. A negative display count gives an
        // empty list.
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
        if (r.w > 0 && r.h > 0) rects.push_back(Rect{r.x, r.y, r.x + r.w, r.y + r.h});
    }
    return rects;
}

// The outputs are written only on success.
bool SdlWindow::GetDesktopMode(int& width, int& height, int& bitsPerPixel, int& refreshHz) const
{
    int display = mWindow ? SDL_GetWindowDisplayIndex(mWindow) : 0;
    if (display < 0) display = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    // 24-bit desktops report 24 bits in a 32-bit format; what matters is the colour depth.
    if (bitsPerPixel == 24 && SDL_BYTESPERPIXEL(mode.format) == 4) bitsPerPixel = 32;
    refreshHz = mode.refresh_rate;
    return true;
}

// Runs for events already taken from the queue and only posts messages; nothing is handled here
// directly. Events that carry another window's id are ignored.
void SdlWindow::Translate(const SDL_Event& event)
{
    if (event.type == SDL_QUIT) {
        // The window system asks the process to end (signals are the platform's own, see
        // TerminationSignals.h): a close that does not ask.
        mEvents.Post(msg::Terminate, 0, 0);
        return;
    }
    if (event.type == SDL_MOUSEWHEEL) {
        // Purely horizontal scrolling has y 0 and posts nothing.
        if (event.wheel.windowID != mWindowId || event.wheel.y == 0) return;
        int sx = 0, sy = 0;
        // The message carries the pointer's screen position, read now rather than taken from the
        // event.
        SDL_GetGlobalMouseState(&sx, &sy);
        int distance = event.wheel.y * 120;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) distance = -distance;
        // The signed distance goes into the high word: one notch down is -120, or 0xFF88 in 16
        // bits, giving 0xFF880000. Without the 16-bit casts the sign would spread into higher
        // bits.
        uintptr_t w = static_cast<uintptr_t>(static_cast<uint16_t>(static_cast<int16_t>(distance))) << 16;
        mEvents.Post(msg::MouseWheel, w, PackPoint(sx, sy));
        return;
    }
    if (event.type == SDL_KEYDOWN) {
        if (event.key.windowID != mWindowId) return;
        // Only Alt combinations become messages here; other keys are dropped.
        if ((event.key.keysym.mod & KMOD_ALT) != 0) {
            SDL_Keycode k = event.key.keysym.sym;
            if (k == SDLK_RETURN || k == SDLK_KP_ENTER) mEvents.Post(msg::SysChar, 13, 0);
            if (k == SDLK_F4) mEvents.Post(msg::SysCommand, SysCommandClose, 0);
        }
        return;
    }
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != mWindowId) return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        // Erasing is posted before painting, so that the background does not cover the new
        // picture.
        mEvents.Post(msg::EraseBackground);
        mEvents.Post(msg::Paint);
        break;
    case SDL_WINDOWEVENT_MOVED:
        mEvents.Post(msg::Move, 0, PackPoint(event.window.data1, event.window.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        mEvents.Post(msg::Size, SizeMinimised, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        mEvents.Post(msg::Size, SizeRestored, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The window system tells the application first, then the window.
        mEvents.Post(msg::ActivateApp, 1, 0);
        mEvents.Post(msg::Activate, ActiveOn, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The high word tells whether the window is minimised. The order is the reverse of gaining
        // focus: the window first, then the application.
        mEvents.Post(msg::Activate, ActiveNone | (static_cast<uintptr_t>(IsMinimised() ? 1 : 0) << 16), 0);
        mEvents.Post(msg::ActivateApp, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Only a request: the window stays until Destroy is called.
        mEvents.Post(msg::Close);
        break;
    default:
        break;
    }
}

// SDL returns the highest 32-bit value when it has no event number left; Wake tests for it.
SdlEventLoop::SdlEventLoop() { mWakeEvent = SDL_RegisterEvents(1); }

void SdlEventLoop::Dispatch(const SDL_Event& event)
{
    // The wake event carries nothing; its arrival alone ends SDL's wait. Without a window, events
    // are taken from the queue and dropped.
    if (event.type == mWakeEvent) return;
    if (mWindow) mWindow->Translate(event);
}

void SdlEventLoop::PumpSystemEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) Dispatch(event);
}

void SdlEventLoop::Wait(uint32_t timeoutMs)
{
    uint32_t start = SDL_GetTicks();
    for (;;) {
        // Tested before waiting, so a message already queued returns at once, and again after each
        // event, since that may have posted one.
        if (HasPending()) return;
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        uint32_t spent = SDL_GetTicks() - start;
        if (spent >= timeoutMs) return;
        SDL_Event event;
        // Input events wake SDL too; they only update its state, so the wait goes on.
        if (SDL_WaitEventTimeout(&event, static_cast<int>(timeoutMs - spent))) Dispatch(event);
    }
}

void SdlEventLoop::Wake()
{
    // Without a registered number nothing can be pushed, and a running Wait lasts until another
    // event or its timeout.
    if (mWakeEvent == static_cast<uint32_t>(-1)) return;
    SDL_Event event{};
    event.type = mWakeEvent;
    SDL_PushEvent(&event);
}

}  // namespace platform
