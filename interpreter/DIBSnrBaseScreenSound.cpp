// The sound commands of the interpreter: music, voices and effects through the screen services'
// players, with the music and voice name lists and the effect slots kept in the game state. The
// two list commands let the next command follow in the same frame; every other sound command ends
// the frame's run. A command that waits starts its sound in phase 0 and waits in phase 1, so that
// nothing starts twice; the skip test shortens every wait (fades become 0 at the start, running
// fades are finished, waited-for voices and effects stop), so that skipping never leaves a command
// waiting for more than a frame or two. A player the services do not have plays nothing, and its
// waits end at once.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/ExecLog.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "scenario/SaveData.h"
#include "scenario/SnrBuffer.h"
#include "screens/EffectPlayer.h"
#include "screens/MusicPlayer.h"
#include "screens/ScreenServices.h"
#include "screens/VoicePlayer.h"

namespace {

// The music and voice lists and the effect slots have 256 entries each.
constexpr int32_t kLastEntry = CSaveData::kListCount - 1;
constexpr size_t kNameSize = CSaveData::kNameSize;
// A voice of the number form: the list's prefix and four digits (more for a number past 9999 or
// below 0).
constexpr size_t kVoiceNameSize = kNameSize + 12;

// Fade times from the script: a negative time would be a fade of 49 days, it is none.
uint32_t FadeMs(int32_t value) { return value > 0 ? static_cast<uint32_t>(value) : 0; }

// A name of a list entry as a terminated copy (the entry may come from a loaded game).
void CopyEntry(char* out, size_t size, const char* entry)
{
    size_t n = 0;
    while (n + 1 < size && n < kNameSize && entry[n] != '\0') ++n;
    std::memcpy(out, entry, n);
    out[n] = '\0';
}

// A list entry set from a script's text; a text that does not fit leaves the entry empty, so that
// no shorter name is played in its place.
void SetEntry(char* entry, const char* text, bool fits)
{
    std::memset(entry, 0, kNameSize);
    if (fits) std::snprintf(entry, kNameSize, "%s", text);
}

}  // namespace

// ---- Music ----

void CDIBSnrBaseScreen::MoveCmdBGMLIST()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdBGMLIST");
    if (!CheckCount("BGMLIST", mParams.Count() == 2)) return;
    int32_t index = 0;
    char name[kNameSize];
    bool readError = false;
    if (!IndexParam("BGMLIST", 1, 0, kLastEntry, index)) return;
    if (!NameParam("BGMLIST", 2, name, sizeof name, readError) && !readError) return;
    if (CSaveData* game = Services().game) SetEntry(game->bgmList[index], name, !readError);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdBGMPLAY()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdBGMPLAY");
    if (!CheckCount("BGMPLAY", mParams.Count() == 4)) return;
    // The music is a name, or the index of a music list entry.
    char name[kNameSize] = {};
    int32_t index = 0;
    bool readError = false;
    if (IsStringParam(1)) {
        if (!NameParam("BGMPLAY", 1, name, sizeof name, readError)) {
            if (readError) Next(false);
            return;
        }
    } else if (!IndexParam("BGMPLAY", 1, 0, kLastEntry, index)) {
        return;
    }
    int32_t wait = 0, loop = 0, fadeIn = 0;
    if (!ValueParam("BGMPLAY", 2, wait) || !ValueParam("BGMPLAY", 3, loop) || !ValueParam("BGMPLAY", 4, fadeIn)) {
        return;
    }
    IMusicPlayer* music = Services().music;
    if (mStep == 0) {
        if (!IsStringParam(1)) {
            if (CSaveData* game = Services().game) CopyEntry(name, sizeof name, game->bgmList[index]);
        }
        if (IsSkip()) {
            fadeIn = 0;
            wait = 0;
        }
        if (music) {
            if (!music->Read(name)) {
                ErrorRead("BGMPLAY", name, false);
                Next(false);
                return;
            }
            music->Play(FadeMs(fadeIn), loop != 0);
        }
        if (wait == 0 || !music) {
            Next(false);
            return;
        }
        Hold(1);
        return;
    }
    if (!music) {
        Next(false);
        return;
    }
    if (IsSkip()) music->SkipFade();
    // Until the fade-in has ended; a track that stops before (shorter than its fade) ends the wait.
    if (music->IsPlay() && music->GetFadeMode() == 1) {
        Hold();
        return;
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdBGMSTOP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdBGMSTOP");
    if (!CheckCount("BGMSTOP", mParams.Count() == 2)) return;
    int32_t wait = 0, fadeOut = 0;
    if (!ValueParam("BGMSTOP", 1, wait) || !ValueParam("BGMSTOP", 2, fadeOut)) return;
    IMusicPlayer* music = Services().music;
    if (mStep == 0) {
        if (IsSkip()) {
            fadeOut = 0;
            wait = 0;
        }
        if (music) music->Stop(FadeMs(fadeOut));
        if (wait == 0 || !music) {
            Next(false);
            return;
        }
        Hold(1);
        return;
    }
    if (!music) {
        Next(false);
        return;
    }
    if (IsSkip()) music->SkipFade();
    if (music->GetFadeMode() == 2 || music->IsPlay()) {
        Hold();
        return;
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdBGMWAIT()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdBGMWAIT");
    if (!CheckCount("BGMWAIT", mParams.Count() == 1)) return;
    int32_t mode = 0;
    if (!IndexParam("BGMWAIT", 1, 0, 1, mode)) return;
    IMusicPlayer* music = Services().music;
    if (music) {
        if (IsSkip()) music->SkipFade();
        if (music->GetFadeMode() == mode + 1) {
            Hold(1);
            return;
        }
    }
    Next(false);
}

// ---- Voices ----

void CDIBSnrBaseScreen::MoveCmdVOICELIST()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdVOICELIST");
    if (!CheckCount("VOICELIST", mParams.Count() == 2)) return;
    int32_t index = 0;
    char prefix[kNameSize];
    bool readError = false;
    if (!IndexParam("VOICELIST", 1, 0, kLastEntry, index)) return;
    if (!NameParam("VOICELIST", 2, prefix, sizeof prefix, readError) && !readError) return;
    if (CSaveData* game = Services().game) SetEntry(game->voiceList[index], prefix, !readError);
    Next(true);
}

