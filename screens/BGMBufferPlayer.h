/*
 * Adapts a CBGMBuffer to the IMusicPlayer interface, so that screens can work with the interface
 * alone. Each override forwards its arguments and hands back the buffer's result unchanged, and
 * the adapter keeps no playback state of its own.
 */
#pragma once
// The music player of the screens served by the sound device's music buffer. Main thread.
#include "media/BGMBuffer.h"
#include "screens/MusicPlayer.h"

class CBGMBufferPlayer final : public IMusicPlayer {
public:
    explicit CBGMBufferPlayer(CBGMBuffer& music) : mMusic(music) {}

    bool Read(const char* name) override { return mMusic.Read(name); }
    bool Play(uint32_t fadeInMs, bool loop) override { return mMusic.Play(fadeInMs, loop); }
    void Stop(uint32_t fadeOutMs) override { mMusic.Stop(fadeOutMs); }
    void SetMute(bool mute) override { mMusic.SetMute(mute); }
    void SetVolume(int index) override { mMusic.SetVolume(index); }
    bool IsPlay() const override { return mMusic.IsPlay(); }
    int GetFadeMode() const override { return mMusic.GetFadeMode(); }
    void SkipFade() override { mMusic.SkipFade(); }
    bool CheckPlaying(const char* name) const override { return mMusic.CheckPlaying(name); }
    void SetVoicePlaying(bool playing) override { mMusic.SetVoicePlaying(playing); }
    const char* GetName() const override { return mMusic.GetName(); }

private:
    // Not owned: the buffer must outlive this player. Being a reference, it cannot be switched to
    // another buffer later.
    CBGMBuffer& mMusic;
};
