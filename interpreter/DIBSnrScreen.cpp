/*
 * Runs one scenario on top of the base interpreter: each frame it passes the message window's skip
 * state down, lets the interpreter run its commands, then moves the window, and drawing follows
 * the same base-then-window order. A start block either names a file, read during Initialize, or a
 * slot, which is only noted there and resumed in OnChangeScreen1st. Snapshots are one block of
 * three records in fixed order, compositor, reader and tail; Save builds it in the game state's
 * work buffer, and CheckWork and Load walk it in that same order. Commands that leave the screen
 * build the next one through the factory and give it to the flow, and close the game if either is
 * absent.
 */
#include "interpreter/DIBSnrScreen.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "base/DataSources.h"
#include "base/DebugPlugin.h"
#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/File.h"
#include "base/FrameClock.h"
#include "base/LittleEndian.h"
#include "graphics/Overlap.h"
#include "scenario/DIBSnrVVram.h"
#include "scenario/SaveData.h"
#include "scenario/SaveSlotFile.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrKeyStream.h"
#include "screens/CursorSelect.h"
#include "screens/DIBMesWnd.h"
#include "screens/GameClose.h"
#include "screens/GameOptions.h"
#include "screens/MesWndSetup.h"
#include "screens/MusicPlayer.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"

namespace {

// "セーブデータの読み込みに失敗しました。"
constexpr char kSaveReadFailed[] =
    "\x83\x5A\x81\x5B\x83\x75\x83\x66\x81\x5B\x83\x5E\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94\x73"
    "\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";

// The mouse cursors of the scenario screen.
constexpr int kCursorNormal = 0;
constexpr int kCursorHidden = 1;  // the player has hidden the message window
constexpr int kCursorWait = 2;    // the window waits for a click

constexpr int32_t kEndFadeMs = 1000;
constexpr int32_t kSelectFadeMs = 300;
constexpr int32_t kMovieInMs = 1000;
// Used for the second of the two fades given with the movie change, so the pair is deliberately
// uneven: 1000 ms for the first and 100 ms for the second.
constexpr int32_t kMovieOutMs = 100;

// Sets only the type and the duration; whatever else OverlapParam holds keeps its initial value.
OverlapParam Fade(int32_t ms)
{
    OverlapParam p;
    p.type = kOverlapFade;
    p.timed.duration = ms;
    return p;
}

FlowBGMParam Music(const char* name, uint32_t flags, uint32_t fadeIn, uint32_t fadeOut)
{
    FlowBGMParam m;
    // Copies at most one byte less than the array, so the last byte is never written here and
    // keeps the value FlowBGMParam gave it. A null name leaves the whole field untouched, which is
    // how callers ask for a fade without a new track.
    if (name) std::strncpy(m.name, name, sizeof m.name - 1);
    m.flags = flags;
    m.wait = 0;
    m.fadeIn = fadeIn;
    m.fadeOut = fadeOut;
    return m;
}

// What the compositor's own parts need, from the screen services (the debugger plug-in only when
// told, so that a scratch compositor reports nothing).
VVramServices MakeVVramServices(ScreenServices& services, bool plugin)
{
    AddExecLog("MakeVVramServices");
    VVramServices out;
    out.images = services.images;
    out.clock = services.clock;
    out.errors = services.errors;
    out.input = services.input;
    out.backBuffer = services.backBuffer;
    out.plugin = plugin ? services.debug : nullptr;
    const IGameOptions* options = services.options;
    // The lambda keeps a copy of the options pointer, not of the setting, so a change of the
    // option takes effect at the next call. The options object must outlive every compositor given
    // this function. Without options the answer is false.
    out.noneEffect = [options] { return options && options->GetNoneEffect(); };
    return out;
}

}  // namespace

CDIBSnrScreen::CDIBSnrScreen(ScreenServices& services, CBaseGame* parent) : CDIBSnrBaseScreen(services, parent) {}

// The call is qualified because virtual dispatch no longer reaches further derived classes here.
// It runs before the members are destroyed, so the base part is released while the window still
// exists.
CDIBSnrScreen::~CDIBSnrScreen() { CDIBSnrScreen::Release(); }

