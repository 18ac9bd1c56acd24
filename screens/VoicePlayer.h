#pragma once
// The voice player as screens and windows use it: one voice file of the VOICE source at a time.
// The main window implements it over its voice player (VoiceBufferPlayer.h); tests record what is
// asked of it. Main thread.
#include <cstdint>

class IVoicePlayer {
public:
    virtual ~IVoicePlayer() = default;
    // Stops the current voice and prepares the named one; false when it cannot be had.
    virtual bool Read(const char* name) = 0;
    // Plays the prepared voice from its start; false when none is prepared.
    virtual bool Play(uint32_t fadeInMs, bool loop) = 0;
    // 0 stops at once; else fades out over fadeOutMs and stops.
    virtual void Stop(uint32_t fadeOutMs) = 0;
    virtual bool IsPlaying() const = 0;
    virtual void SetMute(bool mute) = 0;
    // Index into the sound device's volume table (0..255 as the options keep it).
    virtual void SetVolume(int index) = 0;
};
