#pragma once
// The message window of the scenario screen. It shows the speaker's name plate, types a message
// letter by letter at the player's text speed, waits for the reader at click and page waits,
// scrolls full pages away, keeps a backlog of the last 99 pages, offers its twelve buttons (voice,
// backlog paging, quick save and load, save, load, skip, auto, system, back to the title, exit) and
// in-window choices, and can be hidden, opened and closed with a slide. Its images, timings and
// button layout are the game's message-window setup (MesWndSetup), read from "MESWND" once at
// start-up by SetupStatic.
//
// The scenario screen makes one window, initialises it, closes it at once and enables its input;
// each message command collects the message's items (AddOutString, AddOutFunc), names the speaker
// and voice, calls OutStart with the message's read-mark number and polls IsBusy every frame until
// the message has ended. The layout of the text is CMesTextBuffer's; the window only reads its
// records. What the buttons need of the game being played (its page picture, its saves) comes from
// the scenario screen through IMesWndHost; voices go to the screen services' voice player.
//
// Bounds: a message holds at most kOutItemCount items; the records of one message (its layout)
// at most kRecordCount, so that the longest single message fits whole; a backlog page keeps at
// most kBackLogRecords characters. The window is made, moved and drawn on the main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/DIBVertex.h"
#include "graphics/ImageRef.h"
#include "screens/DIBBaseWnd.h"
#include "screens/MesCharInfo.h"
#include "screens/MesOutItem.h"
#include "screens/MesTextBuffer.h"
#include "screens/ScreenFactory.h"

class CDIBImage;
class CDIBSprite;
class CFileJoin;
class IMesWndHost;
struct MesWndSetup;

class CDIBMesWnd : public CDIBBaseWnd {
public:
    // Control ids: the window's twelve, then the choice buttons.
    enum : int32_t {
        kVoiceId = 0,
        kBLPrevId = 1,
        kBLNextId = 2,
        kQSaveId = 3,
        kQLoadId = 4,
        kSaveId = 5,
        kLoadId = 6,
        kSkipId = 7,
        kAutoId = 8,
        kSystemId = 9,
        kToTitleId = 10,
        kExitId = 11,
        kButtonCount = 12,
        kChoiceFirstId = 12,
        kChoiceMax = 10,
    };
    // The process of the busy flag.
    enum : int32_t { kProcessText = 0, kProcessSelect = 1 };
    // Page states of a page wait.
    enum : int32_t { kPageWaiting = 0, kPageScrolling = 1, kPageDone = 2 };

    static constexpr int32_t kRecordCount = 2048;
    static constexpr int32_t kOutItemCount = 256;
    static constexpr int32_t kBackLogPages = 100;
    static constexpr int32_t kBackLogRecords = 512;
    static constexpr int32_t kChoiceFlyInMs = 500;
    static constexpr int32_t kWaitPulseMs = 1000;
    static constexpr size_t kNameSize = 256;  // voice and sheet names with their terminator

    // One page of the backlog: the Glyph records typed on it, darkened, and its voice and name.
    struct BackLogPage {
        MesCharInfo records[kBackLogRecords];
        int32_t count;  // records in use; a page always draws exactly these
        char voice[kNameSize];
        int32_t name;
    };

    // parent: the scenario screen. host: what the buttons need of the game (not owned; may be null,
    // and then those buttons do nothing).
    CDIBMesWnd(ScreenServices& services, CBaseGame* parent, IMesWndHost* host = nullptr);
    ~CDIBMesWnd() override;

    // Reads "MESWND" of the scenario source over the values setup holds; always true (without
    // the file every value stays). Jump rows outside 0..255 are ignored.
    static bool SetupStatic(MesWndSetup& setup, CFileJoin* scenarios);

    // Makes the controls, images and the text layout from the setup; false when a control, an
    // image or a sheet cannot be made or read (the caller reports it). The picture-glyph sheet
    // "FONT.PXF" may be missing.
    bool Initialize() override;
    void Release() override;
    // One frame: the player's keys, the buttons, the opening or closing, the text or the choice,
    // the wait icon and the marks on the back buffer.
    void Move() override;
    // Paints the window, its name plate, its wait icon and its controls into target; nothing
    // while hidden or before the first opening or closing has moved.
    void Draw(CDIBImage* target) override;
    void Blt(CDIBImage* target) override;
    // The base test, and only while the window is shown.
    bool IsForcusInAll() override;
    // The answer of the confirmation screen: kind 0 back to the title, kind 1 exit.
    int32_t Reaction(int32_t kind, int32_t answer) override;
    // The slide: the finishing keys, skip and the global skip setting end it at once.
    void MoveOpenClose() override;
    // Does nothing.
    virtual void FirstForcus();

