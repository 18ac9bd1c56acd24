/*
 * Interprets a scenario frame by frame. Move latches the keys, walks the current command's
 * parameters and calls the handler found by its opcode, repeating while handlers ask to go on and
 * the frame's time budget lasts; then it advances the picture. Handlers share the helpers here for
 * checking parameters and reporting errors, and move on through Next or Jump; one that calls
 * neither finds the same command current again. Fatal errors set mHalted, which keeps commands
 * from running until Initialize clears it. Initialize must precede StartFile, since it creates the
 * buffer files are read into.
 */
#include "interpreter/DIBSnrBaseScreen.h"

#include <array>
#include <cstring>
#include <new>

#include "base/DataSources.h"
#include "base/DebugPlugin.h"
#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "interpreter/SnrTexts.h"
#include "platform/Encoding.h"
#include "platform/KeyCodes.h"
#include "platform/Services.h"
#include "scenario/DIBSnrVVram.h"
#include "scenario/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrFormat.h"
#include "scenario/SnrOpcodes.h"
#include "screens/GameClose.h"
#include "screens/GameOptions.h"
#include "screens/MusicPlayer.h"
#include "screens/ScreenServices.h"

namespace {

using Self = CDIBSnrBaseScreen;

// Lookup goes through kHandlerIndex, so the order of the rows is free, but each opcode should have
// one row: of two with the same opcode, the later would win. A new command needs a row here and a
// higher count in the assertion below.
constexpr Self::HandlerEntry kHandlers[] = {
    {SNR_LPT, "LPT", &Self::MoveCmdLPT},
    {SNR_LS, "LS", &Self::MoveCmdLS},
    {SNR_JP, "JP", &Self::MoveCmdJP},
    {SNR_ONJP, "ONJP", &Self::MoveCmdONJP},
    {SNR_MOV, "MOV", &Self::MoveCmdMOV},
    {SNR_IF, "IF", &Self::MoveCmdIF},
    {SNR_ATIMES, "ATIMES", &Self::MoveCmdATIMES},
    {SNR_AWAIT, "AWAIT", &Self::MoveCmdAWAIT},
    {SNR_RANDOM, "RANDOM", &Self::MoveCmdRANDOM},
    {SNR_CMPSTR, "CMPSTR", &Self::MoveCmdCMPSTR},
    {SNR_IMREAD, "IMREAD", &Self::MoveCmdIMREAD},
    {SNR_IMFREE, "IMFREE", &Self::MoveCmdIMFREE},
    {SNR_LYIMAGE, "LYIMAGE", &Self::MoveCmdLYIMAGE},
    {SNR_LYPOS, "LYPOS", &Self::MoveCmdLYPOS},
    {SNR_LYSIZE, "LYSIZE", &Self::MoveCmdLYSIZE},
    {SNR_LYCOLOR, "LYCOLOR", &Self::MoveCmdLYCOLOR},
    {SNR_LYBLEND, "LYBLEND", &Self::MoveCmdLYBLEND},
    {SNR_LYANTI, "LYANTI", &Self::MoveCmdLYANTI},
    {SNR_LYACTION, "LYACTION", &Self::MoveCmdLYACTION},
    {SNR_LYCAMSTATE, "LYCAMSTATE", &Self::MoveCmdLYCAMSTATE},
    {SNR_OVERLAP, "OVERLAP", &Self::MoveCmdOVERLAP},
    {SNR_CAMMOVE, "CAMMOVE", &Self::MoveCmdCAMMOVE},
    {SNR_CURSOR, "CURSOR", &Self::MoveCmdCURSOR},
    {SNR_MOVIE, "MOVIE", &Self::MoveCmdMOVIE},
    {SNR_BGMLIST, "BGMLIST", &Self::MoveCmdBGMLIST},
    {SNR_BGMPLAY, "BGMPLAY", &Self::MoveCmdBGMPLAY},
    {SNR_BGMSTOP, "BGMSTOP", &Self::MoveCmdBGMSTOP},
    {SNR_BGMWAIT, "BGMWAIT", &Self::MoveCmdBGMWAIT},
    {SNR_VOICELIST, "VOICELIST", &Self::MoveCmdVOICELIST},
    {SNR_VOICEPLAY, "VOICEPLAY", &Self::MoveCmdVOICEPLAY},
    {SNR_VOICESTOP, "VOICESTOP", &Self::MoveCmdVOICESTOP},
    {SNR_VOICEWAIT, "VOICEWAIT", &Self::MoveCmdVOICEWAIT},
    {SNR_SEPLAY, "SEPLAY", &Self::MoveCmdSEPLAY},
    {SNR_SESTOP, "SESTOP", &Self::MoveCmdSESTOP},
    {SNR_SEWAIT, "SEWAIT", &Self::MoveCmdSEWAIT},
    {SNR_SEREAD, "SEREAD", &Self::MoveCmdSEREAD},
    {SNR_SEFREE, "SEFREE", &Self::MoveCmdSEFREE},
    {SNR_MSG, "MSG", &Self::MoveCmdMSG},
    {SNR_MWO, "MWO", &Self::MoveCmdMWO},
    {SNR_MWC, "MWC", &Self::MoveCmdMWC},
    {SNR_SELECT, "SELECT", &Self::MoveCmdSELECT},
    {SNR_CHKSCEXEC, "CHKSCEXEC", &Self::MoveCmdCHKSCEXEC},
    {SNR_SUBTITLE, "SUBTITLE", &Self::MoveCmdSUBTITLE},
    {SNR_SETCGFLAG, "SETCGFLAG", &Self::MoveCmdSETCGFLAG},
    {SNR_SETSCENEFLAG, "SETSCENEFLAG", &Self::MoveCmdSETSCENEFLAG},
    {SNR_SETMESSKIP, "SETMESSKIP", &Self::MoveCmdSETMESSKIP},
    {SNR_SELITEM, "SELITEM", &Self::MoveCmdSELITEM},
    {SNR_MESFTSIZE, "MESFTSIZE", &Self::MoveCmdMESFTSIZE},
    {SNR_MESFTCOLOR, "MESFTCOLOR", &Self::MoveCmdMESFTCOLOR},
    {SNR_MESFTBLOD, "MESFTBLOD", &Self::MoveCmdMESFTBLOD},
    {SNR_MESFTSHADOW, "MESFTSHADOW", &Self::MoveCmdMESFTSHADOW},
    {SNR_MESTXAREA, "MESTXAREA", &Self::MoveCmdMESTXAREA},
    {SNR_MESTXKINSOKU, "MESTXKINSOKU", &Self::MoveCmdMESTXKINSOKU},
    {SNR_MESTXDOWN, "MESTXDOWN", &Self::MoveCmdMESTXDOWN},
    {SNR_MESNAME, "MESNAME", &Self::MoveCmdMESNAME},
    {SNR_MESVPLAY, "MESVPLAY", &Self::MoveCmdMESVPLAY},
    {SNR_MESVSTOP, "MESVSTOP", &Self::MoveCmdMESVSTOP},
    {SNR_MESRUN, "MESRUN", &Self::MoveCmdMESRUN},
    {SNR_BLOGSAVEBEGIN, "BLOGSAVEBEGIN", &Self::MoveCmdBLOGSAVEBEGIN},
    {SNR_BLOGSAVEEND, "BLOGSAVEEND", &Self::MoveCmdBLOGSAVEEND},
    {SNR_SELMAKE, "SELMAKE", &Self::MoveCmdSELMAKE},
    {SNR_SELRUN, "SELRUN", &Self::MoveCmdSELRUN},
    {SNR_ACTMAKE, "ACTMAKE", &Self::MoveCmdACTMAKE},
    {SNR_ACTFREE, "ACTFREE", &Self::MoveCmdACTFREE},
    {SNR_ACTPLAY, "ACTPLAY", &Self::MoveCmdACTPLAY},
    {SNR_ACTSTOP, "ACTSTOP", &Self::MoveCmdACTSTOP},
    {SNR_SCREENACT, "SCREENACT", &Self::MoveCmdSCREENACT},
    {SNR_SAVESAM, "SAVESAM", &Self::MoveCmdSAVESAM},
    {SNR_FACE, "FACE", &Self::MoveCmdFACE},
    {SNR_MOVIEPAUSE, "MOVIEPAUSE", &Self::MoveCmdMOVIEPAUSE},
    {SNR_MOVIERATE, "MOVIERATE", &Self::MoveCmdMOVIERATE},
    {SNR_MOVIELOOP, "MOVIELOOP", &Self::MoveCmdMOVIELOOP},
    {SNR_END, "END", &Self::MoveCmdEND},
};
constexpr size_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];
// Stops the build when a row is added or lost without the count being changed: 72 + 1 = 73.
static_assert(kHandlerCount == 73, "72 commands and END");

