/*
 * Fills the confirmation screen's layout with working defaults, so that every field holds a usable
 * value before the setup file is read over it.
 */
#include "screens/ConfScreenSetup.h"

#include <cstring>

#include "base/ExecLog.h"

ConfScreenSetup::ConfScreenSetup() : message{}, parts{}, hitMap{}, button{}
{
    AddExecLog("ConfScreenSetup::ConfScreenSetup");
    const char* messages[5] = {"CONF01_B", "CONF02_B", "CONF03_B", "CONF04_B", "CONF05_B"};
    for (int i = 0; i < 5; ++i) std::strcpy(message[i], messages[i]);
    std::strcpy(parts, "CONF_P");
    std::strcpy(hitMap, "CONF_C.BMP");
    const int32_t positions[2][2] = {{240, 280}, {420, 280}};
    for (int b = 0; b < 2; ++b) {
        Button& bs = button[b];
        bs.hitNo = b;
        bs.x = positions[b][0];
        bs.y = positions[b][1];
        // Cells run on from one button to the next: button 0 gets 1 to 5, button 1 gets 6 to 10.
        for (int c = 0; c < 5; ++c) bs.cells[c] = b * 5 + c + 1;
        // Row 0 leads nowhere; the other rows are zero, as the table starts.
        for (int d = 0; d < DIBCTRLINFO::kJumpDirs; ++d) bs.jump[0][d] = -1;
    }
}

const char* ConfScreenSetup::GetMessageName(int32_t mode) const
{
    AddExecLog("ConfScreenSetup::GetMessageName");
    // The range test guards the array index.
    return mode >= 0 && mode < 5 ? message[mode] : "";
}
