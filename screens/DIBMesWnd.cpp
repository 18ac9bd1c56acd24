// The message window: its life, its setup, the message it is given and its frame.
#include "screens/DIBMesWnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/ScreenSurface.h"
#include "graphics/SpriteCache.h"
#include "platform/Geometry.h"
#include "scenario/SaveData.h"
#include "scenario/SetupParam.h"
#include "scenario/SnrBuffer.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBCheckCtrl.h"
#include "screens/DIBCtrlInfo.h"
#include "screens/GameOptions.h"
#include "screens/MesWndHost.h"
#include "screens/MesWndSetup.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"
#include "screens/SetupJumpRows.h"
#include "screens/SetupRecord.h"

namespace {

namespace key = platform::key;

// Enter or the left button pressed in this poll: advance a wait, finish the running text.
const KeyTblEntry kAdvanceKeys[] = {{key::Return, KEYTEST_PRESSED}, {key::LButton, KEYTEST_PRESSED}, {0, 0}};
// The right button or Escape pressed: hide or show, leave the backlog, switch skip or auto off.
const KeyTblEntry kCancelKeys[] = {{key::RButton, KEYTEST_PRESSED}, {key::Escape, KEYTEST_PRESSED}, {0, 0}};
// Ctrl and Shift are tested as held, not as newly pressed, so they keep passing waits for as long
// as they stay down.
const KeyTblEntry kCtrlKeys[] = {{key::Control, KEYTEST_DOWN}, {0, 0}};
const KeyTblEntry kShiftKeys[] = {{key::Shift, KEYTEST_DOWN}, {0, 0}};
// What finishes an opening or closing at once.
const KeyTblEntry kFinishKeys[] = {{key::LButton, KEYTEST_PRESSED},
                                   {key::Return, KEYTEST_PRESSED},
                                   {key::Control, KEYTEST_DOWN},
                                   {key::Shift, KEYTEST_DOWN},
                                   {0, 0}};

constexpr char kFontSheet[] = "FONT.PXF";
// The longest side a text image may have. A text area a little larger than the picture only loses
// what falls outside it; a setup file asking for a far larger one is refused before any image is
// made for it.
constexpr int64_t kMaxTextSide = 2048;

// A byte that begins a two-byte character for the layout (the picture-glyph lead included).
bool IsLeadByte(uint8_t b) { return (b >= 0x80 && b <= 0x9F) || b >= 0xE0 || b == kMesPictureLead; }

// Copies text into dst (size bytes with the terminator), cut before a character that no longer fits.
void CopyCut(char* dst, size_t size, const char* text)
{
    size_t n = 0;
    if (text) {
        const auto* p = reinterpret_cast<const uint8_t*>(text);
        while (p[n] != 0) {
            // A lead byte directly before the terminator counts as one byte, so the scan cannot
            // step over the end of the text. With size 3, a one-byte character followed by a
            // two-byte one is cut to the first: 1 + 2 exceeds the 2 bytes available, and the
            // character is not split.
            const size_t step = IsLeadByte(p[n]) && p[n + 1] != 0 ? 2 : 1;
            if (n + step > size - 1) break;
            n += step;
        }
        std::memcpy(dst, text, n);
    }
    dst[n] = '\0';
}

}  // namespace

CDIBMesWnd::CDIBMesWnd(ScreenServices& services, CBaseGame* parent, IMesWndHost* host)
    : CDIBBaseWnd(services, parent), mpHost(host)
{
}

CDIBMesWnd::~CDIBMesWnd() { Release(); }

const MesWndSetup& CDIBMesWnd::Setup() const { return Services().setups->mesWnd; }

