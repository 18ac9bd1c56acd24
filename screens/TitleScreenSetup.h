#pragma once
// The layout and timings of the title screen: built-in defaults, over which
// CDIBTitleScreen::SetupStatic reads the setup file "TITLE" (group 0) once at start-up. One per
// game, among the screens' setups (ScreenSetups).
#include <cstdint>

#include "scenario/SetupParam.h"
#include "screens/DIBCtrlInfo.h"

struct TitleScreenSetup {
    // Buttons 0..4 (Start, Load, Option, Extras, End) come from the file; 5 and 6, the support
    // pages, are fixed.
    static constexpr int kSetupButtons = 5;
    static constexpr int kButtons = 7;

    struct Button {
        int32_t hitNo;
        int32_t x, y;
        int32_t cells[5];
        int32_t jump[DIBCTRLINFO::kJumpRowMax][DIBCTRLINFO::kJumpDirs];
    };

    // The built-in defaults.
    TitleScreenSetup();

    // The first logo, the second logo and the menu picture, each with the rule image of the
    // transition that brings it in (empty: a cross-fade).
    char picture[3][kSetupTextSize];
    char rule[3][kSetupTextSize];
    char parts[kSetupTextSize];  // the buttons' sheet; cell 0 is the game's name
    char hitMap[kSetupTextSize];
    char music[kSetupTextSize];
    char movie[kSetupTextSize];  // the opening
    Button button[kButtons];
    // The name: where it ends, how much larger it starts, how long it zooms.
    int32_t nameX, nameY, nameExtraW, nameExtraH, nameZoomMs;
    int32_t openingOutMs, openingInMs;  // the change to the opening movie
    int32_t startOutMs, startInMs;      // Start
    int32_t loadFadeMs;
    int32_t optionFadeMs;                   // Option and Extras
    int32_t endAskMs, endOutMs, endBackMs;  // End: to the question, yes, no
    int32_t menuLimitMs;                    // the menu's time before the opening plays again
};
