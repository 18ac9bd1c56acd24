#pragma once
// The option screen: the player's options of ConfigData (window or full screen, skipping read text
// only or all of it, text and auto-advance speed, and for music, effects and voices on/off and
// volume, with test sounds for effects and voices). Every change takes effect at once; OK keeps
// the changes, Cancel (or a cancel key) puts back the options as they were when the screen opened.
// It opens over its opener, which paints the picture behind it. Its layout is the game's option
// setup, read from the setup file "OPTION" (group 2) once at start-up by SetupStatic.
//
// A choice is shown by the enabled state: of each pair of buttons, the one of the current choice is
// disabled and the other enabled; with a sound off, its volume slider and test button are disabled.
#include <cstdint>
#include <memory>

#include "graphics/ImageRef.h"
#include "scenario/ConfigData.h"
#include "screens/DIBBaseScreen.h"
#include "screens/ScreenFactory.h"

class CFileJoin;
struct OptionScreenSetup;

class CDIBOptionScreen : public CDIBBaseScreen {
public:
    // The controls' ids.
    enum : int32_t {
        kWndModeId = 0,
        kFullModeId = 1,
        kKidokuSkipId = 2,
        kAllSkipId = 3,
        kMesSpeedId = 4,
        kAutoSpeedId = 5,
        kBGMOnId = 6,
        kBGMOffId = 7,
        kBGMVolId = 8,
        kSEOnId = 9,
        kSEOffId = 10,
        kSETestId = 11,
        kSEVolId = 12,
        kVoiceOnId = 13,
        kVoiceOffId = 14,
        kVoiceTestId = 15,
        kVoiceVolId = 16,
        kOKId = 17,
        kCancelId = 18,
        kControlCount = 19,
    };
    static constexpr int32_t kOKFadeMs = 300;

    // parent: the opener, whose picture lies under the screen.
    CDIBOptionScreen(ScreenServices& services, CBaseGame* parent);
    ~CDIBOptionScreen() override;

    // param is kept and not used.
    using CDIBBaseScreen::Initialize;
    bool Initialize(int32_t param);
    // The base release, the pictures, and the effect test sound freed in the effect player.
    void Release() override;
    void Move() override;

    // Reads "OPTION" of the scenario source over the values setup holds; always true (without the
    // file every value stays).
    static bool SetupStatic(OptionScreenSetup& setup, CFileJoin* scenarios);
    // The screen factory's maker of the option kind (no parameter block).
    static std::unique_ptr<CDIBBaseScreen> Make(ScreenServices& services, CBaseGame* parent, const ScreenParam& param);

    // The options as the screen opened.
    const ConfigData& GetBackup() const { return mBackup; }
    int GetEffectTestHandle() const { return mSETest; }

private:
    const OptionScreenSetup& Setup() const;
    ConfigData& Config() const;
    // The opener's picture with the background blended over it, into the back image.
    void UpdateBaseImage();
    void SetEnable(int32_t id, bool enable);
    int32_t SliderValue(int32_t id);
    // The two display buttons as fullScreen says.
    void ShowDisplayMode(bool fullScreen);
    void SendDisplayMode(bool fullScreen);
    void ReturnToOpener(int32_t fadeMs);
    // The handler of control id.
    void RunHandler(int32_t id);

    void OnCtrlWndMode();
    void OnCtrlFullMode();
    void OnCtrlKidokuSkip();
    void OnCtrlAllSkip();
    void OnCtrlMesSpeed();
    void OnCtrlAutoSpeed();
    void OnCtrlBGMON();
    void OnCtrlBGMOFF();
    void OnCtrlBGMVol();
    void OnCtrlSEON();
    void OnCtrlSEOFF();
    void OnCtrlSETest();
    void OnCtrlSEVol();
    void OnCtrlVoiceON();
    void OnCtrlVoiceOff();
    void OnCtrlVoiceTest();
    void OnCtrlVoiceVol();
    void OnCtrlOK();
    void OnCtrlCancel();

    int32_t mParam = 0;
    CSpriteRef mBackground;
    CSpriteRef mParts;
    ConfigData mBackup;
    int mSETest = 0;  // the effect test sound's slot in the effect player; 0 none
};
