#pragma once
// What the scenario's SELECT hands the selection screen.
#include <cstdint>

struct SelectScreenParam {
    static constexpr int32_t kMaxCount = 16;  // SELECT takes at most 16 items

    int32_t resultVar = 0;      // the integer variable that receives the answer, 0..1999
    char background[256] = {};  // drawn over the scenario's picture; empty: none
    int32_t count = 0;          // choice buttons, 1..kMaxCount
    int32_t itemIds[256] = {};  // per button, its SelItemInfo record in the game state, 0..255
};
