/*
 * Carries messages between the platform window and one object. SendMsg is the way in: it hands
 * creation straight to OnCreate and the rest to WndProc, whose switch picks a virtual handler; the
 * handlers here mostly fall through to DefaultProc, which may send a further message. The shared
 * state is mWnd, set by CreateWnd or ClsAttach and cleared by ClsDetach when the last message is
 * handled. While it is null, SendMsg lets only Create and NcDestroy through.
 */
#include "frame/AppBaseWindow.h"

#include "base/ExecLog.h"
#include "platform/Services.h"

CAppBaseWindow::CAppBaseWindow() {}

// A window still bound is not destroyed here; DestroyWnd has to run earlier, while the overrides
// of a derived class can still receive its messages.
CAppBaseWindow::~CAppBaseWindow() {}

// Only stores the pointer: no message is sent, and a pointer held before is overwritten. CreateWnd
// sets mWnd itself, so an override of this method does not see windows made there.
void CAppBaseWindow::ClsAttach(platform::Window* window)
{
    AddExecLog("CAppBaseWindow::ClsAttach");
    mWnd = window;
}

platform::Window* CAppBaseWindow::ClsDetach()
{
    AddExecLog("CAppBaseWindow::ClsDetach");
    platform::Window* w = mWnd;
    mWnd = nullptr;
    return w;
}

bool CAppBaseWindow::CreateWnd(const char* title, int x, int y, int width, int height)
{
    AddExecLog("CAppBaseWindow::CreateWnd");
    platform::Window* window = platform::Get().window.get();
    // One object binds one window at a time; a second creation fails until NcDestroy has cleared
    // mWnd.
    if (!window || mWnd) return false;
    platform::WindowDesc desc;
    desc.captionSjis = title ? title : "";
    desc.x = x;
    desc.y = y;
    desc.clientWidth = width;
    desc.clientHeight = height;
    if (!window->Create(desc)) return false;
    // Bound only after Create succeeded, so a failure leaves the object free for another try, and
    // before the message, so that OnCreate can already use the window. What OnCreate returns does
    // not change the result.
    mWnd = window;
    SendMsg(platform::msg::Create, 0, 0);
    return true;
}

// Without a window this does nothing, so a second call after the first has finished is harmless.
// An OnDestroy override must not call it: mWnd is still set then and the sequence would start
// again.
void CAppBaseWindow::DestroyWnd()
{
    AddExecLog("CAppBaseWindow::DestroyWnd");
    platform::Window* window = mWnd;
    if (!window) return;
    // The window still exists while its destruction message is handled; the last message follows
    // once it is gone.
    SendMsg(platform::msg::Destroy);
    window->Destroy();
    SendMsg(platform::msg::NcDestroy);
}

intptr_t CAppBaseWindow::SendMsg(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == platform::msg::Create) return OnCreate(lParam);
    // NcDestroy passes even without a window, because a handler of Destroy may already have
    // detached it.
    if (!mWnd && msg != platform::msg::NcDestroy) return 0;
    return WndProc(msg, wParam, lParam);
}

// mWnd is not checked when queuing; without an event loop the message is dropped.
void CAppBaseWindow::PostMsg(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (platform::Get().events) platform::Get().events->Post(msg, wParam, lParam);
}

intptr_t CAppBaseWindow::WndProc(uint32_t msg, uintptr_t w, intptr_t l)
{
    namespace m = platform::msg;
    switch (msg) {
    case m::Destroy:
        return OnDestroy();
    case m::Move:
        return OnMove(w, l);
    case m::Size:
        return OnSize(w, l);
    case m::Activate:
        return OnActivate(w, l);
    case m::SetFocus:
        return OnSetFocus(w);
    case m::Paint:
        return OnPaint(w);
    case m::Close:
        return OnClose();
    case m::EraseBackground:
        return OnEraseBkGnd(w);
    case m::ActivateApp:
        return OnActivateApp(w, l);
    case m::SetCursor:
        return OnSetCursor(w, l);
    case m::NcDestroy:
        return OnNCDestroy();
    case m::KeyDown:
        return OnKeyDown(w, l);
    case m::KeyUp:
        return OnKeyUp(w, l);
    case m::Char:
        return OnChar(w, l);
    case m::SysKeyDown:
        return OnSysKeyDown(w, l);
    case m::SysChar:
        return OnSysChar(w, l);
    case m::SysCommand:
        return OnSysCommand(w, l);
    case m::Timer:
        return OnTimer(w, l);
    case m::MouseMove:
        return OnMouseMove(w, l);
    case m::LButtonDown:
        return OnLButtonDown(w, l);
    case m::LButtonUp:
        return OnLButtonUp(w, l);
    case m::LButtonDblClk:
        return OnLButtonDblClk(w, l);
    case m::RButtonDown:
        return OnRButtonDown(w, l);
    case m::RButtonUp:
        return OnRButtonUp(w, l);
    case m::RButtonDblClk:
        return OnRButtonDblClk(w, l);
    case m::MouseWheel:
        return OnMouseWheel(w, l);
    // RaiseWindow has no handler of its own and reaches DefaultProc this way.
    default:
        return DefaultProc(msg, w, l);
    }
}