// Without the file the function returns before writing anything, so setup keeps its values.
// Control i reads its hit number under key 10 + i, its position under 30 + i, its cells under 50 +
// i and its jump rows under 70 + i; control 3 uses 13, 33, 53 and 73. The bases lie 20 apart, so
// more than 20 controls would make the ranges collide.
bool CDIBMesWnd::SetupStatic(MesWndSetup& setup, CFileJoin* scenarios)
{
    AddExecLog("CDIBMesWnd::SetupStatic");
    CSnrBuffer file(scenarios);
    if (!file.Read(kSetupFileMesWnd)) return true;
    const int32_t g = SETUP_GROUP_MESWND;
    // The signature and the pointers after it must agree: an S goes with a character array, and
    // each N with one int32_t.
    const auto one = [&file, g](int32_t key, const char* signature, auto*... out) {
        return ReadSetupRecord(file, g, key, signature, out...);
    };
    one(0, "S", setup.sheet);
    one(1, "S", setup.hitMap);
    one(2, "S", setup.nameSheet);
    for (int i = 0; i < MesWndSetup::kControlCount; ++i) {
        MesWndSetup::Control& c = setup.control[i];
        one(10 + i, "N", &c.hitNo);
        one(30 + i, "NN", &c.x, &c.y);
        int32_t* k = c.cells;
        // A check box has ten cells, five states unchecked and five checked; a button has five.
        if (MesWndSetup::IsCheck(i)) {
            one(50 + i, "NNNNNNNNNN", &k[0], &k[1], &k[2], &k[3], &k[4], &k[5], &k[6], &k[7], &k[8], &k[9]);
        } else {
            one(50 + i, "NNNNN", &k[0], &k[1], &k[2], &k[3], &k[4]);
        }
        // Jump rows, in whatever order their records come; rows outside the table are ignored.
        ReadSetupJumpRows(file, g, 70 + i, c.jump);
    }
    one(90, "N", &setup.openCloseMs);
    one(91, "N", &setup.scrollMs);
    one(92, "NNN", &setup.autoPerCharMs, &setup.autoMinMs, &setup.autoMaxMs);
    one(93, "N", &setup.saveFadeMs);
    one(94, "N", &setup.loadFadeMs);
    one(95, "N", &setup.optionFadeMs);
    one(96, "N", &setup.confFadeMs);
    one(97, "NNN", &setup.titleOutMs, &setup.titleInMs, &setup.titleBackMs);
    one(98, "NN", &setup.exitOutMs, &setup.exitBackMs);
    one(110, "NNNN", &setup.area[0], &setup.area[1], &setup.area[2], &setup.area[3]);
    one(111, "N", &setup.lineSpace);
    one(112, "N", &setup.pitch);
    one(113, "N", &setup.fontSize);
    one(114, "NN", &setup.windowX, &setup.windowY);
    one(115, "N", &setup.slide);
    one(116, "NN", &setup.nameX, &setup.nameY);
    one(117, "NNN", &setup.waitCell, &setup.waitX, &setup.waitY);
    return true;
}

bool CDIBMesWnd::MakeControls()
{
    AddExecLog("CDIBMesWnd::MakeControls");
    const MesWndSetup& setup = Setup();
    for (int32_t id = 0; id < kButtonCount; ++id) {
        const MesWndSetup::Control& c = setup.control[id];
        const bool check = MesWndSetup::IsCheck(id);
        DIBCTRLINFO info = check ? gCheckCtrlInfo : gButtonCtrlInfo;
        std::strcpy(info.parts, setup.sheet);
        std::strcpy(info.hitMap, setup.hitMap);
        info.id = id;
        info.hitNo = c.hitNo;
        info.x = c.x;
        info.y = c.y;
        // The rows from the setup are kept, but only row 0 leads anywhere (one row in use).
        std::memcpy(info.jumpTbl, c.jump, sizeof c.jump);
        info.jumpRows = 1;
        if (id == kVoiceId) info.enterSE = 0;
        if (check) {
            std::memcpy(info.check.cells, c.cells, sizeof info.check.cells);
        } else {
            std::memcpy(info.button.cells, c.cells, sizeof info.button.cells);
        }
        if (!MakeControl(check ? DIBCTRL_CHECK : DIBCTRL_BUTTON, &info)) return false;
        // The unshifted position is kept because PlaceForSlide works from it on every step.
        // Starting from the control's current position would add the slide up again and again.
        mBaseX[id] = c.x;
        mBaseY[id] = c.y;
    }
    return true;
}

