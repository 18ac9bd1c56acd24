#pragma once
// What the transition engine keeps while the water and fire kinds run.
#include <cstdint>
#include <memory>

#include "graphics/DIBFire.h"
#include "graphics/DIBVertex.h"
#include "graphics/DIBWater.h"

struct OverlapWaterEffect {
    // The old picture on the water; null when it could not be made, and the kind then runs as Blt.
    std::unique_ptr<CDIBWater> water;
    // The new picture fading in over it; drawn only once a step has set it (from 40 % on).
    DIBVERTEX quad = {};
    bool quadSet = false;
};

struct OverlapFireEffect {
    // The fire over the whole screen; null when it could not be made, and the kind then runs as Blt.
    std::unique_ptr<CDIBFire> fire;
    // The new picture fading in over the fire; drawn only once a step has set it (from the
    // threshold on).
    DIBVERTEX quad = {};
    bool quadSet = false;
    // The palette entry that tints the fire in the current step.
    int32_t paletteIndex = 0;
    // The share of the duration over which the fire heats up; the new picture fades in after it.
    float threshold = 0.9f;
};