// Opcode -> index into kHandlers; kNoHandler for every opcode outside the table.
constexpr uint8_t kNoHandler = 0xFF;
// Takes SNR_END as the highest opcode. A row with a higher one would write outside the array,
// which fails to compile because the index is built in a constant expression.
constexpr size_t kOpcodeLimit = SNR_END + 1;
constexpr std::array<uint8_t, kOpcodeLimit> MakeHandlerIndex()
{
    std::array<uint8_t, kOpcodeLimit> index{};
    for (uint8_t& i : index) i = kNoHandler;
    // The 73 row numbers, 0 to 72, fit in a byte and cannot collide with kNoHandler, 255.
    for (size_t i = 0; i < kHandlerCount; ++i) index[kHandlers[i].opcode] = static_cast<uint8_t>(i);
    return index;
}
constexpr std::array<uint8_t, kOpcodeLimit> kHandlerIndex = MakeHandlerIndex();

// The keys latched each frame, in the order of CDIBSnrBaseScreen::Latch.
constexpr uint8_t kLatchKeys[Self::LATCH_COUNT] = {platform::key::LButton, platform::key::RButton,
                                                   platform::key::Return, platform::key::Escape, platform::key::Space};

constexpr KeyTblEntry kSkipKeys[] = {
    {platform::key::Return, KEYTEST_PRESSED},
    {platform::key::LButton, KEYTEST_PRESSED},
    {0, 0},
};

