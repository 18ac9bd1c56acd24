#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include "platform/sdl/sdl_window.h"

namespace platform {
namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    uint8_t code;
};

// Keys that go by their place on the keyboard. The paired codes are added afterwards.
constexpr ScancodeKey kPlaced[] = {
    {SDL_SCANCODE_RETURN, key::Return}, {SDL_SCANCODE_KP_ENTER, key::Return}, {SDL_SCANCODE_ESCAPE, key::Escape},
    {SDL_SCANCODE_TAB, key::Tab},       {SDL_SCANCODE_SPACE, key::Space},     {SDL_SCANCODE_PAGEUP, key::Prior},
    {SDL_SCANCODE_PAGEDOWN, key::Next}, {SDL_SCANCODE_LEFT, key::Left},       {SDL_SCANCODE_UP, key::Up},
    {SDL_SCANCODE_RIGHT, key::Right},   {SDL_SCANCODE_DOWN, key::Down},       {SDL_SCANCODE_LSHIFT, key::LShift},
    {SDL_SCANCODE_RSHIFT, key::RShift}, {SDL_SCANCODE_LCTRL, key::LControl},  {SDL_SCANCODE_RCTRL, key::RControl},
    {SDL_SCANCODE_LALT, key::LMenu},    {SDL_SCANCODE_RALT, key::RMenu},
};

}  // namespace

void KeysFromScancodes(const uint8_t* state, int count, InputState& out)
{
    auto held = [&](int scancode) { return scancode >= 0 && scancode < count && state[scancode] != 0; };

    for (const ScancodeKey& k : kPlaced) {
        if (held(k.scancode)) out.down[k.code] = true;
    }
    // The number row: 1..9 then 0.
    for (int i = 0; i < 10; ++i) {
        if (held(SDL_SCANCODE_1 + i)) out.down[i == 9 ? '0' : '1' + i] = true;
    }
    for (int i = 0; i < 12; ++i) {
        if (held(SDL_SCANCODE_F1 + i)) out.down[key::F1 + i] = true;
    }
    // Letters are named by the layout, wherever the layout puts them.
    for (int sc = 0; sc < count && sc < SDL_NUM_SCANCODES; ++sc) {
        if (!state[sc]) continue;
        SDL_Keycode k = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
        if (k >= SDLK_a && k <= SDLK_z) {
            out.down['A' + (k - SDLK_a)] = true;
        } else if (k == SDLK_UNKNOWN && sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
            out.down['A' + (sc - SDL_SCANCODE_A)] = true;
        }
    }
    out.down[key::Shift] = out.down[key::LShift] || out.down[key::RShift];
    out.down[key::Control] = out.down[key::LControl] || out.down[key::RControl];
    out.down[key::Menu] = out.down[key::LMenu] || out.down[key::RMenu];
}

void SdlInput::Read(InputState& out)
{
    out = InputState{};
    SDL_Window* window = mWindow.Handle();
    if (!window) return;
    // The state of this moment, not of the last time the event loop ran.
    SDL_PumpEvents();

    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (keys) KeysFromScancodes(keys, count, out);

    int x = 0, y = 0;
    Uint32 buttons = 0;
    if (SDL_GetMouseFocus() == window) {
        // Window coordinates; also while a held button keeps the pointer captured outside it.
        buttons = SDL_GetMouseState(&x, &y);
        out.pointerInWindow = true;
    } else {
        // SDL keeps the last position inside the window once the pointer has left: ask for the
        // desktop position instead (where the system cannot tell, this is that last position again).
        buttons = SDL_GetMouseState(nullptr, nullptr);
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window, &wx, &wy);
        x = gx - wx;
        y = gy - wy;
    }
    out.down[key::LButton] = (buttons & SDL_BUTTON_LMASK) != 0;
    out.down[key::RButton] = (buttons & SDL_BUTTON_RMASK) != 0;
    mWindow.ClientToPicture(x, y);
    out.x = x;
    out.y = y;
}

}  // namespace platform
