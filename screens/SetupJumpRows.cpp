/*
 * Copies one control's jump rows from a setup file into its table in a single pass over the
 * commands.
 */
#include "screens/SetupJumpRows.h"

#include <cstring>

#include "base/ExecLog.h"
#include "scenario/SnrBuffer.h"

void ReadSetupJumpRows(CSnrBuffer& file, int32_t group, int32_t key, JumpTable& jump)
{
    AddExecLog("ReadSetupJumpRows");
    file.SeekBegin(0);
    while (!file.IsFinish()) {
        int32_t row = -1, t[DIBCTRLINFO::kJumpDirs] = {};
        if (file.GetSetupParam(group, key, "NNNNNN", &row, &t[0], &t[1], &t[2], &t[3], &t[4]) && row >= 0 &&
            row < DIBCTRLINFO::kJumpRowMax) {
            // A later record for the same row overwrites an earlier one.
            std::memcpy(jump[row], t, sizeof t);
        }
        if (!file.IsFinish()) file.NextCommand();
    }
}
