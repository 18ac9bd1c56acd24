/*
 * Runs the options screen, where each change goes into the game's live configuration and, for
 * display and sound, straight to the display or player that uses it. Setup values are read first
 * by SetupStatic; Make then builds the screen, and Initialize creates the controls, shows the
 * current settings on them and keeps a copy of the configuration. Each frame Move looks for a
 * cancel key, matches the display buttons to the real mode and passes at most one clicked control
 * to its handler. OK simply leaves, since everything is already applied, while Cancel uses the
 * copy to undo the changes first.
 */
#include "screens/DIBOptionScreen.h"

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
#include "scenario/SetupParam.h"
#include "scenario/SnrBuffer.h"
#include "screens/CursorSelect.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBCtrlInfo.h"
#include "screens/DIBScrollCtrl.h"
#include "screens/DisplayMode.h"
#include "screens/EffectPlayer.h"
#include "screens/MusicPlayer.h"
#include "screens/OptionScreenSetup.h"
#include "screens/RootFlow.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"
#include "screens/SetupJumpRows.h"
#include "screens/SetupRecord.h"
#include "screens/SystemSound.h"
#include "screens/VoicePlayer.h"

namespace {

// Cancel keys: the right button or Escape pressed in this frame.
const KeyTblEntry kCancelTable[] = {
    {platform::key::RButton, KEYTEST_PRESSED},
    {platform::key::Escape, KEYTEST_PRESSED},
    {0, 0},
};

// Sliders run from 0 to this value, and their position is stored in the configuration without any
// scaling.
constexpr int32_t kSliderMax = 255;

}  // namespace

CDIBOptionScreen::CDIBOptionScreen(ScreenServices& services, CBaseGame* parent) : CDIBBaseScreen(services, parent) {}

// The destructor also cleans up after a failed Initialize, so Release has to cope with a
// half-built screen and with being called twice.
CDIBOptionScreen::~CDIBOptionScreen() { CDIBOptionScreen::Release(); }

const OptionScreenSetup& CDIBOptionScreen::Setup() const { return Services().setups->option; }

// Returns the game's live data, not a copy, so a write through it takes effect at once. It needs a
// non-null game, which Initialize checks before first use.
ConfigData& CDIBOptionScreen::Config() const { return Services().game->ConfigData; }

// Fills setup from the option setup file. An unreadable file is not an error here: setup keeps the
// values it came with and the result is still true.
bool CDIBOptionScreen::SetupStatic(OptionScreenSetup& setup, CFileJoin* scenarios)
{
    AddExecLog("CDIBOptionScreen::SetupStatic");
    CSnrBuffer file(scenarios);
    if (!file.Read(kSetupFileOption)) return true;
    const int32_t g = SETUP_GROUP_OPTION;
    // Reads one record of the option group; the signature has one letter for each output pointer,
    // S for a string and N for a number.
    const auto single = [&file, g](int32_t key, const char* signature, auto*... out) {
        return ReadSetupRecord(file, g, key, signature, out...);
    };
    single(0, "S", setup.background);
    single(1, "S", setup.parts);
    single(2, "S", setup.hitMap);
    single(3, "S", setup.effectTest);
    single(4, "S", setup.voiceTest);
    // Each kind of record has its own block of keys, indexed by control: control 3 uses 13 for its
    // hit number, 53 for its place, 93 for its cells and 133 for its jump rows. The blocks start
    // 40 apart, so more than 40 controls would make them overlap.
    for (int i = 0; i < OptionScreenSetup::kControls; ++i) {
        OptionScreenSetup::Control& c = setup.control[i];
        single(10 + i, "N", &c.hitNo);
        single(50 + i, "NN", &c.x, &c.y);
        int32_t* k = c.cells;
        // A slider's record carries ten cell numbers, a button's only five; both land in the same
        // array.
        if (OptionScreenSetup::SliderIndex(i) >= 0) {
            single(90 + i, "NNNNNNNNNN", &k[0], &k[1], &k[2], &k[3], &k[4], &k[5], &k[6], &k[7], &k[8], &k[9]);
        } else {
            single(90 + i, "NNNNN", &k[0], &k[1], &k[2], &k[3], &k[4]);
        }
    }
    for (int s = 0; s < OptionScreenSetup::kSliders; ++s) {
        OptionScreenSetup::Slider& slider = setup.slider[s];
        single(170 + s, "NNN", &slider.orientation, &slider.startMargin, &slider.endMargin);
        // Any non-zero orientation becomes 1, so a 3 in the file is kept as 1.
        slider.orientation = slider.orientation != 0 ? 1 : 0;
    }
    single(210, "N", &setup.cancelFadeMs);
    // Jump rows of every control, in whatever order their records come; rows outside the table
    // are ignored.
    for (int i = 0; i < OptionScreenSetup::kControls; ++i) ReadSetupJumpRows(file, g, 130 + i, setup.control[i].jump);
    return true;
}