// A failure on the way returns false and leaves what was already made in the members; Release,
// which the destructor also calls, gives it back.
bool CDIBMesWnd::Initialize()
{
    AddExecLog("CDIBMesWnd::Initialize");
    if (!CDIBBaseWnd::Initialize()) return false;
    ScreenServices& services = Services();
    const MesWndSetup& setup = Setup();
    if (!MakeControls()) return false;

    // Allocation without exceptions: a lack of memory shows up as a null pointer, and one test
    // below covers all five.
    mpRecords.reset(new (std::nothrow) MesCharInfo[kRecordCount]());
    mpOutList.reset(new (std::nothrow) MesOutItem[kOutItemCount]());
    mpCollected.reset(new (std::nothrow) BackLogPage());
    mpRing.reset(new (std::nothrow) BackLogPage[kBackLogPages]());
    mpTextBuffer.reset(new (std::nothrow) CMesTextBuffer());
    if (!mpRecords || !mpOutList || !mpCollected || !mpRing || !mpTextBuffer) return false;
    // An End record in front makes the array a valid empty message before the first OutStart.
    mpRecords[0].type = MESREC_END;

    // The text area comes from the setup file: its size is worked out in 64 bits and bounded.
    const int64_t textW = int64_t{setup.area[2]} - setup.area[0] + 1;
    // Both edges belong to the area, so top 10 and bottom 109 make 100 rows. A bottom above the
    // top gives 0 or less and is refused by the next test.
    const int64_t textH = int64_t{setup.area[3]} - setup.area[1] + 1;
    if (textW < 1 || textW > kMaxTextSide || textH < 1 || textH > kMaxTextSide) return false;
    mpWindowImage = std::make_unique<CDIBImage>();
    mpGlyphCell = std::make_unique<CDIBImage>();
    if (!mpWindowImage->Create(platform::kPictureWidth, platform::kPictureHeight)) return false;
    for (auto& image : mTextImage) {
        image = std::make_unique<CDIBImage>();
        if (!image->Create(static_cast<int32_t>(textW), static_cast<int32_t>(textH)) || !image->CreateRGN())
            return false;
    }

    mSheet = CSpriteRef::Read(services.images, setup.sheet);
    if (!mSheet) return false;
    // The name sheet is optional. Without one, SetOutNameNo refuses every number from 0 up, so no
    // name picture can be chosen.
    if (setup.nameSheet[0] != '\0') {
        mNameSheet = CSpriteRef::Read(services.images, setup.nameSheet);
        if (!mNameSheet) return false;
    }
    // The result is not tested here, so a font sheet that cannot be read does not stop the window
    // from being made.
    mFontSheet = CSpriteRef::Read(services.images, kFontSheet);

    CMesTextBuffer& text = *mpTextBuffer;
    if (!text.Initialize()) return false;
    text.left = setup.area[0];
    text.top = setup.area[1];
    text.right = setup.area[2];
    text.bottom = setup.area[3];
    text.lineSpace = setup.lineSpace;
    text.pitch = setup.pitch;
    text.size = setup.fontSize;
    text.colour = 0xFFFFFFFFu;
    text.shadowColour = 0xFF010101u;
    text.bold = 0;
    text.ChangePage(nullptr);

    mDuration = setup.openCloseMs;
    mTextIndex = 0;
    mWindowX = setup.windowX;
    mWindowY = setup.windowY;
    mShown = 1;
    mCurName = mShownName = mNextName = -1;
    mSkipOn = mAutoOn = 0;
    mOldest = mWrite = mView = 0;
    mInBackLog = 0;
    mpCollected->count = 0;
    mTarget = mProgress = 0;
    mRecordIndex = 0;
    mPageState = kPageWaiting;
    mScrollElapsed = mScrollOffset = 0;
    mTyped = 0;
    mWaitIconOn = 0;
    mWaitPhase = 0;
    mCapture = 0;
    // Keeps MarkDirty from reporting quads until MoveOpenClose has placed them for the first time.
    mReady = 0;
    mBackFromSave = 0;
    mFlyElapsed = 0;
    mChoiceCount = 0;
    // Fully slid out and transparent, which is the state in which an opening starts and a closing
    // ends.
    mSlideOffset = setup.slide;
    mSlideAlpha = 0;
    // No message yet: with a negative number IsRead answers false and MoveText sets no read flag.
    mMesNo = -1;

    // A scene replay offers no saving or loading. Move checks the same flag before it enables
    // quick load again, so the two places have to agree.
    if (services.game && services.game->sceneReplay) {
        for (int32_t id : {kQSaveId, kQLoadId, kSaveId, kLoadId}) {
            if (CDIBBaseCtrl* ctrl = GetCtrl(id)) ctrl->SetEnable(false);
        }
    }
    UpdateWndImage(true);
    UpdateEnableBLUpDownBtn();
    UpdateEnableQLoadBtn();
    services.clock->ResetLossTime();
    return true;
}

// Afterwards Move and OutStart return at once because mpRecords is null, and AddOutString and
// AddOutFunc refuse because mpOutList is null. A second call, as from the destructor after an
// explicit Release, finds the pointers already empty.
void CDIBMesWnd::Release()
{
    AddExecLog("CDIBMesWnd::Release");
    CDIBBaseWnd::Release();
    mSheet.Reset();
    mNameSheet.Reset();
    mFontSheet.Reset();
    mpWindowImage.reset();
    for (auto& image : mTextImage) image.reset();
    mpGlyphCell.reset();
    mpTextBuffer.reset();
    mpRecords.reset();
    mpOutList.reset();
    mpCollected.reset();
    mpRing.reset();
    mOutCount = 0;
    mBusy = 0;
    mReady = 0;
}

void CDIBMesWnd::FirstForcus() { AddExecLog("CDIBMesWnd::FirstForcus"); }

// A hidden window claims no focus. Without this, a button under the cursor would still hold back
// the cancel key in Move that brings the window back.
bool CDIBMesWnd::IsForcusInAll()
{
    AddExecLog("CDIBMesWnd::IsForcusInAll");
    return mShown && CDIBBaseWnd::IsForcusInAll();
}

// The number is kept for the next OutStart; the name on show does not change yet. A sheet of 12
// sprites accepts 0 to 11, and any negative number means no name. A refused number leaves the
// earlier choice standing.
bool CDIBMesWnd::SetOutNameNo(int32_t no)
{
    AddExecLog("CDIBMesWnd::SetOutNameNo");
    if (no >= 0 && (!mNameSheet || no >= mNameSheet->GetSprtCount())) return false;
    mNextName = no < 0 ? -1 : no;
    return true;
}

// Like the name, the voice takes effect with the next OutStart. A null name gives an empty string,
// which disables the voice button there.
void CDIBMesWnd::SetOutVFName(const char* name)
{
    AddExecLog("CDIBMesWnd::SetOutVFName");
    CopyCut(mNextVoice, sizeof mNextVoice, name);
}

