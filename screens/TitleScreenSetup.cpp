/*
 * Builds the default title layout: the arrays are zeroed first, then the picture, sheet, music and
 * movie names and the seven buttons' positions, cells and jump rows are filled in.
 */
#include "screens/TitleScreenSetup.h"

#include <cstring>

#include "base/ExecLog.h"

TitleScreenSetup::TitleScreenSetup()
    : picture{},
      rule{},
      parts{},
      hitMap{},
      music{},
      movie{},
      button{},
      nameX(14),
      nameY(9),
      nameExtraW(100),
      nameExtraH(100),
      nameZoomMs(1000),
      openingOutMs(1000),
      openingInMs(1000),
      startOutMs(1000),
      startInMs(1000),
      loadFadeMs(300),
      optionFadeMs(1500),
      endAskMs(300),
      endOutMs(1000),
      endBackMs(300),
      menuLimitMs(125000)
{
    AddExecLog("TitleScreenSetup::TitleScreenSetup");
    // The names must be shorter than kSetupTextSize, as strcpy checks no bound; the longest here,
    // TITLE_C.BMP, takes 12 bytes with its terminator.
    std::strcpy(picture[0], "TITLE01");
    std::strcpy(picture[1], "TITLE02");
    std::strcpy(picture[2], "TITLE");
    std::strcpy(parts, "TITLE_P");
    std::strcpy(hitMap, "TITLE_C.BMP");
    std::strcpy(music, "M01");
    std::strcpy(movie, "OP.MPG");
    // Buttons 0..4 stand in a column; the two support buttons at the corner below it.
    const int32_t positions[kButtons][2] = {{621, 373}, {621, 418}, {621, 463}, {621, 508},
                                            {621, 553}, {630, 445}, {630, 495}};
    for (int b = 0; b < kButtons; ++b) {
        Button& bs = button[b];
        bs.hitNo = b;
        bs.x = positions[b][0];
        bs.y = positions[b][1];
        // Five consecutive cells per button from 1 on, as cell 0 is the game's name: button 2 gets
        // 11 to 15.
        for (int c = 0; c < 5; ++c) bs.cells[c] = b * 5 + c + 1;
        // Row 0 leads nowhere; the other rows are zero, as the table starts.
        for (int d = 0; d < DIBCTRLINFO::kJumpDirs; ++d) bs.jump[0][d] = -1;
    }
}
