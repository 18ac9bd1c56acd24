#pragma once
// The jump rows of one control in a screen's setup file: a list key whose records each give a row
// number and the ids the focus moves to from the control (up, down, left, right, Tab). The records
// may come in any order; one whose row lies outside the table, or whose data do not fit, is
// ignored, and rows no record names keep what they held.
#include <cstdint>

#include "screens/DIBCtrlInfo.h"

class CSnrBuffer;

using JumpTable = int32_t[DIBCTRLINFO::kJumpRowMax][DIBCTRLINFO::kJumpDirs];

// Scans the whole file for the records of key in group; the cursor ends at the end.
void ReadSetupJumpRows(CSnrBuffer& file, int32_t group, int32_t key, JumpTable& jump);
