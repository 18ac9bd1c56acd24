/*
 * Runs the title as a cycle of three phases held in mProcess: the opening movie, the logo
 * transitions with the name zooming in, and the menu, which falls back to the opening after a time
 * limit. Move runs one phase step a frame and then advances the overlap and the name's motion.
 * mBaseIndex picks the picture under everything, and mStep counts the steps inside the logo phase.
 * Menu clicks create the next screen through the factory and hand it to the flow; if none can be
 * made, the game is asked to quit. Positions, file names and times come from the shared setup
 * record.
 */
#include "screens/DIBTitleScreen.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <variant>

#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "graphics/DIBSprite.h"
#include "graphics/Overlap.h"
#include "graphics/ScreenSurface.h"
#include "graphics/SpriteCache.h"
#include "platform/Encoding.h"
#include "platform/Services.h"
#include "platform/WebBrowser.h"
#include "scenario/SaveData.h"
#include "scenario/SetupParam.h"
#include "scenario/SnrBuffer.h"
#include "screens/ConfScreenParam.h"
#include "screens/CursorSelect.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBCtrlInfo.h"
#include "screens/EffectPlayer.h"
#include "screens/GameClose.h"
#include "screens/GameOptions.h"
#include "screens/MovieScreenParam.h"
#include "screens/MusicPlayer.h"
#include "screens/OmakeScreenParam.h"
#include "screens/RootFlow.h"
#include "screens/SaveLoadScreenParam.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"
#include "screens/SetupJumpRows.h"
#include "screens/SetupRecord.h"
#include "screens/SnrScreenParam.h"
#include "screens/TitleScreenSetup.h"
#include "screens/VoicePlayer.h"

// The maker's support server (ending in '/') and the game's title number, settings of the build.
#ifndef PELORUS_SUPPORT_SERVER
#define PELORUS_SUPPORT_SERVER "https://support.example.com/"
#endif
#ifndef PELORUS_TITLE_NUMBER
// Has to be defined with its quotes, because SurveyPageAddress appends it to a std::string; a bare
// number would not compile there.
#define PELORUS_TITLE_NUMBER "0"
#endif