// Builds the controls, then the sprites, then the state shown on them. A false return leaves
// whatever was already made to Release, which the destructor calls.
bool CDIBOptionScreen::Initialize(int32_t param)
{
    AddExecLog("CDIBOptionScreen::Initialize");
    ScreenServices& services = Services();
    if (!CDIBBaseScreen::Initialize() || !services.game) {
        services.errors->ErrorETC("CDIBOptionScreen", "CDIBBaseScreen::Initialize()");
        return false;
    }
    mParam = param;
    const OptionScreenSetup& setup = Setup();

    for (int32_t id = 0; id < kControlCount; ++id) {
        const OptionScreenSetup::Control& c = setup.control[id];
        const int slider = OptionScreenSetup::SliderIndex(id);
        // Starts from the shared default record of the control kind, copied afresh for each id so
        // that one control's changes do not carry over to the next.
        DIBCTRLINFO info = slider >= 0 ? gScrollCtrlInfo : gButtonCtrlInfo;
        std::strcpy(info.parts, setup.parts);
        std::strcpy(info.hitMap, setup.hitMap);
        info.id = id;
        info.hitNo = c.hitNo;
        info.x = c.x;
        info.y = c.y;
        std::memcpy(info.jumpTbl, c.jump, sizeof c.jump);
        // The whole jump table is copied, so the row count is always the table's maximum.
        info.jumpRows = DIBCTRLINFO::kJumpRowMax;
        int32_t type = DIBCTRL_BUTTON;
        if (slider >= 0) {
            type = DIBCTRL_SCROLL;
            // Copies as many cells as the destination holds, so the setup array must be at least
            // that large. The button branch below relies on the same.
            std::memcpy(info.scroll.frames, c.cells, sizeof info.scroll.frames);
            // The position starts at 0 and is replaced by the configured value once all controls
            // exist.
            info.scroll.value = 0;
            info.scroll.minimum = 0;
            info.scroll.maximum = kSliderMax;
            info.scroll.orientation = setup.slider[slider].orientation;
            info.scroll.startMargin = setup.slider[slider].startMargin;
            info.scroll.endMargin = setup.slider[slider].endMargin;
            info.enterSE = 0;
        } else {
            std::memcpy(info.button.cells, c.cells, sizeof info.button.cells);
            // The test buttons are heard by their own sound.
            if (id == kSETestId || id == kVoiceTestId) info.enterSE = 0;
            // Gives the Cancel button its own sound setting; the cancel keys never click this
            // button, so Move plays a sound for them itself.
            if (id == kCancelId) info.cancelSE = 1;
        }
        if (!MakeControl(type, &info)) {
            services.errors->ErrorETC("CDIBOptionScreen", "MakeControl()");
            return false;
        }
    }

    mBackground = CSpriteRef::Read(services.images, setup.background);
    if (!mBackground) {
        services.errors->ErrorRead("CDIBOptionScreen", setup.background);
        return false;
    }
    mParts = CSpriteRef::Read(services.images, setup.parts);
    if (!mParts) {
        services.errors->ErrorRead("CDIBOptionScreen", setup.parts);
        return false;
    }

    // In each pair of buttons the enabled one is the choice not in force. With bgmOn at 1, the On
    // button is disabled, while Off and the volume slider are enabled.
    const ConfigData& config = Config();
    ShowDisplayMode(config.fullScreen != 0);
    const bool readOnly = config.skipReadOnly != 0;
    SetEnable(kKidokuSkipId, !readOnly);
    SetEnable(kAllSkipId, readOnly);
    const struct {
        bool on;
        int32_t onId, offId, volId, testId;
    } sounds[] = {
        {config.bgmOn != 0, kBGMOnId, kBGMOffId, kBGMVolId, -1},
        {config.seOn != 0, kSEOnId, kSEOffId, kSEVolId, kSETestId},
        {config.voiceOn != 0, kVoiceOnId, kVoiceOffId, kVoiceVolId, kVoiceTestId},
    };
    for (const auto& s : sounds) {
        SetEnable(s.onId, !s.on);
        SetEnable(s.offId, s.on);
        SetEnable(s.volId, s.on);
        // Music has no test button, which the id -1 marks.
        if (s.testId >= 0) SetEnable(s.testId, s.on);
    }
    const struct {
        int32_t id, value;
    } sliders[] = {
        {kMesSpeedId, config.textSpeed}, {kAutoSpeedId, config.autoSpeed},  {kBGMVolId, config.bgmVolume},
        {kSEVolId, config.seVolume},     {kVoiceVolId, config.voiceVolume},
    };
    for (const auto& s : sliders) {
        CDIBBaseCtrl* ctrl = GetCtrl(s.id);
        // The type is checked before the cast because GetCtrl returns the base class.
        if (ctrl && ctrl->GetType() == DIBCTRL_SCROLL) static_cast<CDIBScrollCtrl*>(ctrl)->SetScrollPos(s.value);
    }
    // Runs after the enable states and slider positions are set, so that the first image made
    // below is built from up-to-date controls.
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) c->UpdateVertex();

    // Taken before the player can change anything. It is a copy of the whole configuration, and
    // OnCtrlCancel compares against it and writes all of it back.
    mBackup = config;
    // 0 stands for no test sound; OnCtrlSETest and Release both check for it.
    mSETest = services.effects ? services.effects->Read(setup.effectTest) : 0;

    UpdateBaseImage();
    CopyImage(mpDrawImage.get());
    services.clock->ResetLossTime();
    return true;
}

