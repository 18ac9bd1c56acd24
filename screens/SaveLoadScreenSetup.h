#pragma once
// The layout of the save/load screen: built-in defaults, over which CDIBSaveLoadScreen::SetupStatic
// reads the setup file "SAVELOAD" (group 4) once at start-up. One per game, among the screens'
// setups (ScreenSetups).
#include <cstdint>

#include "scenario/SetupParam.h"
#include "screens/DIBCtrlInfo.h"

struct SaveLoadScreenSetup {
    // Return, five page buttons and up to twenty slot buttons.
    static constexpr int kControls = 26;
    static constexpr int kPageButtons = 5;
    static constexpr int kMaxPages = 5;
    static constexpr int kMaxSlotsPerPage = 20;
    static constexpr int kStates = 5;

    struct Control {
        int32_t hitNo;
        int32_t x, y;
        int32_t cells[kStates];
        int32_t jump[DIBCTRLINFO::kJumpRowMax][DIBCTRLINFO::kJumpDirs];
    };
    // One text of a slot's caption: where it stands in each state's picture and its font.
    struct Caption {
        int32_t x, y;
        int32_t shadowX, shadowY;
        char face[kSetupTextSize];
        int32_t height;
        int32_t weight;
    };

    // The built-in defaults.
    SaveLoadScreenSetup();
    // Pages and slots per page within what the controls allow (0..5 and 0..20).
    void ClampCounts();

    char saveBackground[kSetupTextSize];
    char loadBackground[kSetupTextSize];
    char parts[kSetupTextSize];
    char hitMap[kSetupTextSize];
    Control control[kControls];
    int32_t cancelFadeMs;
    int32_t noFadeMs;     // back from the question when the player says no
    int32_t savedFadeMs;  // back from the question after saving
    int32_t loadOutMs;
    int32_t loadInMs;
    int32_t pages;
    int32_t slotsPerPage;
    // 0xAARRGGBB per button state.
    uint32_t textColor[kStates];
    uint32_t thumbColor[kStates];
    uint32_t shadowColor[kStates];  // 0: no shadow
    Caption number;
    Caption subTitle;
    Caption date;
    int32_t thumbX, thumbY, thumbW, thumbH;
};
