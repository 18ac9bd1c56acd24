// The message window's buttons and its answer to the confirmation screen.
#include <cstring>
#include <utility>

#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "graphics/Overlap.h"
#include "scenario/SaveData.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBBaseScreen.h"
#include "screens/DIBCheckCtrl.h"
#include "screens/DIBMesWnd.h"
#include "screens/GameClose.h"
#include "screens/MesWndHost.h"
#include "screens/MesWndSetup.h"
#include "screens/RootFlow.h"
#include "screens/ScreenServices.h"
#include "screens/VoicePlayer.h"

namespace {

// "セーブデータの読み込みに失敗しました。"
constexpr char kSaveReadFailed[] =
    "\x83\x5A\x81\x5B\x83\x75\x83\x66\x81\x5B\x83\x5E\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73"
    "\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";
// The music of the title screen, played when the player goes back to it.
constexpr char kTitleMusic[] = "M01";

// Timed in milliseconds; apart from type and duration the block keeps its defaults. The handlers
// below build their screen fades here, so that they differ only in the length taken from the
// setup.
OverlapParam Fade(int32_t ms)
{
    OverlapParam p;
    p.type = kOverlapFade;
    p.timed.duration = ms;
    return p;
}

// The field is unsigned, so a negative setup value is raised to 0 first; without that, -1 would
// turn into a fade of 4294967295 ms.
FlowBGMParam FadeOutMusic(int32_t ms)
{
    FlowBGMParam m;
    m.flags = FlowBGMParam::kFadeOut;
    m.fadeOut = static_cast<uint32_t>(ms > 0 ? ms : 0);
    return m;
}

// Asks for the old music to fade out and the named one to start in a single change. At most sizeof
// m.name - 1 bytes of the name are copied, and negative times count as 0, as in FadeOutMusic.
FlowBGMParam PlayMusic(const char* name, int32_t fadeIn, int32_t fadeOut)
{
    FlowBGMParam m;
    std::strncpy(m.name, name, sizeof m.name - 1);
    m.flags = FlowBGMParam::kPlay | FlowBGMParam::kFadeOut;
    m.wait = 0;
    m.fadeIn = static_cast<uint32_t>(fadeIn > 0 ? fadeIn : 0);
    m.fadeOut = static_cast<uint32_t>(fadeOut > 0 ? fadeOut : 0);
    return m;
}

}  // namespace

// Only posts the request and then returns, so a caller has to leave its own handler afterwards.
// Without a close service nothing happens.
void CDIBMesWnd::ForcedClose()
{
    AddExecLog("CDIBMesWnd::ForcedClose");
    if (IGameClose* quit = Services().close) quit->PostQuit();
}

// An unregistered kind or a missing service is passed over silently, but a registered screen that
// cannot be created closes the game. No result is returned, so a caller that must know whether the
// kind exists has to test IsRegistered itself, as SAVE and TOTITLE do.
void CDIBMesWnd::OpenOver(ScreenKind kind, const ScreenParam& param, int32_t fadeMs)
{
    AddExecLog("CDIBMesWnd::OpenOver");
    ScreenServices& services = Services();
    if (!services.factory || !services.flow || !services.factory->IsRegistered(kind)) return;
    std::unique_ptr<CDIBBaseScreen> screen = services.factory->Create(kind, services, GetParent(), param);
    if (!screen) {
        ForcedClose();
        return;
    }
    const OverlapParam fade = Fade(fadeMs);
    services.flow->ChangeScreen(&fade, nullptr, nullptr, std::move(screen), true);
}

// In the backlog the voice belongs to the page being viewed, otherwise to the current message; an
// empty name means there is none to play.
void CDIBMesWnd::OnClickVOICEBTN()
{
    AddExecLog("CDIBMesWnd::OnClickVOICEBTN");
    const char* name = mInBackLog ? mpRing[static_cast<size_t>(mView)].voice : mVoice;
    IVoicePlayer* voice = Services().voice;
    if (name[0] == '\0' || !voice) return;
    if (voice->Read(name)) voice->Play(0, false);
}

void CDIBMesWnd::OnClickQSAVEBTN()
{
    AddExecLog("CDIBMesWnd::OnClickQSAVEBTN");
    // A failed quick save is not reported; the button then stays as it was.
    if (mpHost) mpHost->QuickSave();
    // Asked again after each quick save, since the save just made may be the first that can be
    // loaded.
    UpdateEnableQLoadBtn();
}

