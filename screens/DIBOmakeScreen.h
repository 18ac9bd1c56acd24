#pragma once
// The extras screen, opened by the title's Extras button. In picture mode (0) each thumbnail stands
// for one picture of the gallery list CGLIST with its variants; in scene mode (1) for one
// replayable scene of SCENELIST. The player picks a character, pages through her thumbnails and
// clicks one: a picture starts the picture-viewer scenario with the seen variants in the image
// slots, a scene starts that scene's scenario as a scene replay, whose end comes back here. A music
// room (previous, play, stop, next) plays the game's music while the screen is shown. Thumbnails of
// pictures and scenes not yet seen are disabled unless the setup opens everything. Its layout is
// read from the setup file "OMAKE" (group 5) once at start-up by SetupStatic.
#include <cstdint>
#include <memory>

#include "graphics/DIBVertex.h"
#include "graphics/ImageRef.h"
#include "screens/DIBBaseScreen.h"
#include "screens/ScreenFactory.h"

class CFileJoin;
struct OmakeScreenSetup;

class CDIBOmakeScreen : public CDIBBaseScreen {
public:
    enum : int32_t {
        kCancelId = 0,
        kBGMPrevId = 1,
        kBGMPlayId = 2,
        kBGMStopId = 3,
        kBGMNextId = 4,
        kModeId = 5,
        kFirstPageId = 6,   // pages 0..9
        kFirstCharId = 16,  // characters 0..19
        kFirstSumId = 36,   // thumbnails 0..29 of the page
        kControlCount = 66,
    };

    CDIBOmakeScreen(ScreenServices& services, CBaseGame* parent);
    ~CDIBOmakeScreen() override;

    // music: the music to bring back when the screen returns (the title's).
    using CDIBBaseScreen::Initialize;
    bool Initialize(const char* music);
    // The base release; the background, parts sheet and music sprite back to the image cache.
    void Release() override;
    void Move() override;
    // The base drawing or picture, then the music title.
    void Draw(CDIBImage* target) override;
    void CopyImage(CDIBImage* target) override;

    // Reads "OMAKE" of the scenario source over the values setup holds; false when the file cannot
    // be read (every value stays). Values outside what the screen can show keep their defaults.
    static bool SetupStatic(OmakeScreenSetup& setup, CFileJoin* scenarios);
    // The screen factory's maker of the extras kind (an OmakeScreenParam).
    static std::unique_ptr<CDIBBaseScreen> Make(ScreenServices& services, CBaseGame* parent, const ScreenParam& param);

    int32_t GetMode() const { return mMode; }
    int32_t GetPage() const { return mPage; }
    int32_t GetChar() const { return mChar; }
    int32_t GetItems() const { return mItems; }
    int32_t GetPages() const { return mPages; }
    int32_t GetMusicIndex() const { return mMusicIndex; }
    int32_t GetMusicCount() const { return mMusicCount; }
    bool IsPlaying() const { return mPlaying != 0; }

private:
    const OmakeScreenSetup& Setup() const;
    // The current mode's thumbnails a page and characters, within what the controls allow.
    int32_t PerPage() const;
    int32_t Characters() const;
    // A button of the current mode's record of id; sheet: its parts sheet (null: the mode's).
    bool MakeButton(int32_t id, const char* sheet);
    bool ChangeMode(int32_t mode);
    void ChangeChar(int32_t character);
    void ChangePage(int32_t page);
    void UpdateBaseImage();
    // Items and pages of the current mode and character.
    void CountItems();
    // The page buttons shown and enabled by the page count and the current page.
    void ShowPageButtons();
    // Thumbnail k: shown, its sheet, enabled, by the current mode, character and page.
    void ShowThumbnail(int32_t k, bool setSheet);
    bool IsItemOpen(int32_t item) const;
    const char* SheetName(int32_t character, int32_t page) const;
    // The music quad on cell music index at the mode's music-title place; none when the sprite
    // has no such cell.
    void UpdateMusicVertex();
    void MarkMusicDirty();
    void DrawMusicTitle(CDIBImage* target);
    void SetEnable(int32_t id, bool enable);
    void PlayCurrent();
    void ForcedClose();
    // The music of the current index, when the room plays it.
    const char* PlayingMusic() const;

    void OnCtrlCancel();
    void OnCtrlBGMPrev();
    void OnCtrlBGMPlay();
    void OnCtrlBGMStop();
    void OnCtrlBGMNext();
    void OnCtrlMode();
    void OnCtrlPage(int32_t page);
    void OnCtrlChar(int32_t character);
    void OnCtrlSum(int32_t id);

    char mRestoreMusic[64] = {};
    CSpriteRef mBackground;
    CSpriteRef mParts;
    CSpriteRef mMusicSprite;
    int32_t mMode = 0;
    int32_t mPage = 0;
    int32_t mChar = 0;
    int32_t mItems = 0;
    int32_t mPages = 0;
    int32_t mMusicIndex = 0;
    int32_t mMusicCount = 0;
    uint8_t mPlaying = 0;
    bool mMusicShown = false;
    DIBVERTEX mMusicQuad = {};
};
