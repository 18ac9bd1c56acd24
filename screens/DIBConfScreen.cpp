#include "screens/DIBConfScreen.h"

#include <cstring>

#include "base/ExecLog.h"
#include "base/Input.h"
#include "frame/MainWindow.h"
#include "graphics/DIBSprite.h"
#include "graphics/SpriteCache.h"
#include "scenario/SetupParam.h"
#include "scenario/SnrBuffer.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBCtrlInfo.h"

namespace {

struct ButtonSetup {
    int32_t hitNo;
    int32_t x, y;
    int32_t cells[5];
    int32_t jump[DIBCTRLINFO::kJumpRowMax][DIBCTRLINFO::kJumpDirs];
};

// The layout, built-in defaults first; SetupStatic reads the setup file over them.
struct ConfSetup {
    char message[5][kSetupTextSize];
    char parts[kSetupTextSize];
    char hitMap[kSetupTextSize];
    ButtonSetup button[2];
};

ConfSetup Defaults()
{
    ConfSetup s{};
    const char* messages[5] = {"CONF01_B", "CONF02_B", "CONF03_B", "CONF04_B", "CONF05_B"};
    for (int i = 0; i < 5; ++i) std::strcpy(s.message[i], messages[i]);
    std::strcpy(s.parts, "CONF_P");
    std::strcpy(s.hitMap, "CONF_C.BMP");
    const int32_t positions[2][2] = {{240, 280}, {420, 280}};
    for (int b = 0; b < 2; ++b) {
        ButtonSetup& bs = s.button[b];
        bs.hitNo = b;
        bs.x = positions[b][0];
        bs.y = positions[b][1];
        for (int c = 0; c < 5; ++c) bs.cells[c] = b * 5 + c + 1;
        // Row 0 leads nowhere; the other rows are zero, as the table starts.
        for (int d = 0; d < DIBCTRLINFO::kJumpDirs; ++d) bs.jump[0][d] = -1;
    }
    return s;
}

ConfSetup gSetup = Defaults();

// Cancel keys: the right button or Escape pressed in this frame.
const KeyTblEntry kCancelTable[] = {
    {platform::key::RButton, KEYTEST_PRESSED},
    {platform::key::Escape, KEYTEST_PRESSED},
    {0, 0},
};

}  // namespace

CDIBConfScreen::CDIBConfScreen(CBaseGame* parent) : CDIBBaseScreen(parent) {}

CDIBConfScreen::~CDIBConfScreen() { Release(); }

void CDIBConfScreen::ResetStatic() { gSetup = Defaults(); }

const char* CDIBConfScreen::GetMessageName(int32_t mode) { return mode >= 0 && mode < 5 ? gSetup.message[mode] : ""; }

bool CDIBConfScreen::SetupStatic()
{
    AddExecLog("CDIBConfScreen::SetupStatic");
    CSnrBuffer file(nullptr);
    if (!file.Read(kSetupFileConf)) return true;
    const int32_t g = SETUP_GROUP_CONF;
    for (int i = 0; i < 5; ++i) {
        file.SeekBegin(0);
        file.GetSetupParam(g, i, "S", gSetup.message[i]);
    }
    file.SeekBegin(0);
    file.GetSetupParam(g, 5, "S", gSetup.parts);
    // The hit map is read under key 5 as well: a file that names the parts names the hit map too.
    file.SeekBegin(0);
    file.GetSetupParam(g, 5, "S", gSetup.hitMap);
    for (int b = 0; b < 2; ++b) {
        ButtonSetup& bs = gSetup.button[b];
        file.SeekBegin(0);
        file.GetSetupParam(g, 10 + b, "N", &bs.hitNo);
        file.SeekBegin(0);
        file.GetSetupParam(g, 20 + b, "NN", &bs.x, &bs.y);
        file.SeekBegin(0);
        file.GetSetupParam(g, 30 + b, "NNNNN", &bs.cells[0], &bs.cells[1], &bs.cells[2], &bs.cells[3], &bs.cells[4]);
    }
    // Jump rows of both buttons, in whatever order their records come.
    for (int b = 0; b < 2; ++b) {
        file.SeekBegin(0);
        while (!file.IsFinish()) {
            int32_t row = -1, t[5] = {};
            if (file.GetSetupParam(g, 40 + b, "NNNNNN", &row, &t[0], &t[1], &t[2], &t[3], &t[4]) && row >= 0 &&
                row < DIBCTRLINFO::kJumpRowMax) {
                std::memcpy(gSetup.button[b].jump[row], t, sizeof t);
            }
            if (!file.IsFinish()) file.NextCommand();
        }
    }
    return true;
}

