// The message window commands of the scenario screen: open and close the window, show messages
// with a name plate and a voice, compose messages from texts and control codes, the text settings
// of the window's layout, skip mode and the choices inside the window.
//
// Names from the scenario that go into the window's fields (voices, the choices' sheet and hit
// map) are refused whole when they do not fit: the read error, not fatal, and the name is not used.
// The command bounds: a font size outside what the window draws, a choice index outside the
// window's ten and a choice count outside 1..10 are the invalid-parameter error.
#include <cstdint>

#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "interpreter/DIBSnrScreen.h"
#include "platform/KeyCodes.h"
#include "scenario/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "screens/DIBMesWnd.h"
#include "screens/MesTextBuffer.h"
#include "screens/MusicPlayer.h"
#include "screens/ScreenServices.h"
#include "screens/VoicePlayer.h"

namespace {

// "メッセージウィンドウが開いている時のみ有効です。"
constexpr char kWindowNotOpen[] =
    "\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xAA\x8A\x4A\x82\xA2\x82\xC4"
    "\x82\xA2\x82\xE9\x8E\x9E\x82\xCC\x82\xDD\x97\x4C\x8C\xF8\x82\xC5\x82\xB7\x81\x42";
// "不正な名札Ｎｏです。"
constexpr char kBadNamePlate[] = "\x95\x73\x90\xB3\x82\xC8\x96\xBC\x8E\x44\x82\x6D\x82\x8F\x82\xC5\x82\xB7\x81\x42";

// The control codes MSG puts around its text: a new page before, a click wait after.
constexpr int32_t kCodeNewPage = 0;
constexpr int32_t kCodeClickWait = 3;
// MESRUN: the message number and at most 24 items.
constexpr int kMesRunMaxParams = 25;

bool CtrlHeld(const CInput* input)
{
    return input && input->CheckKey(KeyTblEntry{platform::key::Control, KEYTEST_DOWN});
}

bool AdvancePressed(const CInput* input)
{
    return input && (input->CheckKey(KeyTblEntry{platform::key::Return, KEYTEST_PRESSED}) ||
                     input->CheckKey(KeyTblEntry{platform::key::LButton, KEYTEST_PRESSED}));
}

}  // namespace

void CDIBSnrScreen::SetVoicePlaying(bool playing)
{
    AddExecLog("CDIBSnrScreen::SetVoicePlaying");
    if (IMusicPlayer* music = Services().music) music->SetVoicePlaying(playing);
}

void CDIBSnrScreen::WaitMessage()
{
    AddExecLog("CDIBSnrScreen::WaitMessage");
    if (mpMesWnd->IsBusy()) {
        mContinue = 0;
        return;
    }
    Next(true);
}

void CDIBSnrScreen::OpenCloseCommand(const char* command, bool open)
{
    AddExecLog("CDIBSnrScreen::OpenCloseCommand");
    if (mStep == 0) {
        if (!CheckCount(command, mParams.Count() == 0)) return;
        if (mpMesWnd->IsOpen() == open) {
            Next(true);
            return;
        }
        if (open) {
            mpMesWnd->Open(true);
        } else {
            mpMesWnd->Close(true);
        }
        mStep = 1;
        mContinue = 0;
        return;
    }
    if (mpMesWnd->IsMoveOpenClose()) {
        mContinue = 0;
        return;
    }
    Next(false);
}

void CDIBSnrScreen::MoveCmdMWO()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMWO");
    OpenCloseCommand("MWO", true);
}

void CDIBSnrScreen::MoveCmdMWC()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMWC");
    OpenCloseCommand("MWC", false);
}

void CDIBSnrScreen::MoveCmdMSG()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMSG");
    if (mStep != 0) {
        WaitMessage();
        return;
    }
    if (!CheckCount("MSG", mParams.Count() == 4)) return;
    int32_t number = 0;
    int32_t name = 0;
    if (!ValueParam("MSG", 1, number) || !ValueParam("MSG", 2, name)) return;
    char voice[CDIBMesWnd::kNameSize];
    bool readError = false;
    if (!NameParam("MSG", 3, voice, sizeof voice, readError)) {
        if (!readError) return;
        // A voice too long to name is not played; the message still shows.
        voice[0] = '\0';
    }
    char text[CSnrBuffer::kTextSize];
    bool fits = true;
    if (!StringParam("MSG", 4, text, sizeof text, fits)) return;
    mpMesWnd->SetOutNameNo(name);
    mpMesWnd->SetOutVFName(voice);
    mpMesWnd->AddOutFunc(kCodeNewPage);
    mpMesWnd->AddOutString(text);
    mpMesWnd->AddOutFunc(kCodeClickWait);
    mpMesWnd->OutStart(number);
    mStep = 1;
    mContinue = 1;
}

