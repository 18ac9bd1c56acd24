// The layer, transition, camera, action and movie-image commands of the interpreter.
#include <cstdint>

#include "base/ExecLog.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SaveData.h"
#include "scenario/SnrBuffer.h"

namespace {

constexpr int32_t kLastLayer = 15;
constexpr int32_t kLastSlot = CSaveData::kListCount - 1;
constexpr int32_t kLastAction = 255;

}  // namespace

void CDIBSnrBaseScreen::MoveCmdLYIMAGE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYIMAGE");
    if (!CheckCount("LYIMAGE", mParams.Count() == 2)) return;
    int32_t layer = 0, slot = 0;
    if (!IndexParam("LYIMAGE", 1, 0, kLastLayer, layer)) return;
    if (IsStringParam(2)) {
        char name[CSaveData::kNameSize];
        bool readError = false;
        if (!NameParam("LYIMAGE", 2, name, sizeof name, readError) && !readError) return;
    } else if (!IndexParam("LYIMAGE", 2, 0, kLastSlot, slot)) {
        return;
    }
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYPOS()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYPOS");
    if (!CheckCount("LYPOS", mParams.Count() == 4)) return;
    int32_t layer = 0, x = 0, y = 0, z = 0;
    if (!IndexParam("LYPOS", 1, 0, kLastLayer, layer) || !ValueParam("LYPOS", 2, x) || !ValueParam("LYPOS", 3, y) ||
        !ValueParam("LYPOS", 4, z)) {
        return;
    }
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYSIZE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYSIZE");
    if (!CheckCount("LYSIZE", mParams.Count() == 3)) return;
    int32_t layer = 0, w = 0, h = 0;
    if (!IndexParam("LYSIZE", 1, 0, kLastLayer, layer) || !ValueParam("LYSIZE", 2, w) || !ValueParam("LYSIZE", 3, h))
        return;
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYCOLOR()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYCOLOR");
    if (!CheckCount("LYCOLOR", mParams.Count() == 5)) return;
    int32_t layer = 0, v = 0;
    if (!IndexParam("LYCOLOR", 1, 0, kLastLayer, layer)) return;
    for (int number = 2; number <= 5; ++number) {
        if (!ValueParam("LYCOLOR", number, v)) return;
    }
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYBLEND()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYBLEND");
    if (!CheckCount("LYBLEND", mParams.Count() == 2)) return;
    int32_t layer = 0, flag = 0;
    if (!IndexParam("LYBLEND", 1, 0, kLastLayer, layer) || !ValueParam("LYBLEND", 2, flag)) return;
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYANTI()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYANTI");
    if (!CheckCount("LYANTI", mParams.Count() == 2)) return;
    int32_t layer = 0, flag = 0;
    if (!IndexParam("LYANTI", 1, 0, kLastLayer, layer) || !ValueParam("LYANTI", 2, flag)) return;
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYACTION()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYACTION");
    if (!CheckCount("LYACTION", mParams.Count() == 2)) return;
    int32_t layer = 0, action = 0;
    if (!IndexParam("LYACTION", 1, 0, kLastLayer, layer) || !IndexParam("LYACTION", 2, -1, kLastAction, action)) return;
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdLYCAMSTATE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLYCAMSTATE");
    if (!CheckCount("LYCAMSTATE", mParams.Count() == 5)) return;
    int32_t layer = 0, v = 0;
    if (!IndexParam("LYCAMSTATE", 1, 0, kLastLayer, layer)) return;
    for (int number = 2; number <= 5; ++number) {
        if (!ValueParam("LYCAMSTATE", number, v)) return;
    }
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdOVERLAP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdOVERLAP");
    if (!CheckCount("OVERLAP", mParams.Count() >= 1)) return;
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdCAMMOVE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdCAMMOVE");
    const int count = mParams.Count();
    if (!CheckCount("CAMMOVE", count >= 6 && (count - 2) / 4 <= 16)) return;
    int32_t v = 0;
    for (int number = 1; number <= count; ++number) {
        if (!ValueParam("CAMMOVE", number, v)) return;
    }
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdACTMAKE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdACTMAKE");
    if (!CheckCount("ACTMAKE", mParams.Count() >= 2)) return;
    int32_t action = 0;
    if (!IndexParam("ACTMAKE", 1, 0, kLastAction, action)) return;
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdACTFREE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdACTFREE");
    if (!CheckCount("ACTFREE", mParams.Count() == 1)) return;
    int32_t action = 0;
    if (!IndexParam("ACTFREE", 1, 0, kLastAction, action)) return;
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdACTPLAY()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdACTPLAY");
    const int count = mParams.Count();
    if (!CheckCount("ACTPLAY", count >= 1 && count <= 10)) return;
    int32_t action = 0;
    for (int number = 1; number <= count; ++number) {
        if (!IndexParam("ACTPLAY", number, 0, kLastAction, action)) return;
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdACTSTOP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdACTSTOP");
    const int count = mParams.Count();
    if (!CheckCount("ACTSTOP", count >= 1 && count <= 10)) return;
    int32_t action = 0;
    for (int number = 1; number <= count; ++number) {
        if (!IndexParam("ACTSTOP", number, 0, kLastAction, action)) return;
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdSCREENACT()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSCREENACT");
    if (!CheckCount("SCREENACT", mParams.Count() == 1)) return;
    int32_t action = 0;
    if (!ValueParam("SCREENACT", 1, action)) return;
    if (action > kLastAction) {
        ErrorParam("SCREENACT", 1);
        return;
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdMOVIEPAUSE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMOVIEPAUSE");
    if (!CheckCount("MOVIEPAUSE", mParams.Count() == 2)) return;
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdMOVIERATE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMOVIERATE");
    if (!CheckCount("MOVIERATE", mParams.Count() == 2)) return;
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdMOVIELOOP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMOVIELOOP");
    if (!CheckCount("MOVIELOOP", mParams.Count() == 2)) return;
    Next(false);
}
