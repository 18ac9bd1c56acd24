#pragma once
// The save/load screen: the save slots page by page, each slot a button whose caption carries the
// slot number, the saved subtitle, the date and time of the save and a small copy of its thumbnail.
// In save mode a click on a slot asks whether to save there and writes the slot file; in load mode
// only slots holding a save can be clicked, and a confirmed load replaces every screen by a
// scenario screen that resumes the saved game. It opens over its opener, which paints the picture
// behind it. Its layout is read from the setup file "SAVELOAD" (group 4) once at start-up by
// SetupStatic.
#include <cstdint>
#include <memory>

#include "graphics/ImageRef.h"
#include "screens/DIBBaseScreen.h"
#include "screens/ScreenFactory.h"

class CFileJoin;
struct SaveLoadScreenSetup;

class CDIBSaveLoadScreen : public CDIBBaseScreen {
public:
    enum : int32_t {
        kCancelId = 0,
        kFirstPageId = 1,  // page buttons 1..5 for pages 0..4
        kFirstSlotId = 6,
    };
    // The confirmation screen comes and goes with this fixed fade.
    static constexpr int32_t kAskFadeMs = 300;
    // The kinds of question this screen asks.
    enum : int32_t { kAskSave = 0, kAskLoad = 1 };
    // Bytes of the date caption, terminator included.
    static constexpr int kDateTextSize = 64;

    CDIBSaveLoadScreen(ScreenServices& services, CBaseGame* parent);
    ~CDIBSaveLoadScreen() override;

    // save: 1 save mode, 0 load mode.
    using CDIBBaseScreen::Initialize;
    bool Initialize(uint8_t save);
    // The base release and the background back to the image cache.
    void Release() override;
    void Move() override;
    // The answer to the question this screen asked.
    int32_t Reaction(int32_t kind, int32_t answer) override;

    // Reads "SAVELOAD" of the scenario source over the values setup holds; always true (without
    // the file every value stays).
    static bool SetupStatic(SaveLoadScreenSetup& setup, CFileJoin* scenarios);
    // The screen factory's maker of the save/load kind (a SaveLoadScreenParam).
    static std::unique_ptr<CDIBBaseScreen> Make(ScreenServices& services, CBaseGame* parent, const ScreenParam& param);
    // The caption of a save time: a Windows file time (UTC) as local "YYYY/MM/DD hh:mm".
    static void FormatSaveTime(uint64_t fileTime, char (&out)[kDateTextSize]);

    int32_t GetPage() const { return mPage; }
    int32_t GetChosenSlot() const { return mSlot; }
    bool IsSaveMode() const { return mSave != 0; }

private:
    const SaveLoadScreenSetup& Setup() const;
    // The slot buttons a page, within what the controls allow.
    int32_t SlotsPerPage() const;
    // The captions of the slot buttons of the current page, from their slot files.
    void UpdateSlotCaption();
    // The opener's picture with the background blended over it, into the back image.
    void UpdateBaseImage();
    void ShowPageButtons();
    void ForcedClose();

    void OnCtrlCancel();
    void OnCtrlPage(int32_t page);
    void OnCtrlSlot(int32_t index);

    uint8_t mSave = 0;
    CSpriteRef mBackground;
    int32_t mPage = 0;
    int32_t mSlot = 0;
};