void CDIBSnrScreen::MoveCmdMESRUN()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMESRUN");
    ScreenServices& services = Services();
    if (services.clock) services.clock->ResetLossTime();
    if (mStep != 0) {
        WaitMessage();
        return;
    }
    const int count = mParams.Count();
    if (!CheckCount("MESRUN", count >= 1 && count <= kMesRunMaxParams)) return;
    int32_t number = 0;
    if (!ValueParam("MESRUN", 1, number)) return;
    if (!mpMesWnd->IsOpen()) {
        ErrorMsg("MESRUN", kWindowNotOpen, true);
        return;
    }
    // Every item is checked before any is appended, so a bad one leaves the window as it was.
    for (int item = 2; item <= count; ++item) {
        int32_t code = 0;
        if (!IsStringParam(item) && !ValueParam("MESRUN", item, code)) return;
    }
    char text[CSnrBuffer::kTextSize];
    for (int item = 2; item <= count; ++item) {
        if (IsStringParam(item)) {
            bool fits = true;
            if (!StringParam("MESRUN", item, text, sizeof text, fits)) return;
            mpMesWnd->AddOutString(text);
        } else {
            int32_t code = 0;
            if (!ValueParam("MESRUN", item, code)) return;
            mpMesWnd->AddOutFunc(code);
        }
    }
    mpMesWnd->OutStart(number);
    mStep = 1;
    mContinue = 0;
}

void CDIBSnrScreen::MoveCmdMESNAME()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMESNAME");
    if (!CheckCount("MESNAME", mParams.Count() == 1)) return;
    int32_t name = 0;
    if (!ValueParam("MESNAME", 1, name)) return;
    if (!mpMesWnd->SetOutNameNo(name)) ErrorMsg("MESNAME", kBadNamePlate, false);
    Next(true);
}

void CDIBSnrScreen::MoveCmdMESVPLAY()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMESVPLAY");
    if (!CheckCount("MESVPLAY", mParams.Count() == 2)) return;
    int32_t number = 0;
    if (!ValueParam("MESVPLAY", 1, number)) return;
    char voice[CDIBMesWnd::kNameSize];
    bool readError = false;
    if (!NameParam("MESVPLAY", 2, voice, sizeof voice, readError)) {
        // A name too long for the voice field is not used at all.
        if (readError) Next(true);
        return;
    }
    mpMesWnd->SetOutVFName(voice);
    ScreenServices& services = Services();
    CSaveData* game = services.game;
    // With the option to skip only read text, an unread message is not skipped. The message is
    // marked read when it has been shown to its end, not here.
    bool skipping = mSkip != 0;
    if (skipping && game && game->ConfigData.skipReadOnly == 1 && !game->CheckKidokuFlag(number)) skipping = false;
    if (!skipping && !CtrlHeld(services.input)) {
        if (voice[0] != '\0') {
            IVoicePlayer* player = services.voice;
            if (player && player->Read(voice)) {
                player->Play(0, false);
                SetVoicePlaying(true);
            } else {
                ErrorRead("MESVPLAY", voice, false);
            }
        } else {
            SetVoicePlaying(false);
        }
    }
    Next(true);
}

void CDIBSnrScreen::MoveCmdMESVSTOP()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMESVSTOP");
    if (!CheckCount("MESVSTOP", mParams.Count() == 0)) return;
    ScreenServices& services = Services();
    IVoicePlayer* voice = services.voice;
    if (voice && (AdvancePressed(services.input) || CtrlHeld(services.input))) voice->Stop(0);
    const bool playing = voice && voice->IsPlaying();
    if (mStep == 0) {
        if (mpMesWnd->IsMesAuto() && !mpMesWnd->IsEndedByClick() && playing) {
            mStep = 1;
            mContinue = 0;
            return;
        }
        mpMesWnd->SetOutVFName("");
        if (voice) voice->Stop(0);
        SetVoicePlaying(false);
        Next(true);
        return;
    }
    if (playing) {
        mContinue = 0;
        return;
    }
    mpMesWnd->SetOutVFName("");
    SetVoicePlaying(false);
    Next(true);
}

void CDIBSnrScreen::MoveCmdSETMESSKIP()
{
    AddExecLog("CDIBSnrScreen::MoveCmdSETMESSKIP");
    if (!CheckCount("SETMESSKIP", mParams.Count() == 1)) return;
    int32_t flag = 0;
    if (!ValueParam("SETMESSKIP", 1, flag)) return;
    mpMesWnd->SetMesSkip(flag != 0);
    Next(true);
}