void CDIBMesWnd::OnClickQLOADBTN()
{
    AddExecLog("CDIBMesWnd::OnClickQLOADBTN");
    ScreenServices& services = Services();
    // The button's enabled state is only as fresh as the last UpdateEnableQLoadBtn, so the host is
    // asked again here. Having no host counts as a failed read too: the error is shown and the
    // game closes.
    if (!mpHost || !mpHost->IsQuickLoadable()) {
        services.errors->ShowError(kSaveReadFailed);
        ForcedClose();
        return;
    }
    std::unique_ptr<CDIBBaseScreen> screen = mpHost->MakeQuickLoadScreen();
    if (!screen || !services.flow) {
        ForcedClose();
        return;
    }
    const MesWndSetup& setup = Setup();
    const OverlapParam out = Fade(setup.titleOutMs);
    const OverlapParam in = Fade(setup.titleInMs);
    const FlowBGMParam music = FadeOutMusic(setup.titleInMs);
    // Unlike OpenOver, the last argument is false: the loaded game replaces the scenario screen
    // instead of lying over it.
    services.flow->ChangeScreen(&out, &in, &music, std::move(screen), false);
}

void CDIBMesWnd::OnClickSAVEBTN()
{
    AddExecLog("CDIBMesWnd::OnClickSAVEBTN");
    ScreenServices& services = Services();
    // The save screen is opened over the scenario screen once the game has one.
    if (!services.factory || !services.factory->IsRegistered(ScreenKind::SaveLoad)) return;
    // Has to come before OpenOver, which creates the save screen at once; the picture is then
    // already there for it.
    if (mpHost) mpHost->MakeSaveThumbnail();
    SaveLoadScreenParam save;
    save.save = 1;
    OpenOver(ScreenKind::SaveLoad, save, Setup().saveFadeMs);
    mBackFromSave = 1;
}

void CDIBMesWnd::OnClickLOADBTN()
{
    AddExecLog("CDIBMesWnd::OnClickLOADBTN");
    // As SAVE, in load mode.
    SaveLoadScreenParam load;
    load.save = 0;
    OpenOver(ScreenKind::SaveLoad, load, Setup().loadFadeMs);
}

// The handler does not toggle anything: it reads the box as it stands, clears the other box if
// this one is on, then copies both into the flags. With auto on and skip just checked, the result
// is mSkipOn 1 and mAutoOn 0. If either control is not a check box, both flags stay.
void CDIBMesWnd::OnClickSKIPBTN()
{
    AddExecLog("CDIBMesWnd::OnClickSKIPBTN");
    auto* skip = dynamic_cast<CDIBCheckCtrl*>(GetCtrl(kSkipId));
    auto* autoBox = dynamic_cast<CDIBCheckCtrl*>(GetCtrl(kAutoId));
    if (!skip || !autoBox) return;
    if (skip->IsCheck()) autoBox->SetCheck(false);
    mSkipOn = skip->IsCheck();
    mAutoOn = autoBox->IsCheck();
}

// Mirror of the skip handler: here auto wins and skip is cleared. Unchecking a box leaves the
// other as it is.
void CDIBMesWnd::OnClickAUTOBTN()
{
    AddExecLog("CDIBMesWnd::OnClickAUTOBTN");
    auto* skip = dynamic_cast<CDIBCheckCtrl*>(GetCtrl(kSkipId));
    auto* autoBox = dynamic_cast<CDIBCheckCtrl*>(GetCtrl(kAutoId));
    if (!skip || !autoBox) return;
    if (autoBox->IsCheck()) skip->SetCheck(false);
    mSkipOn = skip->IsCheck();
    mAutoOn = autoBox->IsCheck();
}

void CDIBMesWnd::OnClickSYSTEMBTN()
{
    AddExecLog("CDIBMesWnd::OnClickSYSTEMBTN");
    // The option screen starts from a zero start block.
    OpenOver(ScreenKind::Option, ScreenParam{}, Setup().optionFadeMs);
}