// Can run more than once: clearing mSETest after freeing the effect keeps a second call from
// freeing it again.
void CDIBOptionScreen::Release()
{
    AddExecLog("CDIBOptionScreen::Release");
    CDIBBaseScreen::Release();
    mBackground.Reset();
    mParts.Reset();
    if (mSETest != 0 && Services().effects) Services().effects->Free(mSETest);
    mSETest = 0;
}

// This screen takes no parameter, so anything but an empty one gives null. Running out of memory
// or a failed Initialize also gives null, and in the latter case the unique_ptr destroys the
// partly built screen.
std::unique_ptr<CDIBBaseScreen> CDIBOptionScreen::Make(ScreenServices& services, CBaseGame* parent,
                                                       const ScreenParam& param)
{
    AddExecLog("CDIBOptionScreen::Make");
    if (!std::holds_alternative<std::monostate>(param)) return nullptr;
    std::unique_ptr<CDIBOptionScreen> screen(new (std::nothrow) CDIBOptionScreen(services, parent));
    if (!screen) {
        services.errors->ErrorMemory("CDIBOptionScreen", "CDIBOptionScreen");
        return nullptr;
    }
    if (!screen->Initialize(0)) return nullptr;
    return screen;
}

// Composes the back image from the screen below with the background blended over it. The copy has
// to come first, or it would cover the background.
void CDIBOptionScreen::UpdateBaseImage()
{
    AddExecLog("CDIBOptionScreen::UpdateBaseImage");
    if (CBaseGame* below = GetParent()) below->CopyImage(mpBackImage.get());
    if (mBackground) {
        DIBVERTEX quad;
        mBackground->SetVertex(&quad, 0, 0, 0, 0xFFFFFFFFu);
        mBackground->BltBlend(mpBackImage.get(), &quad);
    }
}

// An id without a control is ignored, so callers need no check.
void CDIBOptionScreen::SetEnable(int32_t id, bool enable)
{
    AddExecLog("CDIBOptionScreen::SetEnable");
    if (CDIBBaseCtrl* ctrl = GetCtrl(id)) ctrl->SetEnable(enable);
}

// Gives 0 when the control is missing or is not a slider, and the handlers store that 0 like any
// other position.
int32_t CDIBOptionScreen::SliderValue(int32_t id)
{
    AddExecLog("CDIBOptionScreen::SliderValue");
    CDIBBaseCtrl* ctrl = GetCtrl(id);
    if (!ctrl || ctrl->GetType() != DIBCTRL_SCROLL) return 0;
    return static_cast<CDIBScrollCtrl*>(ctrl)->GetScrollPos();
}

