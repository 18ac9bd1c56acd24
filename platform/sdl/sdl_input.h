#pragma once
// The SDL input device: SDL's keyboard state, its mouse state and the pointer position mapped to
// the picture through the window. Main thread.
#include <cstdint>

#include "platform/Input.h"

namespace platform {

class SdlWindow;

class SdlInput final : public InputDevice {
public:
    explicit SdlInput(const SdlWindow& window) : mWindow(window) {}

    void Read(InputState& out) override;
    // X11 applies a left-handed button mapping before SDL sees the buttons: SDL already reports
    // the logical buttons, which must not be swapped a second time.
    bool ButtonsSwapped() const override { return false; }

private:
    const SdlWindow& mWindow;
};

// The keyboard part of Read: sets out.down from an SDL keyboard state array (indexed by SDL
// scancode, count entries; SDL scancodes are USB HID usage numbers). Letters follow the keyboard
// layout (by SDL's key map; by position while SDL has no key map); digits, Enter, arrows and
// modifiers go by position. Both Enter keys are Return; either Shift, Control or Alt also sets the
// paired code.
void KeysFromScancodes(const uint8_t* state, int count, InputState& out);

}  // namespace platform
