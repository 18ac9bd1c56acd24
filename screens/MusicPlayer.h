#pragma once
// The music player as screens use it: one track of the BGM source at a time. The main window
// implements it over its music player (BGMBufferPlayer.h); tests record what is asked of it.
// Main thread.
#include <cstdint>

class IMusicPlayer {
public:
    virtual ~IMusicPlayer() = default;
    // Stops any track at once and prepares the named one; false when it cannot be had.
    virtual bool Read(const char* name) = 0;
    // Plays the prepared track from its start; false when none is prepared.
    virtual bool Play(uint32_t fadeInMs, bool loop) = 0;
    // 0 stops at once; else fades out over fadeOutMs and stops.
    virtual void Stop(uint32_t fadeOutMs) = 0;
    virtual void SetMute(bool mute) = 0;
    // Index into the sound device's volume table (0..255 as the options keep it).
    virtual void SetVolume(int index) = 0;
    // A track plays (fading or not).
    virtual bool IsPlay() const = 0;
    // 0 none, 1 fading in, 2 fading out.
    virtual int GetFadeMode() const = 0;
    // Ends the running fade at its target in the player's next step.
    virtual void SkipFade() = 0;
    // Set while a message plays its voice: with the BGMSmallVolume setting the music sinks under it.
    virtual void SetVoicePlaying(bool playing) = 0;
    // The prepared track's name cut at its first '.'; empty when none is prepared.
    virtual const char* GetName() const { return ""; }
    // A track plays (not fading out) and its name is name, as the players compare names.
    virtual bool CheckPlaying(const char* /*name*/) const { return false; }
};
