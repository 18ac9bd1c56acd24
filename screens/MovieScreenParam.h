#pragma once
// What the title screen and the scenario's MOVIE command hand the movie screen.
#include <cstdint>

struct MovieScreenParam {
    char file[64] = {};       // the movie, for the video player; at most 63 bytes
    uint8_t imageMode = 0;    // 1: the player's image mode, 0: its window mode
    uint8_t skippable = 0;    // the skip keys end the movie
    char nextMusic[64] = {};  // music to start on the return; empty: no music change
};
