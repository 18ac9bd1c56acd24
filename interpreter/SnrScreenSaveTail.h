#pragma once
// The end of the scenario screen's save work block: where the game resumes and the text settings
// of that moment, 56 bytes, little-endian (written and read field by field by CDIBSnrScreen).
#include <cstddef>
#include <cstdint>

struct SnrScreenSaveTail {
    static constexpr size_t kSize = 56;
    int32_t loadPoint = 0;  // entry of load-point table 0
    uint32_t timerTarget = 0;
    uint32_t timerElapsed = 0;
    uint8_t kinsoku = 0;
    uint8_t down = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t lineSpace = 0;
    int32_t pitch = 0;
    int32_t face = 0;
    int32_t size = 0;
    uint32_t colour = 0;
    uint32_t shadowColour = 0;
    uint8_t bold = 0;
    uint8_t shadow = 0;
};