intptr_t CAppBaseWindow::DefaultProc(uint32_t msg, uintptr_t w, intptr_t)
{
    namespace m = platform::msg;
    switch (msg) {
    case m::Close:
        // Runs the whole destruction before returning, so an OnClose override keeps the window
        // open by not calling the base version.
        DestroyWnd();
        return 0;
    case m::SysCommand:
        // Goes through SendMsg rather than DestroyWnd, so that an OnClose override also decides
        // about a close from the menu.
        if (w == platform::SysCommandClose) SendMsg(m::Close);
        return 0;
    case m::RaiseWindow:
        if (mWnd) mWnd->Raise();
        return 0;
    case m::EraseBackground:
        // Nonzero reports the background as erased, though nothing is painted here.
        return 1;
    default:
        return 0;
    }
}

intptr_t CAppBaseWindow::OnCreate(intptr_t) { return 0; }
intptr_t CAppBaseWindow::OnDestroy() { return DefaultProc(platform::msg::Destroy, 0, 0); }
intptr_t CAppBaseWindow::OnMove(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::Move, w, l); }
intptr_t CAppBaseWindow::OnSize(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::Size, w, l); }
intptr_t CAppBaseWindow::OnActivate(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::Activate, w, l); }
intptr_t CAppBaseWindow::OnSetFocus(uintptr_t w) { return DefaultProc(platform::msg::SetFocus, w, 0); }
intptr_t CAppBaseWindow::OnPaint(uintptr_t w) { return DefaultProc(platform::msg::Paint, w, 0); }
intptr_t CAppBaseWindow::OnClose() { return DefaultProc(platform::msg::Close, 0, 0); }
intptr_t CAppBaseWindow::OnEraseBkGnd(uintptr_t w) { return DefaultProc(platform::msg::EraseBackground, w, 0); }
intptr_t CAppBaseWindow::OnActivateApp(uintptr_t w, intptr_t l)
{
    return DefaultProc(platform::msg::ActivateApp, w, l);
}
intptr_t CAppBaseWindow::OnSetCursor(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::SetCursor, w, l); }

// An override must call this version: otherwise mWnd keeps pointing at the destroyed window and
// CreateWnd refuses to make a new one.
intptr_t CAppBaseWindow::OnNCDestroy()
{
    AddExecLog("CAppBaseWindow::OnNCDestroy");
    intptr_t r = DefaultProc(platform::msg::NcDestroy, 0, 0);
    // The window is gone; the object stays with its owner, which deletes it.
    ClsDetach();
    return r;
}

intptr_t CAppBaseWindow::OnKeyDown(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::KeyDown, w, l); }
intptr_t CAppBaseWindow::OnKeyUp(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::KeyUp, w, l); }
intptr_t CAppBaseWindow::OnChar(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::Char, w, l); }

intptr_t CAppBaseWindow::OnSysKeyDown(uintptr_t w, intptr_t l)
{
    // The Alt key alone would open the window menu: swallow it.
    if (w == platform::KeyMenu) return 0;
    return DefaultProc(platform::msg::SysKeyDown, w, l);
}

intptr_t CAppBaseWindow::OnSysChar(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::SysChar, w, l); }
// An override that does not pass SysCommandClose on to this version stops the menu's close from
// becoming a Close message.
intptr_t CAppBaseWindow::OnSysCommand(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::SysCommand, w, l); }
intptr_t CAppBaseWindow::OnTimer(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::Timer, w, l); }
// DefaultProc has no case for mouse messages, so these handlers return 0 and change nothing until
// overridden.
intptr_t CAppBaseWindow::OnMouseMove(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::MouseMove, w, l); }
intptr_t CAppBaseWindow::OnLButtonDown(uintptr_t w, intptr_t l)
{
    return DefaultProc(platform::msg::LButtonDown, w, l);
}
intptr_t CAppBaseWindow::OnLButtonUp(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::LButtonUp, w, l); }
intptr_t CAppBaseWindow::OnLButtonDblClk(uintptr_t w, intptr_t l)
{
    return DefaultProc(platform::msg::LButtonDblClk, w, l);
}
intptr_t CAppBaseWindow::OnRButtonDown(uintptr_t w, intptr_t l)
{
    return DefaultProc(platform::msg::RButtonDown, w, l);
}
intptr_t CAppBaseWindow::OnRButtonUp(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::RButtonUp, w, l); }
intptr_t CAppBaseWindow::OnRButtonDblClk(uintptr_t w, intptr_t l)
{
    return DefaultProc(platform::msg::RButtonDblClk, w, l);
}
intptr_t CAppBaseWindow::OnMouseWheel(uintptr_t w, intptr_t l) { return DefaultProc(platform::msg::MouseWheel, w, l); }
