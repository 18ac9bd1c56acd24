#pragma once
// Binds the platform window to one object and turns each window message the program cares about
// into a virtual handler with decoded arguments. A handler's default passes the message to the
// default procedure, which does what the window system does by itself: a close destroys the window,
// a close command from the window menu becomes a close, a raise request brings the window forward.
#include <cstdint>

#include "platform/Window.h"

class CAppBaseWindow {
public:
    CAppBaseWindow();
    virtual ~CAppBaseWindow();

    virtual const char* GetClassName() const { return "CAppBaseWindow"; }
    virtual void ClsAttach(platform::Window* window);
    virtual platform::Window* ClsDetach();
    virtual void DestroyWnd();
    virtual intptr_t WndProc(uint32_t msg, uintptr_t wParam, intptr_t lParam);

    virtual intptr_t OnCreate(intptr_t lParam);
    virtual intptr_t OnDestroy();
    virtual intptr_t OnMove(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnSize(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnActivate(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnSetFocus(uintptr_t wParam);
    virtual intptr_t OnPaint(uintptr_t wParam);
    virtual intptr_t OnClose();
    virtual intptr_t OnEraseBkGnd(uintptr_t wParam);
    virtual intptr_t OnActivateApp(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnSetCursor(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnNCDestroy();
    virtual intptr_t OnKeyDown(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnKeyUp(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnChar(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnSysKeyDown(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnSysChar(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnSysCommand(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnTimer(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnMouseMove(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnLButtonDown(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnLButtonUp(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnLButtonDblClk(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnRButtonDown(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnRButtonUp(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnRButtonDblClk(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnMouseWheel(uintptr_t wParam, intptr_t lParam);

    // Makes the platform window (client area width x height, outer corner at x, y) and sends the
    // creation message. The style and icon ids of the system have no counterpart here.
    bool CreateWnd(const char* title, int x, int y, int width, int height);

    // Delivers a message to this window's procedure at once (main thread).
    intptr_t SendMsg(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Queues a message for this window.
    void PostMsg(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);

    platform::Window* GetWnd() const { return mWnd; }

protected:
    // What the window system does with a message nobody handled.
    intptr_t DefaultProc(uint32_t msg, uintptr_t wParam, intptr_t lParam);

    platform::Window* mWnd = nullptr;
};