// Enables only the button that leads to the other mode. Move depends on this: the window button is
// enabled exactly when full screen was last shown.
void CDIBOptionScreen::ShowDisplayMode(bool fullScreen)
{
    AddExecLog("CDIBOptionScreen::ShowDisplayMode");
    SetEnable(kWndModeId, fullScreen);
    SetEnable(kFullModeId, !fullScreen);
}

// Only asks for the switch; configuration and buttons are left to the caller. Without a display
// object nothing is sent.
void CDIBOptionScreen::SendDisplayMode(bool fullScreen)
{
    AddExecLog("CDIBOptionScreen::SendDisplayMode");
    if (Services().display) Services().display->SendDisplayMode(fullScreen);
}

// The common way out for OK and Cancel, which differ here only in the length of the fade.
void CDIBOptionScreen::ReturnToOpener(int32_t fadeMs)
{
    AddExecLog("CDIBOptionScreen::ReturnToOpener");
    OverlapParam fade;
    fade.type = kOverlapFade;
    fade.timed.duration = fadeMs;
    Services().flow->ReturnScreen(&fade, nullptr, nullptr, 1);
}

void CDIBOptionScreen::Move()
{
    AddExecLog("CDIBOptionScreen::Move");
    CDIBBaseScreen::Move();
    ScreenServices& services = Services();
    services.cursor->ChangeCursor(0);
    // Cancel keys are tested before the controls, and the return keeps a click in the same frame
    // from running a handler after the screen has asked to leave.
    if (services.input->CheckKeyTbl(kCancelTable)) {
        services.sound->PlaySysSE(0);
        OnCtrlCancel();
        return;
    }
    // The full-screen key switches the display while the screen is open and changes the option
    // itself; the buttons follow the window.
    ConfigData& config = Config();
    CDIBBaseCtrl* wnd = GetCtrl(kWndModeId);
    // A mismatch means the option changed without ShowDisplayMode. Opened in a window, the button
    // is disabled; if the key then sets fullScreen to 1, false differs from true and the buttons
    // are brought up to date. The display's own answer wins over the option, so a switch that did
    // not happen is written back as 0.
    if (wnd && wnd->IsEnable() != (config.fullScreen != 0)) {
        const bool full = services.display ? services.display->IsFullScreen() : config.fullScreen != 0;
        config.fullScreen = full ? 1 : 0;
        ShowDisplayMode(full);
    }

    // The lowest clicked id wins, and the return limits a frame to one handler, which may already
    // have asked to leave the screen.
    for (int32_t id = 0; id < kControlCount; ++id) {
        CDIBBaseCtrl* ctrl = GetCtrl(id);
        if (ctrl && ctrl->IsClicked()) {
            RunHandler(id);
            return;
        }
    }
}

// Maps a control id to its handler. A new control needs a case here, otherwise clicking it has no
// effect.
void CDIBOptionScreen::RunHandler(int32_t id)
{
    AddExecLog("CDIBOptionScreen::RunHandler");
    switch (id) {
    case kWndModeId:
        OnCtrlWndMode();
        break;
    case kFullModeId:
        OnCtrlFullMode();
        break;
    case kKidokuSkipId:
        OnCtrlKidokuSkip();
        break;
    case kAllSkipId:
        OnCtrlAllSkip();
        break;
    case kMesSpeedId:
        OnCtrlMesSpeed();
        break;
    case kAutoSpeedId:
        OnCtrlAutoSpeed();
        break;
    case kBGMOnId:
        OnCtrlBGMON();
        break;
    case kBGMOffId:
        OnCtrlBGMOFF();
        break;
    case kBGMVolId:
        OnCtrlBGMVol();
        break;
    case kSEOnId:
        OnCtrlSEON();
        break;
    case kSEOffId:
        OnCtrlSEOFF();
        break;
    case kSETestId:
        OnCtrlSETest();
        break;
    case kSEVolId:
        OnCtrlSEVol();
        break;
    case kVoiceOnId:
        OnCtrlVoiceON();
        break;
    case kVoiceOffId:
        OnCtrlVoiceOff();
        break;
    case kVoiceTestId:
        OnCtrlVoiceTest();
        break;
    case kVoiceVolId:
        OnCtrlVoiceVol();
        break;
    case kOKId:
        OnCtrlOK();
        break;
    case kCancelId:
        OnCtrlCancel();
        break;
    default:
        break;
    }
}

