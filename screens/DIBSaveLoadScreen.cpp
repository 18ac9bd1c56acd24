/*
 * Builds a paged grid of save slots and turns clicks on it into saves, loads or a return to the
 * opener. SetupStatic fills the shared layout before a screen is made; Make and Initialize then
 * create the buttons from it and draw the first page. Each frame Move sends one cancel, page or
 * slot action to its handler. A slot click stores mSlot and opens a confirmation screen, and the
 * answer comes back later through Reaction, which saves or loads that stored slot. mPage and
 * SlotsPerPage together tie a button to its slot number, so captions and clicks must use the same
 * formula.
 */
#include "screens/DIBSaveLoadScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <variant>

#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "graphics/DIBFont.h"
#include "graphics/DIBSprite.h"
#include "graphics/Overlap.h"
#include "graphics/SpriteCache.h"
#include "scenario/SaveData.h"
#include "scenario/SetupParam.h"
#include "scenario/SnrBuffer.h"
#include "screens/CopyName.h"
#include "screens/CursorSelect.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBButtonCtrl.h"
#include "screens/DIBCtrlInfo.h"
#include "screens/GameClose.h"
#include "screens/RootFlow.h"
#include "screens/SaveLoadScreenSetup.h"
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

// A fade of ms milliseconds; the other fields keep the defaults of OverlapParam. Each screen
// change in this class takes its fade from here.
OverlapParam SlFade(int32_t ms)
{
    AddExecLog("SlFade");
    OverlapParam p;
    p.type = kOverlapFade;
    p.timed.duration = ms;
    return p;
}

DIBFONT CaptionFont(const SaveLoadScreenSetup::Caption& caption)
{
    AddExecLog("CaptionFont");
    DIBFONT font{};
    // The copy takes the full size of font.faceName, so caption.face must be at least that long.
    // The last byte is then forced to zero, because a face name that fills the whole field would
    // otherwise have no terminator.
    std::memcpy(font.faceName, caption.face, sizeof font.faceName);
    font.faceName[sizeof font.faceName - 1] = '\0';
    font.height = caption.height;
    font.weight = caption.weight;
    return font;
}

// The text in the shadow colour at the shadow offset first (unless the shadow is 0), then in the
// text colour at the caption's place.
void WriteCaption(CDIBButtonCtrl* button, int32_t state, const SaveLoadScreenSetup::Caption& caption,
                  uint32_t textColor, uint32_t shadowColor, const char* text)
{
    AddExecLog("WriteCaption");
    const DIBFONT font = CaptionFont(caption);
    if (shadowColor != 0) {
        // With x 10 and shadowX 2 the shadow is written at 12 and the text at 10. Written the
        // other way round, the shadow would cover the text where they overlap.
        button->SetCaption(&font, state, caption.x + caption.shadowX, caption.y + caption.shadowY, shadowColor, text,
                           true);
    }
    button->SetCaption(&font, state, caption.x, caption.y, textColor, text, true);
}

// (A, R, G, B) as 0xAARRGGBB; each part keeps its low 8 bits.
uint32_t Argb(int32_t a, int32_t r, int32_t g, int32_t b)
{
    AddExecLog("Argb");
    // Each part is masked and made unsigned before its shift, so an alpha of 255 shifted by 24
    // does not run into the sign bit. (255, 16, 32, 48) gives 0xFF102030, and a part of 256 wraps
    // to 0.
    return (static_cast<uint32_t>(a & 0xFF) << 24) | (static_cast<uint32_t>(r & 0xFF) << 16) |
           (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(b & 0xFF);
}

}  // namespace

CDIBSaveLoadScreen::CDIBSaveLoadScreen(ScreenServices& services, CBaseGame* parent) : CDIBBaseScreen(services, parent)
{
}

// The call names its class because virtual dispatch inside a destructor goes no further than this
// class anyway.
CDIBSaveLoadScreen::~CDIBSaveLoadScreen() { CDIBSaveLoadScreen::Release(); }

