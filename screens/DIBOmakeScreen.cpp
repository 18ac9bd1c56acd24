/*
 * Runs a gallery of pictures or scenes, sorted by character and page, with a music selector that
 * stays across both modes. SetupStatic fills the shared setup from its file; Make and Initialize
 * then build the fixed buttons, and ChangeMode builds those that depend on the mode. Move turns at
 * most one click per frame into a handler call. The handlers change mMode, mChar, mPage or
 * mMusicIndex, from which the counts, buttons and title are worked out again. Choosing an item
 * puts a scenario screen on top, and cancel returns to the screen below with its music.
 */
#include "screens/DIBOmakeScreen.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <variant>

#include "base/DebugPlugin.h"
#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "graphics/DIBSprite.h"
#include "graphics/Overlap.h"
#include "graphics/ScreenSurface.h"
#include "graphics/SpriteCache.h"
#include "media/BGMBuffer.h"
#include "scenario/SaveData.h"
#include "scenario/SetupParam.h"
#include "scenario/SnrBuffer.h"
#include "screens/CopyName.h"
#include "screens/CursorSelect.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBCtrlInfo.h"
#include "screens/GameClose.h"
#include "screens/MusicPlayer.h"
#include "screens/OmakeScreenSetup.h"
#include "screens/RootFlow.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"
#include "screens/SetupRecord.h"
#include "screens/SystemSound.h"

namespace {

// Cancel keys: the right button or Escape pressed in this frame.
const KeyTblEntry kCancelTable[] = {
    {platform::key::RButton, KEYTEST_PRESSED},
    {platform::key::Escape, KEYTEST_PRESSED},
    {0, 0},
};

OverlapParam OmFade(int32_t ms)
{
    AddExecLog("OmFade");
    OverlapParam p;
    p.type = kOverlapFade;
    p.timed.duration = ms;
    return p;
}

uint32_t Ms(int32_t ms)
{
    AddExecLog("Ms");
    // Negative times become 0 before the conversion; -1 would otherwise turn into 4294967295 ms.
    return static_cast<uint32_t>(std::max(0, ms));
}

}  // namespace

CDIBOmakeScreen::CDIBOmakeScreen(ScreenServices& services, CBaseGame* parent) : CDIBBaseScreen(services, parent) {}

// The qualified call names this class's own Release, which is also the one a virtual call would
// reach from a destructor.
CDIBOmakeScreen::~CDIBOmakeScreen() { CDIBOmakeScreen::Release(); }

const OmakeScreenSetup& CDIBOmakeScreen::Setup() const { return Services().setups->omake; }

// At least 1 whatever the setup holds, so CountItems can divide by it and a page has at least one
// thumbnail.
int32_t CDIBOmakeScreen::PerPage() const
{
    AddExecLog("CDIBOmakeScreen::PerPage");
    return std::clamp(Setup().mode[mMode].perPage, 1, OmakeScreenSetup::kPerPageMax);
}

int32_t CDIBOmakeScreen::Characters() const
{
    AddExecLog("CDIBOmakeScreen::Characters");
    return std::clamp(Setup().mode[mMode].characters, 0, OmakeScreenSetup::kCharMax);
}

