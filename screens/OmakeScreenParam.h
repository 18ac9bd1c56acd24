#pragma once
// What the title hands the extras screen.

struct OmakeScreenParam {
    char music[64] = {};  // the music to play again when the extras screen returns
};