std::unique_ptr<CDIBBaseScreen> CDIBSnrScreen::Make(ScreenServices& services, CBaseGame* parent,
                                                    const ScreenParam& param)
{
    AddExecLog("CDIBSnrScreen::Make");
    const SnrScreenParam* start = std::get_if<SnrScreenParam>(&param);
    // The variant may hold the start block of another kind of screen; get_if then gives null and
    // no screen is made.
    if (!start) return nullptr;
    auto screen = std::make_unique<CDIBSnrScreen>(services, parent);
    // A screen that fails to initialize is destroyed on this return, so callers see either a ready
    // screen or null.
    if (!screen->Initialize(start)) return nullptr;
    return screen;
}

bool CDIBSnrScreen::Initialize(const SnrScreenParam* param)
{
    AddExecLog("CDIBSnrScreen::Initialize");
    ScreenServices& services = Services();
    mLoadFailed = false;
    if (!CDIBSnrBaseScreen::Initialize(param)) {
        services.errors->ErrorETC("CDIBSnrScreen", "CDIBSnrBaseScreen::Initialize()");
        return false;
    }
    // The base part is set up first and the window second. The window receives this screen twice,
    // so it keeps pointing back at its owner and must not outlive it. The non-throwing new turns a
    // lack of memory into the null tested below.
    mpMesWnd.reset(new (std::nothrow) CDIBMesWnd(services, this, this));
    if (!mpMesWnd || !mpMesWnd->Initialize()) {
        services.errors->ErrorETC("CDIBSnrScreen", "mpMesWnd");
        mpMesWnd.reset();
        return false;
    }
    mpMesWnd->Close(false);
    mpMesWnd->SetInputEnabled(true);

    // Nothing is loaded from the slot yet: a failure then shows up in OnChangeScreen1st, and
    // Initialize still returns true.
    if (mParam.loadFlag == 1) {
        mLoadSlot = mParam.slot;
    } else {
        if (!StartFile(mParam.file)) {
            services.errors->ErrorRead("CDIBSnrBaseScreen", mParam.file);
            return false;
        }
        // -1 means no slot to resume. It has to be set here because the member starts as 0, which
        // is a real slot, and OnChangeScreen1st would load it over the file just started.
        mLoadSlot = -1;
    }
    if (services.clock) services.clock->ResetLossTime();
    return true;
}

void CDIBSnrScreen::Release()
{
    AddExecLog("CDIBSnrScreen::Release");
    // The base part goes first, then the window. Resetting an empty pointer does nothing, so the
    // destructor may call this again after an explicit Release; Move, Draw and CopyImage all test
    // the pointer for this state.
    CDIBSnrBaseScreen::Release();
    mpMesWnd.reset();
}

void CDIBSnrScreen::OnChangeScreen1st()
{
    AddExecLog("CDIBSnrScreen::OnChangeScreen1st");
    if (mLoadSlot == -1) return;
    ScreenServices& services = Services();
    CSaveData* game = services.game;
    // LoadGame runs CheckWork before it changes anything; the Load that follows cannot then fail
    // but for a scenario file that changed in between.
    const bool loaded = game && game->LoadGame(mLoadSlot) && Load(game->mpSaveWork.get(), game->saveWorkSize);
    // The slot is used up whether or not the load worked, so a second call of this method does not
    // load the game again over a scenario in progress.
    mLoadSlot = -1;
    if (!loaded) {
        // Nothing to run: the first Move goes back to the title.
        mLoadFailed = true;
        return;
    }
    // After a successful resume the plug-in is brought up to date in one go: every entry of the
    // value list by index, then the name of the scenario file now in the reader.
    if (services.debug && services.debug->IsLoaded()) {
        for (int32_t i = 0; i < CSaveData::kValCount; ++i) services.debug->OnUpdateValue(i, game->valList[i]);
        services.debug->OnSnrFileChange(mpBuffer->GetName());
    }
}

void CDIBSnrScreen::OnChangeScreen2nd() { AddExecLog("CDIBSnrScreen::OnChangeScreen2nd"); }

