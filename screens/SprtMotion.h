#pragma once
// A small timer that screens and windows embed for their own animations (a fade, a blinking cursor,
// a slide) and advance once a frame by the frame tick through CBaseGame::SetSprtMotion and
// CBaseGame::MoveSprtMotion.
#include <cstdint>

struct SPRTMOTION {
    int32_t user;     // the owner's own value; the timer never touches it
    int32_t kind;     // what the owner animates; only stored
    int32_t endTime;  // milliseconds
    int32_t nowTime;  // milliseconds, 0 to endTime
    uint8_t loop;     // start again at 0 on reaching the end
    uint8_t skip;     // set by the owner (a skip key): a timer without loop jumps to its end
    uint8_t moving;   // the last Advance moved the timer

    // Kind and end stored, time 0, loop stored, skip cleared. The user value and the moving flag
    // keep what they held.
    void Start(int32_t kindValue, int32_t endMs, bool loopFlag);
    // One frame of tick milliseconds. A timer that has reached its end stays there with the moving
    // flag clear; a looping one wraps to 0 on the frame that reaches its end.
    void Advance(int32_t tick);
};
