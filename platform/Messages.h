#pragma once
// Window messages as the engine's window procedure receives them. The platform translates its own
// window events into these; the engine posts and sends them too. Ids below 0x400 are ours; the
// engine's private messages (0x600 and up) travel unchanged.
#include <cstdint>

namespace platform {

namespace msg {
enum : uint32_t {
    None = 0,
    Create,       // the window was made (sent, never posted)
    Destroy,      // the window is being destroyed
    NcDestroy,    // the window is gone; the last message it gets
    Move,         // lParam: client top-left in screen coordinates, x low 16 bits, y high 16 bits (signed)
    Size,         // wParam: SizeRestored / SizeMinimised
    Activate,     // wParam low 16 bits: ActiveNone / ActiveOn; high 16 bits: 1 when minimised
    ActivateApp,  // wParam: 1 the application gains the focus, 0 it loses it
    SetFocus,
    Paint,            // part of the window must be drawn again
    EraseBackground,  // sent before Paint when the background is invalid
    Close,            // the player (or the engine) asks the window to close
    SetCursor,        // the pointer moved over the window; wParam: 0
    SysCommand,       // wParam: SysCommandClose, SysCommandScreenSave, ...
    SysKeyDown,       // a key went down while Alt is held; wParam: key code
    SysChar,          // a character typed while Alt is held; wParam: the character (13 for Enter)
    KeyDown,          // wParam: key code
    KeyUp,
    Char,
    MouseMove,  // lParam: client position
    LButtonDown,
    LButtonUp,
    LButtonDblClk,
    RButtonDown,
    RButtonUp,
    RButtonDblClk,
    MouseWheel,  // wParam high 16 bits: signed distance, 120 a notch; lParam: screen position
    Timer,
    RaiseWindow,  // another instance asked this one to come to the front
    Terminate,    // the process was asked to end (a signal; wParam: its number, 0: the window system)
    Quit,         // ends the message loop; wParam: exit code (never dispatched to a window)
    FirstPrivate = 0x400,
};
}  // namespace msg

constexpr uintptr_t SizeRestored = 0;
constexpr uintptr_t SizeMinimised = 1;
constexpr uintptr_t ActiveNone = 0;
constexpr uintptr_t ActiveOn = 1;
constexpr uintptr_t SysCommandClose = 0xF060;
constexpr uintptr_t SysCommandScreenSave = 0xF140;
constexpr uintptr_t KeyMenu = 18;  // the Alt key's code in SysKeyDown

struct Message {
    uint32_t id = msg::None;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    bool toWindow = true;  // false for thread messages, which the loop drops
};

inline intptr_t PackPoint(int x, int y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}
inline int PointX(intptr_t l) { return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFF); }
inline int PointY(intptr_t l) { return static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFF); }

}  // namespace platform