// Copies text into out (size bytes with the terminator); false when it had to be cut, which is
// never inside a double-byte character.
bool CopyText(const char* text, char* out, size_t size)
{
    const size_t length = std::strlen(text);
    // Strictly less, to leave room for the terminator, which the copy of length + 1 bytes
    // includes.
    if (length < size) {
        std::memcpy(out, text, length + 1);
        return true;
    }
    size_t used = 0;
    while (used < length) {
        // A lead byte and its second byte count as one unit of 2. With size 4, three bytes can
        // hold text: two double-byte characters are cut to the first, as 2 + 2 > 3, while a
        // single-byte one followed by a double-byte one fills all three. A lead byte at the very
        // end counts as 1, so the terminator is not taken for its partner. size must be at least
        // 1, or size - 1 wraps.
        const size_t n = platform::IsSjisLeadByte(static_cast<uint8_t>(text[used])) && used + 1 < length ? 2 : 1;
        if (used + n > size - 1) break;
        used += n;
    }
    std::memcpy(out, text, used);
    out[used] = '\0';
    return false;
}

}  // namespace

CDIBSnrBaseScreen::CDIBSnrBaseScreen(ScreenServices& services, CBaseGame* parent) : CDIBBaseScreen(services, parent) {}

// The call is qualified because a destructor cannot reach a derived class's Release: a derived
// class has to free its own things.
CDIBSnrBaseScreen::~CDIBSnrBaseScreen() { CDIBSnrBaseScreen::Release(); }

std::span<const CDIBSnrBaseScreen::HandlerEntry> CDIBSnrBaseScreen::Handlers() { return kHandlers; }

CDIBSnrBaseScreen::Handler CDIBSnrBaseScreen::HandlerOf(uint16_t opcode)
{
    // The range is tested before the array is read. Opcodes past the end and gaps within it both
    // lead to MoveCmdUnknow, so the caller gets a handler it can call without a test.
    const uint8_t i = opcode < kOpcodeLimit ? kHandlerIndex[opcode] : kNoHandler;
    return i == kNoHandler ? &Self::MoveCmdUnknow : kHandlers[i].handler;
}