void CDIBSnrBaseScreen::MoveCmdVOICEPLAY()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdVOICEPLAY");
    const int count = mParams.Count();
    if (!CheckCount("VOICEPLAY", count == 2 || count == 3)) return;
    char name[kVoiceNameSize] = {};
    int32_t wait = 0;
    if (IsStringParam(1)) {
        // (name, wait); a third parameter is not used.
        bool readError = false;
        if (!NameParam("VOICEPLAY", 1, name, kNameSize, readError)) {
            if (readError) Next(false);
            return;
        }
        if (!ValueParam("VOICEPLAY", 2, wait)) return;
    } else {
        // (index, number, wait); without the third there is no wait.
        int32_t index = 0, number = 0;
        if (!IndexParam("VOICEPLAY", 1, 0, kLastEntry, index) || !ValueParam("VOICEPLAY", 2, number)) return;
        if (count == 3 && !ValueParam("VOICEPLAY", 3, wait)) return;
        char prefix[kNameSize] = {};
        if (CSaveData* game = Services().game) CopyEntry(prefix, sizeof prefix, game->voiceList[index]);
        std::snprintf(name, sizeof name, "%s%04d", prefix, static_cast<int>(number));
    }
    IVoicePlayer* voice = Services().voice;
    if (mStep == 0) {
        // Skipping plays no voice.
        if (IsSkip() || !voice) {
            Next(false);
            return;
        }
        if (!voice->Read(name)) {
            ErrorRead("VOICEPLAY", name, false);
            Next(false);
            return;
        }
        voice->Play(0, false);
        if (wait == 0) {
            Next(false);
            return;
        }
        Hold(1);
        return;
    }
    if (!voice) {
        Next(false);
        return;
    }
    if (IsSkip()) voice->Stop(0);
    if (voice->IsPlaying()) {
        Hold();
        return;
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdVOICESTOP()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdVOICESTOP");
    if (!CheckCount("VOICESTOP", mParams.Count() == 0)) return;
    if (IVoicePlayer* voice = Services().voice) voice->Stop(0);
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdVOICEWAIT()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdVOICEWAIT");
    if (!CheckCount("VOICEWAIT", mParams.Count() == 0)) return;
    if (IVoicePlayer* voice = Services().voice) {
        if (IsSkip()) voice->Stop(0);
        if (voice->IsPlaying()) {
            Hold(1);
            return;
        }
    }
    Next(false);
}

// ---- Effects ----

int32_t CDIBSnrBaseScreen::SlotId(int32_t slot) const
{
    AddExecLog("CDIBSnrBaseScreen::SlotId");
    const CSaveData* game = Services().game;
    return game && slot >= 0 && slot <= kLastEntry ? game->seHandle[slot] : 0;
}

