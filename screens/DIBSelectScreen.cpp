/*
 * Builds one button per chosen item record of the game state, lays them over the caller's picture
 * and turns the player's decision into one number for the scenario. Initialize copies the
 * parameter block into mParam, and Move and OnClose work from that copy. Each frame Move runs the
 * base step, then looks for a cancel key and then for a clicked button; the first hit goes to
 * OnClose, which stores the answer and asks the flow to return.
 */
#include "screens/DIBSelectScreen.h"

#include <cstring>
#include <new>
#include <variant>

#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "graphics/DIBSprite.h"
#include "graphics/Overlap.h"
#include "graphics/SpriteCache.h"
#include "scenario/SaveData.h"
#include "screens/CursorSelect.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBCtrlInfo.h"
#include "screens/RootFlow.h"
#include "screens/ScreenServices.h"

namespace {

// Cancel keys: the right button or Escape pressed in this frame.
const KeyTblEntry kCancelTable[] = {
    {platform::key::RButton, KEYTEST_PRESSED},
    {platform::key::Escape, KEYTEST_PRESSED},
    {0, 0},
};

// A name of a SelItemInfo field into a control record's name, always terminated.
void CopyItemName(char (&dst)[256], const char (&src)[64])
{
    // A source field may be filled to its last byte without a terminator, so at most 63 bytes are
    // taken: a full 64-byte field loses its last one.
    const size_t n = strnlen(src, sizeof src - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

bool InRange(const SelectScreenParam& p)
{
    // The count is tested first because it bounds the loop over itemIds; entries behind the count
    // are not looked at and may hold anything.
    if (p.count < 1 || p.count > SelectScreenParam::kMaxCount) return false;
    if (p.resultVar < 0 || p.resultVar >= CSaveData::kValCount) return false;
    for (int32_t i = 0; i < p.count; ++i) {
        if (p.itemIds[i] < 0 || p.itemIds[i] >= CSaveData::kSelItemCount) return false;
    }
    return true;
}

}  // namespace

CDIBSelectScreen::CDIBSelectScreen(ScreenServices& services, CBaseGame* parent) : CDIBBaseScreen(services, parent) {}

// Make deletes a screen whose Initialize failed, so Release also has to cope with one that is only
// partly built.
CDIBSelectScreen::~CDIBSelectScreen() { CDIBSelectScreen::Release(); }

bool CDIBSelectScreen::Initialize(const SelectScreenParam* param)
{
    AddExecLog("CDIBSelectScreen::Initialize");
    ScreenServices& services = Services();
    const bool based = CDIBBaseScreen::Initialize();
    if (param) mParam = *param;
    mParam.background[sizeof mParam.background - 1] = '\0';
    if (!based || !param || mParam.count <= 0) {
        services.errors->ErrorETC("CDIBSelectScreen", "CDIBBaseScreen::Initialize()");
        return false;
    }
    // The block comes from a scenario's SELECT: what lies outside the tables names nothing.
    if (!InRange(mParam) || !services.game) {
        services.errors->ErrorETC("CDIBSelectScreen", "SelectScreenParam");
        return false;
    }

    for (int32_t i = 0; i < mParam.count; ++i) {
        const SelItemInfo& item = services.game->selItem[mParam.itemIds[i]];
        DIBCTRLINFO info{};
        CopyItemName(info.parts, item.parts);
        CopyItemName(info.hitMap, item.hitMap);
        // The id comes from the record and not from i: with three items whose hit numbers are 2, 0
        // and 1, a click on the first button answers 2.
        info.id = item.hitNo;
        info.hitNo = item.hitNo;
        info.show = 1;
        info.enable = item.enable;
        info.x = item.x;
        info.y = item.y;
        info.color = 0xFFFFFFFFu;
        info.enterSE = 1;
        info.oncurSE = 1;
        info.jumpRows = 1;
        std::memcpy(info.jumpTbl[0], item.jump, sizeof item.jump);
        std::memcpy(info.button.cells, item.cells, sizeof item.cells);
        if (!MakeControl(DIBCTRL_BUTTON, &info)) {
            services.errors->ErrorETC("CDIBSelectScreen", "MakeControl()");
            return false;
        }
    }

    if (mParam.background[0] != '\0') {
        mBackground = CSpriteRef::Read(services.images, mParam.background);
        if (!mBackground) {
            services.errors->ErrorRead("CDIBSelectScreen", mParam.background);
            return false;
        }
    }

    // The picture below goes in first, so that the background is blended over it; the draw image
    // is taken only when both are in place.
    if (CBaseGame* below = GetParent()) below->CopyImage(mpBackImage.get());
    if (mBackground) {
        DIBVERTEX quad;
        mBackground->SetVertex(&quad, 0, 0, 0, 0xFFFFFFFFu);
        mBackground->BltBlend(mpBackImage.get(), &quad);
    }
    CopyImage(mpDrawImage.get());
    services.clock->ResetLossTime();
    return true;
}

void CDIBSelectScreen::Release()
{
    AddExecLog("CDIBSelectScreen::Release");
    CDIBBaseScreen::Release();
    mBackground.Reset();
}

void CDIBSelectScreen::Move()
{
    AddExecLog("CDIBSelectScreen::Move");
    CDIBBaseScreen::Move();
    ScreenServices& services = Services();
    services.cursor->ChangeCursor(0);
    // Cancel is tested before the buttons, so a frame that holds both answers -1.
    if (services.input->CheckKeyTbl(kCancelTable)) {
        OnClose(-1);
        return;
    }
    for (int32_t i = 0; i < mParam.count; ++i) {
        CDIBBaseCtrl* ctrl = GetCtrl(i);
        if (ctrl && ctrl->IsClicked()) {
            OnClose(i);
            return;
        }
    }
}

void CDIBSelectScreen::OnClose(int32_t value)
{
    AddExecLog("CDIBSelectScreen::OnClose");
    ScreenServices& services = Services();
    if (services.game) services.game->SetIntVar(mParam.resultVar, value);
    OverlapParam fade;
    fade.type = kOverlapFade;
    fade.timed.duration = kReturnFadeMs;
    services.flow->ReturnScreen(&fade, nullptr, nullptr, 1);
}

std::unique_ptr<CDIBBaseScreen> CDIBSelectScreen::Make(ScreenServices& services, CBaseGame* parent,
                                                       const ScreenParam& param)
{
    AddExecLog("CDIBSelectScreen::Make");
    std::unique_ptr<CDIBSelectScreen> screen(new (std::nothrow) CDIBSelectScreen(services, parent));
    if (!screen) {
        services.errors->ErrorMemory("CDIBSelectScreen", "CDIBSelectScreen");
        return nullptr;
    }
    // For a block of another type get_if gives null, which Initialize answers with its error box
    // and false; the unique_ptr then deletes the screen.
    if (!screen->Initialize(std::get_if<SelectScreenParam>(&param))) return nullptr;
    return screen;
}
