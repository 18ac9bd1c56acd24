// The flow and variable commands of the interpreter: jumps, branches, the file change, variables,
// random numbers, the timed wait on the keys, and the small commands that record game state.
#include <cstdint>
#include <cstring>

#include "base/ExecLog.h"
#include "base/GameRandom.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "interpreter/SnrCompare.h"
#include "scenario/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrFormat.h"
#include "screens/ScreenServices.h"

namespace {

// Expanded texts are at most 511 bytes (the reader's buffer).
constexpr size_t kTextSize = CSnrBuffer::kTextSize;

}  // namespace

void CDIBSnrBaseScreen::MoveCmdLS()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdLS");
    if (!CheckCount("LS", mParams.Count() == 1)) return;
    char name[kTextSize];
    bool fits = true;
    if (!StringParam("LS", 1, name, sizeof name, fits)) return;
    // The reader refuses names of 64 bytes or more itself, so a long name is never cut to
    // another file's.
    if (!StartFile(name)) {
        ErrorRead("LS", name, false);
        EndScenario();
        return;
    }
    mStep = 0;
    mContinue = 1;
}

void CDIBSnrBaseScreen::MoveCmdJP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdJP");
    if (!CheckCount("JP", mParams.Count() == 1)) return;
    int32_t label = 0;
    if (!ValueParam("JP", 1, label)) return;
    Jump("JP", 1, label);
}

void CDIBSnrBaseScreen::MoveCmdONJP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdONJP");
    if (!CheckCount("ONJP", mParams.Count() >= 2)) return;
    int32_t index = 0;
    if (!ValueParam("ONJP", 1, index)) return;
    const int labels = mParams.Count() - 1;
    if (index < 0 || index >= labels) {
        Next(true);
        return;
    }
    // The labels are read in order up to the chosen one; a string among them is a type error. The
    // walk steps on from one label to the next, so a long list is read once.
    const SnrParam* p = mParams.Get(*mpBuffer, 2);
    for (int number = 2;; ++number) {
        const uint8_t* end = mParams.EndOf(*mpBuffer, number);
        if (mpBuffer->IsStringParam(p)) {
            ErrorTypeParam("ONJP", number);
            return;
        }
        if (!CSnrParamList::VariablesInRange(p, end)) {
            ErrorParam("ONJP", number);
            return;
        }
        const int32_t label = mpBuffer->GetValueParam(p);
        if (number == index + 2) {
            Jump("ONJP", number, label);
            return;
        }
        p = mpBuffer->NextParam(p);
    }
}

void CDIBSnrBaseScreen::MoveCmdMOV()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdMOV");
    if (!CheckCount("MOV", mParams.Count() == 2)) return;
    int32_t index = 0, value = 0;
    if (!VarParam("MOV", 1, index) || !ValueParam("MOV", 2, value)) return;
    SetVar(index, value);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdIF()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdIF");
    const int count = mParams.Count();
    if (!CheckCount("IF", count == 4 || count == 7)) return;
    const int comparisons = (count - 1) / 3;
    for (int k = 1; k <= comparisons; ++k) {
        int32_t left = 0, op = 0, right = 0;
        if (!ValueParam("IF", 3 * k - 2, left)) return;
        const int opNumber = 3 * k - 1;
        if (IsStringParam(opNumber)) {
            op = SnrCompareOpOf(mpBuffer->GetStringParam(mParams.Get(*mpBuffer, opNumber)));
            if (op < 0) {
                ErrorTypeParam("IF", opNumber);
                return;
            }
        } else if (!ValueParam("IF", opNumber, op)) {
            return;
        }
        if (!ValueParam("IF", 3 * k, right)) return;
        if (!SnrCompareHolds(left, op, right)) {
            Next(true);
            return;
        }
    }
    int32_t label = 0;
    if (!ValueParam("IF", count, label)) return;
    Jump("IF", count, label);
}