    // The name plate of the next message: false, with nothing changed, for a number the name
    // sheet has no cell for (every number without a sheet); a negative number is no plate.
    bool SetOutNameNo(int32_t no);
    // The voice of the next message ("" or null: none); at most 255 bytes of it, never cut inside
    // a double-byte character.
    void SetOutVFName(const char* name);
    // Appends a text piece (at most 511 bytes of it, never cut inside a double-byte character) or
    // a control code to the message being collected; false when the list is full.
    bool AddOutString(const char* text);
    bool AddOutFunc(int32_t code);
    // Lays the collected items out and starts the message; number is its read-mark number
    // (negative: none). Always true.
    bool OutStart(int32_t number);
    // Skip and auto, as their check boxes: switching one on switches the other off.
    void SetMesSkip(bool on);
    void SetMesAuto(bool on);

    // Defines choice index (0..9): enabled, position and its five cells; false for another index.
    bool MakeSelData(int32_t index, bool enabled, int32_t x, int32_t y, const int32_t cells[5]);
    // Makes the buttons of choices 0 .. count - 1 from the parts sheet and hit map and starts the
    // choice, whose index goes into integer variable `variable`. False, with no choice button
    // left, when count is outside 1..10, the variable outside the game's integer variables or a
    // button cannot be made (its read error shown).
    bool SelectStart(int32_t variable, int32_t count, const char* sheet, const char* hitMap);

    // What the scenario screen reads and writes between messages.
    CMesTextBuffer& GetTextBuffer() { return *mpTextBuffer; }
    bool IsMesSkip() const { return mSkipOn != 0; }
    bool IsMesAuto() const { return mAutoOn != 0; }
    bool IsShown() const { return mShown != 0; }
    bool IsWaitIcon() const { return mWaitIconOn != 0; }
    // The last wait ended by a click or Enter.
    bool IsEndedByClick() const { return mEndedByClick != 0; }
    void SetEndedByClick(bool on) { mEndedByClick = on; }
    // Buttons and controls are handled only once the screen has set this.
    void SetInputEnabled(bool on) { mInputEnabled = on; }
    void SetHost(IMesWndHost* host) { mpHost = host; }

    // Diagnostics and tests.
    bool IsInBackLog() const { return mInBackLog != 0; }
    const MesCharInfo* GetRecords() const { return mpRecords.get(); }
    int32_t GetRecordIndex() const { return mRecordIndex; }
    int32_t GetPageState() const { return mPageState; }
    int32_t GetScrollOffset() const { return mScrollOffset; }
    int32_t GetAutoWait() const { return mAutoWait; }
    int32_t GetTypedCount() const { return mTyped; }
    int32_t GetShownName() const { return mShownName; }
    int32_t GetCurrentName() const { return mCurName; }
    int32_t GetSlideOffset() const { return mSlideOffset; }
    int32_t GetSlideAlpha() const { return mSlideAlpha; }
    const char* GetVoice() const { return mVoice; }
    int32_t GetBackLogView() const { return mView; }
    int32_t GetBackLogOldest() const { return mOldest; }
    int32_t GetBackLogWrite() const { return mWrite; }
    const BackLogPage& GetBackLogPage(int32_t slot) const { return mpRing[static_cast<size_t>(slot)]; }
    const BackLogPage& GetCollectedPage() const { return *mpCollected; }
    // The image showing the page (the live page, or a backlog page while in the backlog).
    CDIBImage* GetShownTextImage() const { return mTextImage[mTextIndex].get(); }
    CDIBImage* GetTextImage(int i) const { return mTextImage[i & 1].get(); }
    CDIBImage* GetWindowImage() const { return mpWindowImage.get(); }
    const DIBVERTEX& GetWindowQuad() const { return mWndQuad; }
    const DIBVERTEX& GetNameQuad() const { return mNameQuad; }
    const DIBVERTEX& GetWaitQuad() const { return mWaitQuad; }

protected:
    // The text of a message, one frame.
    void MoveText();
    void MovePutWord();
    void MovePutPage();
    void MovePutClear();
    void MovePutClick();
    // The reader lets the wait end this frame.
    bool OnClickWait();
    // The auto wait of the records from index on, in milliseconds.
    int32_t CalcAutoTime(int32_t index) const;
    void MoveWaitAnime();

    // The window image from its background and the shown text image: whole (full), or only under
    // the text while typing.
    void UpdateWndImage(bool full);
    // The window quad and the name-plate quad from the slide.
    void UpdateWndImageVB();
    void UpdataNameVB();
    // Draws count Glyph records from records into image, first emptying its glyphs when clear.
    void UpdateTextImage(CDIBImage* image, const MesCharInfo* records, int32_t count, bool clear);

    // The backlog.
    void PushBLBuffer(int32_t index, int32_t count);
    void AddBLBuffer();
    void UpdateEnableBLUpDownBtn();
    void MoveBackLog();
    void LeaveBackLog();