void CDIBSnrScreen::Move()
{
    AddExecLog("CDIBSnrScreen::Move");
    ScreenServices& services = Services();
    if (mLoadFailed) {
        // Shown once; the screen is on its way out.
        if (!mHalted) {
            // Set before the box is shown, so a Move that arrives while the box is open returns at
            // once and cannot show a second one or start a second change to the title.
            mHalted = true;
            services.errors->ShowError(kSaveReadFailed);
            ChangeToTitle();
        }
        return;
    }
    if (!mpMesWnd) return;
    if (services.cursor) {
        int cursor = kCursorNormal;
        // The hidden state wins: a window that is both hidden and waiting for a click gets the
        // hidden cursor.
        if (!mpMesWnd->IsShown()) {
            cursor = kCursorHidden;
        } else if (mpMesWnd->IsWaitIcon()) {
            cursor = kCursorWait;
        }
        services.cursor->ChangeCursor(cursor);
    }
    // Must come before the base Move, so that the commands run in this frame see the skip state of
    // this frame. The window moves last and so works on what those commands have just set.
    SetSkipFlag(mpMesWnd->IsMesSkip());
    CDIBSnrBaseScreen::Move();
    mpMesWnd->Move();
}

void CDIBSnrScreen::Draw(CDIBImage* target)
{
    AddExecLog("CDIBSnrScreen::Draw");
    CDIBSnrBaseScreen::Draw(target);
    // Drawn after the scenario picture so that the window lies on top of it.
    if (mpMesWnd) mpMesWnd->Draw(target);
}

void CDIBSnrScreen::CopyImage(CDIBImage* target)
{
    AddExecLog("CDIBSnrScreen::CopyImage");
    CDIBSnrBaseScreen::CopyImage(target);
    if (mpMesWnd) mpMesWnd->Blt(target);
}

void CDIBSnrScreen::ForcedClose()
{
    AddExecLog("CDIBSnrScreen::ForcedClose");
    // Only posts the request and returns; the calling code goes on running, so callers must return
    // or hold the command themselves.
    if (IGameClose* close = Services().close) close->PostQuit();
}

void CDIBSnrScreen::ChangeToTitle()
{
    AddExecLog("CDIBSnrScreen::ChangeToTitle");
    ScreenServices& services = Services();
    TitleScreenParam start;
    start.skipOpening = 1;
    std::unique_ptr<CDIBBaseScreen> title;
    // The title gets no parent, and the flow is later told false where the movie and selection
    // screens pass true with this screen as parent: the title replaces this screen, while those
    // two come back to it.
    if (services.factory) title = services.factory->Create(ScreenKind::Title, services, nullptr, start);
    if (!title || !services.flow) {
        ForcedClose();
        return;
    }
    const OverlapParam out = Fade(kEndFadeMs);
    const OverlapParam in = Fade(kEndFadeMs);
    const FlowBGMParam music = Music(mParam.bgm, FlowBGMParam::kPlay | FlowBGMParam::kFadeOut, kEndFadeMs, kEndFadeMs);
    services.flow->ChangeScreen(&out, &in, &music, std::move(title), false);
}

// ---- The save work block ----

void CDIBSnrScreen::WriteTail(const SnrScreenSaveTail& tail, uint8_t* out)
{
    AddExecLog("CDIBSnrScreen::WriteTail");
    // The order of these calls is the record's layout and must match ReadTail line for line.
    // Writing field by field keeps struct padding out: thirteen 32-bit values and four single
    // bytes make 56 bytes. The caller must provide kSize bytes at out.
    CLittleEndianWriter w(out, SnrScreenSaveTail::kSize);
    w.I32(tail.loadPoint);
    w.U32(tail.timerTarget);
    w.U32(tail.timerElapsed);
    w.U8(tail.kinsoku);
    w.U8(tail.down);
    w.I32(tail.left);
    w.I32(tail.top);
    w.I32(tail.right);
    w.I32(tail.bottom);
    w.I32(tail.lineSpace);
    w.I32(tail.pitch);
    w.I32(tail.face);
    w.I32(tail.size);
    w.U32(tail.colour);
    w.U32(tail.shadowColour);
    w.U8(tail.bold);
    w.U8(tail.shadow);
}

void CDIBSnrScreen::ReadTail(const uint8_t* in, SnrScreenSaveTail& tail)
{
    AddExecLog("CDIBSnrScreen::ReadTail");
    // Only decodes, in WriteTail's order, and judges nothing. Values from a slot file must go
    // through CheckTail before they are used.
    CLittleEndianReader r(in, SnrScreenSaveTail::kSize);
    tail.loadPoint = r.I32();
    tail.timerTarget = r.U32();
    tail.timerElapsed = r.U32();
    tail.kinsoku = r.U8();
    tail.down = r.U8();
    tail.left = r.I32();
    tail.top = r.I32();
    tail.right = r.I32();
    tail.bottom = r.I32();
    tail.lineSpace = r.I32();
    tail.pitch = r.I32();
    tail.face = r.I32();
    tail.size = r.I32();
    tail.colour = r.U32();
    tail.shadowColour = r.U32();
    tail.bold = r.U8();
    tail.shadow = r.U8();
}

