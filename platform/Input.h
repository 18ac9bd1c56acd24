#pragma once
// Keyboard and mouse as the engine polls them: once per frame the engine's input object asks the
// device for the state of every key and of the pointer at that moment. The mouse wheel is not part
// of the state: it arrives as a msg::MouseWheel window message on the event loop, which the main
// window hands on to the engine. Main thread.
#include <array>
#include <cstdint>

#include "platform/KeyCodes.h"

namespace platform {

struct InputState {
    // Held keys and mouse buttons by key code (platform/KeyCodes.h). The paired codes Shift,
    // Control and Menu are set whenever either key of the pair is held.
    std::array<bool, key::Count> down{};
    // The pointer in 800x600 picture coordinates. Over the window in full screen this is the
    // picture under it (the bars map outside 0..799 x 0..599). Away from the window it is where the
    // system places the pointer relative to the picture when it can tell, else the last place seen.
    int x = 0;
    int y = 0;
    // The pointer is over the window's client area (or the window holds it while a button is down).
    bool pointerInWindow = false;
};

class InputDevice {
public:
    virtual ~InputDevice() = default;

    // The state now. Called by the engine once per frame, also while it ignores input (dead time
    // after activation), so that a scripted device counts frames. Never fails: a device that
    // cannot read something reports it as up.
    virtual void Read(InputState& out) = 0;

    // The system exchanges the left and right mouse buttons and reports the physical ones, so the
    // engine must swap them back. Read once at start-up.
    virtual bool ButtonsSwapped() const = 0;
};

}  // namespace platform