    // The buttons, by control id.
    void OnClickVOICEBTN();
    void OnClickBLPREVBTN();
    void OnClickBLNEXTBTN();
    void OnClickQSAVEBTN();
    void OnClickQLOADBTN();
    void OnClickSAVEBTN();
    void OnClickLOADBTN();
    void OnClickSKIPBTN();
    void OnClickAUTOBTN();
    void OnClickSYSTEMBTN();
    void OnClickTOTITLEBTN();
    void OnClickEXITBTN();
    void UpdateEnableQLoadBtn();

    // The choice, one frame.
    void MoveSelect();

private:
    const MesWndSetup& Setup() const;
    bool MakeControls();
    // The first of the twelve buttons that reports a click runs its handler; true when one did.
    bool RunClickedButton();
    // Places the controls, the window and the name plate for the slide's offset and alpha.
    void PlaceForSlide();
    void MarkDirty();
    // Draws one Glyph record into image, clipped to the image and to the window background.
    void DrawGlyph(CDIBImage* image, const MesCharInfo& r);
    // The glyph box of a text image: the bounds of its region, inside the image.
    static void GlyphBox(CDIBImage* image, int32_t& x, int32_t& y, int32_t& w, int32_t& h);
    void ClearTextImage(CDIBImage* image) { UpdateTextImage(image, nullptr, 0, true); }
    void ShowBackLogPage();
    void SetChoiceEnable(bool defined);
    void DeleteChoices();
    // The key tests of this poll.
    bool AdvancePressed() const;
    bool CtrlHeld() const;
    bool ShiftHeld() const;
    bool IsRead() const;
    // Opens a screen of kind over the scenario screen, keeping it, with a fade; nothing when the
    // game has no screen of that kind yet.
    void OpenOver(ScreenKind kind, const ScreenParam& param, int32_t fadeMs);
    void ForcedClose();

    IMesWndHost* mpHost;

    std::unique_ptr<CDIBImage> mpWindowImage;  // 800 x 600: background and text
    std::unique_ptr<CDIBImage> mTextImage[2];  // the text area, each with its region
    std::unique_ptr<CDIBImage> mpGlyphCell;    // one character cell is drawn here first
    CSpriteRef mSheet;
    CSpriteRef mNameSheet;
    CSpriteRef mFontSheet;
    int32_t mBaseX[kButtonCount] = {};
    int32_t mBaseY[kButtonCount] = {};
    int32_t mTextIndex = 0;  // the text image shown
    int32_t mWindowX = 0;
    int32_t mWindowY = 0;
    uint8_t mSkipOn = 0;
    uint8_t mAutoOn = 0;
    int32_t mAutoWait = 0;
    uint8_t mShown = 1;
    int32_t mMesNo = -1;
    char mVoice[kNameSize] = {};
    std::unique_ptr<CMesTextBuffer> mpTextBuffer;
    std::unique_ptr<MesCharInfo[]> mpRecords;
    DIBVERTEX mWndQuad = {};
    int32_t mRecordIndex = 0;
    uint32_t mProgress = 0;  // tenths of a character
    uint32_t mTarget = 0;
    int32_t mScrollElapsed = 0;
    int32_t mScrollOffset = 0;
    int32_t mPageState = kPageWaiting;
    int32_t mTyped = 0;
    uint8_t mCapture = 0;
    int32_t mCurName = -1;
    int32_t mShownName = -1;
    DIBVERTEX mNameQuad = {};
    uint8_t mReady = 0;
    uint8_t mContinue = 0;
    uint8_t mWaitIconOn = 0;
    DIBVERTEX mWaitQuad = {};
    int32_t mWaitPhase = 0;
    int32_t mNextName = -1;
    char mNextVoice[kNameSize] = {};
    std::unique_ptr<MesOutItem[]> mpOutList;
    int32_t mOutCount = 0;
    uint8_t mBackFromSave = 0;
    uint8_t mEndedByClick = 0;
    uint8_t mInputEnabled = 0;
    int32_t mSlideOffset = 0;
    int32_t mSlideAlpha = 0;

    // The backlog.
    std::unique_ptr<BackLogPage> mpCollected;
    std::unique_ptr<BackLogPage[]> mpRing;
    int32_t mOldest = 0;
    int32_t mWrite = 0;
    int32_t mView = 0;
    uint8_t mInBackLog = 0;

    // The choices.
    char mChoiceSheet[kNameSize] = {};
    char mChoiceHitMap[kNameSize] = {};
    int32_t mChoiceVariable = 0;
    int32_t mChoiceCount = 0;
    int32_t mChoiceX[kChoiceMax] = {};
    int32_t mChoiceY[kChoiceMax] = {};
    int32_t mChoiceCells[kChoiceMax][5] = {};
    uint8_t mChoiceEnabled[kChoiceMax] = {};
    int32_t mFlyElapsed = 0;
};