bool CDIBSnrScreen::CheckTail(const SnrScreenSaveTail& tail, const MesWndSetup& setup)
{
    AddExecLog("CDIBSnrScreen::CheckTail");
    // These bytes are used as switches, so any value but 0 and 1 marks a damaged record.
    const auto flag = [](uint8_t v) { return v <= 1; };
    if (!flag(tail.kinsoku) || !flag(tail.down) || !flag(tail.bold) || !flag(tail.shadow)) return false;
    // The text images are made from the setup's area: a saved area must lie inside it.
    const int64_t width = static_cast<int64_t>(setup.area[2]) - setup.area[0] + 1;
    // Widened to 64 bits before subtracting so that extreme coordinates cannot overflow, and one
    // is added because the right and bottom edges belong to the area. With an area of 10, 20, 609,
    // 119 the width is 600 and the height 100: a pitch of -600 passes, 601 is refused.
    const int64_t height = static_cast<int64_t>(setup.area[3]) - setup.area[1] + 1;
    // Equal edges are accepted, since with inclusive edges they describe an area one pixel wide or
    // high.
    if (tail.left < setup.area[0] || tail.top < setup.area[1] || tail.right > setup.area[2] ||
        tail.bottom > setup.area[3] || tail.left > tail.right || tail.top > tail.bottom) {
        return false;
    }
    if (tail.pitch < -width || tail.pitch > width || tail.lineSpace < -height || tail.lineSpace > height) return false;
    // For the load point only the sign is tested here; whether the scenario has such a point is
    // settled by the jump at the end of CheckWork.
    return tail.size >= kMinFontSize && tail.size <= kMaxFontSize && tail.loadPoint >= 0;
}

bool CDIBSnrScreen::CheckWork(ScreenServices& services, const uint8_t* work, size_t size)
{
    AddExecLog("CDIBSnrScreen::CheckWork");
    if (!work || !services.setups) return false;
    // The compositor's record, read into a scratch compositor (which reads its images again).
    CDIBSnrVVram vvram(MakeVVramServices(services, false));
    if (!vvram.Initialize()) return false;
    CLittleEndianReader in(work, size);
    // A false result and a reader that ran past its data both refuse the block. The position
    // reached afterwards is where the second record begins.
    if (!vvram.Load(in) || in.Failed()) return false;
    const size_t used = in.Position();
    // The reader's record, which reads its scenario file again.
    CFileJoin* source = services.sources ? services.sources->GetFileJoin(DS_PXS) : nullptr;
    CSnrBuffer buffer(source);
    if (!buffer.Initialize()) return false;
    // Returns the address just behind its own record, or null on failure. For a block of 1000
    // bytes with 600 for the compositor and 300 for the reader, rest becomes 100, and the block
    // passes only if that is exactly the tail's size; spare bytes are refused as well as missing
    // ones.
    const uint8_t* end = buffer.Load(work + used, size - used);
    if (!end) return false;
    const size_t rest = static_cast<size_t>(work + size - end);
    // The tail ends the block.
    if (rest != SnrScreenSaveTail::kSize) return false;
    SnrScreenSaveTail tail;
    ReadTail(end, tail);
    if (!CheckTail(tail, services.setups->mesWnd)) return false;
    // Tried on the scratch reader, so a load point that the named file does not contain is found
    // before the running scenario is touched.
    return buffer.JumpToLoadPoint(0, tail.loadPoint);
}

