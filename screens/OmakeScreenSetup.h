#pragma once
// The layout of the extras screen: built-in defaults, over which CDIBOmakeScreen::SetupStatic reads
// the setup file "OMAKE" (group 5) once at start-up. One per game, among the screens' setups
// (ScreenSetups). Every control has one record per mode (0 pictures, 1 scenes).
#include <cstdint>
#include <vector>

#include "scenario/SetupParam.h"
#include "screens/DIBCtrlInfo.h"

struct OmakeScreenSetup {
    static constexpr int kModes = 2;
    static constexpr int kControls = 66;
    static constexpr int kMusicMax = 100;
    static constexpr int kCharMax = 20;
    static constexpr int kPageMax = 10;
    static constexpr int kPerPageMax = 30;
    static constexpr int kStates = 5;

    struct Control {
        int32_t hitNo = 0;
        int32_t x = 0, y = 0;
        int32_t cells[kStates] = {};
        // kJumpRowMax rows of kJumpDirs targets.
        std::vector<int32_t> jump;
    };
    struct Mode {
        char background[kSetupTextSize];
        char parts[kSetupTextSize];
        char hitMap[kSetupTextSize];
        // The thumbnail sheet of each character and page.
        char sheet[kCharMax][kPageMax][kSetupTextSize];
        Control control[kControls];
        int32_t perPage;     // thumbnails a page, 1..30
        int32_t characters;  // 0..20
        int32_t musicX, musicY;
    };

    // The built-in defaults.
    OmakeScreenSetup();

    char musicSprite[kSetupTextSize];
    char music[kMusicMax][kSetupTextSize];  // empty: no entry
    Mode mode[kModes];
    int32_t returnFadeMs;
    int32_t viewerFadeMs;
    int32_t replayOutMs, replayInMs;
    char viewer[kSetupTextSize];  // the picture viewer's scenario
    // The integer variables the viewer receives: the count of seen variants, the character, the row.
    int32_t countVar, charVar, rowVar;
    uint8_t allOpen;  // every shown thumbnail is enabled, seen or not
};
