/*
 * Fills the message window's layout with constants. One loop builds the controls from two parallel
 * tables, and the timings and geometry follow as plain assignments. Both tables and IsCheck go by
 * control number, so reordering controls means changing all three together.
 */
#include "screens/MesWndSetup.h"

#include <cstring>

#include "base/ExecLog.h"

MesWndSetup::MesWndSetup() : sheet{}, hitMap{}, nameSheet{}, control{}
{
    AddExecLog("MesWndSetup::MesWndSetup");
    std::strcpy(sheet, "GAME_P.PXF");
    std::strcpy(hitMap, "GAME_C.BMP");
    std::strcpy(nameSheet, "NAME_P.PXF");
    const int32_t positions[kControlCount][2] = {
        {180, 429}, {640, 441}, {666, 441}, {701, 451}, {749, 451}, {701, 472},
        {701, 482}, {701, 493}, {701, 514}, {701, 535}, {701, 556}, {701, 577},
    };
    // The first cell of each control's run of cells in the sheet; SAVE and LOAD share theirs.
    const int32_t firstCell[kControlCount] = {2, 7, 12, 17, 22, 27, 27, 32, 42, 52, 57, 62};
    for (int i = 0; i < kControlCount; ++i) {
        Control& c = control[i];
        c.hitNo = i;
        c.x = positions[i][0];
        c.y = positions[i][1];
        // SKIP (7) takes cells 32..41 and AUTO (8) takes 42..51. A button fills five, so control 0
        // gets 2..6 and its last five entries stay 0 from the initializer.
        const int cells = IsCheck(i) ? 10 : 5;
        for (int k = 0; k < cells; ++k) c.cells[k] = firstCell[i] + k;
        for (auto& row : c.jump) {
            for (int32_t& target : row) target = -1;
        }
    }
    openCloseMs = 500;
    scrollMs = 1000;
    autoPerCharMs = 100;
    autoMinMs = 2000;
    autoMaxMs = 8000;
    saveFadeMs = loadFadeMs = optionFadeMs = confFadeMs = 300;
    titleOutMs = 1000;
    titleInMs = 1000;
    titleBackMs = 300;
    exitOutMs = 1000;
    exitBackMs = 300;
    area[0] = 8;
    area[1] = 8;
    area[2] = 645;
    area[3] = 116;
    lineSpace = 4;
    pitch = 1;
    fontSize = 24;
    windowX = 15;
    windowY = 469;
    slide = 200;
    nameX = 15;
    nameY = 427;
    // The first cell after EXIT's run, 62..66.
    waitCell = 67;
    waitX = 663;
    waitY = 563;
}