// Texts and function codes share one list, so their order of arrival is the order in which
// OutStart converts them. A full list answers false and stays as it was.
bool CDIBMesWnd::AddOutString(const char* text)
{
    AddExecLog("CDIBMesWnd::AddOutString");
    if (!mpOutList || mOutCount >= kOutItemCount) return false;
    MesOutItem& item = mpOutList[static_cast<size_t>(mOutCount++)];
    item.isText = 1;
    item.code = 0;
    CopyCut(item.text, sizeof item.text, text);
    return true;
}

bool CDIBMesWnd::AddOutFunc(int32_t code)
{
    AddExecLog("CDIBMesWnd::AddOutFunc");
    if (!mpOutList || mOutCount >= kOutItemCount) return false;
    MesOutItem& item = mpOutList[static_cast<size_t>(mOutCount++)];
    item.isText = 0;
    item.code = code;
    item.text[0] = '\0';
    return true;
}

// Turns the queued items into records and starts typing them. The items, the name and the voice
// have to be set before this call, since it takes all three over at once.
bool CDIBMesWnd::OutStart(int32_t number)
{
    AddExecLog("CDIBMesWnd::OutStart");
    if (!mpRecords) return true;
    mMesNo = number;
    // The chosen name and voice are copied and not cleared here, so without new calls to their
    // setters this function would use them again for the next message.
    mCurName = mShownName = mNextName;
    std::memcpy(mVoice, mNextVoice, sizeof mVoice);
    // A message continues the page after the previous one's End record. The records before the
    // current one are never read again (typing, waits and clears only look forward; the backlog
    // keeps copies), so the message is laid out from the start of the array and the current
    // record moves there: the array holds one message however many share a page.
    mRecordIndex = 0;
    mProgress = 0;
    mpTextBuffer->Convert(mpOutList.get(), mOutCount, mpRecords.get(), kRecordCount);
    // The list is used up; the next AddOutString or AddOutFunc starts a new message at its first
    // entry.
    mOutCount = 0;
    if (CDIBBaseCtrl* voice = GetCtrl(kVoiceId)) voice->SetEnable(mVoice[0] != '\0');
    // Has to follow Convert, because the time is worked out from the new records.
    mAutoWait = CalcAutoTime(mRecordIndex);
    mEndedByClick = 0;
    SetBusy(kProcessText);
    return true;
}

// Skip and auto exclude each other: switching skip on clears auto, while switching it off leaves
// auto as it is. The check boxes hold the state and the two flags are read back from them; if a
// box is missing, the flags alone carry it.
void CDIBMesWnd::SetMesSkip(bool on)
{
    AddExecLog("CDIBMesWnd::SetMesSkip");
    auto* skip = dynamic_cast<CDIBCheckCtrl*>(GetCtrl(kSkipId));
    auto* autoBox = dynamic_cast<CDIBCheckCtrl*>(GetCtrl(kAutoId));
    if (!skip || !autoBox) {
        mSkipOn = on;
        if (on) mAutoOn = 0;
        return;
    }
    skip->SetCheck(on);
    if (on) autoBox->SetCheck(false);
    mSkipOn = skip->IsCheck();
    mAutoOn = autoBox->IsCheck();
}

// The counterpart of SetMesSkip: auto on clears skip, auto off leaves it alone.
void CDIBMesWnd::SetMesAuto(bool on)
{
    AddExecLog("CDIBMesWnd::SetMesAuto");
    auto* skip = dynamic_cast<CDIBCheckCtrl*>(GetCtrl(kSkipId));
    auto* autoBox = dynamic_cast<CDIBCheckCtrl*>(GetCtrl(kAutoId));
    if (!skip || !autoBox) {
        mAutoOn = on;
        if (on) mSkipOn = 0;
        return;
    }
    autoBox->SetCheck(on);
    if (on) skip->SetCheck(false);
    mSkipOn = skip->IsCheck();
    mAutoOn = autoBox->IsCheck();
}

bool CDIBMesWnd::AdvancePressed() const { return Services().input->CheckKeyTbl(kAdvanceKeys); }

bool CDIBMesWnd::CtrlHeld() const { return Services().input->CheckKeyTbl(kCtrlKeys); }

bool CDIBMesWnd::ShiftHeld() const { return Services().input->CheckKeyTbl(kShiftKeys); }

// A message without a number, or a game without save data, counts as unread, so Shift and a skip
// limited to read text stop at its waits.
bool CDIBMesWnd::IsRead() const
{
    CSaveData* game = Services().game;
    return mMesNo >= 0 && game && game->CheckKidokuFlag(mMesNo);
}

// Runs the handler of the first clicked button in id order and no other. The result tells Move
// that the click is used up.
bool CDIBMesWnd::RunClickedButton()
{
    AddExecLog("CDIBMesWnd::RunClickedButton");
    for (int32_t id = 0; id < kButtonCount; ++id) {
        CDIBBaseCtrl* ctrl = GetCtrl(id);
        if (!ctrl || !ctrl->IsClicked()) continue;
        switch (id) {
        case kVoiceId:
            OnClickVOICEBTN();
            break;
        case kBLPrevId:
            OnClickBLPREVBTN();
            break;
        case kBLNextId:
            OnClickBLNEXTBTN();
            break;
        case kQSaveId:
            OnClickQSAVEBTN();
            break;
        case kQLoadId:
            OnClickQLOADBTN();
            break;
        case kSaveId:
            OnClickSAVEBTN();
            break;
        case kLoadId:
            OnClickLOADBTN();
            break;
        case kSkipId:
            OnClickSKIPBTN();
            break;
        case kAutoId:
            OnClickAUTOBTN();
            break;
        case kSystemId:
            OnClickSYSTEMBTN();
            break;
        case kToTitleId:
            OnClickTOTITLEBTN();
            break;
        // Every id without a case of its own ends here, so a new button needs a case or its click
        // acts as exit.
        default:
            OnClickEXITBTN();
            break;
        }
        return true;
    }
    return false;
}

