#pragma once
// The layout and timings of the message window: built-in defaults, over which
// CDIBMesWnd::SetupStatic reads the setup file "MESWND" (group 3) once at start-up. One per game,
// among the screens' setups (ScreenSetups).
#include <cstdint>

#include "scenario/SetupParam.h"
#include "screens/DIBCtrlInfo.h"

struct MesWndSetup {
    // The window's own controls: VOICE, BLPREV, BLNEXT, QSAVE, QLOAD, SAVE, LOAD, SKIP, AUTO,
    // SYSTEM, TOTITLE, EXIT. SKIP and AUTO are check boxes with ten cells, the others buttons with
    // five.
    static constexpr int kControlCount = 12;
    static constexpr int kCellMax = 10;

    struct Control {
        int32_t hitNo;
        int32_t x, y;
        int32_t cells[kCellMax];
        int32_t jump[DIBCTRLINFO::kJumpRowMax][DIBCTRLINFO::kJumpDirs];
    };

    // The built-in defaults.
    MesWndSetup();

    // The two controls that are check boxes.
    static bool IsCheck(int control) { return control == 7 || control == 8; }

    char sheet[kSetupTextSize];      // window background, control cells and the wait icon
    char hitMap[kSetupTextSize];     // hit map of the controls
    char nameSheet[kSetupTextSize];  // name plates; empty: none
    Control control[kControlCount];
    int32_t openCloseMs;  // length of an opening or closing
    int32_t scrollMs;     // page scroll
    int32_t autoPerCharMs, autoMinMs, autoMaxMs;
    // Fades into the save, load, option and confirmation screens.
    int32_t saveFadeMs, loadFadeMs, optionFadeMs, confFadeMs;
    // Quick load and back to the title: fade-out, fade-in; the fade back from the confirmation.
    int32_t titleOutMs, titleInMs, titleBackMs;
    // Exit: fade-out; the fade back from the confirmation.
    int32_t exitOutMs, exitBackMs;
    int32_t area[4];  // text area left, top, right, bottom in window-image pixels (inclusive)
    int32_t lineSpace;
    int32_t pitch;
    int32_t fontSize;
    int32_t windowX, windowY;        // the window on the screen
    int32_t slide;                   // distance of the open/close slide in pixels
    int32_t nameX, nameY;            // the name plate on the screen
    int32_t waitCell, waitX, waitY;  // the wait icon: sheet cell and its place on the screen
};