namespace {

// The logo transitions' skip keys: left or right button pressed, Ctrl held, Enter pressed.
const KeyTblEntry kSkipTable[] = {
    {platform::key::LButton, KEYTEST_PRESSED},
    {platform::key::RButton, KEYTEST_PRESSED},
    {platform::key::Control, KEYTEST_DOWN},
    {platform::key::Return, KEYTEST_PRESSED},
    {0, 0},
};

// Length of each of the two picture changes in MoveName, and of the transition GetCallEffectParam
// hands out.
constexpr int32_t kLogoMs = 1000;
// The change to the opening at start-up: at once, so the movie starts without a wait.
constexpr int32_t kFirstOpeningMs = 1;

OverlapParam Fade(int32_t ms)
{
    OverlapParam p;
    p.type = kOverlapFade;
    p.timed.duration = ms;
    return p;
}

// Negative times are raised to 0 before the cast; otherwise -1 would become a fade of 4294967295
// ms. The order is fade-in, then fade-out, the reverse of the out and in pair the callers build
// with Fade.
FlowBGMParam FadeOutMusic(int32_t fadeInMs, int32_t fadeOutMs)
{
    FlowBGMParam m;
    m.flags = FlowBGMParam::kFadeOut;
    m.wait = 0;
    m.fadeIn = static_cast<uint32_t>(std::max(fadeInMs, 0));
    m.fadeOut = static_cast<uint32_t>(std::max(fadeOutMs, 0));
    return m;
}

// a * b / c in 64 bits, rounded toward zero, held inside the i32 range.
int32_t MulDiv(int64_t a, int64_t b, int64_t c)
{
    // c must not be zero; UpdateNameVB comes here only with a duration above zero. As an example,
    // 255 * 500 / 1000 gives 127.
    const int64_t v = a * b / c;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// src into dst of size bytes, cut where it does not fit, never inside a double-byte character.
void CopyText(char* dst, size_t size, const char* src)
{
    // size must be at least 1, as one byte is kept for the terminator. With size 5, one
    // single-byte and two double-byte characters stop at n = 3: the second pair would need 5 bytes
    // where 4 are free, so it is left out whole. A lead byte right before the terminator counts as
    // one byte, so the scan cannot step over the end.
    size_t n = 0;
    while (src[n] != '\0') {
        const size_t step = platform::IsSjisLeadByte(static_cast<uint8_t>(src[n])) && src[n + 1] != '\0' ? 2 : 1;
        if (n + step > size - 1) break;
        n += step;
    }
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace

CDIBTitleScreen::CDIBTitleScreen(ScreenServices& services, CBaseGame* parent) : CDIBBaseScreen(services, parent) {}

// Also runs after a failed Initialize, when some of the pictures, the buttons or the overlap may
// not exist yet.
CDIBTitleScreen::~CDIBTitleScreen() { CDIBTitleScreen::Release(); }

const TitleScreenSetup& CDIBTitleScreen::Setup() const { return Services().setups->title; }

bool CDIBTitleScreen::SetupStatic(TitleScreenSetup& setup, CFileJoin* scenarios)
{
    AddExecLog("CDIBTitleScreen::SetupStatic");
    CSnrBuffer file(scenarios);
    // Without the file the setup keeps the values it came with, and that counts as success.
    if (!file.Read(kSetupFileTitle)) return true;
    const int32_t g = SETUP_GROUP_TITLE;
    // The signature has one letter for each output pointer, S for a text and N for a number, so
    // the two must be changed together. The results are dropped by the callers below: a record
    // that cannot be read does not stop the rest.
    const auto single = [&file, g](int32_t key, const char* signature, auto*... out) {
        return ReadSetupRecord(file, g, key, signature, out...);
    };
    single(0, "SSSSSS", setup.picture[0], setup.rule[0], setup.picture[1], setup.rule[1], setup.picture[2],
           setup.rule[2]);
    single(1, "S", setup.parts);
    single(2, "S", setup.hitMap);
    single(3, "S", setup.music);
    single(4, "S", setup.movie);
    // Each kind of button record has its own block of ten keys, with b added: button 2 takes its
    // hit number from key 12, its position from 22, its cells from 32 and its jump rows from 42.
    for (int b = 0; b < TitleScreenSetup::kSetupButtons; ++b) {
        TitleScreenSetup::Button& bs = setup.button[b];
        single(10 + b, "N", &bs.hitNo);
        single(20 + b, "NN", &bs.x, &bs.y);
        single(30 + b, "NNNNN", &bs.cells[0], &bs.cells[1], &bs.cells[2], &bs.cells[3], &bs.cells[4]);
    }
    single(50, "NNNNN", &setup.nameX, &setup.nameY, &setup.nameExtraW, &setup.nameExtraH, &setup.nameZoomMs);
    single(60, "NN", &setup.openingOutMs, &setup.openingInMs);
    single(61, "NN", &setup.startOutMs, &setup.startInMs);
    single(62, "N", &setup.loadFadeMs);
    single(63, "N", &setup.optionFadeMs);
    single(65, "NNN", &setup.endAskMs, &setup.endOutMs, &setup.endBackMs);
    single(66, "N", &setup.menuLimitMs);
    // Jump rows of the five menu buttons, in whatever order their records come; rows outside the
    // table are ignored.
    for (int b = 0; b < TitleScreenSetup::kSetupButtons; ++b) ReadSetupJumpRows(file, g, 40 + b, setup.button[b].jump);
    return true;
}

bool CDIBTitleScreen::Initialize(const TitleScreenParam* param)
{
    AddExecLog("CDIBTitleScreen::Initialize");
    ScreenServices& services = Services();
    if (!CDIBBaseScreen::Initialize()) {
        services.errors->ErrorETC("CDIBTitleScreen", "CDIBBaseScreen::Initialize()");
        return false;
    }
    // No parameter block means the full start with the opening.
    const bool skipOpening = param && param->skipOpening;
    const TitleScreenSetup& setup = Setup();

    // The pictures come before the buttons, so that a missing parts sheet is told once rather than
    // by every button made from it.
    for (int i = 0; i < 3; ++i) {
        mImages[i] = CSpriteRef::Read(services.images, setup.picture[i]);
        if (!mImages[i]) {
            services.errors->ErrorRead("CDIBTitleScreen", setup.picture[i]);
            return false;
        }
    }
    mParts = CSpriteRef::Read(services.images, setup.parts);
    if (!mParts) {
        services.errors->ErrorRead("CDIBTitleScreen", setup.parts);
        return false;
    }

    // A button the sheet has no cells for has shown its read error; the menu goes on without it.
    for (int b = 0; b < TitleScreenSetup::kButtons; ++b) {
        const TitleScreenSetup::Button& bs = setup.button[b];
        // Starts from the shared button template, so only what differs for the title's buttons is
        // set below.
        DIBCTRLINFO info = gButtonCtrlInfo;
        std::strcpy(info.parts, setup.parts);
        std::strcpy(info.hitMap, setup.hitMap);
        // MoveMenu finds the buttons again by this id, so the order of setup.button must agree
        // with the constants from kStartId to kSurveyPageId.
        info.id = b;
        info.hitNo = bs.hitNo;
        info.x = bs.x;
        info.y = bs.y;
        std::memcpy(info.button.cells, bs.cells, sizeof bs.cells);
        info.button.blend = 0;
        std::memcpy(info.jumpTbl, bs.jump, sizeof bs.jump);
        info.jumpRows = DIBCTRLINFO::kJumpRowMax;
        MakeControl(DIBCTRL_BUTTON, &info);
    }

    mpOverlap.reset(new (std::nothrow) CDIBOverlap(services.images, services.errors));
    if (!mpOverlap) {
        services.errors->ErrorETC("CDIBTitleScreen", "mpOverlap");
        return false;
    }

    mNameMotion = SPRTMOTION{};
    // UpdateNameVB does nothing unless the motion is marked as moving. With the rest cleared, kind
    // 0 makes its first call place the name at rest, so mNameQuad is valid before anything draws
    // with it.
    mNameMotion.moving = 1;
    mMenuTime = 0;
    // With the opening skipped, the title begins in the menu on the last picture and is visible
    // from the first frame. Otherwise mShown stays 0, which keeps Draw and CopyImage idle until
    // MoveOP has handed over to the movie.
    if (skipOpening) {
        mShown = 1;
        mNameMotion.user = 1;
        mFirstRun = 0;
        mBaseIndex = 2;
        mProcess = kMenu;
    } else {
        mShown = 0;
        mNameMotion.user = 0;
        mFirstRun = 1;
        mBaseIndex = 0;
        mProcess = kOpening;
    }
    // The order matters: the quad is needed by UpdateBaseImage when it draws the name, and the
    // back image it fills is what the draw image is built on.
    UpdateNameVB();
    UpdateBaseImage();
    CopyImage(mpDrawImage.get());
    mStep = 0;
    services.backBuffer->AddAll();
    services.clock->ResetLossTime();
    return true;
}

void CDIBTitleScreen::Release()
{
    AddExecLog("CDIBTitleScreen::Release");
    CDIBBaseScreen::Release();
    for (CSpriteRef& image : mImages) image.Reset();
    mParts.Reset();
    mpOverlap.reset();
}

std::unique_ptr<CDIBBaseScreen> CDIBTitleScreen::Make(ScreenServices& services, CBaseGame* parent,
                                                      const ScreenParam& param)
{
    AddExecLog("CDIBTitleScreen::Make");
    const TitleScreenParam* start = std::get_if<TitleScreenParam>(&param);
    // An empty block is accepted and leads to the opening; a block meant for another kind of
    // screen gives null without an error box.
    if (!start && !std::holds_alternative<std::monostate>(param)) return nullptr;
    std::unique_ptr<CDIBTitleScreen> screen(new (std::nothrow) CDIBTitleScreen(services, parent));
    if (!screen) {
        services.errors->ErrorMemory("CDIBTitleScreen", "CDIBTitleScreen");
        return nullptr;
    }
    if (!screen->Initialize(start)) return nullptr;
    return screen;
}

// Describes a fresh start of a scenario file, not a load from a slot, and passes the title music
// on by name. Names too long for their fields are cut by CopyText.
SnrScreenParam CDIBTitleScreen::MakeStartParam(const TitleScreenSetup& setup, const char* file)
{
    AddExecLog("CDIBTitleScreen::MakeStartParam");
    SnrScreenParam start;
    start.loadFlag = 0;
    start.slot = 0;
    CopyText(start.file, sizeof start.file, file);
    CopyText(start.bgm, sizeof start.bgm, setup.music);
    return start;
}

std::string CDIBTitleScreen::TopPageAddress()
{
    AddExecLog("CDIBTitleScreen::TopPageAddress");
    return std::string(PELORUS_SUPPORT_SERVER) + "top.html";
}

std::string CDIBTitleScreen::SurveyPageAddress()
{
    AddExecLog("CDIBTitleScreen::SurveyPageAddress");
    return std::string(PELORUS_SUPPORT_SERVER) +
           "cgi-bin/support_survey.cgi?$errorflag=0&$titleno=" + PELORUS_TITLE_NUMBER;
}

// Rebuilds only the back image, from the picture of mBaseIndex and the name when it is visible.
// The draw image stays as it was, so callers that need it follow with CopyImage.
void CDIBTitleScreen::UpdateBaseImage()
{
    AddExecLog("CDIBTitleScreen::UpdateBaseImage");
    if (!mpBackImage) return;
    const CSpriteRef& base = mImages[std::clamp(mBaseIndex, 0, 2)];
    if (base) base->Copy(mpBackImage.get(), 0, 0, 0, 0, kWidth, kHeight);
    if (IsNameVisible()) DrawName(mpBackImage.get());
}

void CDIBTitleScreen::UpdateNameVB()
{
    AddExecLog("CDIBTitleScreen::UpdateNameVB");
    // When the name is not moving, the quad of the last move stays valid and goes on being drawn.
    if (!mNameMotion.moving || !mParts) return;
    const TitleScreenSetup& setup = Setup();
    const int32_t duration = mNameMotion.endTime;
    if (mNameMotion.kind == 0 || duration <= 0) {
        mParts->SetVertex(&mNameQuad, 0, setup.nameX, setup.nameY, 0xFFFFFFFFu);
    } else {
        // The name shrinks from its enlarged size to its cell size while it turns opaque, and the
        // offset is half the extra size so the centre stays put. With nameX 200, a cell 400 wide,
        // nameExtraW 100 and 500 of 1000 ms gone, x is 200 - 50 + 25 = 175 and w is 400 + 100 - 50
        // = 450: the centre is at 400, as it is at the end with x 200 and w 400.
        const int64_t elapsed = mNameMotion.nowTime;
        const int64_t e = setup.nameExtraW, h = setup.nameExtraH;
        const int64_t e2 = e / 2, h2 = h / 2;
        const SprtInfo* cell = mParts->GetSprtInfo(0);
        const int64_t cw = cell ? cell->w : 0, ch = cell ? cell->h : 0;
        const int32_t x = Clamp32(setup.nameX - e2 + MulDiv(e2, elapsed, duration));
        const int32_t y = Clamp32(setup.nameY - h2 + MulDiv(h2, elapsed, duration));
        const int32_t w = Clamp32(cw + e - MulDiv(e, elapsed, duration));
        const int32_t ht = Clamp32(ch + h - MulDiv(h, elapsed, duration));
        // Runs from 0 to 255 as long as elapsed does not pass duration; beyond that the mask would
        // wrap it, 256 becoming 0.
        const uint32_t alpha = static_cast<uint32_t>(MulDiv(255, elapsed, duration)) & 0xFFu;
        mParts->SetStretchVertex(&mNameQuad, 0, x, y, w, ht, (alpha << 24) | 0xFFFFFFu);
    }
    if (IsNameVisible()) Services().backBuffer->AddQuad(&mNameQuad);
}

void CDIBTitleScreen::DrawName(CDIBImage* target)
{
    AddExecLog("CDIBTitleScreen::DrawName");
    // Draws with the quad UpdateNameVB computed last, so that has to run after each step of the
    // motion.
    if (mParts && target) mParts->StretchBltBlend(target, &mNameQuad, false);
}

bool CDIBTitleScreen::SkipHeld() const
{
    AddExecLog("CDIBTitleScreen::SkipHeld");
    const ScreenServices& services = Services();
    // With the option for no effects set this is true in every frame, so the logo phase is cut
    // short without any key.
    return services.input->CheckKeyTbl(kSkipTable) || (services.options && services.options->GetNoneEffect());
}

void CDIBTitleScreen::StartLogoOverlap(CDIBImage* from, CDIBImage* to, const char* rule)
{
    AddExecLog("CDIBTitleScreen::StartLogoOverlap");
    // A rule picture gives a transition shaped by that rule; an empty name falls back to a plain
    // fade of the same length.
    if (rule[0] != '\0') {
        mpOverlap->InitAlpha(from, to, kLogoMs, 0, rule, 255);
    } else {
        mpOverlap->InitFade(from, to, kLogoMs);
    }
}

void CDIBTitleScreen::ForcedClose()
{
    AddExecLog("CDIBTitleScreen::ForcedClose");
    // This only posts the request and returns, so callers have to leave by themselves and must not
    // go on with the screen they failed to get.
    if (Services().close) Services().close->PostQuit();
}

void CDIBTitleScreen::Move()
{
    AddExecLog("CDIBTitleScreen::Move");
    CDIBBaseScreen::Move();
    ScreenServices& services = Services();
    services.cursor->ChangeCursor(0);
    // One phase step runs per frame. A phase that sets mProcess takes effect in the next frame:
    // when MoveMenu asks for the opening, MoveOP runs one frame later.
    switch (mProcess) {
    case kOpening:
        MoveOP();
        break;
    case kLogo:
        MoveName();
        break;
    case kMenu:
        MoveMenu();
        break;
    default:
        break;
    }
    // A button may have ended the title (Start, a confirmed End): the screen stack deletes it only
    // once its change has run, so what follows still has the title to work on.
    const int32_t tick = services.clock->GetFrameTick();
    // Comes after the phase step, so an overlap that MoveName started in this frame already
    // advances by this tick.
    if (mpOverlap) mpOverlap->Move(tick);
    // The motion is advanced before the quad is computed, so the quad fits the new time.
    MoveSprtMotion(&mNameMotion);
    UpdateNameVB();
    // The name is blended over the picture in Draw, so the back buffer's copy of the draw image
    // must lie under it in every frame it is drawn: otherwise it would be blended again over the
    // last frame's name wherever nothing else changed.
    if (mShown && IsNameVisible() && mBaseIndex == 2 && !(mpOverlap && mpOverlap->IsActive())) {
        services.backBuffer->AddQuad(&mNameQuad);
    }
}

void CDIBTitleScreen::MoveOP()
{
    AddExecLog("CDIBTitleScreen::MoveOP");
    ScreenServices& services = Services();
    const TitleScreenSetup& setup = Setup();
    // The title music is made the player's track and stopped, so the opening starts in silence
    // and its return brings the music in.
    if (services.music) {
        services.music->Read(setup.music);
        services.music->Play(0, true);
        services.music->Stop(0);
    }
    MovieScreenParam movie;
    CopyText(movie.file, sizeof movie.file, setup.movie);
    movie.imageMode = 0;
    movie.skippable = 1;
    CopyText(movie.nextMusic, sizeof movie.nextMusic, setup.music);
    std::unique_ptr<CDIBBaseScreen> next;
    // The title is the movie's parent and stays on the stack beneath it, so its state set further
    // down is what the movie returns to.
    if (services.factory) next = services.factory->Create(ScreenKind::Movie, services, this, movie);
    if (!next) {
        ForcedClose();
        return;
    }
    // Only the first opening uses the 1 ms change; after the menu's time limit the setup's times
    // apply.
    const int32_t outMs = mFirstRun ? kFirstOpeningMs : setup.openingOutMs;
    const int32_t inMs = mFirstRun ? kFirstOpeningMs : setup.openingInMs;
    const OverlapParam out = Fade(outMs), in = Fade(inMs);
    const FlowBGMParam music = FadeOutMusic(0, outMs);
    services.flow->ChangeScreen(&out, &in, &music, std::move(next), true);

    // From here on the title may draw itself.
    mShown = 1;
    mNameMotion.user = 0;
    UpdateBaseImage();
    CopyImage(mpDrawImage.get());
    // The logo phase begins from picture 0, so both images are rebuilt with it even when the
    // opening was started from the menu, where the base was 2.
    mBaseIndex = 0;
    UpdateBaseImage();
    CopyImage(mpDrawImage.get());
    mFirstRun = 0;
    // mStep is 0 at this point, set by Initialize or at the end of the last logo phase, so
    // MoveName starts with its first step.
    mProcess = kLogo;
}

// Steps 0 and 1 cover the change from picture 0 to 1, step 2 the change to the finished menu
// picture, and steps 10 and 11 the zoom of the name. Each step waits for its transition to end
// before it sets the next one going.
void CDIBTitleScreen::MoveName()
{
    AddExecLog("CDIBTitleScreen::MoveName");
    const TitleScreenSetup& setup = Setup();
    switch (mStep) {
    case 0:
        // Keeps the buttons from taking input during the logo phase; step 11 turns them on again.
        SetAllCtrlInput(false);
        // Draw shows the overlap while it is active and the base picture afterwards, so the base
        // is already set to the picture the transition ends on.
        mBaseIndex = 1;
        StartLogoOverlap(mImages[0].Get(), mImages[1].Get(), setup.rule[1]);
        mStep = 1;
        break;
    case 1:
        if (mpOverlap->IsActive()) {
            if (SkipHeld()) mpOverlap->SetSkip(true);
        } else {
            // The base index has to change first: with 2, CopyImage takes the base class's way for
            // the menu. The second transition runs toward this draw image, so it must be complete
            // before the overlap starts.
            mBaseIndex = 2;
            UpdateBaseImage();
            CopyImage(mpDrawImage.get());
            StartLogoOverlap(mImages[1].Get(), mpDrawImage.get(), setup.rule[2]);
            mStep = 2;
        }
        // A transition changes the whole screen, so all of it is marked for each frame.
        Services().backBuffer->AddAll();
        break;
    case 2:
        if (!mpOverlap->IsActive()) {
            mStep = 10;
        } else if (SkipHeld()) {
            mpOverlap->SetSkip(true);
        }
        Services().backBuffer->AddAll();
        break;
    // The name comes in only now, over a menu picture that no longer changes, so it can be zoomed
    // and blended by itself.
    case 10:
        mNameMotion.user = 1;
        SetSprtMotion(&mNameMotion, 1, setup.nameZoomMs, false);
        mStep = 11;
        break;
    case 11:
        if (SkipHeld()) mNameMotion.skip = 1;
        // Move advances the motion after this check, so the end is noticed in the frame after the
        // one that reached it. mStep goes back to 0 for the next round through the opening.
        if (mNameMotion.nowTime >= mNameMotion.endTime) {
            SetAllCtrlInput(true);
            mStep = 0;
            mProcess = kMenu;
        }
        break;
    default:
        break;
    }
}

void CDIBTitleScreen::MoveMenu()
{
    AddExecLog("CDIBTitleScreen::MoveMenu");
    const TitleScreenSetup& setup = Setup();
    // The limit itself is still allowed: with 60000 ms and 16 ms ticks the count is exactly 60000
    // after 3750 calls, and the 3752nd call leaves the menu. This return comes before the buttons
    // are looked at, so a click in that frame is not acted on.
    if (mMenuTime > setup.menuLimitMs) {
        mMenuTime = 0;
        mProcess = kOpening;
        return;
    }
    // The sum is made in 64 bits and held at the int32 limit, so the count cannot wrap to a
    // negative value. Clicks handled below do not restart it.
    mMenuTime = Clamp32(int64_t{mMenuTime} + Services().clock->GetFrameTick());

    // At most one click is acted on per frame, the lowest id first. A button that could not be
    // made is passed over.
    for (int32_t id = kStartId; id <= kSurveyPageId; ++id) {
        CDIBBaseCtrl* ctrl = GetCtrl(id);
        if (!ctrl || !ctrl->IsClicked()) continue;
        // May be null, in which case the two page buttons do nothing. Opening a page leaves the
        // title and its phase as they are.
        platform::WebBrowser* browser = platform::Get().browser.get();
        switch (id) {
        case kStartId:
            OnStartBtn();
            break;
        case kLoadId:
            OnLoadBtn();
            break;
        case kOptionId:
            OnOptionBtn();
            break;
        case kOmakeId:
            OnOmakeBtn();
            break;
        case kEndId:
            OnEndBtn();
            break;
        case kTopPageId:
            if (browser) browser->Open(TopPageAddress());
            break;
        case kSurveyPageId:
            if (browser) browser->Open(SurveyPageAddress());
            break;
        default:
            break;
        }
        return;
    }
}

void CDIBTitleScreen::OnStartBtn()
{
    AddExecLog("CDIBTitleScreen::OnStartBtn");
    ScreenServices& services = Services();
    const TitleScreenSetup& setup = Setup();
    // Cleared before the scenario screen is made, so a new game does not begin with a replay
    // setting left from before.
    if (services.game) services.game->sceneReplay = 0;
    const SnrScreenParam start = MakeStartParam(setup, "START");
    // The title goes with the change, so it is no parent of the scenario screen.
    std::unique_ptr<CDIBBaseScreen> next;
    if (services.factory) next = services.factory->Create(ScreenKind::Scenario, services, nullptr, start);
    if (!next) {
        ForcedClose();
        return;
    }
    const OverlapParam out = Fade(setup.startOutMs), in = Fade(setup.startInMs);
    const FlowBGMParam music = FadeOutMusic(setup.startInMs, setup.startOutMs);
    // The last argument is false here, unlike in MoveOP and OpenOver, where the title is kept
    // beneath the new screen.
    services.flow->ChangeScreen(&out, &in, &music, std::move(next), false);
}

// Opens a screen on top of the title, with the title as its parent. One fade serves the change,
// and no music change is passed along.
void CDIBTitleScreen::OpenOver(ScreenKind kind, const ScreenParam& param, int32_t fadeMs)
{
    AddExecLog("CDIBTitleScreen::OpenOver");
    ScreenServices& services = Services();
    std::unique_ptr<CDIBBaseScreen> next;
    if (services.factory) next = services.factory->Create(kind, services, this, param);
    if (!next) {
        ForcedClose();
        return;
    }
    const OverlapParam fade = Fade(fadeMs);
    services.flow->ChangeScreen(&fade, nullptr, nullptr, std::move(next), true);
}

void CDIBTitleScreen::OnLoadBtn()
{
    AddExecLog("CDIBTitleScreen::OnLoadBtn");
    SaveLoadScreenParam load;
    load.save = 0;
    OpenOver(ScreenKind::SaveLoad, load, Setup().loadFadeMs);
}

void CDIBTitleScreen::OnOptionBtn()
{
    AddExecLog("CDIBTitleScreen::OnOptionBtn");
    OpenOver(ScreenKind::Option, ScreenParam{}, Setup().optionFadeMs);
}

// The extras screen is given the name of the title music, and shares the option screen's fade
// time.
void CDIBTitleScreen::OnOmakeBtn()
{
    AddExecLog("CDIBTitleScreen::OnOmakeBtn");
    OmakeScreenParam extras;
    CopyText(extras.music, sizeof extras.music, Setup().music);
    OpenOver(ScreenKind::Extras, extras, Setup().optionFadeMs);
}

void CDIBTitleScreen::OnEndBtn()
{
    AddExecLog("CDIBTitleScreen::OnEndBtn");
    ConfScreenParam question;
    question.mode = 0;
    // The answer comes back through Reaction, called on this object, so the title has to outlive
    // the question; OpenOver keeps it on the stack. The kind set below is the value Reaction tests
    // for.
    question.answer = this;
    question.kind = 0;
    OpenOver(ScreenKind::Confirmation, question, Setup().endAskMs);
}

int32_t CDIBTitleScreen::Reaction(int32_t kind, int32_t answer)
{
    AddExecLog("CDIBTitleScreen::Reaction");
    // Kind 0 is the question asked by OnEndBtn; answers to any other kind are ignored.
    if (kind != 0) return 0;
    ScreenServices& services = Services();
    const TitleScreenSetup& setup = Setup();
    if (answer) {
        const OverlapParam out = Fade(setup.endOutMs);
        const FlowBGMParam music = FadeOutMusic(0, setup.endOutMs);
        // The change deletes the stack and this screen with it: nothing of it is touched after.
        services.flow->ChangeScreen(&out, nullptr, &music, nullptr, false);
    } else {
        // A refusal goes back to the title with its own fade, and the menu carries on with the
        // time it had already counted.
        const OverlapParam back = Fade(setup.endBackMs);
        services.flow->ReturnScreen(&back, nullptr, nullptr, 1);
    }
    return 0;
}

void CDIBTitleScreen::Draw(CDIBImage* target)
{
    AddExecLog("CDIBTitleScreen::Draw");
    if (!mShown || !target) return;
    // A running transition draws the full picture by itself, so neither the buttons nor the name
    // are drawn over it.
    if (mpOverlap && mpOverlap->IsActive()) {
        mpOverlap->Draw(target);
        return;
    }
    // The two logo pictures are shown bare, without the buttons; only picture 2 goes on to the
    // base class's drawing.
    if (mBaseIndex == 0 || mBaseIndex == 1) {
        if (mImages[mBaseIndex]) mImages[mBaseIndex]->Copy(target, 0, 0, 0, 0, kWidth, kHeight);
        return;
    }
    CDIBBaseScreen::Draw(target);
    if (IsNameVisible()) DrawName(target);
}

// Unlike Draw, this takes pictures 0 and 1 from the back image, so UpdateBaseImage has to run
// first after mBaseIndex changes. A running transition is not part of the copy.
void CDIBTitleScreen::CopyImage(CDIBImage* target)
{
    AddExecLog("CDIBTitleScreen::CopyImage");
    if (!mShown || !target) return;
    if (mBaseIndex == 2) {
        CDIBBaseScreen::CopyImage(target);
    } else if (mpBackImage) {
        mpBackImage->Copy(target, 0, 0, 0, 0, kWidth, kHeight);
    }
    if (IsNameVisible()) DrawName(target);
}

void CDIBTitleScreen::GetCallEffectParam(OverlapParam* param)
{
    AddExecLog("CDIBTitleScreen::GetCallEffectParam");
    // Rule 0 belongs to the arrival at the first picture; MoveName uses rules 1 and 2 for the
    // changes to the second and third.
    const char* rule = Setup().rule[0];
    if (rule[0] == '\0') {
        CDIBBaseScreen::GetCallEffectParam(param);
        return;
    }
    *param = OverlapParam();
    param->type = kOverlapAlpha;
    param->alpha.duration = kLogoMs;
    param->alpha.mode = 0;
    CopyText(param->alpha.rule, sizeof param->alpha.rule, rule);
    param->alpha.vague = 0;
}

// Drops what a game in progress has left behind: its image slots, its sound effects and the voice.
// The voice is stopped even when there is no game state.
void CDIBTitleScreen::OnChangeScreen1st()
{
    AddExecLog("CDIBTitleScreen::OnChangeScreen1st");
    ScreenServices& services = Services();
    CSaveData* game = services.game;
    if (game) {
        for (CImageRef& slot : game->imageSlot) slot.Reset();
        for (int32_t& handle : game->seHandle) {
            // Only positive handles stand for a sound. Each is stopped before it is freed, and set
            // to 0 afterwards so that a second pass does not free it again; without an effect
            // player it is still cleared.
            if (handle > 0 && services.effects) {
                services.effects->Stop(handle, 0);
                services.effects->Free(handle);
            }
            if (handle > 0) handle = 0;
        }
    }
    if (services.voice) services.voice->Stop(0);
}
