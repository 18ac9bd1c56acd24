/*
 * Hands each call of the screen-change music interface straight to one CBGMBuffer and keeps no
 * state of its own.
 */
#pragma once
// The music sequence of a screen change served by the music player. Main thread.
#include "media/BGMBuffer.h"
#include "media/FlowMusic.h"

class CBGMFlowMusic final : public IFlowMusic {
public:
    explicit CBGMFlowMusic(CBGMBuffer& music) : mMusic(music) {}

    void Cache(const char* name) override { mMusic.Cache(name); }
    void Stop(uint32_t fadeMs) override { mMusic.Stop(fadeMs); }
    bool CheckPlaying(const char* name) override { return mMusic.CheckPlaying(name); }
    bool Read(const char* name) override { return mMusic.Read(name); }
    // The player's false, given when no track is prepared, is dropped here; a caller learns the
    // outcome from IsPlaying.
    void Play(uint32_t fadeInMs, bool loop) override { mMusic.Play(fadeInMs, loop); }
    bool IsPlaying() override { return mMusic.IsPlay(); }
    bool IsFading() override { return mMusic.GetFadeMode() != 0; }
    void SetFinishFade() override { mMusic.SkipFade(); }

private:
    // Not owned, so the player must outlive this object.
    CBGMBuffer& mMusic;
};
