#pragma once
// The layout of the option screen: built-in defaults, over which CDIBOptionScreen::SetupStatic
// reads the setup file "OPTION" (group 2) once at start-up. One per game, among the screens'
// setups (ScreenSetups).
#include <cstdint>

#include "scenario/SetupParam.h"
#include "screens/DIBCtrlInfo.h"

struct OptionScreenSetup {
    static constexpr int kControls = 19;
    static constexpr int kSliders = 5;
    // The slider controls, in the order of their settings (keys 170..174).
    static constexpr int32_t kSliderIds[kSliders] = {4, 5, 8, 12, 16};

    struct Control {
        int32_t hitNo;
        int32_t x, y;
        int32_t cells[10];  // a button's five state cells, or a slider's ten frame cells
        int32_t jump[DIBCTRLINFO::kJumpRowMax][DIBCTRLINFO::kJumpDirs];
    };
    struct Slider {
        int32_t orientation;  // 0 horizontal, 1 vertical
        int32_t startMargin;
        int32_t endMargin;
    };

    // The built-in defaults.
    OptionScreenSetup();

    // The index of id among the sliders, or -1 for a button.
    static int SliderIndex(int32_t id);

    char background[kSetupTextSize];  // blended over the opener's picture
    char parts[kSetupTextSize];
    char hitMap[kSetupTextSize];
    char effectTest[kSetupTextSize];  // of the SE source
    char voiceTest[kSetupTextSize];   // of the VOICE source
    Control control[kControls];
    Slider slider[kSliders];
    int32_t cancelFadeMs;
};