// Fails only when the file cannot be read. The results of single records are not passed on, so a
// missing or refused record does not stop the rest from being read.
bool CDIBOmakeScreen::SetupStatic(OmakeScreenSetup& setup, CFileJoin* scenarios)
{
    AddExecLog("CDIBOmakeScreen::SetupStatic");
    CSnrBuffer file(scenarios);
    if (!file.Read(kSetupFileOmake)) return false;
    const int32_t g = SETUP_GROUP_OMAKE;
    // Binds the file and the group, so that the calls below give just the key, the signature and
    // the targets.
    const auto single = [&file, g](int32_t key, const char* signature, auto*... out) {
        return ReadSetupRecord(file, g, key, signature, out...);
    };
    // A value read into v only when it lies in [low, high].
    const auto bounded = [&single](int32_t key, int32_t& v, int32_t low, int32_t high) {
        int32_t read = 0;
        if (single(key, "N", &read) && read >= low && read <= high) v = read;
    };
    // Every record of a list key, in file order.
    const auto each = [&file, g](int32_t key, const char* signature, auto use, auto... out) {
        // Each list is searched from the top again, so the order of the different keys in the file
        // does not matter. The price is one pass over the file per list.
        file.SeekBegin(0);
        while (!file.IsFinish()) {
            if (file.GetSetupParam(g, key, signature, out...)) use();
            // Reading the parameters may have reached the end, so the end is tested again before
            // stepping on.
            if (!file.IsFinish()) file.NextCommand();
        }
    };

    single(0, "S", setup.musicSprite);
    {
        // The lambda sees each record through index and name, which the reader fills through the
        // pointers given last. An index outside the list is dropped.
        int32_t index = -1;
        char name[kSetupTextSize] = {};
        each(
            1, "NS",
            [&] {
                if (index >= 0 && index < OmakeScreenSetup::kMusicMax)
                    std::memcpy(setup.music[index], name, sizeof name);
            },
            &index, name);
    }
    for (int m = 0; m < OmakeScreenSetup::kModes; ++m) {
        OmakeScreenSetup::Mode& md = setup.mode[m];
        // Each mode has its own block of ten keys: mode 0 uses 10 to 13 and mode 1 uses 20 to 23.
        const int32_t base = 10 * (m + 1);
        single(base, "S", md.background);
        single(base + 1, "S", md.parts);
        single(base + 2, "S", md.hitMap);
        // Characters and pages count from 1.
        int32_t character = 0, page = 0;
        char name[kSetupTextSize] = {};
        each(
            base + 3, "NNS",
            [&] {
                // Character 1, page 1 goes to sheet[0][0]; a 0 would index before the table, so it
                // is refused like a number that is too high.
                if (character >= 1 && character <= OmakeScreenSetup::kCharMax && page >= 1 &&
                    page <= OmakeScreenSetup::kPageMax) {
                    std::memcpy(md.sheet[character - 1][page - 1], name, sizeof name);
                }
            },
            &character, &page, name);
        // A control's keys are its number added to a base that moves by 100 per mode. Control 5 of
        // mode 1 has hit number 205, position 405, cells 605 and, further down, jump rows 805.
        // More than 100 controls would run into the next mode's keys.
        for (int i = 0; i < OmakeScreenSetup::kControls; ++i) {
            OmakeScreenSetup::Control& c = md.control[i];
            single(100 * (m + 1) + i, "N", &c.hitNo);
            single(300 + 100 * m + i, "NN", &c.x, &c.y);
            int32_t* k = c.cells;
            single(500 + 100 * m + i, "NNNNN", &k[0], &k[1], &k[2], &k[3], &k[4]);
        }
        // A count outside its range is ignored and the value already in the setup stays.
        bounded(1100 + m, md.perPage, 1, OmakeScreenSetup::kPerPageMax);
        bounded(1200 + m, md.characters, 0, OmakeScreenSetup::kCharMax);
        single(1300 + m, "NN", &md.musicX, &md.musicY);
    }
    single(1000, "N", &setup.returnFadeMs);
    single(1001, "N", &setup.viewerFadeMs);
    single(1002, "NN", &setup.replayOutMs, &setup.replayInMs);
    {
        // Read into locals first, so the viewer name and variable numbers change only when the
        // whole record was read.
        char viewer[kSetupTextSize] = {};
        int32_t vars[3] = {};
        if (single(1400, "SNNN", viewer, &vars[0], &vars[1], &vars[2])) {
            std::memcpy(setup.viewer, viewer, sizeof viewer);
            int32_t* targets[3] = {&setup.countVar, &setup.charVar, &setup.rowVar};
            for (int v = 0; v < 3; ++v) {
                // Each number is checked by itself: one that is not a variable of the game keeps
                // its former target, and the other two are still taken.
                if (vars[v] >= 0 && vars[v] < CSaveData::kValCount) *targets[v] = vars[v];
            }
        }
    }
    single(1500, "B", &setup.allOpen);
    // Jump rows of every control and mode, in whatever order their records come; rows outside
    // the table are ignored.
    for (int m = 0; m < OmakeScreenSetup::kModes; ++m) {
        for (int i = 0; i < OmakeScreenSetup::kControls; ++i) {
            int32_t row = -1, t[5] = {};
            std::vector<int32_t>& jump = setup.mode[m].control[i].jump;
            each(
                700 + 100 * m + i, "NNNNNN",
                [&] {
                    if (row >= 0 && row < DIBCTRLINFO::kJumpRowMax) {
                        // The table is flat, so a row starts at row times kJumpDirs. std::copy
                        // does not enlarge the vector, which must already have room for
                        // kJumpRowMax rows.
                        std::copy(t, t + 5, jump.begin() + static_cast<ptrdiff_t>(row) * DIBCTRLINFO::kJumpDirs);
                    }
                },
                &row, &t[0], &t[1], &t[2], &t[3], &t[4]);
        }
    }
    return true;
}

