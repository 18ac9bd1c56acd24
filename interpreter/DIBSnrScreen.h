#pragma once
// CDIBSnrScreen, the game's scenario screen: the interpreter with the message window it owns. It
// starts a scenario from its first command or resumes a saved game, snapshots the game at every
// load point (LPT), ends the scenario back to the title (or, after a scene replay, back to the
// screen that started it), hands over to the movie and selection screens, and runs the message and
// in-window choice commands on its window. It is the window's host: quick save and load, the save
// thumbnail and the music of its start block.
//
// The save work block is outside input (it comes from a slot file): CheckWork reads it whole into
// a scratch compositor and reader and checks the tail against the scenario file it names and the
// window's text area, and Load applies nothing before that check has passed. A block that is
// refused leaves the game as it was; a resume whose slot cannot be loaded shows the load failure
// and goes back to the title.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "interpreter/DIBSnrBaseScreen.h"
#include "interpreter/SnrScreenSaveTail.h"
#include "screens/MesWndHost.h"
#include "screens/ScreenFactory.h"

class CDIBMesWnd;
class CMesTextBuffer;
struct MesWndSetup;

class CDIBSnrScreen : public CDIBSnrBaseScreen, public IMesWndHost {
public:
    // The font sizes the window draws; MESFTSIZE refuses others, and so does a saved game.
    static constexpr int32_t kMinFontSize = 1;
    static constexpr int32_t kMaxFontSize = 255;

    CDIBSnrScreen(ScreenServices& services, CBaseGame* parent);
    ~CDIBSnrScreen() override;

    // The interpreter, then the message window (closed at once, its input enabled); a start block
    // with loadFlag 0 reads its file (the read error and false when it cannot be read), with
    // loadFlag 1 notes the slot to resume during the screen change. False after the error box.
    bool Initialize(const SnrScreenParam* param) override;
    void Release() override;
    // The cursor, the window's skip into the interpreter, the interpreter's frame, the window.
    void Move() override;
    void Draw(CDIBImage* target) override;
    void CopyImage(CDIBImage* target) override;
    // Resumes the slot given to Initialize (nothing without one).
    void OnChangeScreen1st() override;
    void OnChangeScreen2nd() override;

    // The work block of load point loadPoint into the game state's work buffer; false (the old
    // block kept) when it does not fit.
    bool Save(int32_t loadPoint) override;
    // Resumes from a work block: false, with nothing changed, when CheckWork refuses it.
    bool Load(const uint8_t* work, size_t size) override;

    // The test of a work block the screen would resume from (see the top of this file), with the
    // services of the game that would load it. The check the game state runs before a load.
    static bool CheckWork(ScreenServices& services, const uint8_t* work, size_t size);
    // Tail records.
    static void WriteTail(const SnrScreenSaveTail& tail, uint8_t* out);
    static void ReadTail(const uint8_t* in, SnrScreenSaveTail& tail);
    // The tail's text settings against the window's text area (from its setup) and their ranges.
    static bool CheckTail(const SnrScreenSaveTail& tail, const MesWndSetup& setup);

    // IMesWndHost.
    void MakeSaveThumbnail() override;
    bool QuickSave() override;
    bool IsQuickLoadable() override;
    std::unique_ptr<CDIBBaseScreen> MakeQuickLoadScreen() override;
    const char* GetStartMusic() override;
    bool IsMusicPlaying(const char* name) override;
    void OnUpdateValue(int32_t index, int32_t value) override;

    // The screen commands.
    void MoveCmdEND() override;
    void MoveCmdLPT() override;
    void MoveCmdMOVIE() override;
    void MoveCmdSELECT() override;
    // The message window commands.
    void MoveCmdMSG() override;
    void MoveCmdMWO() override;
    void MoveCmdMWC() override;
    void MoveCmdSETMESSKIP() override;
    void MoveCmdMESFTSIZE() override;
    void MoveCmdMESFTCOLOR() override;
    void MoveCmdMESFTBLOD() override;
    void MoveCmdMESFTSHADOW() override;
    void MoveCmdMESTXKINSOKU() override;
    void MoveCmdMESTXDOWN() override;
    void MoveCmdMESNAME() override;
    void MoveCmdMESVPLAY() override;
    void MoveCmdMESVSTOP() override;
    void MoveCmdMESRUN() override;
    void MoveCmdSELMAKE() override;
    void MoveCmdSELRUN() override;

    // The screen maker of the scenario kind.
    static std::unique_ptr<CDIBBaseScreen> Make(ScreenServices& services, CBaseGame* parent, const ScreenParam& param);

    CDIBMesWnd* GetMesWnd() const { return mpMesWnd.get(); }
    int32_t GetLoadSlot() const { return mLoadSlot; }
    // The resume failed: the screen is on its way back to the title.
    bool IsLoadFailed() const { return mLoadFailed; }

private:
    // The title screen in this one's place, straight to its menu, with the start block's music;
    // the forced close when it cannot be made.
    void ChangeToTitle();
    void ForcedClose();
    // A flag command's one value parameter into a text setting (as 0 or 1).
    void FlagCommand(const char* command, uint8_t& field);
    // MWO and MWC.
    void OpenCloseCommand(const char* command, bool open);
    // The rest of MSG and MESRUN once the message has started: the frame's run ends while the
    // window is busy.
    void WaitMessage();
    void SetVoicePlaying(bool playing);

    int32_t mLoadSlot = 0;
    std::unique_ptr<CDIBMesWnd> mpMesWnd;
    bool mLoadFailed = false;
};
