/*
 * Asks a question on top of another screen's picture and passes the answer to an object the caller
 * supplies. SetupStatic fills the layout record that Initialize turns into two buttons and a
 * message picture, so it has to run first if the setup file is to count. Initialize composes the
 * background once, and Move then watches the cancel keys and the two buttons. The screen does not
 * close itself: acting on the answer is left to the receiver of Reaction.
 */
#include "screens/DIBConfScreen.h"

#include <cstring>

#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "graphics/DIBSprite.h"
#include "graphics/SpriteCache.h"
#include "scenario/SetupParam.h"
#include "scenario/SnrBuffer.h"
#include "screens/CursorSelect.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBCtrlInfo.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"
#include "screens/SetupJumpRows.h"
#include "screens/SystemSound.h"

namespace {

// Cancel keys: the right button or Escape pressed in this frame.
const KeyTblEntry kCancelTable[] = {
    {platform::key::RButton, KEYTEST_PRESSED},
    {platform::key::Escape, KEYTEST_PRESSED},
    {0, 0},
};

}  // namespace

CDIBConfScreen::CDIBConfScreen(ScreenServices& services, CBaseGame* parent) : CDIBBaseScreen(services, parent) {}

CDIBConfScreen::~CDIBConfScreen() { Release(); }

bool CDIBConfScreen::SetupStatic(ConfScreenSetup& setup, CFileJoin* scenarios)
{
    AddExecLog("CDIBConfScreen::SetupStatic");
    CSnrBuffer file(scenarios);
    if (!file.Read(kSetupFileConf)) return true;
    const int32_t g = SETUP_GROUP_CONF;
    for (int i = 0; i < 5; ++i) {
        // The file is rewound before every lookup, so a result does not depend on where the
        // previous one stopped. Button b reads keys 10, 20, 30 and 40 plus b: Cancel (b = 1) uses
        // 11, 21, 31 and 41.
        file.SeekBegin(0);
        file.GetSetupParam(g, i, "S", setup.message[i]);
    }
    file.SeekBegin(0);
    file.GetSetupParam(g, 5, "S", setup.parts);
    // The hit map is read under key 5 as well: a file that names the parts names the hit map too.
    file.SeekBegin(0);
    file.GetSetupParam(g, 5, "S", setup.hitMap);
    for (int b = 0; b < 2; ++b) {
        ConfScreenSetup::Button& bs = setup.button[b];
        file.SeekBegin(0);
        file.GetSetupParam(g, 10 + b, "N", &bs.hitNo);
        file.SeekBegin(0);
        file.GetSetupParam(g, 20 + b, "NN", &bs.x, &bs.y);
        file.SeekBegin(0);
        file.GetSetupParam(g, 30 + b, "NNNNN", &bs.cells[0], &bs.cells[1], &bs.cells[2], &bs.cells[3], &bs.cells[4]);
    }
    // Jump rows of both buttons, in whatever order their records come.
    for (int b = 0; b < 2; ++b) ReadSetupJumpRows(file, g, 40 + b, setup.button[b].jump);
    return true;
}

bool CDIBConfScreen::Initialize(const ConfScreenParam* param)
{
    AddExecLog("CDIBConfScreen::Initialize");
    ScreenServices& services = Services();
    if (!CDIBBaseScreen::Initialize()) {
        services.errors->ErrorETC("CDIBConfScreen", "CDIBBaseScreen::Initialize()");
        return false;
    }
    if (param) mParam = *param;

    const ConfScreenSetup& setup = services.setups->conf;
    for (int b = 0; b < 2; ++b) {
        const ConfScreenSetup::Button& bs = setup.button[b];
        // The template supplies what is not set here: shown, enabled, white, both sounds, alpha
        // blending.
        DIBCTRLINFO info = gButtonCtrlInfo;
        std::strcpy(info.parts, setup.parts);
        std::strcpy(info.hitMap, setup.hitMap);
        info.id = b == 0 ? kOkId : kCancelId;
        info.hitNo = bs.hitNo;
        info.x = bs.x;
        info.y = bs.y;
        std::memcpy(info.button.cells, bs.cells, sizeof bs.cells);
        std::memcpy(info.jumpTbl, bs.jump, sizeof bs.jump);
        // The whole table counts as in use, in place of the template's single row, so later rows
        // can serve as fallbacks for hidden targets.
        info.jumpRows = DIBCTRLINFO::kJumpRowMax;
        if (b == 1) info.cancelSE = 1;
        if (!MakeControl(DIBCTRL_BUTTON, &info)) {
            services.errors->ErrorETC("CDIBConfScreen", "MakeControl()");
            return false;
        }
    }

    const char* name = setup.GetMessageName(mParam.mode);
    mMessage = CSpriteRef::Read(services.images, name);
    if (!mMessage) {
        services.errors->ErrorRead("CDIBConfScreen", name);
        return false;
    }

    CBaseGame* below = GetParent();
    // The picture below must go in before the message is blended, or it would cover the message.
    if (below) below->CopyImage(mpBackImage.get());
    DIBVERTEX quad;
    mMessage->SetVertex(&quad, 0, 0, 0, 0xFFFFFFFFu);
    mMessage->BltBlend(mpBackImage.get(), &quad);

    CopyImage(mpDrawImage.get());
    services.clock->ResetLossTime();
    return true;
}

void CDIBConfScreen::Release()
{
    AddExecLog("CDIBConfScreen::Release");
    CDIBBaseScreen::Release();
    mMessage.Reset();
}

void CDIBConfScreen::Move()
{
    AddExecLog("CDIBConfScreen::Move");
    CDIBBaseScreen::Move();
    ScreenServices& services = Services();
    services.cursor->ChangeCursor(0);
    if (services.input->CheckKeyTbl(kCancelTable)) {
        services.sound->PlaySysSE(0);
        if (mParam.answer) mParam.answer->Reaction(mParam.kind, 0);
        // Leaving here keeps one frame from giving two answers when a cancel key and a button
        // click coincide; the key wins.
        return;
    }
    for (int32_t id : {kOkId, kCancelId}) {
        CDIBBaseCtrl* ctrl = GetCtrl(id);
        if (ctrl && ctrl->IsClicked()) {
            if (mParam.answer) mParam.answer->Reaction(mParam.kind, id == kOkId ? 1 : 0);
            // The asker may change the screen from within Reaction, so no member is touched after
            // that call.
            return;
        }
    }
}