// The old mode is tested before it is overwritten; storing 0 first would mean the switch is never
// sent.
void CDIBOptionScreen::OnCtrlWndMode()
{
    AddExecLog("CDIBOptionScreen::OnCtrlWndMode");
    ConfigData& config = Config();
    if (config.fullScreen == 1) SendDisplayMode(false);
    config.fullScreen = 0;
    ShowDisplayMode(false);
}

void CDIBOptionScreen::OnCtrlFullMode()
{
    AddExecLog("CDIBOptionScreen::OnCtrlFullMode");
    ConfigData& config = Config();
    if (config.fullScreen == 0) SendDisplayMode(true);
    config.fullScreen = 1;
    ShowDisplayMode(true);
}

// This handler and OnCtrlAllSkip work as a pair: each stores its choice, disables its own button
// and enables the other.
void CDIBOptionScreen::OnCtrlKidokuSkip()
{
    AddExecLog("CDIBOptionScreen::OnCtrlKidokuSkip");
    Config().skipReadOnly = 1;
    SetEnable(kKidokuSkipId, false);
    SetEnable(kAllSkipId, true);
}

void CDIBOptionScreen::OnCtrlAllSkip()
{
    AddExecLog("CDIBOptionScreen::OnCtrlAllSkip");
    Config().skipReadOnly = 0;
    SetEnable(kKidokuSkipId, true);
    SetEnable(kAllSkipId, false);
}

// Only the configuration is written, as with the auto speed; no player has to be told, so Cancel
// needs no extra step for either.
void CDIBOptionScreen::OnCtrlMesSpeed()
{
    AddExecLog("CDIBOptionScreen::OnCtrlMesSpeed");
    Config().textSpeed = SliderValue(kMesSpeedId);
}

void CDIBOptionScreen::OnCtrlAutoSpeed()
{
    AddExecLog("CDIBOptionScreen::OnCtrlAutoSpeed");
    Config().autoSpeed = SliderValue(kAutoSpeedId);
}

void CDIBOptionScreen::OnCtrlBGMON()
{
    AddExecLog("CDIBOptionScreen::OnCtrlBGMON");
    Config().bgmOn = 1;
    SetEnable(kBGMOnId, false);
    SetEnable(kBGMOffId, true);
    SetEnable(kBGMVolId, true);
    if (Services().music) Services().music->SetMute(false);
}

void CDIBOptionScreen::OnCtrlBGMOFF()
{
    // Switching off mutes the player and leaves its volume setting alone, so OnCtrlBGMON can bring
    // the music back at the same level. The volume slider is disabled meanwhile.
    AddExecLog("CDIBOptionScreen::OnCtrlBGMOFF");
    Config().bgmOn = 0;
    SetEnable(kBGMOnId, true);
    SetEnable(kBGMOffId, false);
    SetEnable(kBGMVolId, false);
    if (Services().music) Services().music->SetMute(true);
}

// Stores the position and passes the same number to the player, so the change is heard while the
// screen is still open.
void CDIBOptionScreen::OnCtrlBGMVol()
{
    AddExecLog("CDIBOptionScreen::OnCtrlBGMVol");
    const int32_t value = SliderValue(kBGMVolId);
    Config().bgmVolume = value;
    if (Services().music) Services().music->SetVolume(value);
}

// Works like the music pair, but the test button also follows the switch, so it can be used only
// while effects are on.
void CDIBOptionScreen::OnCtrlSEON()
{
    AddExecLog("CDIBOptionScreen::OnCtrlSEON");
    Config().seOn = 1;
    SetEnable(kSEOnId, false);
    SetEnable(kSEOffId, true);
    SetEnable(kSEVolId, true);
    SetEnable(kSETestId, true);
    if (Services().effects) Services().effects->SetMute(false);
}

void CDIBOptionScreen::OnCtrlSEOFF()
{
    AddExecLog("CDIBOptionScreen::OnCtrlSEOFF");
    Config().seOn = 0;
    SetEnable(kSEOnId, true);
    SetEnable(kSEOffId, false);
    SetEnable(kSEVolId, false);
    SetEnable(kSETestId, false);
    if (Services().effects) Services().effects->SetMute(true);
}