const SaveLoadScreenSetup& CDIBSaveLoadScreen::Setup() const { return Services().setups->saveLoad; }

// Used wherever ids or slot numbers are worked out, so that the buttons made, the captions and the
// clicks agree. A negative count in the setup becomes 0, which leaves the screen with its cancel
// and page buttons alone.
int32_t CDIBSaveLoadScreen::SlotsPerPage() const
{
    AddExecLog("CDIBSaveLoadScreen::SlotsPerPage");
    return std::clamp(Setup().slotsPerPage, 0, SaveLoadScreenSetup::kMaxSlotsPerPage);
}

bool CDIBSaveLoadScreen::SetupStatic(SaveLoadScreenSetup& setup, CFileJoin* scenarios)
{
    AddExecLog("CDIBSaveLoadScreen::SetupStatic");
    CSnrBuffer file(scenarios);
    if (!file.Read(kSetupFileSaveLoad)) return true;
    const int32_t g = SETUP_GROUP_SAVELOAD;
    // Binds the file and the group, so that each call below gives just a key, its signature and
    // the places to fill.
    const auto single = [&file, g](int32_t key, const char* signature, auto*... out) {
        return ReadSetupRecord(file, g, key, signature, out...);
    };
    single(0, "S", setup.saveBackground);
    single(1, "S", setup.loadBackground);
    single(2, "S", setup.parts);
    single(3, "S", setup.hitMap);
    // Each control has its own key in every block: the first slot button, id 6, takes its hit
    // number from key 16, its place from 56, its cells from 106 and, further down, its jump rows
    // from 156.
    for (int i = 0; i < SaveLoadScreenSetup::kControls; ++i) {
        SaveLoadScreenSetup::Control& c = setup.control[i];
        single(10 + i, "N", &c.hitNo);
        single(50 + i, "NN", &c.x, &c.y);
        int32_t* k = c.cells;
        single(100 + i, "NNNNN", &k[0], &k[1], &k[2], &k[3], &k[4]);
    }
    single(200, "N", &setup.cancelFadeMs);
    single(201, "N", &setup.noFadeMs);
    single(202, "N", &setup.savedFadeMs);
    single(203, "NN", &setup.loadOutMs, &setup.loadInMs);
    single(210, "NN", &setup.pages, &setup.slotsPerPage);
    setup.ClampCounts();
    // One record per button state, numbered from the base key: the text colour of state 2 is key
    // 222. The colour is packed from four separate integers, so it is stored only after the whole
    // record has been read.
    const struct {
        int32_t key;
        uint32_t* colors;
    } colorKeys[] = {{220, setup.textColor}, {225, setup.thumbColor}, {230, setup.shadowColor}};
    for (const auto& keys : colorKeys) {
        for (int s = 0; s < SaveLoadScreenSetup::kStates; ++s) {
            int32_t a = 0, r = 0, gr = 0, b = 0;
            if (single(keys.key + s, "NNNN", &a, &r, &gr, &b)) keys.colors[s] = Argb(a, r, gr, b);
        }
    }
    const struct {
        int32_t key;
        SaveLoadScreenSetup::Caption* caption;
    } captionKeys[] = {{240, &setup.number}, {241, &setup.subTitle}, {243, &setup.date}};
    for (const auto& keys : captionKeys) {
        SaveLoadScreenSetup::Caption& c = *keys.caption;
        // Read whole into a copy, so a record that breaks off keeps every default.
        SaveLoadScreenSetup::Caption read = c;
        if (single(keys.key, "NNNNSNN", &read.x, &read.y, &read.shadowX, &read.shadowY, read.face, &read.height,
                   &read.weight)) {
            c = read;
        }
    }
    single(242, "NNNN", &setup.thumbX, &setup.thumbY, &setup.thumbW, &setup.thumbH);
    // Jump rows of every control, in whatever order their records come; rows outside the table
    // are ignored.
    for (int i = 0; i < SaveLoadScreenSetup::kControls; ++i) {
        // A control's jump rows share one key, 150 plus its id, so the whole file is walked again
        // from the top for each control instead of stopping at a first match. If a row number
        // comes twice, the later record wins. The row starts at -1 so that it is refused unless a
        // record sets it.
        file.SeekBegin(0);
        while (!file.IsFinish()) {
            int32_t row = -1, t[5] = {};
            if (file.GetSetupParam(g, 150 + i, "NNNNNN", &row, &t[0], &t[1], &t[2], &t[3], &t[4]) && row >= 0 &&
                row < DIBCTRLINFO::kJumpRowMax) {
                std::memcpy(setup.control[i].jump[row], t, sizeof t);
            }
            // Reading the record may already have reached the end of the file, so the end is
            // tested again before moving on.
            if (!file.IsFinish()) file.NextCommand();
        }
    }
    return true;
}