// One frame of the window, in a fixed order: the cancel keys, the buttons' clicks, the slide or
// the controls, then one step of the backlog, the choice or the text. Finally the area is reported
// for repainting if the window is shown.
void CDIBMesWnd::Move()
{
    AddExecLog("CDIBMesWnd::Move");
    if (!mpRecords) return;
    ScreenServices& services = Services();

    // The right button or Escape: the first thing it can do.
    if (services.input->CheckKeyTbl(kCancelKeys) && !IsForcusInAll()) {
        // One press does one thing, the first that applies. With skip on, the first press ends
        // skip and the next one hides the window; with the window hidden, the press brings it back
        // and leaves skip and auto alone.
        if (!mShown) {
            mShown = 1;
        } else if (mInBackLog) {
            LeaveBackLog();
        } else if (mSkipOn) {
            SetMesSkip(false);
        } else if (mAutoOn) {
            SetMesAuto(false);
        } else if (IsOpen() && !IsMoveOpenClose()) {
            mShown = 0;
        }
    }

    // Handled once after the return from saving: a quick save may exist by now, so a disabled
    // quick load button is enabled if the host says there is something to load.
    if (mBackFromSave) {
        mBackFromSave = 0;
        const bool replay = services.game && services.game->sceneReplay;
        CDIBBaseCtrl* qload = GetCtrl(kQLoadId);
        if (!replay && mpHost && mpHost->IsQuickLoadable() && qload && !qload->IsEnable()) qload->SetEnable(true);
    }

    // Worked out after the cancel keys, so a window shown again by this frame's press takes input
    // at once and one just hidden takes none.
    const bool takesInput = mInputEnabled && mShown && IsOpen();
    bool buttonRan = false;
    if (takesInput && !IsMoveOpenClose()) buttonRan = RunClickedButton();
    // The slide advances once a frame, whichever step reaches it first.
    bool slid = false;
    if (takesInput) {
        if (IsMoveOpenClose()) {
            MoveOpenClose();
            slid = true;
        } else {
            for (int32_t id = 0; id < kButtonCount; ++id) {
                if (CDIBBaseCtrl* ctrl = GetCtrl(id)) ctrl->Move();
            }
            // The choice controls are left out until their fly-in time has passed, so they cannot
            // be operated while still arriving.
            if (mFlyElapsed >= kChoiceFlyInMs) {
                for (int32_t id = kChoiceFirstId; id < kChoiceFirstId + kChoiceMax; ++id) {
                    if (CDIBBaseCtrl* ctrl = GetCtrl(id)) ctrl->Move();
                }
            }
            UpdateForcus();
        }
    }

    if (IsMoveOpenClose()) {
        // Reached when the window is not taking input. The slide has to go on even then, or an
        // opening with input disabled would never finish.
        if (!slid) MoveOpenClose();
    } else if (mBusy && mShown && !buttonRan) {
        // The backlog has first claim, so typing and choices stand still while it is open. When a
        // button has run, this step is skipped, so the click on the button does not advance the
        // message as well.
        if (mInBackLog) {
            MoveBackLog();
        } else if (mProcess == kProcessSelect) {
            MoveSelect();
        } else {
            MoveText();
        }
    }
    if (mBusy && mShown) MoveWaitAnime();
    if (mShown) MarkDirty();
}

void CDIBMesWnd::MarkDirty()
{
    AddExecLog("CDIBMesWnd::MarkDirty");
    CScreenSurface* back = Services().backBuffer;
    if (!back || !mReady) return;
    back->AddQuad(&mWndQuad);
    // With a null image an image control skips its test for changes, so its area is reported even
    // when nothing about it changed.
    for (const auto& ctrl : mControls) ctrl->UpdateRGN(nullptr);
    if (mWaitIconOn) back->AddQuad(&mWaitQuad);
    if (mShownName >= 0) back->AddQuad(&mNameQuad);
}