bool CDIBConfScreen::Initialize(const ConfScreenParam* param)
{
    AddExecLog("CDIBConfScreen::Initialize");
    CMainWindow* w = GetMainWindow();
    if (!CDIBBaseScreen::Initialize()) {
        if (w) w->ErrorETC("CDIBConfScreen", "CDIBBaseScreen::Initialize()");
        return false;
    }
    if (param) mParam = *param;

    for (int b = 0; b < 2; ++b) {
        const ButtonSetup& bs = gSetup.button[b];
        DIBCTRLINFO info = gButtonCtrlInfo;
        std::strcpy(info.parts, gSetup.parts);
        std::strcpy(info.hitMap, gSetup.hitMap);
        info.id = b == 0 ? kOkId : kCancelId;
        info.hitNo = bs.hitNo;
        info.x = bs.x;
        info.y = bs.y;
        std::memcpy(info.button.cells, bs.cells, sizeof bs.cells);
        std::memcpy(info.jumpTbl, bs.jump, sizeof bs.jump);
        info.jumpRows = DIBCTRLINFO::kJumpRowMax;
        if (b == 1) info.cancelSE = 1;
        if (!MakeControl(DIBCTRL_BUTTON, &info)) {
            if (w) w->ErrorETC("CDIBConfScreen", "MakeControl()");
            return false;
        }
    }

    const char* name = GetMessageName(mParam.mode);
    CSpriteCache* cache = w ? w->GetSpriteCache() : nullptr;
    CDIBImage* image = cache ? cache->Read(name) : nullptr;
    mpMessage = dynamic_cast<CDIBSprite*>(image);
    if (!mpMessage) {
        if (image && cache) cache->Free(image);
        if (w) w->ErrorRead("CDIBConfScreen", name);
        return false;
    }

    CBaseGame* below = GetParent();
    if (below) below->CopyImage(mpBackImage);
    DIBVERTEX quad;
    mpMessage->SetVertex(&quad, 0, 0, 0, 0xFFFFFFFFu);
    mpMessage->BltBlend(mpBackImage, &quad);

    CopyImage(mpDrawImage);
    if (w) w->ResetLossTime();
    return true;
}

void CDIBConfScreen::Release()
{
    AddExecLog("CDIBConfScreen::Release");
    CDIBBaseScreen::Release();
    if (mpMessage) {
        CMainWindow* w = GetMainWindow();
        if (w && w->GetSpriteCache()) w->GetSpriteCache()->Free(mpMessage);
        mpMessage = nullptr;
    }
}

void CDIBConfScreen::Move()
{
    AddExecLog("CDIBConfScreen::Move");
    CDIBBaseScreen::Move();
    CMainWindow* w = GetMainWindow();
    if (w) w->ChangeCursor(0);
    CInput* input = w ? w->GetInput() : nullptr;
    if (input && input->CheckKeyTbl(kCancelTable)) {
        if (w) w->PlaySysSE(0);
        if (mParam.answer) mParam.answer->Reaction(mParam.kind, 0);
        return;
    }
    for (int32_t id : {kOkId, kCancelId}) {
        CDIBBaseCtrl* ctrl = GetCtrl(id);
        if (ctrl && ctrl->IsClicked()) {
            if (mParam.answer) mParam.answer->Reaction(mParam.kind, id == kOkId ? 1 : 0);
            return;
        }
    }
}