std::unique_ptr<CDIBBaseScreen> CDIBSaveLoadScreen::Make(ScreenServices& services, CBaseGame* parent,
                                                         const ScreenParam& param)
{
    AddExecLog("CDIBSaveLoadScreen::Make");
    const SaveLoadScreenParam* mode = std::get_if<SaveLoadScreenParam>(&param);
    // A parameter block of another screen kind gives null here, and no screen is made.
    if (!mode) return nullptr;
    std::unique_ptr<CDIBSaveLoadScreen> screen(new (std::nothrow) CDIBSaveLoadScreen(services, parent));
    if (!screen) {
        services.errors->ErrorMemory("CDIBSaveLoadScreen", "CDIBSaveLoadScreen");
        return nullptr;
    }
    // On failure the unique_ptr destroys the half-built screen, and its destructor runs Release on
    // whatever had been set up.
    if (!screen->Initialize(mode->save)) return nullptr;
    return screen;
}

bool CDIBSaveLoadScreen::Initialize(uint8_t save)
{
    AddExecLog("CDIBSaveLoadScreen::Initialize");
    ScreenServices& services = Services();
    // The game object is required here because UpdateSlotCaption and Reaction use it later without
    // testing it.
    if (!CDIBBaseScreen::Initialize() || !services.game) {
        services.errors->ErrorETC("CDIBSaveLoadScreen", "CDIBBaseScreen::Initialize()");
        return false;
    }
    // Any nonzero value counts as save mode and is stored as 1.
    mSave = save != 0 ? 1 : 0;
    const SaveLoadScreenSetup& setup = Setup();
    // Ids run without gaps: 0 is cancel, 1 to 5 are the pages, and the slots start at 6. With 20
    // slots a page, last is 26. All five page buttons are made even if the setup has fewer pages;
    // ShowPageButtons hides the rest.
    const int32_t last = kFirstSlotId + SlotsPerPage();
    for (int32_t id = 0; id < last; ++id) {
        const SaveLoadScreenSetup::Control& c = setup.control[id];
        // Starts from a copy of the button template, so fields not set below keep the template's
        // values.
        DIBCTRLINFO info = gButtonCtrlInfo;
        std::strcpy(info.parts, setup.parts);
        std::strcpy(info.hitMap, setup.hitMap);
        info.id = id;
        info.hitNo = c.hitNo;
        info.x = c.x;
        info.y = c.y;
        std::memcpy(info.button.cells, c.cells, sizeof info.button.cells);
        std::memcpy(info.jumpTbl, c.jump, sizeof c.jump);
        info.jumpRows = DIBCTRLINFO::kJumpRowMax;
        if (id == kCancelId) info.cancelSE = 1;
        if (!MakeControl(DIBCTRL_BUTTON, &info)) {
            services.errors->ErrorETC("CDIBSaveLoadScreen", "MakeControl()");
            return false;
        }
    }
    // The page must be set first: both calls below read mPage to choose the disabled page button
    // and the slots to show.
    mPage = 0;
    ShowPageButtons();
    UpdateSlotCaption();
    // Covers the cancel and page buttons as well, which UpdateSlotCaption does not touch.
    for (CDIBBaseCtrl* c = GetTopCtrl(); c; c = c->GetNext()) c->UpdateVertex();

    const char* background = mSave ? setup.saveBackground : setup.loadBackground;
    mBackground = CSpriteRef::Read(services.images, background);
    if (!mBackground) {
        services.errors->ErrorRead("CDIBSaveLoadScreen", background);
        return false;
    }
    // Needs mBackground, and must come before the picture is copied to the draw image, since it
    // composes what lies behind the buttons.
    UpdateBaseImage();
    CopyImage(mpDrawImage.get());
    // Making the controls and reading the slots takes time; restarting the frame timer keeps that
    // from counting as lost frames.
    services.clock->ResetLossTime();
    return true;
}