// Returns null for a parameter block of another kind, when memory runs out, or when Initialize
// fails; in the last case the unique_ptr destroys the partly built screen.
std::unique_ptr<CDIBBaseScreen> CDIBOmakeScreen::Make(ScreenServices& services, CBaseGame* parent,
                                                      const ScreenParam& param)
{
    AddExecLog("CDIBOmakeScreen::Make");
    const OmakeScreenParam* start = std::get_if<OmakeScreenParam>(&param);
    if (!start) return nullptr;
    std::unique_ptr<CDIBOmakeScreen> screen(new (std::nothrow) CDIBOmakeScreen(services, parent));
    if (!screen) {
        services.errors->ErrorMemory("CDIBOmakeScreen", "CDIBOmakeScreen");
        return nullptr;
    }
    // One byte longer than the field and zeroed, so the name is terminated even when it fills the
    // field completely.
    char music[sizeof start->music + 1] = {};
    std::memcpy(music, start->music, sizeof start->music);
    if (!screen->Initialize(music)) return nullptr;
    return screen;
}

// Takes everything from the control table of the current mode, so mMode must be set before the
// call. The id is also the index into that table. A null sheet means the mode's own parts;
// thumbnails pass a sheet of their own.
bool CDIBOmakeScreen::MakeButton(int32_t id, const char* sheet)
{
    AddExecLog("CDIBOmakeScreen::MakeButton");
    const OmakeScreenSetup::Mode& md = Setup().mode[mMode];
    const OmakeScreenSetup::Control& c = md.control[id];
    DIBCTRLINFO info = gButtonCtrlInfo;
    CopyName(info.parts, sizeof info.parts, sheet ? sheet : md.parts);
    CopyName(info.hitMap, sizeof info.hitMap, md.hitMap);
    info.id = id;
    info.hitNo = c.hitNo;
    info.x = c.x;
    info.y = c.y;
    std::memcpy(info.button.cells, c.cells, sizeof info.button.cells);
    // Copies the whole vector, so its size must not exceed that of the fixed table in info.
    std::copy(c.jump.begin(), c.jump.end(), &info.jumpTbl[0][0]);
    info.jumpRows = DIBCTRLINFO::kJumpRowMax;
    if (id == kCancelId) info.cancelSE = 1;
    if (!MakeControl(DIBCTRL_BUTTON, &info)) {
        Services().errors->ErrorETC("CDIBOmakeScreen", "MakeControl()");
        return false;
    }
    return true;
}

