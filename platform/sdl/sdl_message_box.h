#pragma once
// The message box of the SDL backend: a small window of its own, drawn with the game's fonts, so
// that Japanese texts show whatever X fonts the machine has, and placed centred on its owner
// window (SDL's own box needs X core fonts and opens at twice its owner's position on a desktop
// without a reparenting window manager). Modal: it runs its own event loop until answered; events
// for other windows that arrive meanwhile are handed back to SDL's queue afterwards, except input,
// which the paused game does not want.
//
// Keys: Enter or Space picks the focused button, Escape and the close box give No (OK for an OK
// box), Y and N pick Yes and No, Left, Right and Tab move the focus. Main thread.
#include <SDL.h>

#include <string>

#include "platform/Dialogs.h"

namespace platform {

// Shows the box over `parent` (may be null: centred on the first display) and returns the answer.
// False, showing nothing, when the box cannot be made (no video, no window, no font with glyphs).
bool ShowSdlMessageBox(SDL_Window* parent, const std::string& textSjis, const std::string& captionSjis,
                       BoxButtons buttons, BoxAnswer& answer);

}  // namespace platform