void CDIBSaveLoadScreen::Release()
{
    AddExecLog("CDIBSaveLoadScreen::Release");
    CDIBBaseScreen::Release();
    mBackground.Reset();
}

void CDIBSaveLoadScreen::UpdateBaseImage()
{
    AddExecLog("CDIBSaveLoadScreen::UpdateBaseImage");
    // The opener paints first and the background is blended on top, so the opener shows through
    // wherever the background is transparent. In the other order the opener's picture would cover
    // the background.
    if (CBaseGame* below = GetParent()) below->CopyImage(mpBackImage.get());
    if (mBackground) {
        DIBVERTEX quad;
        mBackground->SetVertex(&quad, 0, 0, 0, 0xFFFFFFFFu);
        mBackground->BltBlend(mpBackImage.get(), &quad);
    }
}

void CDIBSaveLoadScreen::ShowPageButtons()
{
    AddExecLog("CDIBSaveLoadScreen::ShowPageButtons");
    // With 3 pages and page 0 shown, buttons 1 to 3 are visible and button 1 is disabled, while 4
    // and 5 are hidden and their enabled state is left alone.
    const int32_t pages = std::clamp(Setup().pages, 0, SaveLoadScreenSetup::kMaxPages);
    for (int32_t p = 0; p < SaveLoadScreenSetup::kPageButtons; ++p) {
        CDIBBaseCtrl* button = GetCtrl(kFirstPageId + p);
        if (!button) continue;
        button->SetShow(p < pages);
        // The button of the page shown is disabled: it shows which page is chosen.
        if (p < pages) button->SetEnable(p != mPage);
    }
}