bool CDIBSnrBaseScreen::Initialize(const SnrScreenParam* param)
{
    AddExecLog("CDIBSnrBaseScreen::Initialize");
    // Dropping the old picture and buffer first lets Initialize be called again on a used screen;
    // clearing mHalted lets one that had stopped run once more.
    Release();
    mHalted = false;
    mParam = param ? *param : SnrScreenParam{};
    ScreenServices& services = Services();
    CSaveData* game = services.game;
    // A scene replay keeps the variables of the game it was started from.
    if (!mpParent && game) {
        for (int32_t i = 0; i < CSaveData::kGameValCount; ++i) game->valList[i] = 0;
    }
    if (game && services.debug && services.debug->IsLoaded()) {
        // The plugin is told the values whether they were just cleared or kept for a replay, so it
        // starts in step with the table.
        for (int32_t i = 0; i < CSaveData::kGameValCount; ++i) services.debug->OnUpdateValue(i, game->valList[i]);
    }

    mVVramServices.images = services.images;
    mVVramServices.clock = services.clock;
    mVVramServices.errors = services.errors;
    mVVramServices.input = services.input;
    mVVramServices.backBuffer = services.backBuffer;
    mVVramServices.plugin = services.debug;
    // The callback keeps the options pointer, not the present setting, so a change made while the
    // scenario runs takes effect. The options must therefore outlive mpVVram.
    const IGameOptions* options = services.options;
    mVVramServices.noneEffect = [options] { return options && options->GetNoneEffect(); };
    // The non-throwing new gives null when memory runs out, so that failure takes the same
    // reporting path as a failed Initialize.
    mpVVram.reset(new (std::nothrow) CDIBSnrVVram(mVVramServices));
    if (!mpVVram || !mpVVram->Initialize()) {
        services.errors->ErrorETC("CDIBSnrBaseScreen", "mpVVram");
        return false;
    }

    CFileJoin* source = services.sources ? services.sources->GetFileJoin(DS_PXS) : nullptr;
    mpBuffer.reset(new (std::nothrow) CSnrBuffer(source));
    if (!mpBuffer || !mpBuffer->Initialize()) {
        services.errors->ErrorETC("CDIBSnrBaseScreen", "mpBuffer");
        return false;
    }
    mpBuffer->SetVariables(game);
    return true;
}

void CDIBSnrBaseScreen::Release()
{
    AddExecLog("CDIBSnrBaseScreen::Release");
    // Called from Initialize and the destructor alike, so it has to work when nothing has been
    // created yet.
    mpVVram.reset();
    mpBuffer.reset();
    // A message's voice ends with the scenario: the music no longer sinks under it.
    if (IMusicPlayer* music = Services().music) music->SetVoicePlaying(false);
    CDIBBaseScreen::Release();
}

void CDIBSnrBaseScreen::LatchKeys()
{
    AddExecLog("CDIBSnrBaseScreen::LatchKeys");
    const CInput* input = Services().input;
    if (!input) return;
    for (int i = 0; i < LATCH_COUNT; ++i) {
        // Latches are only set here, not cleared: a short press stays visible to a handler that
        // looks for it some frames later.
        if (input->CheckKey(KeyTblEntry{kLatchKeys[i], KEYTEST_PRESSED})) mLatch[i] = 1;
    }
}