void CDIBMesWnd::MoveOpenClose()
{
    AddExecLog("CDIBMesWnd::MoveOpenClose");
    ScreenServices& services = Services();
    const bool noneEffect = services.options && services.options->GetNoneEffect();
    // Skip, a finishing key or the option for no effects puts the time at its end before the base
    // takes its step, so the slide is over in this call.
    if (mSkipOn || services.input->CheckKeyTbl(kFinishKeys) || noneEffect) mElapsed = mDuration;
    // Taken before the base step, so that the frame in which the slide ends can be recognised
    // further down.
    const bool wasMoving = mMoving != 0;
    CDIBBaseWnd::MoveOpenClose();

    // The slide: down and out while closing, up and in while opening; the picture fades in over
    // the second half of an opening and out over the first half of a closing. A duration of 0
    // (or less) is no slide at all: the window stands at its end position at once.
    const int64_t d = mDuration;
    const int64_t s = Setup().slide;
    const int64_t e = std::clamp<int64_t>(mElapsed, 0, std::max<int64_t>(d, 0));
    const int64_t h = d / 2;
    int64_t offset, alpha;
    if (d <= 0 || e >= d) {
        offset = mOpening ? 0 : s;
        alpha = mOpening ? 255 : 0;
    } else if (mOpening) {
        // With a duration of 400 and a slide of 40, time 100 gives offset 30 and alpha 0; time 300
        // gives offset 10 and alpha 100 * 255 / 200 = 127. The second operand of the inner test
        // avoids a division by zero when the duration is 1 and its half is 0.
        offset = s - e * s / d;
        alpha = e < h ? 0 : (h > 0 ? (e - h) * 255 / h : 255);
    } else {
        // The same duration and slide while closing: time 100 gives offset 10 and alpha 255 - 127
        // = 128, and from time 200 on the picture is fully transparent while it still moves.
        offset = e * s / d;
        alpha = e > h ? 0 : (h > 0 ? 255 - e * 255 / h : 255);
    }
    mSlideOffset = static_cast<int32_t>(std::clamp<int64_t>(offset, -32768, 32767));
    mSlideAlpha = static_cast<int32_t>(std::clamp<int64_t>(alpha, 0, 255));
    PlaceForSlide();
    mReady = 1;

    // True in the one call that ends the slide. The text images are emptied after an opening as
    // well as after a closing, so the window picture redrawn below carries no old text; a closing
    // also drops the name.
    if (wasMoving && !mMoving) {
        if (!mOpening) mCurName = mShownName = -1;
        for (auto& image : mTextImage) ClearTextImage(image.get());
        UpdateWndImage(true);
        UpdataNameVB();
    }
}

void CDIBMesWnd::PlaceForSlide()
{
    AddExecLog("CDIBMesWnd::PlaceForSlide");
    // The alpha goes into the top byte over white, so the controls fade without a tint: alpha 127
    // gives 0x7FFFFFFF.
    const uint32_t colour = static_cast<uint32_t>(mSlideAlpha) << 24 | 0xFFFFFFu;
    for (int32_t id = 0; id < kButtonCount; ++id) {
        CDIBBaseCtrl* ctrl = GetCtrl(id);
        if (!ctrl) continue;
        ctrl->SetPos(mBaseX[id], mBaseY[id] + mSlideOffset);
        ctrl->SetColor(colour);
    }
    UpdateWndImageVB();
    UpdataNameVB();
}

// Works through the records from the current one. The handler of a record sets mContinue: 1 goes
// on to the next record in the same frame, 0 stops until the next frame. With skip on, several
// runs and click waits can therefore pass in one frame, but a page wait stops the loop every time.
void CDIBMesWnd::MoveText()
{
    AddExecLog("CDIBMesWnd::MoveText");
    ScreenServices& services = Services();
    // Turning the wheel in the positive direction acts like the button for the previous backlog
    // page, and the text rests for this frame.
    if (services.input->GetWheel().distance > 0) {
        OnClickBLPREVBTN();
        return;
    }
    mContinue = 0;
    do {
        if (mRecordIndex < 0 || mRecordIndex >= kRecordCount) mRecordIndex = 0;
        const int32_t type = mpRecords[static_cast<size_t>(mRecordIndex)].type;
        switch (type) {
        case MESREC_END:
            mContinue = 0;
            // The message counts as read when its End record is reached, not when it starts, so
            // this function leaves a message broken off earlier unmarked.
            if (mMesNo >= 0 && services.game) services.game->SetKidokuFlag(mMesNo);
            mBusy = 0;
            break;
        case MESREC_PAGEWAIT:
            MovePutPage();
            break;
        case MESREC_GLYPH:
            MovePutWord();
            break;
        case MESREC_CLEAR:
            MovePutClear();
            break;
        case MESREC_CLICKWAIT:
            MovePutClick();
            break;
        case MESREC_CAPTUREON:
        case MESREC_CAPTUREOFF:
            mCapture = type == MESREC_CAPTUREON;
            ++mRecordIndex;
            mContinue = 1;
            break;
        default:
            // Paragraphs, and codes that have no meaning here, are passed over; every message
            // ends in an End record, so the loop always ends.
            ++mRecordIndex;
            mContinue = 1;
            break;
        }
    } while (mContinue);
    // The auto time runs down while the text is still typing, not just during a wait, so slow
    // typing uses up part of it. It is held at 0, the value OnClickWait takes as expired.
    if (mAutoOn) mAutoWait = std::max(0, mAutoWait - services.clock->GetFrameTick());
    UpdataNameVB();
}