bool CDIBSnrScreen::Save(int32_t loadPoint)
{
    AddExecLog("CDIBSnrScreen::Save");
    CSaveData* game = Services().game;
    if (!game || !game->mpSaveWork || !mpVVram || !mpBuffer || !mpMesWnd) return false;
    // Written into a scratch block first, so that a block that does not fit leaves the old one.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[CSaveData::kSaveWorkSize]);
    if (!block) return false;
    CLittleEndianWriter out(block.get(), CSaveData::kSaveWorkSize);
    if (!mpVVram->Save(out) || out.Failed()) return false;
    const size_t used = out.Position();
    uint8_t* end = mpBuffer->Save(block.get() + used, CSaveData::kSaveWorkSize - used);
    if (!end) return false;
    const size_t length = static_cast<size_t>(end - block.get());
    // Written as a subtraction from the capacity, which cannot wrap because length is never more
    // than the capacity.
    if (CSaveData::kSaveWorkSize - length < SnrScreenSaveTail::kSize) return false;

    // The tail records the area, font and colours of the text, not the message shown; Load
    // likewise begins with a new page.
    const CMesTextBuffer& text = mpMesWnd->GetTextBuffer();
    SnrScreenSaveTail tail;
    tail.loadPoint = loadPoint;
    tail.timerTarget = mTimerTarget;
    tail.timerElapsed = mTimerElapsed;
    tail.kinsoku = text.kinsoku;
    tail.down = text.down;
    tail.left = text.left;
    tail.top = text.top;
    tail.right = text.right;
    tail.bottom = text.bottom;
    tail.lineSpace = text.lineSpace;
    tail.pitch = text.pitch;
    tail.face = text.face;
    tail.size = text.size;
    tail.colour = text.colour;
    tail.shadowColour = text.shadowColour;
    tail.bold = text.bold;
    tail.shadow = text.shadow;
    WriteTail(tail, block.get() + length);

    const size_t total = length + SnrScreenSaveTail::kSize;
    // The first change to the game state, made after every step that can fail. Only the used bytes
    // are copied, and saveWorkSize must be updated with them because CheckWork demands that the
    // tail end exactly at that size.
    std::memcpy(game->mpSaveWork.get(), block.get(), total);
    game->saveWorkSize = static_cast<uint32_t>(total);
    return true;
}

bool CDIBSnrScreen::Load(const uint8_t* work, size_t size)
{
    AddExecLog("CDIBSnrScreen::Load");
    ScreenServices& services = Services();
    // The block is read twice: first into scratch objects by CheckWork, then into the live ones
    // below. From the next read on, the compositor and reader really change, and a false return
    // does not put their old state back.
    if (!mpVVram || !mpBuffer || !mpMesWnd || !CheckWork(services, work, size)) return false;
    CLittleEndianReader in(work, size);
    if (!mpVVram->Load(in)) return false;
    const uint8_t* end = mpBuffer->Load(work + in.Position(), size - in.Position());
    if (!end) return false;
    SnrScreenSaveTail tail;
    ReadTail(end, tail);
    if (!mpBuffer->JumpToLoadPoint(0, tail.loadPoint)) return false;
    // Done only after the jump has succeeded, so the game state never takes the name of a scenario
    // that could not be resumed.
    if (services.game) services.game->SetSnrName(mpBuffer->GetName());
    mTimerTarget = tail.timerTarget;
    mTimerElapsed = tail.timerElapsed;
    // The interpreter starts the command at the load point from its first step; a step left over
    // would make MOVIE, for one, believe it was returning from its film.
    mStep = 0;
    mHalted = false;
    CMesTextBuffer& text = mpMesWnd->GetTextBuffer();
    text.kinsoku = tail.kinsoku;
    text.down = tail.down;
    text.left = tail.left;
    text.top = tail.top;
    text.right = tail.right;
    text.bottom = tail.bottom;
    text.lineSpace = tail.lineSpace;
    text.pitch = tail.pitch;
    text.face = tail.face;
    text.size = tail.size;
    text.colour = tail.colour;
    text.shadowColour = tail.shadowColour;
    text.bold = tail.bold;
    text.shadow = tail.shadow;
    // Has to follow the assignments above, so that the new page starts with the restored area and
    // font and not with the previous ones.
    text.ChangePage(nullptr);
    return true;
}

// ---- What the message window asks of the screen ----

void CDIBSnrScreen::MakeSaveThumbnail()
{
    AddExecLog("CDIBSnrScreen::MakeSaveThumbnail");
    CSaveData* game = Services().game;
    // Takes the compositor's image, which does not include the message window, as that is drawn
    // separately over it.
    if (game && mpVVram) game->CreateSaveSum(mpVVram->GetImage());
}

