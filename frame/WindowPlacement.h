#pragma once
// Where the game window may open. A saved place is the player's choice and is kept while the
// window lies wholly on one display; a place that would hide it, wholly or in part (a monitor that
// is gone, a smaller desktop), moves it by the least distance onto the display it overlaps most, or
// onto the nearest display when it overlaps none.
#include <vector>

#include "platform/Geometry.h"

// The window's outer rectangle, moved as above (its size kept). A window larger than the display
// keeps its left or top edge on the display's. Unchanged when no display is known.
platform::Rect KeepOnDisplay(const platform::Rect& window, const std::vector<platform::Rect>& displays);