void CDIBSnrBaseScreen::MoveCmdSEPLAY()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSEPLAY");
    const int count = mParams.Count();
    if (!CheckCount("SEPLAY", count == 3 || count == 4)) return;
    // (name, fadeIn, wait), a fourth parameter not used; or (slot, fadeIn, wait, loop).
    const bool byName = IsStringParam(1);
    char name[kNameSize] = {};
    int32_t slot = 0, fadeIn = 0, wait = 0, loop = 0;
    if (byName) {
        // Effects started by name report nothing, not even a name too long to be one.
        bool fits = true;
        if (!StringParam("SEPLAY", 1, name, sizeof name, fits)) return;
        if (!fits) name[0] = '\0';
    } else if (!IndexParam("SEPLAY", 1, 0, kLastEntry, slot)) {
        return;
    }
    if (!ValueParam("SEPLAY", 2, fadeIn) || !ValueParam("SEPLAY", 3, wait)) return;
    if (!byName && count == 4 && !ValueParam("SEPLAY", 4, loop)) return;
    IEffectPlayer* effects = Services().effects;
    if (!effects) {
        Next(false);
        return;
    }
    if (mStep == 0) {
        if (IsSkip()) fadeIn = 0;
        if (byName) {
            mLastSE = name[0] != '\0' ? effects->PlayAutoFree(name, FadeMs(fadeIn)) : 0;
        } else if (SlotId(slot) > 0) {
            effects->Play(SlotId(slot), FadeMs(fadeIn), loop != 0);
        }
        if (wait == 0) {
            Next(false);
            return;
        }
        Hold(1);
        return;
    }
    // An id of 0 (nothing played) has no fade: the wait ends at once.
    const int32_t id = byName ? mLastSE : SlotId(slot);
    if (id > 0 && IsSkip()) effects->SkipFade(id);
    if (id > 0 && effects->GetFadeMode(id) == 1) {
        Hold();
        return;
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
    IEffectPlayer* effects = Services().effects;
    const int32_t id = SlotId(slot);
    if (!effects) {
        Next(false);
        return;
    }
    if (mStep == 0) {
        if (IsSkip()) fadeOut = 0;
        if (id > 0) effects->Stop(id, FadeMs(fadeOut));
        if (wait == 0) {
            Next(false);
            return;
        }
        Hold(1);
        return;
    }
    if (id > 0 && IsSkip()) effects->SkipFade(id);
    if (id > 0 && effects->IsPlay(id)) {
        Hold();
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
    IEffectPlayer* effects = Services().effects;
    const int32_t id = SlotId(slot);
    if (effects && id > 0 && effects->IsPlay(id)) {
        bool waits = true;
        if (mode == 2) {
            // A stop at once: the effect counts as ended in the next frame.
            if (IsSkip()) effects->Stop(id, 0);
        } else {
            if (IsSkip()) effects->SkipFade(id);
            waits = effects->GetFadeMode(id) == mode + 1;
        }
        if (waits) {
            Hold(1);
            return;
        }
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdSEREAD()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSEREAD");
    if (!CheckCount("SEREAD", mParams.Count() == 2)) return;
    int32_t slot = 0;
    char name[kNameSize];
    bool readError = false;
    if (!IndexParam("SEREAD", 1, 0, kLastEntry, slot)) return;
    const bool named = NameParam("SEREAD", 2, name, sizeof name, readError);
    if (!named && !readError) return;
    ScreenServices& services = Services();
    if (services.game) {
        // The slot is emptied first: an effect that cannot be read leaves it empty.
        int32_t& held = services.game->seHandle[slot];
        if (held > 0 && services.effects) services.effects->Free(held);
        held = 0;
        if (named && services.effects) {
            held = services.effects->Read(name);
            if (held <= 0) {
                held = 0;
                ErrorRead("SEREAD", name, false);
            }
        }
    }
    Next(false);
}

void CDIBSnrBaseScreen::MoveCmdSEFREE()
{
    AddExecLog("CDIBSnrBaseScreen::MoveCmdSEFREE");
    if (!CheckCount("SEFREE", mParams.Count() == 1)) return;
    int32_t slot = 0;
    if (!IndexParam("SEFREE", 1, 0, kLastEntry, slot)) return;
    ScreenServices& services = Services();
    if (services.game) {
        int32_t& held = services.game->seHandle[slot];
        if (held > 0 && services.effects) services.effects->Free(held);
        held = 0;
    }
    Next(false);
}
