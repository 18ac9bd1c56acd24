/*
 * Builds the default layout of both modes of the extras screen. It first fills three local tables
 * indexed by control number (hit number, place, first cell) and then copies them into each mode's
 * records. The modes differ in background, sheet names and the cells of control 5. Setting the
 * blocks 16.., 36.. and 52.. by formula or short list leaves gaps, which keep the tables' starting
 * values.
 */
#include "screens/OmakeScreenSetup.h"

#include <cstdio>
#include <cstring>

#include "base/ExecLog.h"

OmakeScreenSetup::OmakeScreenSetup()
    : musicSprite{},
      music{},
      returnFadeMs(300),
      viewerFadeMs(500),
      replayOutMs(1000),
      replayInMs(1000),
      viewer{},
      countVar(0),
      charVar(1),
      rowVar(2),
      allOpen(1)
{
    AddExecLog("OmakeScreenSetup::OmakeScreenSetup");
    std::strcpy(musicSprite, "MUSIC_P");
    // Gives M01 to M08; the other entries stay empty from the initializer.
    for (int i = 0; i < 8; ++i) std::snprintf(music[i], sizeof music[i], "M%02d", i + 1);
    std::strcpy(viewer, "CGVIEW");

    // Controls not set here or in the two loops below keep hit number 0.
    int32_t hit[kControls] = {4, 5, 6, 7, 8, 3, 0, 1, 2};
    for (int k = 0; k <= 6; ++k) hit[16 + k] = 25 + k;
    for (int k = 0; k < 16; ++k) hit[36 + k] = 9 + k;

    int32_t place[kControls][2] = {{30, 540}, {300, 75},  {350, 75},  {400, 75}, {450, 75},
                                   {30, 490}, {650, 130}, {690, 130}, {740, 130}};
    // A column 45 pixels apart: control 16 at y 155, control 22 at y 425.
    for (int k = 0; k <= 6; ++k) {
        place[16 + k][0] = 30;
        place[16 + k][1] = 155 + 45 * k;
    }
    // Filled row by row: k = 6 is column 2 of row 1, so control 42 lands at (500, 280).
    const int32_t gridX[4] = {220, 360, 500, 640}, gridY[4] = {180, 280, 380, 480};
    for (int k = 0; k < 16; ++k) {
        place[36 + k][0] = gridX[k % 4];
        place[36 + k][1] = gridY[k / 4];
    }
    const int32_t tail[9][2] = {{500, 270}, {650, 270}, {200, 370}, {350, 370}, {500, 370},
                                {350, 370}, {200, 470}, {350, 470}, {500, 470}};
    for (int k = 0; k < 9; ++k) {
        place[52 + k][0] = tail[k][0];
        place[52 + k][1] = tail[k][1];
    }

    int32_t first[kControls];
    // -1 marks a control without a plain run of five cells; the copy loop below handles those
    // apart.
    for (int32_t& f : first) f = -1;
    first[0] = 25;
    for (int k = 0; k < 4; ++k) first[1 + k] = 30 + 5 * k;
    for (int k = 0; k < 3; ++k) first[6 + k] = 5 * k;
    for (int k = 0; k <= 6; ++k) first[16 + k] = 50 + 5 * k;

    const char* prefix[kModes] = {"CGC", "SCENEC"};
    const char* backgrounds[kModes] = {"CG_B", "SCENE_B"};
    for (int m = 0; m < kModes; ++m) {
        Mode& md = mode[m];
        // The initializer list leaves mode out and these arrays have no default, so without
        // clearing them the bytes behind each name would be indeterminate.
        std::memset(md.background, 0, sizeof md.background);
        std::memset(md.parts, 0, sizeof md.parts);
        std::memset(md.hitMap, 0, sizeof md.hitMap);
        std::memset(md.sheet, 0, sizeof md.sheet);
        std::strcpy(md.background, backgrounds[m]);
        std::strcpy(md.parts, "OMAKE_P");
        std::strcpy(md.hitMap, "OMAKE_C.BMP");
        for (int c = 0; c < kCharMax; ++c) {
            for (int p = 0; p < kPageMax; ++p) {
                // Mode 0, character 0, page 1 gives "CGC01P02_P".
                std::snprintf(md.sheet[c][p], sizeof md.sheet[c][p], "%s%02dP%02d_P", prefix[m], c + 1, p + 1);
            }
        }
        md.perPage = 16;
        md.characters = 7;
        md.musicX = 500;
        md.musicY = 50;
        for (int i = 0; i < kControls; ++i) {
            Control& c = md.control[i];
            c.hitNo = hit[i];
            c.x = place[i][0];
            c.y = place[i][1];
            int32_t run = first[i];
            // Control 5 shows cells 15..19 in mode 0 and 20..24 in mode 1.
            if (i == 5) run = m == 0 ? 15 : 20;
            if (run >= 0) {
                for (int s = 0; s < kStates; ++s) c.cells[s] = run + s;
            } else if (i >= 36 && i < 36 + 25) {
                // A thumbnail's own three cells, then the two disabled cells every thumbnail shares.
                const int32_t k = i - 36;
                // Thumbnail k = 3 (control 39) gets cells 11, 12, 13 and then 0, 1.
                c.cells[0] = 2 + 3 * k;
                c.cells[1] = 3 + 3 * k;
                c.cells[2] = 4 + 3 * k;
                c.cells[3] = 0;
                c.cells[4] = 1;
            }
            // Row 0 leads nowhere; the other rows are zero, as the table starts.
            c.jump.assign(static_cast<size_t>(DIBCTRLINFO::kJumpRowMax) * DIBCTRLINFO::kJumpDirs, 0);
            // The table is one flat vector, row after row, so its first kJumpDirs entries are row
            // 0.
            for (int d = 0; d < DIBCTRLINFO::kJumpDirs; ++d) c.jump[static_cast<size_t>(d)] = -1;
        }
    }
}