bool CDIBSnrScreen::QuickSave()
{
    AddExecLog("CDIBSnrScreen::QuickSave");
    CSaveData* game = Services().game;
    if (!game) return false;
    // No new work block is built for a quick save; the one already in the game state stands, so
    // play resumes from its load point and not from the current command. The thumbnail, however,
    // shows the present picture.
    MakeSaveThumbnail();
    return game->SaveGame(0);
}

bool CDIBSnrScreen::IsQuickLoadable()
{
    AddExecLog("CDIBSnrScreen::IsQuickLoadable");
    // Slot 0 is a whole slot file of this game. Its work block is checked when it loads: a block
    // the screen cannot resume from then shows the load failure and goes back to the title.
    CSaveData* game = Services().game;
    if (!game || !game->IsExistFile()) return false;
    CFile file;
    if (!file.Open(game->GetSlotFilePath(0).c_str(), platform::Access::Read, platform::Disposition::OpenExisting)) {
        return false;
    }
    const int64_t size = file.Size();
    // Bounds the size before it is used for the allocation and narrowed to 32 bits for the read;
    // empty files and failed size queries, if negative, end here too.
    if (size <= 0 || static_cast<uint64_t>(size) > kSaveFileMax) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file.Read(bytes.data(), static_cast<uint32_t>(size)) != static_cast<uint32_t>(size)) return false;
    // Parsed into a temporary slot on the heap that is thrown away; only the verdict counts, and
    // the running game is not changed.
    auto slot = std::make_unique<SaveSlot>();
    return ParseSaveSlot(bytes.data(), bytes.size(), SaveSignature(), SnrGameKey(), *slot, nullptr);
}

std::unique_ptr<CDIBBaseScreen> CDIBSnrScreen::MakeQuickLoadScreen()
{
    AddExecLog("CDIBSnrScreen::MakeQuickLoadScreen");
    ScreenServices& services = Services();
    SnrScreenParam resume;
    // With this flag the new screen only notes slot 0 in Initialize and loads it during the screen
    // change, so getting a screen back from here does not yet mean that the load will work.
    resume.loadFlag = 1;
    resume.slot = 0;
    if (!services.factory) return nullptr;
    return services.factory->Create(ScreenKind::Scenario, services, nullptr, resume);
}

const char* CDIBSnrScreen::GetStartMusic()
{
    AddExecLog("CDIBSnrScreen::GetStartMusic");
    return mParam.bgm;
}

bool CDIBSnrScreen::IsMusicPlaying(const char* name)
{
    AddExecLog("CDIBSnrScreen::IsMusicPlaying");
    IMusicPlayer* music = Services().music;
    return music && name && music->CheckPlaying(name);
}

void CDIBSnrScreen::OnUpdateValue(int32_t index, int32_t value)
{
    AddExecLog("CDIBSnrScreen::OnUpdateValue");
    CDebugPlugin* debug = Services().debug;
    if (debug && debug->IsLoaded()) debug->OnUpdateValue(index, value);
}

// ---- The screen commands ----

void CDIBSnrScreen::MoveCmdLPT()
{
    AddExecLog("CDIBSnrScreen::MoveCmdLPT");
    if (!CheckCount("LPT", mParams.Count() == 1)) return;
    int32_t number = 0;
    if (!ValueParam("LPT", 1, number)) return;
    if (CSaveData* game = Services().game) game->SaveConfig();
    // The result is not consulted: if the block cannot be built, the previous snapshot stays and
    // the scenario goes on.
    Save(number);
    Next(true);
}

void CDIBSnrScreen::MoveCmdEND()
{
    AddExecLog("CDIBSnrScreen::MoveCmdEND");
    ScreenServices& services = Services();
    const bool replay = services.game && services.game->sceneReplay;
    if (!replay) {
        ChangeToTitle();
    } else if (services.flow) {
        const OverlapParam out = Fade(kEndFadeMs);
        const OverlapParam in = Fade(kEndFadeMs);
        FlowBGMParam music;
        // Three cases. With no start music, whatever is playing fades out. With start music that
        // is not playing, the current track fades out and the start music is played. If it is
        // already playing, flags of 0 ask for neither, so the track is not restarted.
        if (mParam.bgm[0] == '\0') {
            music = Music(nullptr, FlowBGMParam::kFadeOut, kEndFadeMs, kEndFadeMs);
        } else if (!IsMusicPlaying(mParam.bgm)) {
            music = Music(mParam.bgm, FlowBGMParam::kPlay | FlowBGMParam::kFadeOut, kEndFadeMs, kEndFadeMs);
        } else {
            music = Music(nullptr, 0, kEndFadeMs, kEndFadeMs);
        }
        services.flow->ReturnScreen(&out, &in, &music, 1);
    }
    mBusy = 0;
    mContinue = 0;
}

