#pragma once
// What the creators of the title screen hand it.
#include <cstdint>

struct TitleScreenParam {
    // 1: straight to the menu (the scenario's end, the message window's return to the title);
    // 0: the opening movie first (start-up).
    uint8_t skipOpening = 0;
};
