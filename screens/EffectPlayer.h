#pragma once
// The sound-effect player as screens use it: effects of the SE source, each play in a slot named
// by an id from 1 (0 means failure). The main window implements it over its effect player
// (SEBufferPlayer.h); tests record what is asked of it. Main thread.
#include <cstdint>

class IEffectPlayer {
public:
    virtual ~IEffectPlayer() = default;
    // A slot prepared for the named effect; 0 when it cannot be had.
    virtual int Read(const char* name) = 0;
    // Plays the slot from its start; false for an id that holds nothing.
    virtual bool Play(int id, uint32_t fadeInMs, bool loop) = 0;
    // 0 stops at once; else fades out over fadeOutMs and stops.
    virtual void Stop(int id, uint32_t fadeOutMs) = 0;
    // Silences and empties the slot.
    virtual void Free(int id) = 0;
    virtual void SetMute(bool mute) = 0;
    // Index into the sound device's volume table (0..255 as the options keep it).
    virtual void SetVolume(int index) = 0;
    // Reads the named effect and plays it once in a slot that frees itself at its end; the slot's
    // id, or 0 when it cannot be had.
    virtual int PlayAutoFree(const char* name, uint32_t fadeInMs) = 0;
    // The slot plays. Callers test an id above 0 first: an id of 0 or below reads as playing.
    virtual bool IsPlay(int id) const = 0;
    // 0 none, 1 fading in, 2 fading out.
    virtual int GetFadeMode(int id) const = 0;
    // Ends the slot's running fade at its target in the player's next step.
    virtual void SkipFade(int id) = 0;
};