// The order counts: the music list is counted before the playing piece is looked up, and the music
// buttons exist before they are enabled or disabled. ChangeMode comes last and makes everything
// that depends on the mode.
bool CDIBOmakeScreen::Initialize(const char* music)
{
    AddExecLog("CDIBOmakeScreen::Initialize");
    ScreenServices& services = Services();
    if (!CDIBBaseScreen::Initialize() || !services.game) {
        services.errors->ErrorETC("CDIBOmakeScreen", "CDIBBaseScreen::Initialize()");
        return false;
    }
    const OmakeScreenSetup& setup = Setup();
    // Kept for OnCtrlCancel, which brings this music back when the screen is left.
    CopyName(mRestoreMusic, sizeof mRestoreMusic, music ? music : "");
    mMode = 0;
    mPage = 0;
    mChar = 0;
    mMusicSprite = CSpriteRef::Read(services.images, setup.musicSprite);
    if (!mMusicSprite) {
        services.errors->ErrorRead("CDIBOmakeScreen", setup.musicSprite);
        return false;
    }
    // The list ends at its first empty name; names after a gap are not reached.
    mMusicCount = 0;
    while (mMusicCount < OmakeScreenSetup::kMusicMax && setup.music[mMusicCount][0] != '\0') ++mMusicCount;
    // These buttons are made once, with the settings of mode 0, and outlive a change of mode, as
    // ChangeMode replaces only the others.
    for (int32_t id = kCancelId; id <= kBGMNextId; ++id) {
        if (!MakeButton(id, nullptr)) return false;
    }
    const char* current = services.music ? services.music->GetName() : "";
    // One past the last name stands for a piece that is not in the list. With 12 names the index
    // is 12, which PlayCurrent and PlayingMusic both refuse.
    mMusicIndex = mMusicCount;
    for (int32_t i = 0; i < mMusicCount; ++i) {
        if (current[0] != '\0' && CBGMBuffer::CmpFName(setup.music[i], current)) {
            mMusicIndex = i;
            break;
        }
    }
    // A listed piece goes on playing without a restart, and only the buttons are set to match. Any
    // other music is stopped.
    if (mMusicIndex < mMusicCount) {
        mPlaying = 1;
        SetEnable(kBGMPlayId, false);
        SetEnable(kBGMStopId, true);
    } else {
        if (services.music) services.music->Stop(0);
        mPlaying = 0;
        SetEnable(kBGMPlayId, true);
        SetEnable(kBGMStopId, false);
    }
    UpdateMusicVertex();
    if (!ChangeMode(0)) return false;
    services.clock->ResetLossTime();
    return true;
}

void CDIBOmakeScreen::Release()
{
    AddExecLog("CDIBOmakeScreen::Release");
    CDIBBaseScreen::Release();
    mBackground.Reset();
    mParts.Reset();
    mMusicSprite.Reset();
}

// Layers from the bottom up: the picture of the screen below, this mode's background blended over
// it, then the composed picture made from both. The background must therefore be loaded before the
// call.
void CDIBOmakeScreen::UpdateBaseImage()
{
    AddExecLog("CDIBOmakeScreen::UpdateBaseImage");
    if (CBaseGame* below = GetParent()) below->CopyImage(mpBackImage.get());
    if (mBackground) {
        DIBVERTEX quad;
        mBackground->SetVertex(&quad, 0, 0, 0, 0xFFFFFFFFu);
        mBackground->BltBlend(mpBackImage.get(), &quad);
    }
    CopyImage(mpDrawImage.get());
}

// An id without a control is passed over, so callers need not check that the button exists.
void CDIBOmakeScreen::SetEnable(int32_t id, bool enable)
{
    AddExecLog("CDIBOmakeScreen::SetEnable");
    if (CDIBBaseCtrl* ctrl = GetCtrl(id)) ctrl->SetEnable(enable);
}

// Depends on mMode and mChar, so it has to run again after either changes and before the page
// buttons or thumbnails are shown.
void CDIBOmakeScreen::CountItems()
{
    AddExecLog("CDIBOmakeScreen::CountItems");
    const CSaveData& game = *Services().game;
    mItems = mMode == 0 ? game.GetCGRowCount(mChar) : game.GetSceneCount(mChar);
    const int32_t perPage = PerPage();
    // Rounds up: 25 items at 12 per page give (25 + 11) / 12 = 3 pages. No items give 0 pages,
    // which hides every page button.
    mPages = perPage > 0 ? (mItems + perPage - 1) / perPage : 0;
}

const char* CDIBOmakeScreen::SheetName(int32_t character, int32_t page) const
{
    AddExecLog("CDIBOmakeScreen::SheetName");
    // Sheets exist for ten pages of each character; later pages use the last one (their page
    // buttons are never shown).
    const int32_t c = std::clamp(character, 0, OmakeScreenSetup::kCharMax - 1);
    const int32_t p = std::clamp(page, 0, OmakeScreenSetup::kPageMax - 1);
    return Setup().mode[mMode].sheet[c][p];
}