void CDIBSnrScreen::MoveCmdMOVIE()
{
    AddExecLog("CDIBSnrScreen::MoveCmdMOVIE");
    // The command is run twice: the first pass ends in Hold(1), which leaves it current with a
    // step other than 0, and the second, after the film, only advances.
    if (mStep != 0) {
        // Back from the movie screen.
        Next(true);
        return;
    }
    if (!CheckCount("MOVIE", mParams.Count() == 3)) return;
    MovieScreenParam movie;
    bool readError = false;
    if (!NameParam("MOVIE", 1, movie.file, sizeof movie.file, readError)) {
        // An unreadable name skips the command and lets the scenario go on; other parameter
        // failures return without advancing.
        if (readError) Next(true);
        return;
    }
    if (!NameParam("MOVIE", 2, movie.nextMusic, sizeof movie.nextMusic, readError)) {
        if (readError) Next(true);
        return;
    }
    int32_t skippable = 0;
    if (!ValueParam("MOVIE", 3, skippable)) return;
    movie.imageMode = 0;
    movie.skippable = skippable != 0 ? 1 : 0;
    ScreenServices& services = Services();
    std::unique_ptr<CDIBBaseScreen> screen;
    if (services.factory) screen = services.factory->Create(ScreenKind::Movie, services, this, movie);
    if (!screen || !services.flow) {
        ForcedClose();
        // The quit has only been posted, so the command is held to keep the interpreter from
        // running on into the following commands.
        Hold();
        return;
    }
    const OverlapParam out = Fade(kMovieInMs);
    const OverlapParam in = Fade(kMovieOutMs);
    const FlowBGMParam music = Music(nullptr, FlowBGMParam::kFadeOut, 0, 1000);
    services.flow->ChangeScreen(&out, &in, &music, std::move(screen), true);
    Hold(1);
}

void CDIBSnrScreen::MoveCmdSELECT()
{
    AddExecLog("CDIBSnrScreen::MoveCmdSELECT");
    const int count = mParams.Count();
    // Three fixed parameters come before the item numbers, so 4 to 19 parameters leave room for 1
    // to 16 items.
    if (!CheckCount("SELECT", count >= 4 && count <= 19)) return;
    SelectScreenParam select;
    if (!VarParam("SELECT", 1, select.resultVar)) return;
    bool fits = true;
    if (!StringParam("SELECT", 2, select.background, sizeof select.background, fits)) return;
    // A background name too long for the field is treated like a file that cannot be read: it is
    // reported and the command is skipped.
    if (!fits) {
        ErrorRead("SELECT", select.background, false);
        Next(true);
        return;
    }
    int32_t items = 0;
    if (!ValueParam("SELECT", 3, items)) return;
    // The command reads `items` item numbers; they must be there.
    if (items < 1 || items > SelectScreenParam::kMaxCount || 3 + items > count) {
        ErrorParam("SELECT", 3);
        return;
    }
    select.count = items;
    for (int32_t i = 0; i < items; ++i) {
        // Item numbers start at the fourth parameter, so 3 items are read from parameters 4, 5 and
        // 6. Each must index the game's selection items; the first bad one ends the command before
        // any screen is made.
        if (!IndexParam("SELECT", 4 + i, 0, CSaveData::kSelItemCount - 1, select.itemIds[i])) return;
    }
    ScreenServices& services = Services();
    std::unique_ptr<CDIBBaseScreen> screen;
    if (services.factory) screen = services.factory->Create(ScreenKind::Selection, services, this, select);
    if (!screen || !services.flow) {
        ForcedClose();
        Hold();
        return;
    }
    const OverlapParam fade = Fade(kSelectFadeMs);
    services.flow->ChangeScreen(&fade, nullptr, nullptr, std::move(screen), true);
    // Unlike MOVIE, the command is finished before the other screen has run: the choice comes back
    // through resultVar, so nothing is left to do here on return.
    Next(false);
}