void CDIBSnrBaseScreen::Move()
{
    AddExecLog("CDIBSnrBaseScreen::Move");
    ScreenServices& services = Services();
    platform::Clock& clock = *platform::Get().clock;
    const uint32_t start = clock.NowMs();

    LatchKeys();
    // The frame's time is added once, before handlers run, so a wait that ends in this frame can
    // be seen in it. Counting stops at the target: with a target of 100 and ticks of 16, the last
    // value is 112. kNoTimeLimit means there is nothing to count towards.
    if (mTimerTarget != kNoTimeLimit && mTimerElapsed < mTimerTarget) {
        const int tick = services.clock ? services.clock->GetFrameTick() : 0;
        // Kept below the no-limit value, so that a wait of nearly 2^32 ms cannot wrap round.
        const uint64_t elapsed = static_cast<uint64_t>(mTimerElapsed) + static_cast<uint64_t>(tick > 0 ? tick : 0);
        mTimerElapsed = static_cast<uint32_t>(elapsed < kNoTimeLimit ? elapsed : kNoTimeLimit - 1);
    }
    // Cleared once per frame, not per command. Within the loop it keeps what the previous handler
    // set, so a handler that waits has to set it to 0 itself to give up the frame.
    mContinue = 0;
    // The time budget is tested after a command, so a running scenario gets at least one command
    // done in a frame, however slow the frame is.
    while (!mHalted) {
        if (!mpBuffer || mpBuffer->IsFinish()) {
            // No command left: the file ran out without END, a jump or LS. Nothing beyond it is read.
            ErrorMsg(kSnrUnknownCommandTitle, kSnrUnknownCommandText, false);
            // The error above is reported as not fatal because this call halts the scenario and
            // posts the quit itself; a fatal one would post it twice.
            EndScenario();
            break;
        }
        // Must precede the handler: the parameter helpers find their values through this walk of
        // the current command.
        mParams.Walk(*mpBuffer);
        (this->*HandlerOf(mpBuffer->GetCmdID()))();
        // The buffer is tested again because a handler may have released it.
        if (services.debug && services.debug->IsLoaded() && mpBuffer) {
            services.debug->OnSnrCmdChange(static_cast<int32_t>(mpBuffer->GetPos()));
        }
        if (mHalted || !mContinue) break;
        // Unsigned: the clock wraps every 2^32 ms.
        if (clock.NowMs() - start >= kFrameBudgetMs) break;
    }
    // Reached after a halt as well, so the picture goes on moving while the game closes.
    if (mpVVram) mpVVram->Move(mSkip != 0);
}

void CDIBSnrBaseScreen::EndScenario()
{
    AddExecLog("CDIBSnrBaseScreen::EndScenario");
    // MoveCmdEND posts the quit but does not halt, so the flag is set here.
    mHalted = true;
    MoveCmdEND();
}

void CDIBSnrBaseScreen::Draw(CDIBImage* target)
{
    AddExecLog("CDIBSnrBaseScreen::Draw");
    if (mpVVram) mpVVram->Draw(target);
}

void CDIBSnrBaseScreen::CopyImage(CDIBImage* target)
{
    AddExecLog("CDIBSnrBaseScreen::CopyImage");
    if (mpVVram) mpVVram->Blt(target);
}

void CDIBSnrBaseScreen::Update() { AddExecLog("CDIBSnrBaseScreen::Update"); }

bool CDIBSnrBaseScreen::Save(int32_t)
{
    AddExecLog("CDIBSnrBaseScreen::Save");
    // This class has no state of its own to store: the argument is ignored and success reported,
    // and Load does the same.
    return true;
}

bool CDIBSnrBaseScreen::Load(const uint8_t*, size_t)
{
    AddExecLog("CDIBSnrBaseScreen::Load");
    return true;
}

bool CDIBSnrBaseScreen::StartFile(const char* name)
{
    AddExecLog("CDIBSnrBaseScreen::StartFile");
    // A failed read returns before the save data and the plugin hear of the name, so they go on
    // naming the previous file.
    if (!mpBuffer || !mpBuffer->Read(name)) return false;
    ScreenServices& services = Services();
    if (services.game) services.game->SetSnrName(name);
    if (services.debug && services.debug->IsLoaded()) services.debug->OnSnrFileChange(name);
    return true;
}

bool CDIBSnrBaseScreen::IsSkip() const
{
    AddExecLog("CDIBSnrBaseScreen::IsSkip");
    const ScreenServices& services = Services();
    // The skip mode and the no-effect option answer without looking at the keys. After them a new
    // press of Return or the left button counts, or Control for as long as it is down; without an
    // input object no key counts.
    if (mSkip) return true;
    if (services.options && services.options->GetNoneEffect()) return true;
    const CInput* input = services.input;
    return input &&
           (input->CheckKeyTbl(kSkipKeys) || input->CheckKey(KeyTblEntry{platform::key::Control, KEYTEST_DOWN}));
}

// ---- Error reporters ----

void CDIBSnrBaseScreen::StopGame()
{
    AddExecLog("CDIBSnrBaseScreen::StopGame");
    // The box may have returned at once (a headless run): nothing more of the scenario runs.
    mHalted = true;
    if (Services().close) Services().close->PostQuit();
}