bool CDIBOmakeScreen::IsItemOpen(int32_t item) const
{
    AddExecLog("CDIBOmakeScreen::IsItemOpen");
    // Comes before the range check, so with this setting even a place past the end counts as open;
    // ShowThumbnail hides such a place by its own test.
    if (Setup().allOpen) return true;
    // Only items the lists hold have flags.
    if (item < 0 || item >= mItems || mChar < 0 || mChar >= CSaveData::kGroupCount) return false;
    const CSaveData& game = *Services().game;
    // A picture row is judged by its first column alone; seen variants in later columns do not
    // open it.
    if (mMode == 0) return item < CSaveData::kCGRowCount && game.cgFlag[mChar][item][0] == 1;
    return item < CSaveData::kSceneCount && game.sceneFlag[mChar][item] == 1;
}

// The button of the current page is disabled, which marks it and keeps it from being chosen again.
void CDIBOmakeScreen::ShowPageButtons()
{
    AddExecLog("CDIBOmakeScreen::ShowPageButtons");
    for (int32_t p = 0; p < OmakeScreenSetup::kPageMax; ++p) {
        CDIBBaseCtrl* button = GetCtrl(kFirstPageId + p);
        if (!button) continue;
        button->SetShow(p < mPages);
        button->SetEnable(p != mPage);
    }
}

// Shows the item that falls on place k of the current page. setSheet is true when existing buttons
// are kept and need another sheet; ChangeMode has just made them with the right one and passes
// false.
void CDIBOmakeScreen::ShowThumbnail(int32_t k, bool setSheet)
{
    AddExecLog("CDIBOmakeScreen::ShowThumbnail");
    CDIBBaseCtrl* sum = GetCtrl(kFirstSumId + k);
    if (!sum) return;
    // With 12 per page, place 3 of page 2 is item 12 * 2 + 3 = 27; pages count from 0.
    const int32_t item = PerPage() * mPage + k;
    sum->SetShow(item < mItems);
    if (setSheet) sum->SetParts(SheetName(mChar, mPage));
    sum->SetEnable(IsItemOpen(item));
}

// Rebuilds all that differs between the modes. A false result means that a sprite or a button
// could not be made, and the steps after that point were not done.
bool CDIBOmakeScreen::ChangeMode(int32_t mode)
{
    AddExecLog("CDIBOmakeScreen::ChangeMode");
    ScreenServices& services = Services();
    // Set first, because Setup lookups, PerPage, Characters, SheetName, CountItems and MakeButton
    // all go by the current mode.
    mMode = mode != 0 ? 1 : 0;
    const OmakeScreenSetup::Mode& md = Setup().mode[mMode];
    mPage = 0;
    // The chosen character is kept across the change when the new mode has it, else the first one
    // is taken.
    if (mChar >= Characters()) mChar = 0;
    mBackground.Reset();
    mParts.Reset();
    mBackground = CSpriteRef::Read(services.images, md.background);
    if (!mBackground) {
        services.errors->ErrorRead("CDIBOmakeScreen", md.background);
        return false;
    }
    mParts = CSpriteRef::Read(services.images, md.parts);
    if (!mParts) {
        services.errors->ErrorRead("CDIBOmakeScreen", md.parts);
        return false;
    }
    CountItems();
    // The old button goes before a new one is made under the same id, since its place, cells and
    // sheet can differ by mode.
    DeleteControl(kModeId);
    if (!MakeButton(kModeId, nullptr)) return false;
    for (int32_t p = 0; p < OmakeScreenSetup::kPageMax; ++p) {
        DeleteControl(kFirstPageId + p);
        if (!MakeButton(kFirstPageId + p, nullptr)) return false;
    }
    ShowPageButtons();
    // Deletes up to the maximum, not just Characters(), as the mode being left may have had more
    // characters than the new one. The thumbnails below are handled the same way.
    for (int32_t c = 0; c < OmakeScreenSetup::kCharMax; ++c) DeleteControl(kFirstCharId + c);
    for (int32_t c = 0; c < Characters(); ++c) {
        if (!MakeButton(kFirstCharId + c, nullptr)) return false;
        SetEnable(kFirstCharId + c, c != mChar);
    }
    for (int32_t k = 0; k < OmakeScreenSetup::kPerPageMax; ++k) DeleteControl(kFirstSumId + k);
    for (int32_t k = 0; k < PerPage(); ++k) {
        if (!MakeButton(kFirstSumId + k, SheetName(mChar, mPage))) return false;
        ShowThumbnail(k, false);
    }
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) c->UpdateVertex();
    UpdateMusicVertex();
    // Done once the new background and controls are in place, because the composed picture is made
    // from them; then the whole back buffer is marked for redrawing.
    UpdateBaseImage();
    services.backBuffer->AddAll();
    services.clock->ResetLossTime();
    return true;
}

