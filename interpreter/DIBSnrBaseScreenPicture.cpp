// The picture commands of the interpreter that need no layers: the image slots of the game state,
// the mouse cursors and the save thumbnail.
#include <cstdint>

#include "base/ExecLog.h"
#include "graphics/ImageRef.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "screens/CursorSelect.h"
#include "screens/ScreenServices.h"

namespace {

constexpr int32_t kLastSlot = CSaveData::kListCount - 1;
constexpr int32_t kLastCursor = 255;
constexpr int32_t kLastSystemCursor = 15;

// 0xFF000000 | r << 16 | g << 8 | b, each by its low 8 bits.
uint32_t OpaqueColor(int32_t r, int32_t g, int32_t b)
{
    return 0xFF000000u | (static_cast<uint32_t>(r) & 0xFF) << 16 | (static_cast<uint32_t>(g) & 0xFF) << 8 |
           (static_cast<uint32_t>(b) & 0xFF);
}

}  // namespace

void CDIBSnrBaseScreen::MoveCmdIMREAD()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdIMREAD");
    if (!CheckCount("IMREAD", mParams.Count() == 2)) return;
    int32_t slot = 0;
    if (!IndexParam("IMREAD", 1, 0, kLastSlot, slot)) return;
    char name[CSaveData::kNameSize];
    bool readError = false;
    if (!NameParam("IMREAD", 2, name, sizeof name, readError) && !readError) return;
    ScreenServices& services = Services();
    CSaveData* game = services.game;
    if (game) {
        game->imageSlot[slot].Reset();
        if (!readError) {
            game->imageSlot[slot] = CImageRef::Read(services.images, name);
            if (!game->imageSlot[slot]) ErrorRead("IMREAD", name, false);
        }
    }
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdIMFREE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdIMFREE");
    if (!CheckCount("IMFREE", mParams.Count() == 1)) return;
    int32_t slot = 0;
    if (!IndexParam("IMFREE", 1, 0, kLastSlot, slot)) return;
    if (Services().game) Services().game->imageSlot[slot].Reset();
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdCURSOR()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdCURSOR");
    if (!CheckCount("CURSOR", mParams.Count() == 2)) return;
    int32_t index = 0;
    if (!IndexParam("CURSOR", 1, 0, kLastCursor, index)) return;
    ICursorSelect* cursor = Services().cursor;
    if (IsStringParam(2)) {
        // A cursor file of the DATA source; the table keeps its name in 64 bytes.
        char name[CSaveData::kNameSize];
        bool readError = false;
        if (!NameParam("CURSOR", 2, name, sizeof name, readError)) {
            if (readError) Next(true);
            return;
        }
        if (cursor) cursor->SetCursorList(index, name);
    } else {
        int32_t listIndex = 0;
        if (!IndexParam("CURSOR", 2, 0, kLastSystemCursor, listIndex)) return;
        if (cursor) cursor->SetCursorListSystem(index, listIndex);
    }
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdSAVESAM()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSAVESAM");
    const int count = mParams.Count();
    if (!CheckCount("SAVESAM", count >= 1)) return;
    int32_t mode = 0;
    if (!ValueParam("SAVESAM", 1, mode)) return;
    CSaveData* game = Services().game;
    switch (mode) {
    case SAVESUM_BLEND:
    case SAVESUM_FILL: {
        if (!CheckCount("SAVESAM", count == 4)) return;
        int32_t r = 0, g = 0, b = 0;
        if (!ValueParam("SAVESAM", 2, r) || !ValueParam("SAVESAM", 3, g) || !ValueParam("SAVESAM", 4, b)) return;
        if (game) {
            game->saveSumMode = mode;
            game->SetSaveSumNumber(static_cast<int32_t>(OpaqueColor(r, g, b)));
        }
        break;
    }
    case SAVESUM_MOSAIC:
    case SAVESUM_BEFOG: {
        if (!CheckCount("SAVESAM", count == 2)) return;
        int32_t value = 0;
        if (!ValueParam("SAVESAM", 2, value)) return;
        if (game) {
            game->saveSumMode = mode;
            game->SetSaveSumNumber(value);
        }
        break;
    }
    case SAVESUM_IMAGE: {
        if (!CheckCount("SAVESAM", count == 2)) return;
        // The name is read as an image when the thumbnail is made: one too long for its field is
        // refused as an image that cannot be read, and the mode stays as it was.
        char name[CSaveData::kNameSize];
        bool readError = false;
        if (!NameParam("SAVESAM", 2, name, sizeof name, readError)) {
            if (readError) Next(true);
            return;
        }
        if (game) {
            game->saveSumMode = mode;
            game->SetSaveSumName(name);
        }
        break;
    }
    default:
        break;
    }
    Next(true);
}
