#pragma once
// The title screen: the first screen of the game and the one it returns to. It plays the opening
// movie (through the movie screen kind), shows two logo pictures one after the other, brings in the
// menu picture with the game's name zooming in, and then offers seven buttons: Start, Load, Option,
// Extras, End and the maker's two support pages. When the menu has been shown long enough it starts
// over with the opening. Its layout is the game's title setup, read from the setup file "TITLE"
// (group 0) once at start-up by SetupStatic.
//
// The state (0 opening, 1 logos, 2 menu) is the screen's process number, the step inside the logo
// state (0, 1, 2, 10, 11) its step.
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/DIBVertex.h"
#include "graphics/ImageRef.h"
#include "screens/DIBBaseScreen.h"
#include "screens/ScreenFactory.h"
#include "screens/SnrScreenParam.h"
#include "screens/SprtMotion.h"
#include "screens/TitleScreenParam.h"

class CDIBOverlap;
class CFileJoin;
struct TitleScreenSetup;

class CDIBTitleScreen : public CDIBBaseScreen {
public:
    enum State : int32_t { kOpening = 0, kLogo = 1, kMenu = 2 };
    // The buttons' ids.
    enum : int32_t { kStartId = 0, kLoadId, kOptionId, kOmakeId, kEndId, kTopPageId, kSurveyPageId };

    // parent: none for the first screen.
    CDIBTitleScreen(ScreenServices& services, CBaseGame* parent);
    ~CDIBTitleScreen() override;

    // The buttons, the pictures and the transition; with param's skipOpening straight to the menu,
    // else the opening first (null param: the opening). A button whose cells the parts sheet lacks
    // has had its read error shown and is left out; the menu works without it.
    using CDIBBaseScreen::Initialize;
    bool Initialize(const TitleScreenParam* param);
    void Release() override;
    void Move() override;
    void Draw(CDIBImage* target) override;
    void CopyImage(CDIBImage* target) override;
    // The End question's answer (kind 0): yes ends the game, no returns to the menu.
    int32_t Reaction(int32_t kind, int32_t answer) override;
    // A rule-image transition of 1000 ms when the first logo names a rule; else none.
    void GetCallEffectParam(OverlapParam* param) override;
    // Brought in by a screen change: the scenario's images, effects and voice are let go.
    void OnChangeScreen1st() override;

    // Reads "TITLE" of the scenario source over the values setup holds; always true (without the
    // file every value stays).
    static bool SetupStatic(TitleScreenSetup& setup, CFileJoin* scenarios);
    // The screen factory's maker of the title kind: a TitleScreenParam, or none for the opening.
    static std::unique_ptr<CDIBBaseScreen> Make(ScreenServices& services, CBaseGame* parent, const ScreenParam& param);

    // The start block of a new game of scenario file, as Start begins one: the title music is the
    // music the scenario's end brings back.
    static SnrScreenParam MakeStartParam(const TitleScreenSetup& setup, const char* file);

    // The support pages as the build names them: the server's top page and its survey page with
    // the game's title number.
    static std::string TopPageAddress();
    static std::string SurveyPageAddress();

    int32_t GetState() const { return mProcess; }
    int32_t GetSubState() const { return mStep; }
    int32_t GetMenuTime() const { return mMenuTime; }
    int32_t GetBaseIndex() const { return mBaseIndex; }
    bool IsShown() const { return mShown != 0; }
    bool IsNameVisible() const { return mNameMotion.user != 0; }
    bool IsFirstRun() const { return mFirstRun != 0; }
    const DIBVERTEX& GetNameQuad() const { return mNameQuad; }
    const SPRTMOTION& GetNameMotion() const { return mNameMotion; }
    const CDIBOverlap* GetOverlap() const { return mpOverlap.get(); }

private:
    const TitleScreenSetup& Setup() const;
    // The three states.
    void MoveOP();
    void MoveName();
    void MoveMenu();
    // The base picture (and the name over it when shown) into the back image.
    void UpdateBaseImage();
    // The name's quad, in frames in which its motion moved.
    void UpdateNameVB();
    // The name over target through its quad.
    void DrawName(CDIBImage* target);
    // The logo transitions' skip keys, or NoneEffect.
    bool SkipHeld() const;
    // Starts the transition from one picture to another over 1000 ms: the rule image's alpha
    // transition when rule names one, else a cross-fade.
    void StartLogoOverlap(CDIBImage* from, CDIBImage* to, const char* rule);
    // A screen that a button opens could not be made: the game ends without the question.
    void ForcedClose();

    void OnStartBtn();
    void OnLoadBtn();
    void OnOptionBtn();
    void OnOmakeBtn();
    void OnEndBtn();
    // A screen of kind over the title, kept below it, with one fade of fadeMs.
    void OpenOver(ScreenKind kind, const ScreenParam& param, int32_t fadeMs);

    CSpriteRef mImages[3];     // first logo, second logo, menu picture
    CSpriteRef mParts;         // cell 0 is the name
    uint8_t mShown = 0;        // 0: nothing is drawn (only before the first opening)
    SPRTMOTION mNameMotion{};  // its user value is the name's visible flag
    DIBVERTEX mNameQuad{};
    int32_t mMenuTime = 0;                   // ms the menu has run
    uint8_t mFirstRun = 1;                   // until the first opening has been started
    std::unique_ptr<CDIBOverlap> mpOverlap;  // the logo transitions
    int32_t mBaseIndex = 0;                  // which of mImages is the base picture
};