// Keeps the buttons and only changes their state and sheets. The page goes back to 0 and the items
// are counted before the buttons are shown, as both decide what is visible.
void CDIBOmakeScreen::ChangeChar(int32_t character)
{
    AddExecLog("CDIBOmakeScreen::ChangeChar");
    mChar = character;
    mPage = 0;
    CountItems();
    for (int32_t c = 0; c < Characters(); ++c) SetEnable(kFirstCharId + c, c != mChar);
    ShowPageButtons();
    for (int32_t k = 0; k < PerPage(); ++k) ShowThumbnail(k, true);
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) c->UpdateVertex();
}

// The number of items does not depend on the page, so nothing is counted again.
void CDIBOmakeScreen::ChangePage(int32_t page)
{
    AddExecLog("CDIBOmakeScreen::ChangePage");
    mPage = page;
    ShowPageButtons();
    for (int32_t k = 0; k < PerPage(); ++k) ShowThumbnail(k, true);
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) c->UpdateVertex();
}

void CDIBOmakeScreen::UpdateMusicVertex()
{
    AddExecLog("CDIBOmakeScreen::UpdateMusicVertex");
    const OmakeScreenSetup::Mode& md = Setup().mode[mMode];
    // The sprite may have fewer cells than the list has names (and one past the last is shown
    // when the playing music is not in the list): without the cell no title is drawn.
    mMusicShown = mMusicSprite && mMusicSprite->GetSprtInfo(mMusicIndex) != nullptr;
    // The quad is left alone when there is no cell, so it may be out of date; the drawing and
    // marking methods test mMusicShown before using it.
    if (mMusicShown) mMusicSprite->SetVertex(&mMusicQuad, mMusicIndex, md.musicX, md.musicY, 0xFFFFFFFFu);
}

void CDIBOmakeScreen::MarkMusicDirty()
{
    AddExecLog("CDIBOmakeScreen::MarkMusicDirty");
    if (mMusicShown) Services().backBuffer->AddQuad(&mMusicQuad);
}

void CDIBOmakeScreen::DrawMusicTitle(CDIBImage* target)
{
    AddExecLog("CDIBOmakeScreen::DrawMusicTitle");
    if (mMusicShown && target) mMusicSprite->StretchBltBlend(target, &mMusicQuad, false);
}

// The title is no control, so it is drawn separately, on top of what the base class draws.
void CDIBOmakeScreen::Draw(CDIBImage* target)
{
    AddExecLog("CDIBOmakeScreen::Draw");
    CDIBBaseScreen::Draw(target);
    DrawMusicTitle(target);
}

void CDIBOmakeScreen::CopyImage(CDIBImage* target)
{
    AddExecLog("CDIBOmakeScreen::CopyImage");
    CDIBBaseScreen::CopyImage(target);
    // The composed picture itself carries no title: it is drawn over it each frame.
    if (target != mpDrawImage.get()) DrawMusicTitle(target);
}

// The way out when the next screen cannot be made: it asks for the program to quit instead of
// leaving the player on a button that does nothing.
void CDIBOmakeScreen::ForcedClose()
{
    AddExecLog("CDIBOmakeScreen::ForcedClose");
    if (Services().close) Services().close->PostQuit();
}