void CDIBSnrBaseScreen::ErrorMsg(const char* title, const char* text, bool fatal)
{
    AddExecLog("CDIBSnrBaseScreen::ErrorMsg");
    ScreenServices& services = Services();
    // When not fatal, this only reports. The caller must still move past the command, or it would
    // run and report again in the next frame.
    services.errors->ErrorMsg(kSnrErrorFormat, title, text);
    if (fatal) StopGame();
}

void CDIBSnrBaseScreen::ErrorNumParam(const char* command, int count)
{
    AddExecLog("CDIBSnrBaseScreen::ErrorNumParam");
    // Takes no fatal flag, like the two reporters after it: a malformed command stops the game,
    // while ErrorRead lets its caller carry on without a file.
    Services().errors->ErrorMsg(kSnrErrorNumParamFormat, command, count);
    StopGame();
}

void CDIBSnrBaseScreen::ErrorTypeParam(const char* command, int number)
{
    AddExecLog("CDIBSnrBaseScreen::ErrorTypeParam");
    Services().errors->ErrorMsg(kSnrErrorTypeParamFormat, command, number);
    StopGame();
}

void CDIBSnrBaseScreen::ErrorParam(const char* command, int number)
{
    AddExecLog("CDIBSnrBaseScreen::ErrorParam");
    Services().errors->ErrorMsg(kSnrErrorParamFormat, command, number);
    StopGame();
}

void CDIBSnrBaseScreen::ErrorRead(const char* command, const char* file, bool fatal)
{
    AddExecLog("CDIBSnrBaseScreen::ErrorRead");
    ScreenServices& services = Services();
    services.errors->ErrorMsg(kSnrErrorReadFormat, command, file);
    if (fatal) StopGame();
}

// ---- The handlers' common steps ----

bool CDIBSnrBaseScreen::CheckCount(const char* command, bool countOk)
{
    AddExecLog("CDIBSnrBaseScreen::CheckCount");
    // The count is judged first, then the walk's own finding. Bad() gives the number of the
    // offending parameter, with 0 for none.
    if (!countOk) {
        ErrorNumParam(command, mParams.Count());
        return false;
    }
    if (mParams.Bad() != 0) {
        ErrorParam(command, mParams.Bad());
        return false;
    }
    return true;
}

bool CDIBSnrBaseScreen::IsStringParam(int number) const
{
    AddExecLog("CDIBSnrBaseScreen::IsStringParam");
    const SnrParam* p = mParams.Get(*mpBuffer, number);
    // A missing parameter answers false without an error, so a handler can use this to tell
    // optional or alternative forms apart.
    return p && mpBuffer->IsStringParam(p);
}

bool CDIBSnrBaseScreen::ValueParam(const char* command, int number, int32_t& value)
{
    AddExecLog("CDIBSnrBaseScreen::ValueParam");
    const SnrParam* p = mParams.Get(*mpBuffer, number);
    if (!p || mpBuffer->IsStringParam(p)) {
        ErrorTypeParam(command, number);
        return false;
    }
    // Only variables and expressions read the variable table.
    const bool readsVariables = *p == static_cast<uint8_t>(SnrParamType::IntVar) ||
                                *p == static_cast<uint8_t>(SnrParamType::Expr);
    // Tested before the value is read, because evaluating would index the variable table with
    // numbers taken from the script. EndOf limits the scan to this parameter's own bytes.
    if (readsVariables && !CSnrParamList::VariablesInRange(p, mParams.EndOf(*mpBuffer, number))) {
        ErrorParam(command, number);
        return false;
    }
    value = mpBuffer->GetValueParam(p);
    return true;
}

bool CDIBSnrBaseScreen::IndexParam(const char* command, int number, int32_t lo, int32_t hi, int32_t& value)
{
    AddExecLog("CDIBSnrBaseScreen::IndexParam");
    if (!ValueParam(command, number, value)) return false;
    // Both limits are included: 0 and 9 accept ten values. The value is already stored when the
    // test fails, so it is usable only after true.
    if (value < lo || value > hi) {
        ErrorParam(command, number);
        return false;
    }
    return true;
}