// Types a run of consecutive glyph records. Progress is counted in tenths of a glyph: a run of 7
// has the target 70, and progress 37 means that 3 glyphs are due.
void CDIBMesWnd::MovePutWord()
{
    AddExecLog("CDIBMesWnd::MovePutWord");
    ScreenServices& services = Services();
    const int32_t textSpeed = services.game ? std::clamp(services.game->ConfigData.textSpeed, 0, 255) : 255;
    // The speed as a percentage, with a floor of 10 for the slowest setting: 255 gives 100, 128
    // gives 50, and 0 gives 10. Without save data the speed is 255.
    const uint32_t a = static_cast<uint32_t>(std::max(10, textSpeed * 100 / 255));
    mContinue = 0;
    mEndedByClick = 0;
    // Zero progress marks the start of a run. If the first frames add nothing, the count is simply
    // repeated; no glyph has been drawn by then, so mTyped can go back to 0.
    if (mProgress == 0) {
        int32_t run = 0;
        while (mRecordIndex + run < kRecordCount &&
               mpRecords[static_cast<size_t>(mRecordIndex + run)].type == MESREC_GLYPH) {
            ++run;
        }
        mTarget = static_cast<uint32_t>(run) * 10;
        mTyped = 0;
    }
    if (mSkipOn || CtrlHeld()) {
        mProgress = mTarget;
        mContinue = 1;
    } else if (AdvancePressed() && !IsForcusInAll()) {
        // The click finishes the run; the next record waits for the next frame, so the same click
        // does not end the wait after it.
        mProgress = mTarget;
    } else if (a == 100) {
        // At full speed the whole run appears at once and the loop goes on to the record after it
        // in the same frame.
        mProgress = mTarget;
        mContinue = 1;
    }
    const int32_t upto = static_cast<int32_t>(mProgress / 10);
    // Draws just the glyphs that became due since the last call. With 2 already drawn and progress
    // 37, that is the third one.
    if (upto > mTyped) {
        UpdateTextImage(mTextImage[mTextIndex].get(), &mpRecords[static_cast<size_t>(mRecordIndex + mTyped)],
                        upto - mTyped, false);
        mTyped = upto;
    }
    UpdateWndImage(false);
    if (mProgress < mTarget) {
        const uint32_t tick = static_cast<uint32_t>(std::max(0, services.clock->GetFrameTick()));
        // At 50 percent a frame of 16 ms adds 50 * 16 / 100 = 8 tenths, so a glyph takes about two
        // frames. The progress grows after the drawing, so the run is closed below in a later
        // call, once its last glyphs have been drawn.
        mProgress = std::min(mTarget, mProgress + a * tick / 100);
    } else {
        const int32_t run = static_cast<int32_t>(mTarget / 10);
        // The finished run goes to the backlog before the index moves past it, since both
        // arguments refer to its first record.
        PushBLBuffer(mRecordIndex, run);
        mRecordIndex += run;
        mProgress = 0;
    }
}

// Tells whether the current wait is over. Skip ends it unless it is limited to read text and this
// message is unread; in that case the other ways still apply. Ctrl passes any message, Shift a
// read one. A key or click counts when no control has the focus, and it alone sets mEndedByClick.
// Auto comes last, once its time has run out.
bool CDIBMesWnd::OnClickWait()
{
    AddExecLog("CDIBMesWnd::OnClickWait");
    ScreenServices& services = Services();
    const bool readOnly = services.game && services.game->ConfigData.skipReadOnly == 1;
    const bool read = IsRead();
    if (mSkipOn && (!readOnly || read)) return true;
    if (CtrlHeld()) return true;
    if (ShiftHeld() && read) return true;
    if (AdvancePressed() && !IsForcusInAll()) {
        mEndedByClick = 1;
        return true;
    }
    return mAutoOn && mAutoWait <= 0;
}

void CDIBMesWnd::MovePutClick()
{
    AddExecLog("CDIBMesWnd::MovePutClick");
    mWaitIconOn = 1;
    mContinue = 0;
    if (OnClickWait()) {
        // When the wait is over, the loop takes the next record in the same frame and the icon
        // goes out; otherwise the index stays and the question is asked again next frame.
        ++mRecordIndex;
        mContinue = 1;
        mWaitIconOn = 0;
    }
}