void CDIBSnrBaseScreen::MoveCmdATIMES()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdATIMES");
    if (!CheckCount("ATIMES", mParams.Count() == 1)) return;
    int32_t ms = 0;
    if (!ValueParam("ATIMES", 1, ms)) return;
    mTimerTarget = ms < 0 ? kNoTimeLimit : static_cast<uint32_t>(ms);
    mTimerElapsed = 0;
    std::memset(mLatch, 0, sizeof mLatch);
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdAWAIT()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdAWAIT");
    if (!CheckCount("AWAIT", mParams.Count() == 6)) return;
    int32_t mode = 0;
    if (!ValueParam("AWAIT", 1, mode)) return;
    if (mode != 0) {
        for (uint8_t latch : mLatch) {
            if (latch) mTimerElapsed = mTimerTarget;
        }
    }
    if (mTimerElapsed < mTimerTarget) {
        Hold(1);
        return;
    }
    // The wait has ended: every variable is checked before any is written.
    int32_t vars[LATCH_COUNT] = {};
    for (int i = 0; i < LATCH_COUNT; ++i) {
        if (!VarParam("AWAIT", 2 + i, vars[i])) return;
    }
    for (int i = 0; i < LATCH_COUNT; ++i) SetVar(vars[i], mLatch[i] ? 1 : 0);
    mTimerTarget = 0;
    mTimerElapsed = 0;
    std::memset(mLatch, 0, sizeof mLatch);
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdRANDOM()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdRANDOM");
    if (!CheckCount("RANDOM", mParams.Count() == 3)) return;
    int32_t index = 0, a = 0, b = 0;
    if (!VarParam("RANDOM", 1, index) || !ValueParam("RANDOM", 2, a) || !ValueParam("RANDOM", 3, b)) return;
    int32_t value = a;
    if (a != b) {
        // In 64 bits: the span of INT_MIN..INT_MAX is 2^32.
        const int64_t lo = a < b ? a : b;
        const int64_t hi = a < b ? b : a;
        value = static_cast<int32_t>(lo + static_cast<int64_t>(GameRand()) % (hi - lo + 1));
    }
    // No report to the debugger plug-in: RANDOM is not among the commands it hears of.
    if (Services().game) Services().game->SetIntVar(index, value);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdCMPSTR()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdCMPSTR");
    if (!CheckCount("CMPSTR", mParams.Count() == 3)) return;
    // Each text is copied out of the reader's one buffer before the next is expanded into it.
    char first[kTextSize], second[kTextSize];
    bool fits = true;
    if (!StringParam("CMPSTR", 1, first, sizeof first, fits)) return;
    if (!StringParam("CMPSTR", 2, second, sizeof second, fits)) return;
    int32_t label = 0;
    if (!ValueParam("CMPSTR", 3, label)) return;
    if (SnrTextEqual(first, second)) {
        Jump("CMPSTR", 3, label);
    } else {
        Next(true);
    }
}

void CDIBSnrBaseScreen::MoveCmdCHKSCEXEC()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdCHKSCEXEC");
    if (!CheckCount("CHKSCEXEC", mParams.Count() == 1)) return;
    int32_t index = 0;
    if (!VarParam("CHKSCEXEC", 1, index)) return;
    const CSaveData* game = Services().game;
    SetVar(index, game && game->sceneReplay ? 1 : 0);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdSUBTITLE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSUBTITLE");
    if (!CheckCount("SUBTITLE", mParams.Count() == 1)) return;
    CSaveData* game = Services().game;
    char text[CSaveData::kNameSize] = {};
    bool fits = true;
    // A subtitle longer than its field keeps what fits, whole characters only.
    if (!StringParam("SUBTITLE", 1, text, sizeof text, fits)) return;
    if (game) std::memcpy(game->subTitle, text, sizeof text);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdSETCGFLAG()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSETCGFLAG");
    if (!CheckCount("SETCGFLAG", mParams.Count() == 1)) return;
    char name[kTextSize];
    bool fits = true;
    if (!StringParam("SETCGFLAG", 1, name, sizeof name, fits)) return;
    if (Services().game) Services().game->SetCGFlag(name);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdSETSCENEFLAG()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSETSCENEFLAG");
    if (!CheckCount("SETSCENEFLAG", mParams.Count() == 1)) return;
    char name[kTextSize];
    bool fits = true;
    if (!StringParam("SETSCENEFLAG", 1, name, sizeof name, fits)) return;
    if (Services().game) Services().game->SetSceneFlag(name);
    Next(true);
}
