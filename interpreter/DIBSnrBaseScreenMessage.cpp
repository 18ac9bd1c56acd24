// The message, choice and screen-level commands as the base interpreter runs them. The game's
// scenario screen, which has the message window, replaces these handlers; here the message and
// choice commands are passed over with whatever parameters they have (the frame's run ends after
// each), LPT and MOVIE let the next command follow in the same frame, and SELITEM fills its choice
// record.
#include <cstdint>

#include "base/ExecLog.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "screens/ScreenServices.h"

void CDIBSnrBaseScreen::MoveCmdLPT()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLPT");
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdMOVIE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMOVIE");
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdSELITEM()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSELITEM");
    if (!CheckCount("SELITEM", mParams.Count() == 17)) return;
    // (index, parts, cell 1..5, hitMap, hitNo, x, y, enable, jump 1..5): texts at 2 and 8.
    int32_t index = 0;
    if (!IndexParam("SELITEM", 1, 0, CSaveData::kSelItemCount - 1, index)) return;
    SelItemInfo item{};
    int32_t values[17] = {};
    for (int number = 2; number <= 17; ++number) {
        if (number == 2 || number == 8) continue;
        if (!ValueParam("SELITEM", number, values[number - 1])) return;
    }
    // A name too long for its field is refused whole; the record keeps what it held.
    bool readError = false;
    if (!NameParam("SELITEM", 2, item.parts, sizeof item.parts, readError) ||
        !NameParam("SELITEM", 8, item.hitMap, sizeof item.hitMap, readError)) {
        if (readError) Next(true);
        return;
    }
    for (int i = 0; i < 5; ++i) {
        item.cells[i] = values[2 + i];
        item.jump[i] = values[12 + i];
    }
    item.hitNo = values[8];
    item.x = values[9];
    item.y = values[10];
    item.enable = values[11] != 0 ? 1 : 0;
    if (CSaveData* game = Services().game) game->selItem[index] = item;
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdMSG()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMSG");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMWO()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMWO");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMWC()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMWC");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdSELECT()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSELECT");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdSETMESSKIP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSETMESSKIP");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMESFTSIZE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMESFTSIZE");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMESFTCOLOR()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMESFTCOLOR");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMESFTBLOD()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMESFTBLOD");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMESFTSHADOW()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMESFTSHADOW");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMESTXAREA()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMESTXAREA");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMESTXKINSOKU()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMESTXKINSOKU");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMESTXDOWN()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMESTXDOWN");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMESNAME()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMESNAME");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMESVPLAY()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMESVPLAY");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMESVSTOP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMESVSTOP");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdMESRUN()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMESRUN");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdSELMAKE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSELMAKE");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdSELRUN()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSELRUN");
    SkipCommand();
}
