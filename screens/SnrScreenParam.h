#pragma once
// What the creators of a scenario screen hand it: a file to start, or a save slot to resume.
#include <cstdint>

struct SnrScreenParam {
    uint8_t loadFlag = 0;  // 1: resume the game saved in slot; 0: start file from its first command
    int32_t slot = 0;
    char file[256] = {};  // the scenario to start (loadFlag 0)
    char bgm[64] = {};    // music that the scenario's end starts when it leaves (the creator's own)
};
