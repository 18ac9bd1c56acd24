// The message window's in-window choices: up to ten buttons that fly out of the first one; the
// chosen index goes into an integer variable of the game.
#include <algorithm>
#include <cstring>

#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "scenario/SaveData.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBCtrlInfo.h"
#include "screens/DIBMesWnd.h"
#include "screens/MesWndHost.h"
#include "screens/ScreenServices.h"

namespace {

// Tests Ctrl as held rather than newly pressed, so a key that was already down when the choices
// appeared still cuts their fly-in short. The zero pair ends the table.
const KeyTblEntry kCtrlKeys[] = {{platform::key::Control, KEYTEST_DOWN}, {0, 0}};

}  // namespace

// Only records what one button will look like. SelectStart reads these arrays when it builds the
// controls, so each index below its count has to be filled before it is called.
bool CDIBMesWnd::MakeSelData(int32_t index, bool enabled, int32_t x, int32_t y, const int32_t cells[5])
{
    AddExecLog("CDIBMesWnd::MakeSelData");
    if (index < 0 || index >= kChoiceMax || !cells) return false;
    mChoiceEnabled[index] = enabled;
    mChoiceX[index] = x;
    mChoiceY[index] = y;
    std::memcpy(mChoiceCells[index], cells, sizeof mChoiceCells[index]);
    return true;
}

// Goes over all the choice ids, not just mChoiceCount of them, so it also clears a set that
// SelectStart had only partly built.
void CDIBMesWnd::DeleteChoices()
{
    AddExecLog("CDIBMesWnd::DeleteChoices");
    for (int32_t i = 0; i < kChoiceMax; ++i) DeleteControl(kChoiceFirstId + i);
}

bool CDIBMesWnd::SelectStart(int32_t variable, int32_t count, const char* sheet, const char* hitMap)
{
    AddExecLog("CDIBMesWnd::SelectStart");
    // Checked before anything is touched: a refused call leaves the present choices and their
    // variable as they were.
    if (count < 1 || count > kChoiceMax || variable < 0 || variable >= CSaveData::kValCount) return false;
    DeleteChoices();
    std::strncpy(mChoiceSheet, sheet ? sheet : "", sizeof mChoiceSheet - 1);
    std::strncpy(mChoiceHitMap, hitMap ? hitMap : "", sizeof mChoiceHitMap - 1);
    mChoiceVariable = variable;
    mChoiceCount = count;
    for (int32_t i = 0; i < count; ++i) {
        DIBCTRLINFO info = gButtonCtrlInfo;
        std::memcpy(info.parts, mChoiceSheet, sizeof info.parts);
        std::memcpy(info.hitMap, mChoiceHitMap, sizeof info.hitMap);
        info.id = kChoiceFirstId + i;
        // The hit number doubles as the answer: MoveSelect reads it back from the clicked button
        // and stores it in the variable.
        info.hitNo = i;
        info.show = 1;
        info.enable = mChoiceEnabled[i];
        info.x = mChoiceX[i];
        info.y = mChoiceY[i];
        info.color = 0xFFFFFFFFu;
        info.enterSE = 1;
        info.oncurSE = 1;
        info.jumpRows = 0;
        info.cancelSE = 0;
        std::memcpy(info.button.cells, mChoiceCells[i], sizeof info.button.cells);
        if (!MakeControl(DIBCTRL_BUTTON, &info)) {
            // No half-made choice is left behind.
            DeleteChoices();
            mChoiceCount = 0;
            return false;
        }
    }
    mFlyElapsed = 0;
    SetBusy(kProcessSelect);
    return true;
}

// With defined false every choice is disabled; with true each one gets back its own flag from
// MakeSelData, so a choice made disabled stays so.
void CDIBMesWnd::SetChoiceEnable(bool defined)
{
    AddExecLog("CDIBMesWnd::SetChoiceEnable");
    for (int32_t i = 0; i < mChoiceCount; ++i) {
        CDIBBaseCtrl* ctrl = GetCtrl(kChoiceFirstId + i);
        if (!ctrl) continue;
        const bool enable = defined && mChoiceEnabled[i];
        if (ctrl->IsEnable() != enable) ctrl->SetEnable(enable);
    }
}

void CDIBMesWnd::MoveSelect()
{
    AddExecLog("CDIBMesWnd::MoveSelect");
    ScreenServices& services = Services();
    // Turning the wheel this way leaves the fly-in time and any click untouched for this frame.
    if (services.input->GetWheel().distance > 0) {
        OnClickBLPREVBTN();
        return;
    }
    if (mFlyElapsed < kChoiceFlyInMs) {
        // Jumping to the end still runs the loop below once, which puts the buttons exactly on
        // their final places at full alpha.
        if (mSkipOn || services.input->CheckKeyTbl(kCtrlKeys)) mFlyElapsed = kChoiceFlyInMs;
        mFlyElapsed = std::min(kChoiceFlyInMs, mFlyElapsed + std::max(0, services.clock->GetFrameTick()));
        const uint32_t colour = static_cast<uint32_t>(mFlyElapsed * 255 / kChoiceFlyInMs) << 24 | 0xFFFFFFu;
        // Button 0 is the point the others start from, so it is neither moved nor faded.
        for (int32_t i = 1; i < mChoiceCount; ++i) {
            CDIBBaseCtrl* ctrl = GetCtrl(kChoiceFirstId + i);
            if (!ctrl) continue;
            // Moves along a straight line in 64 bits, so the product cannot overflow. From 100 to
            // 300 with a quarter of the time gone, x is 100 + 200 / 4 = 150.
            const int64_t x = mChoiceX[0] + (int64_t{mChoiceX[i]} - mChoiceX[0]) * mFlyElapsed / kChoiceFlyInMs;
            const int64_t y = mChoiceY[0] + (int64_t{mChoiceY[i]} - mChoiceY[0]) * mFlyElapsed / kChoiceFlyInMs;
            ctrl->SetPos(static_cast<int32_t>(x), static_cast<int32_t>(y));
            ctrl->SetColor(colour);
        }
    }
    // Not an else: the frame that completes the fly-in already accepts a click.
    if (mFlyElapsed >= kChoiceFlyInMs) {
        SetChoiceEnable(true);
        // Starts at id 0 so that a click on one of the window's other controls ends the search
        // without choosing anything.
        for (int32_t id = 0; id < kChoiceFirstId + kChoiceMax; ++id) {
            CDIBBaseCtrl* ctrl = GetCtrl(id);
            if (!ctrl || !ctrl->IsClicked()) continue;
            if (id >= kChoiceFirstId) {
                const int32_t value = ctrl->GetHitNo();
                if (services.game) services.game->SetIntVar(mChoiceVariable, value);
                mBusy = 0;
                if (mpHost) mpHost->OnUpdateValue(mChoiceVariable, value);
            }
            break;
        }
    }
    // The buttons go only after the loop, when no pointer to the clicked one is in use any more.
    if (!mBusy) {
        DeleteChoices();
        mChoiceCount = 0;
    }
    UpdataNameVB();
}