void CDIBSnrScreen::MoveCmdMESFTSIZE()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMESFTSIZE");
    if (!CheckCount("MESFTSIZE", mParams.Count() == 1)) return;
    int32_t size = 0;
    if (!IndexParam("MESFTSIZE", 1, kMinFontSize, kMaxFontSize, size)) return;
    mpMesWnd->GetTextBuffer().size = size;
    Next(true);
}

void CDIBSnrScreen::MoveCmdMESFTCOLOR()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMESFTCOLOR");
    if (!CheckCount("MESFTCOLOR", mParams.Count() == 4)) return;
    int32_t v[4] = {};
    for (int number = 1; number <= 4; ++number) {
        if (!ValueParam("MESFTCOLOR", number, v[number - 1])) return;
    }
    const uint32_t colour = 0xFF000000u | (static_cast<uint32_t>(v[1]) & 0xFF) << 16 |
                            (static_cast<uint32_t>(v[2]) & 0xFF) << 8 | (static_cast<uint32_t>(v[3]) & 0xFF);
    CMesTextBuffer& text = mpMesWnd->GetTextBuffer();
    switch (v[0] & 0xFF) {
    case 0:
        text.colour = colour;
        break;
    case 1:
        text.shadowColour = colour;
        break;
    default:
        break;
    }
    Next(true);
}

void CDIBSnrScreen::FlagCommand(const char* command, uint8_t& field)
{
    AddExecLog("CDIBSnrScreen::FlagCommand");
    if (!CheckCount(command, mParams.Count() == 1)) return;
    int32_t flag = 0;
    if (!ValueParam(command, 1, flag)) return;
    field = flag != 0 ? 1 : 0;
    Next(true);
}

void CDIBSnrScreen::MoveCmdMESFTBLOD()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMESFTBLOD");
    FlagCommand("MESFTBLOD", mpMesWnd->GetTextBuffer().bold);
}

void CDIBSnrScreen::MoveCmdMESFTSHADOW()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMESFTSHADOW");
    FlagCommand("MESFTSHADOW", mpMesWnd->GetTextBuffer().shadow);
}

void CDIBSnrScreen::MoveCmdMESTXKINSOKU()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMESTXKINSOKU");
    FlagCommand("MESTXKINSOKU", mpMesWnd->GetTextBuffer().kinsoku);
}

void CDIBSnrScreen::MoveCmdMESTXDOWN()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMESTXDOWN");
    FlagCommand("MESTXDOWN", mpMesWnd->GetTextBuffer().down);
}

void CDIBSnrScreen::MoveCmdSELMAKE()
{
    AddExecLog("CDIBSnrScreen::MoveCmdSELMAKE");
    if (!CheckCount("SELMAKE", mParams.Count() == 9)) return;
    int32_t index = 0;
    if (!IndexParam("SELMAKE", 1, 0, CDIBMesWnd::kChoiceMax - 1, index)) return;
    int32_t v[8] = {};
    for (int number = 2; number <= 9; ++number) {
        if (!ValueParam("SELMAKE", number, v[number - 2])) return;
    }
    mpMesWnd->MakeSelData(index, v[0] != 0, v[1], v[2], &v[3]);
    Next(true);
}

void CDIBSnrScreen::MoveCmdSELRUN()
{
    AddExecLog("CDIBSnrScreen::MoveCmdSELRUN");
    if (mStep != 0) {
        WaitMessage();
        return;
    }
    if (!CheckCount("SELRUN", mParams.Count() == 4)) return;
    int32_t variable = 0;
    int32_t count = 0;
    if (!VarParam("SELRUN", 1, variable)) return;
    if (!IndexParam("SELRUN", 2, 1, CDIBMesWnd::kChoiceMax, count)) return;
    char sheet[CDIBMesWnd::kNameSize];
    char hitMap[CDIBMesWnd::kNameSize];
    bool readError = false;
    if (!NameParam("SELRUN", 3, sheet, sizeof sheet, readError) ||
        !NameParam("SELRUN", 4, hitMap, sizeof hitMap, readError)) {
        if (readError) Next(true);
        return;
    }
    if (!mpMesWnd->IsOpen()) {
        ErrorMsg("SELRUN", kWindowNotOpen, true);
        return;
    }
    // A choice that cannot be made has shown its read error and left no button: the variable
    // keeps its value and the scenario goes on.
    if (!mpMesWnd->SelectStart(variable, count, sheet, hitMap)) {
        Next(true);
        return;
    }
    mStep = 1;
    mContinue = 1;
}
