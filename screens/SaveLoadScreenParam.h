#pragma once
// What the openers of the save/load screen hand it.
#include <cstdint>

struct SaveLoadScreenParam {
    uint8_t save = 0;  // 1 save mode, 0 load mode
};