void CDIBMesWnd::OnClickTOTITLEBTN()
{
    AddExecLog("CDIBMesWnd::OnClickTOTITLEBTN");
    ScreenServices& services = Services();
    const bool replay = services.game && services.game->sceneReplay;
    // Outside a scene replay "yes" leads to the title screen; while the game has none the
    // question is not asked.
    if (!replay && (!services.factory || !services.factory->IsRegistered(ScreenKind::Title))) return;
    ConfScreenParam param;
    param.mode = replay ? 4 : 1;
    // The answer comes back through Reaction with the kind set here, so this window must outlive
    // the question; OpenOver keeps the scenario screen beneath it.
    param.answer = this;
    param.kind = 0;
    OpenOver(ScreenKind::Confirmation, param, Setup().confFadeMs);
}

// Asked in a scene replay as well, and with no title screen needed, because "yes" leads to no
// further screen.
void CDIBMesWnd::OnClickEXITBTN()
{
    AddExecLog("CDIBMesWnd::OnClickEXITBTN");
    ConfScreenParam param;
    param.mode = 0;
    param.answer = this;
    param.kind = 1;
    OpenOver(ScreenKind::Confirmation, param, Setup().confFadeMs);
}

void CDIBMesWnd::UpdateEnableQLoadBtn()
{
    AddExecLog("CDIBMesWnd::UpdateEnableQLoadBtn");
    CDIBBaseCtrl* qload = GetCtrl(kQLoadId);
    if (!qload) return;
    const CSaveData* game = Services().game;
    const bool replay = game && game->sceneReplay;
    // The host is tested before it is called. With no game data the replay test is false, and the
    // host alone decides.
    qload->SetEnable(!replay && mpHost && mpHost->IsQuickLoadable());
}

// Kind 0 or 1 must match what TOTITLE and EXIT put into their question; another kind is ignored. A
// non-zero answer means yes, and the result is 0 in every case.
int32_t CDIBMesWnd::Reaction(int32_t kind, int32_t answer)
{
    AddExecLog("CDIBMesWnd::Reaction");
    ScreenServices& services = Services();
    CRootFlow* flow = services.flow;
    if (!flow) return 0;
    const MesWndSetup& setup = Setup();
    if (kind == 0 && answer) {
        const OverlapParam out = Fade(setup.titleOutMs);
        const OverlapParam in = Fade(setup.titleInMs);
        if (services.game && services.game->sceneReplay) {
            // Back past the question and the scenario screen to the screen that started the
            // replay, with the music it names (or none).
            const char* music = mpHost ? mpHost->GetStartMusic() : "";
            FlowBGMParam m;
            const FlowBGMParam* change = &m;
            // Without a host the name is empty and this branch is taken, so the next test can use
            // mpHost unchecked.
            if (!music || music[0] == '\0') {
                m = FadeOutMusic(setup.titleOutMs);
            } else if (mpHost->IsMusicPlaying(music)) {
                // The wanted music is already playing; passing no change keeps it from being
                // started again.
                change = nullptr;
            } else {
                m = PlayMusic(music, setup.titleInMs, setup.titleOutMs);
            }
            // Two screens are left, the question and the scenario screen; the "no" answers below
            // leave just the question, with 1.
            flow->ReturnScreen(&out, &in, change, 2);
            return 0;
        }
        // The title screen, skipping its opening.
        TitleScreenParam start;
        start.skipOpening = 1;
        // Made without a parent, since it replaces the scenario screen rather than opening over
        // it.
        std::unique_ptr<CDIBBaseScreen> title;
        if (services.factory) title = services.factory->Create(ScreenKind::Title, services, nullptr, start);
        if (!title) {
            ForcedClose();
            return 0;
        }
        const FlowBGMParam m = PlayMusic(kTitleMusic, setup.titleInMs, setup.titleOutMs);
        flow->ChangeScreen(&out, &in, &m, std::move(title), false);
    } else if (kind == 0) {
        const OverlapParam back = Fade(setup.titleBackMs);
        flow->ReturnScreen(&back, nullptr, nullptr, 1);
    } else if (kind == 1 && answer) {
        const OverlapParam out = Fade(setup.exitOutMs);
        const FlowBGMParam m = FadeOutMusic(setup.exitOutMs);
        // With no next screen there is nothing to fade in; picture and music fade out over the
        // same exitOutMs.
        flow->ChangeScreen(&out, nullptr, &m, nullptr, false);
    } else if (kind == 1) {
        const OverlapParam back = Fade(setup.exitBackMs);
        flow->ReturnScreen(&back, nullptr, nullptr, 1);
    }
    return 0;
}