void CDIBSaveLoadScreen::FormatSaveTime(uint64_t fileTime, char (&out)[kDateTextSize])
{
    AddExecLog("CDIBSaveLoadScreen::FormatSaveTime");
    // 100 ns units since 1601-01-01 UTC to seconds since 1970.
    constexpr int64_t kEpochSeconds = 11644473600LL;
    // The division comes first, which brings the unsigned value well within the signed range
    // before the subtraction; fractions of a second are dropped. A file time of 116444736000000000
    // gives 11644473600 seconds, less the same number is 0, the start of 1970 UTC.
    const std::time_t seconds = static_cast<std::time_t>(static_cast<int64_t>(fileTime / 10000000u) - kEpochSeconds);
    std::tm local{};
    // A time that cannot be broken down into a calendar date gives an empty caption.
    if (!localtime_r(&seconds, &local)) {
        out[0] = '\0';
        return;
    }
    // tm_year counts from 1900 and tm_mon from 0, so 70 and 0 print as 1970/01.
    std::snprintf(out, sizeof out, "%04d/%02d/%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
}

// Rebuilds the captions from the slot files each time, so it has to run after a change of mPage
// and after a save.
void CDIBSaveLoadScreen::UpdateSlotCaption()
{
    AddExecLog("CDIBSaveLoadScreen::UpdateSlotCaption");
    ScreenServices& services = Services();
    const SaveLoadScreenSetup& setup = Setup();
    for (int32_t i = 0; i < SlotsPerPage(); ++i) {
        CDIBBaseCtrl* ctrl = GetCtrl(kFirstSlotId + i);
        if (!ctrl || ctrl->GetType() != DIBCTRL_BUTTON) continue;
        auto* button = static_cast<CDIBButtonCtrl*>(ctrl);
        // A failure ends the whole pass: the slots after this one keep the captions they had.
        if (!button->InitCaption()) {
            services.errors->ErrorETC("CDIBSaveLoadScreen", "InitCaption()");
            return;
        }
        // On page 2 with 20 slots a page, button 3 stands for slot 43. Slots count from 0 but the
        // caption counts from 1, so it reads "No.44". OnCtrlSlot uses the same formula.
        const int32_t slot = mPage * SlotsPerPage() + i;
        char subTitle[CSaveData::kNameSize] = {};
        std::unique_ptr<CDIBImage> thumbnail;
        uint64_t fileTime = 0;
        const bool saved = services.game->GetSubTitle(slot, subTitle, &thumbnail, &fileTime);
        // In save mode empty slots can be chosen too; in load mode a slot without a save stays
        // disabled.
        button->SetEnable(mSave != 0 || saved);
        button->ResCaption();

        char number[16];
        std::snprintf(number, sizeof number, "No.%d", slot + 1);
        char date[kDateTextSize] = {};
        if (saved) FormatSaveTime(fileTime, date);
        DIBVERTEX thumbQuad{};
        if (thumbnail) {
            thumbnail->SetStretchVertex(&thumbQuad, setup.thumbX, setup.thumbY, setup.thumbW, setup.thumbH,
                                        0xFFFFFFFFu);
        }
        // The captions are written once per button state, each with that state's colours. An empty
        // slot gets just its number, and a save without a thumbnail gets its texts alone.
        for (int32_t k = 0; k < SaveLoadScreenSetup::kStates; ++k) {
            const uint32_t text = setup.textColor[k], shadow = setup.shadowColor[k];
            WriteCaption(button, k, setup.number, text, shadow, number);
            if (!saved) continue;
            WriteCaption(button, k, setup.subTitle, text, shadow, subTitle);
            WriteCaption(button, k, setup.date, text, shadow, date);
            if (thumbnail) {
                // The quad's geometry is the same for all states; just its colour changes, so the
                // stretch is worked out once above.
                thumbQuad.color = setup.thumbColor[k];
                button->SetCaption(k, thumbnail.get(), &thumbQuad);
            }
        }
        button->UpdateVertex();
    }
}

// The way out when the next screen cannot be made: it posts a quit instead of leaving the player
// on a screen that cannot go on.
void CDIBSaveLoadScreen::ForcedClose()
{
    AddExecLog("CDIBSaveLoadScreen::ForcedClose");
    if (Services().close) Services().close->PostQuit();
}

void CDIBSaveLoadScreen::Move()
{
    AddExecLog("CDIBSaveLoadScreen::Move");
    CDIBBaseScreen::Move();
    ScreenServices& services = Services();
    services.cursor->ChangeCursor(0);
    // Cancel keys come before the buttons, so a click in the same frame is ignored. The sound is
    // played here because no button was clicked on this path.
    if (services.input->CheckKeyTbl(kCancelTable)) {
        services.sound->PlaySysSE(0);
        OnCtrlCancel();
        return;
    }
    // The id decides the handler: 0 cancels, 4 opens page 3, and 9 is slot button 3 of the page.
    // The first clicked button ends the loop, since its handler may already have started a screen
    // change.
    const int32_t last = kFirstSlotId + SlotsPerPage();
    for (int32_t id = 0; id < last; ++id) {
        CDIBBaseCtrl* ctrl = GetCtrl(id);
        if (!ctrl || !ctrl->IsClicked()) continue;
        if (id == kCancelId) {
            OnCtrlCancel();
        } else if (id < kFirstSlotId) {
            OnCtrlPage(id - kFirstPageId);
        } else {
            OnCtrlSlot(id - kFirstSlotId);
        }
        return;
    }
}

void CDIBSaveLoadScreen::OnCtrlCancel()
{
    AddExecLog("CDIBSaveLoadScreen::OnCtrlCancel");
    const OverlapParam fade = SlFade(Setup().cancelFadeMs);
    Services().flow->ReturnScreen(&fade, nullptr, nullptr, 1);
}

void CDIBSaveLoadScreen::OnCtrlPage(int32_t page)
{
    AddExecLog("CDIBSaveLoadScreen::OnCtrlPage");
    // Set before the two calls below, which both read it.
    mPage = page;
    ShowPageButtons();
    UpdateSlotCaption();
    // Twenty slot files read and drawn: the frame timer starts again after them.
    Services().clock->ResetLossTime();
}

void CDIBSaveLoadScreen::OnCtrlSlot(int32_t index)
{
    AddExecLog("CDIBSaveLoadScreen::OnCtrlSlot");
    ScreenServices& services = Services();
    // Kept in a member because the answer arrives later, in Reaction, which is told the kind of
    // question but not the slot.
    mSlot = mPage * SlotsPerPage() + index;
    ConfScreenParam question;
    question.mode = mSave ? 2 : 3;
    question.answer = this;
    question.kind = mSave ? kAskSave : kAskLoad;
    std::unique_ptr<CDIBBaseScreen> next;
    // This screen is the parent of the question and is also set as its answer target, so it must
    // stay alive beneath it. That is why ChangeScreen below gets true, where a confirmed load
    // passes false.
    if (services.factory) next = services.factory->Create(ScreenKind::Confirmation, services, this, question);
    if (!next) {
        ForcedClose();
        return;
    }
    const OverlapParam fade = SlFade(kAskFadeMs);
    services.flow->ChangeScreen(&fade, nullptr, nullptr, std::move(next), true);
}

int32_t CDIBSaveLoadScreen::Reaction(int32_t kind, int32_t answer)
{
    AddExecLog("CDIBSaveLoadScreen::Reaction");
    ScreenServices& services = Services();
    const SaveLoadScreenSetup& setup = Setup();
    // An answer of 0 means no, for either kind: the question closes and neither the game nor the
    // slot files are touched.
    if (!answer) {
        const OverlapParam back = SlFade(setup.noFadeMs);
        services.flow->ReturnScreen(&back, nullptr, nullptr, 1);
        return 0;
    }
    if (kind == kAskSave) {
        services.game->SaveGame(mSlot);
        // The captions first, so that the fade back lands on the new save.
        UpdateSlotCaption();
        // Refreshes the draw image with the new captions before the fade is started.
        CopyImage(mpDrawImage.get());
        const OverlapParam back = SlFade(setup.savedFadeMs);
        services.flow->ReturnScreen(&back, nullptr, nullptr, 1);
        return 0;
    }
    if (kind != kAskLoad) return 0;
    // Cleared before the scenario screen is created, so that its creation already finds the flag
    // at 0.
    services.game->sceneReplay = 0;
    SnrScreenParam start;
    start.loadFlag = 1;
    start.slot = mSlot;
    CopyName(start.bgm, sizeof start.bgm, services.setups->title.music);
    std::unique_ptr<CDIBBaseScreen> next;
    // The parent is null because the present screens, this one included, go away with the change.
    if (services.factory) next = services.factory->Create(ScreenKind::Scenario, services, nullptr, start);
    if (!next) {
        ForcedClose();
        return 0;
    }
    const OverlapParam out = SlFade(setup.loadOutMs), in = SlFade(setup.loadInMs);
    FlowBGMParam music;
    music.flags = FlowBGMParam::kFadeOut;
    music.wait = 0;
    // A negative time would turn into a huge unsigned one, -1 into 4294967295, so it is raised to
    // 0 first. The music fades over the same times as the picture.
    music.fadeIn = static_cast<uint32_t>(std::max(0, setup.loadInMs));
    music.fadeOut = static_cast<uint32_t>(std::max(0, setup.loadOutMs));
    // The change deletes the stack and this screen with it: nothing of it is touched after.
    services.flow->ChangeScreen(&out, &in, &music, std::move(next), false);
    return 0;
}