void CDIBOmakeScreen::Move()
{
    AddExecLog("CDIBOmakeScreen::Move");
    CDIBBaseScreen::Move();
    ScreenServices& services = Services();
    services.cursor->ChangeCursor(0);
    // The title's old place and its new one are redrawn.
    MarkMusicDirty();
    // The keys do not go through the Cancel button, so the sound is played here. Returning at once
    // keeps a click in the same frame from acting too.
    if (services.input->CheckKeyTbl(kCancelTable)) {
        services.sound->PlaySysSE(0);
        OnCtrlCancel();
        return;
    }
    // The lowest clicked id wins and the loop then ends. It must not go on with ctrl, since
    // OnCtrlMode deletes and remakes controls.
    for (int32_t id = 0; id < kControlCount; ++id) {
        CDIBBaseCtrl* ctrl = GetCtrl(id);
        if (!ctrl || !ctrl->IsClicked()) continue;
        if (id == kCancelId) {
            OnCtrlCancel();
        } else if (id == kBGMPrevId) {
            OnCtrlBGMPrev();
        } else if (id == kBGMPlayId) {
            OnCtrlBGMPlay();
        } else if (id == kBGMStopId) {
            OnCtrlBGMStop();
        } else if (id == kBGMNextId) {
            OnCtrlBGMNext();
        } else if (id == kModeId) {
            OnCtrlMode();
        } else if (id < kFirstCharId) {
            OnCtrlPage(id - kFirstPageId);
        } else if (id < kFirstSumId) {
            OnCtrlChar(id - kFirstCharId);
        } else {
            OnCtrlSum(id);
        }
        break;
    }
    MarkMusicDirty();
}

// Loads the chosen piece even while stopped, but starts it only when mPlaying is set, so stepping
// through titles in silence stays silent.
void CDIBOmakeScreen::PlayCurrent()
{
    AddExecLog("CDIBOmakeScreen::PlayCurrent");
    IMusicPlayer* music = Services().music;
    if (!music || mMusicIndex < 0 || mMusicIndex >= mMusicCount) return;
    if (music->Read(Setup().music[mMusicIndex]) && mPlaying) music->Play(0, true);
}

void CDIBOmakeScreen::OnCtrlBGMPrev()
{
    AddExecLog("CDIBOmakeScreen::OnCtrlBGMPrev");
    if (mMusicCount <= 0) return;
    // Wraps from the first title to the last: with three names 0 goes to 2. The place past the
    // end, 3, also goes to 2.
    mMusicIndex = mMusicIndex > 0 ? mMusicIndex - 1 : mMusicCount - 1;
    PlayCurrent();
    UpdateMusicVertex();
}

void CDIBOmakeScreen::OnCtrlBGMNext()
{
    AddExecLog("CDIBOmakeScreen::OnCtrlBGMNext");
    if (mMusicCount <= 0) return;
    // Wraps from the last title to the first: with three names, (2 + 1) % 3 = 0.
    mMusicIndex = (mMusicIndex + 1) % mMusicCount;
    PlayCurrent();
    UpdateMusicVertex();
}

void CDIBOmakeScreen::OnCtrlBGMPlay()
{
    AddExecLog("CDIBOmakeScreen::OnCtrlBGMPlay");
    // One past the last name has no music to play.
    if (mMusicIndex < 0 || mMusicIndex >= mMusicCount) return;
    // Has to be set before PlayCurrent, which would otherwise load the piece without starting it.
    mPlaying = 1;
    PlayCurrent();
    SetEnable(kBGMPlayId, false);
    SetEnable(kBGMStopId, true);
}

// mMusicIndex is kept, so the title stays on the screen and Play starts the same piece again.
void CDIBOmakeScreen::OnCtrlBGMStop()
{
    AddExecLog("CDIBOmakeScreen::OnCtrlBGMStop");
    mPlaying = 0;
    if (Services().music) Services().music->Stop(0);
    SetEnable(kBGMPlayId, true);
    SetEnable(kBGMStopId, false);
}

void CDIBOmakeScreen::OnCtrlMode()
{
    AddExecLog("CDIBOmakeScreen::OnCtrlMode");
    ChangeMode(1 - mMode);
}

void CDIBOmakeScreen::OnCtrlPage(int32_t page)
{
    AddExecLog("CDIBOmakeScreen::OnCtrlPage");
    ChangePage(page);
}

void CDIBOmakeScreen::OnCtrlChar(int32_t character)
{
    AddExecLog("CDIBOmakeScreen::OnCtrlChar");
    ChangeChar(character);
}

