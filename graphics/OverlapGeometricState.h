#pragma once
// What the transition engine keeps while the rotating, twisting, bouncing and "kacchin" kinds and the 3-D glass and rotating-door kinds run.
#include <cstdint>
#include <memory>
#include <vector>

class CDIBImage;

struct OverlapRotateEffect {
    int32_t mode = 0;
};

struct OverlapTwistEffect {
    int32_t mode = 0;
};

struct OverlapBoundEffect {
    int32_t mode = 0;
    int32_t count = 0;
    int32_t dx = 0;
    int32_t dy = 0;
};

struct OverlapKacchinEffect {
    int32_t mode = 0;
};

struct OverlapGlassEffect {
    int32_t mode = 0;
};

struct OverlapRotDoorEffect {
    int32_t mode = 0;
};