bool CDIBSnrBaseScreen::VarParam(const char* command, int number, int32_t& index)
{
    AddExecLog("CDIBSnrBaseScreen::VarParam");
    if (!ValueParam(command, number, index)) return false;
    // The parameter's value is itself the variable's number, so a value of 5 means variable 5. The
    // upper limit is excluded here, unlike in IndexParam.
    if (index < 0 || index >= CSaveData::kValCount) {
        ErrorParam(command, number);
        return false;
    }
    return true;
}

bool CDIBSnrBaseScreen::StringParam(const char* command, int number, char* out, size_t size, bool& fits)
{
    AddExecLog("CDIBSnrBaseScreen::StringParam");
    const SnrParam* p = mParams.Get(*mpBuffer, number);
    if (!p || !mpBuffer->IsStringParam(p)) {
        ErrorTypeParam(command, number);
        return false;
    }
    // Text that had to be cut still returns true; only fits tells, and the caller decides whether
    // a shortened text will do.
    fits = CopyText(mpBuffer->GetStringParam(p), out, size);
    return true;
}

bool CDIBSnrBaseScreen::NameParam(const char* command, int number, char* out, size_t size, bool& readError)
{
    AddExecLog("CDIBSnrBaseScreen::NameParam");
    readError = false;
    bool fits = true;
    if (!StringParam(command, number, out, size, fits)) return false;
    // A cut name could mean another file, so it counts as unreadable. False thus has two meanings:
    // with readError set the game goes on and the handler must step past the command; without it
    // the error was fatal.
    if (!fits) {
        // Fetched again from the buffer so that the message shows the whole name, not the cut copy
        // in out.
        ErrorRead(command, mpBuffer->GetStringParam(mParams.Get(*mpBuffer, number)), false);
        readError = true;
        return false;
    }
    return true;
}

void CDIBSnrBaseScreen::SetVar(int32_t index, int32_t value)
{
    AddExecLog("CDIBSnrBaseScreen::SetVar");
    ScreenServices& services = Services();
    // The index is not checked here; VarParam is what keeps it in range. Writing through this
    // method also keeps the plugin's view current.
    if (services.game) services.game->SetIntVar(index, value);
    if (services.debug && services.debug->IsLoaded()) services.debug->OnUpdateValue(index, value);
}

void CDIBSnrBaseScreen::Next(bool sameFrame)
{
    AddExecLog("CDIBSnrBaseScreen::Next");
    mpBuffer->NextCommand();
    // mStep counts within one command, so the next one has to find it at 0.
    mStep = 0;
    mContinue = sameFrame ? 1 : 0;
}

bool CDIBSnrBaseScreen::Jump(const char* command, int number, int32_t label)
{
    AddExecLog("CDIBSnrBaseScreen::Jump");
    // The label sets the position, so NextCommand is not called. On failure the step stays as it
    // was and the game is stopped, with the parameter that named the label reported.
    if (!mpBuffer->JumpToLabel(label)) {
        ErrorParam(command, number);
        return false;
    }
    mStep = 0;
    mContinue = 1;
    return true;
}

void CDIBSnrBaseScreen::SkipCommand()
{
    AddExecLog("CDIBSnrBaseScreen::SkipCommand");
    // Ends the frame, so a command that does nothing still takes one.
    Next(false);
}

// ---- Commands of the core ----

void CDIBSnrBaseScreen::MoveCmdUnknow()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdUnknow");
    // Fatal, and the position stays put: the length of an unknown command's effect cannot be
    // judged, so nothing after it is run.
    ErrorMsg(kSnrUnknownCommandTitle, kSnrUnknownCommandText, true);
}

void CDIBSnrBaseScreen::MoveCmdEND()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdEND");
    if (Services().close) Services().close->PostQuit();
    // The position stays on END, so no command beyond it runs while the quit is pending.
    mBusy = 0;
    mContinue = 0;
}

void CDIBSnrBaseScreen::MoveCmdBLOGSAVEBEGIN()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdBLOGSAVEBEGIN");
    // Has no effect here but to use up a frame; MoveCmdBLOGSAVEEND and MoveCmdFACE are passed over
    // in the same way.
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdBLOGSAVEEND()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdBLOGSAVEEND");
    SkipCommand();
}

void CDIBSnrBaseScreen::MoveCmdFACE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdFACE");
    SkipCommand();
}
