#pragma once
// One choice-button definition: the scenario's SELITEM writes it into the game state (256 of them,
// by number) and the selection screen makes one button control from each. Memory only, never saved.
#include <cstdint>

struct SelItemInfo {
    char parts[64];    // the button's parts image, at most 63 bytes
    int32_t cells[5];  // the parts image's cells, in the order of the button's cell list
    char hitMap[64];   // the button's hit map, at most 63 bytes
    int32_t hitNo;     // region of the hit map; also the button's control id
    int32_t x;
    int32_t y;
    uint8_t enable;   // 1 = the button can be chosen
    int32_t jump[5];  // keyboard-focus jump entries, in the order of the control record's jump list
};
