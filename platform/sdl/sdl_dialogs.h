#pragma once
// The SDL message boxes' owner window. The SDL window backend sets it when its window exists and
// clears it (nullptr) before destroying the window; boxes asked meanwhile are modal to it. Main thread.

namespace platform {

// sdlWindow is an SDL_Window*, or nullptr for boxes without an owner.
void SetSdlDialogParent(void* sdlWindow);

}  // namespace platform