void CDIBOptionScreen::OnCtrlSETest()
{
    AddExecLog("CDIBOptionScreen::OnCtrlSETest");
    // The effect was loaded once in Initialize; an id of 0 makes the button silent.
    if (mSETest != 0 && Services().effects) Services().effects->Play(mSETest, 0, false);
}

void CDIBOptionScreen::OnCtrlSEVol()
{
    AddExecLog("CDIBOptionScreen::OnCtrlSEVol");
    const int32_t value = SliderValue(kSEVolId);
    Config().seVolume = value;
    if (Services().effects) Services().effects->SetVolume(value);
}

void CDIBOptionScreen::OnCtrlVoiceON()
{
    AddExecLog("CDIBOptionScreen::OnCtrlVoiceON");
    Config().voiceOn = 1;
    SetEnable(kVoiceOnId, false);
    SetEnable(kVoiceOffId, true);
    SetEnable(kVoiceVolId, true);
    SetEnable(kVoiceTestId, true);
    if (Services().voice) Services().voice->SetMute(false);
}

void CDIBOptionScreen::OnCtrlVoiceOff()
{
    AddExecLog("CDIBOptionScreen::OnCtrlVoiceOff");
    Config().voiceOn = 0;
    SetEnable(kVoiceOnId, true);
    SetEnable(kVoiceOffId, false);
    SetEnable(kVoiceVolId, false);
    SetEnable(kVoiceTestId, false);
    if (Services().voice) Services().voice->SetMute(true);
}

// Unlike the test effect, the voice is read anew on each press, so this screen keeps no handle to
// free. It plays only if the read succeeds.
void CDIBOptionScreen::OnCtrlVoiceTest()
{
    AddExecLog("CDIBOptionScreen::OnCtrlVoiceTest");
    IVoicePlayer* voice = Services().voice;
    if (voice && voice->Read(Setup().voiceTest)) voice->Play(0, false);
}

void CDIBOptionScreen::OnCtrlVoiceVol()
{
    AddExecLog("CDIBOptionScreen::OnCtrlVoiceVol");
    const int32_t value = SliderValue(kVoiceVolId);
    Config().voiceVolume = value;
    if (Services().voice) Services().voice->SetVolume(value);
}

// Nothing is applied here, because each handler has already updated the configuration and its
// player.
void CDIBOptionScreen::OnCtrlOK()
{
    AddExecLog("CDIBOptionScreen::OnCtrlOK");
    ReturnToOpener(kOKFadeMs);
}

// Undoes the changes made since Initialize. Only settings that differ are sent: with a saved
// bgmVolume of 200 and a current one of 80, the player gets SetVolume(200), but no SetMute if
// bgmOn is unchanged.
void CDIBOptionScreen::OnCtrlCancel()
{
    AddExecLog("CDIBOptionScreen::OnCtrlCancel");
    ScreenServices& services = Services();
    ConfigData& config = Config();
    const ConfigData& old = mBackup;
    if (old.fullScreen != config.fullScreen) SendDisplayMode(old.fullScreen != 0);
    if (IMusicPlayer* music = services.music) {
        // Mute is the opposite of the stored switch, so a saved bgmOn of 0 gives SetMute(true).
        if (old.bgmOn != config.bgmOn) music->SetMute(old.bgmOn == 0);
        if (old.bgmVolume != config.bgmVolume) music->SetVolume(old.bgmVolume);
    }
    if (IEffectPlayer* effects = services.effects) {
        if (old.seOn != config.seOn) effects->SetMute(old.seOn == 0);
        if (old.seVolume != config.seVolume) effects->SetVolume(old.seVolume);
    }
    if (IVoicePlayer* voice = services.voice) {
        if (old.voiceOn != config.voiceOn) voice->SetMute(old.voiceOn == 0);
        if (old.voiceVolume != config.voiceVolume) voice->SetVolume(old.voiceVolume);
    }
    // Has to follow the comparisons above, since afterwards old and current values are equal and
    // nothing would be sent. It also restores the text and auto speeds and the skip choice.
    config = old;
    ReturnToOpener(Setup().cancelFadeMs);
}
