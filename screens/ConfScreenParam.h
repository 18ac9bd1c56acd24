#pragma once
// What the asker of a confirmation screen hands it.
#include <cstdint>

class CBaseGame;

struct ConfScreenParam {
    int32_t mode = 0;             // 0 quit, 1 back to the title, 2 save, 3 load, 4 end of a scene replay
    CBaseGame* answer = nullptr;  // receives Reaction (kind, answer); not owned
    int32_t kind = 0;             // handed back unchanged as Reaction's first argument
};
