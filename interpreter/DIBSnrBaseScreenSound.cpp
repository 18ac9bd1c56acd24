// The sound commands of the interpreter. They check their parameters and keep their places in the
// frame (the two list commands let the next command follow in the same frame, every other sound
// command ends the frame's run); the players are not reached from here yet, so nothing plays and
// no wait outlasts its first frame.
#include <cstdint>

#include "base/ExecLog.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SaveData.h"
#include "scenario/SnrBuffer.h"

namespace {

// The music and voice lists and the effect slots have 256 entries each.
constexpr int32_t kLastEntry = CSaveData::kListCount - 1;
constexpr size_t kTextSize = CSnrBuffer::kTextSize;

}  // namespace

void CDIBSnrBaseScreen::MoveCmdBGMLIST()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdBGMLIST");
    if (!CheckCount("BGMLIST", mParams.Count() == 2)) return;
    int32_t index = 0;
    char name[kTextSize];
    bool fits = true;
    if (!IndexParam("BGMLIST", 1, 0, kLastEntry, index) || !StringParam("BGMLIST", 2, name, sizeof name, fits)) return;
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdBGMPLAY()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdBGMPLAY");
    if (!CheckCount("BGMPLAY", mParams.Count() == 4)) return;
    // The music is a name, or the index of a music list entry.
    int32_t value = 0;
    if (!IsStringParam(1) && !IndexParam("BGMPLAY", 1, 0, kLastEntry, value)) return;
    for (int number = 2; number <= 4; ++number) {
        if (!ValueParam("BGMPLAY", number, value)) return;
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdBGMSTOP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdBGMSTOP");
    if (!CheckCount("BGMSTOP", mParams.Count() == 2)) return;
    int32_t wait = 0, fadeOut = 0;
    if (!ValueParam("BGMSTOP", 1, wait) || !ValueParam("BGMSTOP", 2, fadeOut)) return;
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdBGMWAIT()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdBGMWAIT");
    if (!CheckCount("BGMWAIT", mParams.Count() == 1)) return;
    int32_t mode = 0;
    if (!IndexParam("BGMWAIT", 1, 0, 1, mode)) return;
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdVOICELIST()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdVOICELIST");
    if (!CheckCount("VOICELIST", mParams.Count() == 2)) return;
    int32_t index = 0;
    char prefix[kTextSize];
    bool fits = true;
    if (!IndexParam("VOICELIST", 1, 0, kLastEntry, index) ||
        !StringParam("VOICELIST", 2, prefix, sizeof prefix, fits)) {
        return;
    }
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdVOICEPLAY()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdVOICEPLAY");
    const int count = mParams.Count();
    if (!CheckCount("VOICEPLAY", count == 2 || count == 3)) return;
    int32_t value = 0;
    if (IsStringParam(1)) {
        // (name, wait); a third parameter is not used.
        if (!ValueParam("VOICEPLAY", 2, value)) return;
    } else {
        // (index, number, wait); without the third there is no wait.
        if (!IndexParam("VOICEPLAY", 1, 0, kLastEntry, value)) return;
        for (int number = 2; number <= count; ++number) {
            if (!ValueParam("VOICEPLAY", number, value)) return;
        }
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdVOICESTOP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdVOICESTOP");
    if (!CheckCount("VOICESTOP", mParams.Count() == 0)) return;
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdVOICEWAIT()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdVOICEWAIT");
    if (!CheckCount("VOICEWAIT", mParams.Count() == 0)) return;
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdSEPLAY()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSEPLAY");
    const int count = mParams.Count();
    if (!CheckCount("SEPLAY", count == 3 || count == 4)) return;
    int32_t value = 0;
    // (name, fadeIn, wait), a fourth parameter not used; or (slot, fadeIn, wait, loop).
    const bool byName = IsStringParam(1);
    if (!byName && !IndexParam("SEPLAY", 1, 0, kLastEntry, value)) return;
    const int last = byName ? 3 : count;
    for (int number = 2; number <= last; ++number) {
        if (!ValueParam("SEPLAY", number, value)) return;
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdSESTOP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSESTOP");
    if (!CheckCount("SESTOP", mParams.Count() == 3)) return;
    int32_t slot = 0, fadeOut = 0, wait = 0;
    if (!IndexParam("SESTOP", 1, 0, kLastEntry, slot) || !ValueParam("SESTOP", 2, fadeOut) ||
        !ValueParam("SESTOP", 3, wait)) {
        return;
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdSEWAIT()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSEWAIT");
    if (!CheckCount("SEWAIT", mParams.Count() == 2)) return;
    int32_t slot = 0, mode = 0;
    if (!IndexParam("SEWAIT", 1, 0, kLastEntry, slot) || !IndexParam("SEWAIT", 2, 0, 2, mode)) return;
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdSEREAD()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSEREAD");
    if (!CheckCount("SEREAD", mParams.Count() == 2)) return;
    int32_t slot = 0;
    char name[kTextSize];
    bool fits = true;
    if (!IndexParam("SEREAD", 1, 0, kLastEntry, slot) || !StringParam("SEREAD", 2, name, sizeof name, fits)) return;
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdSEFREE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSEFREE");
    if (!CheckCount("SEFREE", mParams.Count() == 1)) return;
    int32_t slot = 0;
    if (!IndexParam("SEFREE", 1, 0, kLastEntry, slot)) return;
    Next(false);
}
