#pragma once
// The layout of the confirmation screen: built-in defaults, over which CDIBConfScreen::SetupStatic
// reads the setup file "CONF" (group 1) once at start-up. One per game, among the screens' setups
// (ScreenSetups).
#include <cstdint>

#include "scenario/SetupParam.h"
#include "screens/DIBCtrlInfo.h"

struct ConfScreenSetup {
    struct Button {
        int32_t hitNo;
        int32_t x, y;
        int32_t cells[5];
        int32_t jump[DIBCTRLINFO::kJumpRowMax][DIBCTRLINFO::kJumpDirs];
    };

    // The built-in defaults.
    ConfScreenSetup();

    // The message picture of a mode, as the setup gives it ("" outside 0..4).
    const char* GetMessageName(int32_t mode) const;

    char message[5][kSetupTextSize];
    char parts[kSetupTextSize];
    char hitMap[kSetupTextSize];
    Button button[2];
};