// A page change spread over several frames: wait, scroll the old text away, then clear and go on.
// The record index stays on this record until the last state, and mPageState remembers the step
// between calls. Every call ends the frame's loop.
void CDIBMesWnd::MovePutPage()
{
    AddExecLog("CDIBMesWnd::MovePutPage");
    const int32_t duration = Setup().scrollMs;
    switch (mPageState) {
    case kPageWaiting:
        mWaitIconOn = 1;
        if (OnClickWait()) {
            mWaitIconOn = 0;
            mEndedByClick = 0;
            // The page is put into the backlog while it is still complete, and the backlog buttons
            // are brought up to date right after it.
            AddBLBuffer();
            UpdateEnableBLUpDownBtn();
            mScrollElapsed = 0;
            mScrollOffset = 0;
            mPageState = kPageScrolling;
        }
        break;
    case kPageScrolling:
        // A scroll time of 0 or less is caught here at once, which also keeps the division below
        // from a zero divisor.
        if (mScrollElapsed >= duration) {
            // The window picture is not redrawn at this point: with the offset back at 0 the old
            // text would reappear. The next call clears the text image first and redraws then.
            mScrollOffset = 0;
            mPageState = kPageDone;
        } else {
            const int64_t elapsed = int64_t{mScrollElapsed} + std::max(0, Services().clock->GetFrameTick());
            mScrollElapsed = static_cast<int32_t>(std::min<int64_t>(elapsed, duration));
            // The offset grows in proportion to the time: for a text image 200 high, 300 of 600 ms
            // give 100. The product is formed in 64 bits.
            mScrollOffset = static_cast<int32_t>(int64_t{mTextImage[mTextIndex]->GetHeight()} * mScrollElapsed /
                                                 duration);
            UpdateWndImage(true);
        }
        break;
    default:
        ++mRecordIndex;
        // The auto time is worked out afresh for the new page, after the index has passed the page
        // record; on the page record itself the count would stop at 0.
        mAutoWait = CalcAutoTime(mRecordIndex);
        mPageState = kPageWaiting;
        ClearTextImage(mTextImage[mTextIndex].get());
        UpdateWndImage(true);
        break;
    }
    mContinue = 0;
}

// Starts an empty page without a wait. The page so far goes to the backlog, and the remaining
// records move to the front of the array, so the index starts again at 0.
void CDIBMesWnd::MovePutClear()
{
    AddExecLog("CDIBMesWnd::MovePutClear");
    AddBLBuffer();
    UpdateEnableBLUpDownBtn();
    const int32_t first = mRecordIndex + 1;
    int32_t end = first;
    while (end < kRecordCount - 1 && mpRecords[static_cast<size_t>(end)].type != MESREC_END) ++end;
    // If the search ran to the last slot without finding an End record, one is put there, so the
    // moved block is terminated in either case.
    mpRecords[static_cast<size_t>(end)].type = MESREC_END;
    // With the clear at 5 and the End at 9, records 6 to 9 move to 0 to 3. Source and target can
    // overlap, hence memmove; it copies raw bytes, so MesCharInfo has to stay trivially copyable.
    std::memmove(mpRecords.get(), &mpRecords[static_cast<size_t>(first)],
                 sizeof(MesCharInfo) * static_cast<size_t>(end - first + 1));
    mRecordIndex = 0;
    ClearTextImage(mTextImage[mTextIndex].get());
    UpdateWndImage(true);
    mEndedByClick = 0;
    mContinue = 1;
}

// The auto time for the stretch from index to the next wait or the End record. Every record in
// between counts, function records as well as glyphs.
int32_t CDIBMesWnd::CalcAutoTime(int32_t index) const
{
    AddExecLog("CDIBMesWnd::CalcAutoTime");
    const MesWndSetup& setup = Setup();
    int64_t n = 0;
    for (int32_t i = std::max(0, index); i < kRecordCount; ++i) {
        const int32_t type = mpRecords[static_cast<size_t>(i)].type;
        if (type == MESREC_PAGEWAIT || type == MESREC_CLICKWAIT || type == MESREC_END) break;
        ++n;
    }
    const CSaveData* game = Services().game;
    const int64_t autoSpeed = game ? std::clamp(game->ConfigData.autoSpeed, 0, 255) : 128;
    // Speed 128, 100 ms per character and 20 records give 127 * 100 * 20 / 255 = 996 ms. Speed 255
    // gives 0, which the lower limit then raises.
    int64_t t = (255 - autoSpeed) * setup.autoPerCharMs * n / 255;
    t = std::min<int64_t>(t, setup.autoMaxMs);
    // The minimum is applied after the maximum, so it wins if the setup has the two crossed.
    t = std::max<int64_t>(t, setup.autoMinMs);
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX));
}

void CDIBMesWnd::MoveWaitAnime()
{
    AddExecLog("CDIBMesWnd::MoveWaitAnime");
    if (!mWaitIconOn) {
        // The phase goes back to the start while the icon is off, so its next appearance begins at
        // normal size.
        mWaitPhase = 0;
        return;
    }
    const MesWndSetup& setup = Setup();
    mWaitPhase = static_cast<int32_t>((int64_t{mWaitPhase} + std::max(0, Services().clock->GetFrameTick())) %
                                      kWaitPulseMs);
    // A swell of 0 to 10 pixels once a second.
    const int32_t e = static_cast<int32_t>(10.0 * std::sin(mWaitPhase * 0.0031415927));
    // A cell the sheet does not have counts as 0 by 0 instead of being read through a null
    // pointer.
    const SprtInfo* cell = mSheet->GetSprtInfo(setup.waitCell);
    const int32_t w = cell ? cell->w : 0;
    const int32_t h = cell ? cell->h : 0;
    // Half of the growth is taken off the position, so the icon swells about its centre. At phase
    // 250 the growth is 7: a cell 32 wide is drawn 39 wide and starts 3 pixels further left.
    mSheet->SetStretchVertex(&mWaitQuad, setup.waitCell, setup.waitX - e / 2, setup.waitY - e / 2, w + e, h + e,
                             0xFFFFFFFFu);
}