// When the music to restore is already playing, the flow gets no music block and it runs on
// through the fade.
void CDIBOmakeScreen::OnCtrlCancel()
{
    AddExecLog("CDIBOmakeScreen::OnCtrlCancel");
    ScreenServices& services = Services();
    const int32_t fadeMs = Setup().returnFadeMs;
    const OverlapParam fade = OmFade(fadeMs);
    if (services.music && services.music->CheckPlaying(mRestoreMusic)) {
        services.flow->ReturnScreen(&fade, nullptr, nullptr, 1);
        return;
    }
    FlowBGMParam music;
    CopyName(music.name, sizeof music.name, mRestoreMusic);
    music.flags = FlowBGMParam::kPlay | FlowBGMParam::kFadeOut;
    music.wait = 0;
    // The old music fades out in the first half of the screen fade and the restored one comes in
    // during the second: 1000 ms give 500 and 500.
    music.fadeIn = Ms(fadeMs / 2);
    music.fadeOut = Ms(fadeMs / 2);
    services.flow->ReturnScreen(&fade, nullptr, &music, 1);
}

// Empty while stopped or when the index lies past the list. OnCtrlSum hands the name to the
// scenario screen as its music.
const char* CDIBOmakeScreen::PlayingMusic() const
{
    AddExecLog("CDIBOmakeScreen::PlayingMusic");
    if (!mPlaying || mMusicIndex < 0 || mMusicIndex >= mMusicCount) return "";
    return Setup().music[mMusicIndex];
}

// Mode 0 opens the viewer script on a picture row and mode 1 the scene's own script. For the
// viewer, the row's pictures and three variables are also set in the game data.
void CDIBOmakeScreen::OnCtrlSum(int32_t id)
{
    AddExecLog("CDIBOmakeScreen::OnCtrlSum");
    ScreenServices& services = Services();
    const OmakeScreenSetup& setup = Setup();
    CSaveData& game = *services.game;
    const int32_t item = PerPage() * mPage + (id - kFirstSumId);
    if (item < 0 || item >= mItems) return;
    game.sceneReplay = 1;
    SnrScreenParam start;
    start.loadFlag = 0;
    start.slot = 0;
    CopyName(start.file, sizeof start.file, mMode == 0 ? setup.viewer : game.GetSceneName(mChar, item));
    CopyName(start.bgm, sizeof start.bgm, PlayingMusic());
    std::unique_ptr<CDIBBaseScreen> next;
    // Made before the flow is asked for anything, so on failure this screen is still the current
    // one and can ask to quit.
    if (services.factory) next = services.factory->Create(ScreenKind::Scenario, services, this, start);
    if (!next) {
        ForcedClose();
        return;
    }
    if (mMode == 1) {
        const OverlapParam out = OmFade(setup.replayOutMs), in = OmFade(setup.replayInMs);
        FlowBGMParam music;
        // Without kPlay, the block only fades the present music out and names no piece to start.
        music.flags = FlowBGMParam::kFadeOut;
        music.wait = 0;
        music.fadeIn = Ms(setup.replayInMs);
        music.fadeOut = Ms(setup.replayOutMs);
        services.flow->ChangeScreen(&out, &in, &music, std::move(next), true);
        return;
    }
    // Going to the viewer gives the flow no music block, unlike the scene replay above.
    const OverlapParam fade = OmFade(setup.viewerFadeMs);
    services.flow->ChangeScreen(&fade, nullptr, nullptr, std::move(next), true);
    // The seen variants of the row, in column order, into image slots 0 up.
    int32_t count = 0;
    // Seen variants are packed without gaps. With columns 0 and 2 seen and 1 not, slot 0 gets
    // column 0, slot 1 gets column 2, slot 2 is left empty and count is 2. An empty name ends the
    // row.
    for (int32_t column = 0; column < CSaveData::kCGColumnCount; ++column) {
        const char* name = game.GetCGName(mChar, item, column);
        if (name[0] == '\0') break;
        // count never exceeds column, so this does not clear a slot that was filled in an earlier
        // round.
        game.imageSlot[column].Reset();
        if (game.cgFlag[mChar][item][column] == 1) {
            game.imageSlot[count] = CImageRef::Read(services.images, name);
            ++count;
        }
    }
    const struct {
        int32_t index, value;
    } values[] = {{setup.countVar, count}, {setup.charVar, mChar}, {setup.rowVar, item}};
    for (const auto& v : values) {
        game.SetIntVar(v.index, v.value);
        // The debug plugin, when loaded, is told of each variable as it is set.
        if (services.debug && services.debug->IsLoaded()) services.debug->OnUpdateValue(v.index, v.value);
    }
}
