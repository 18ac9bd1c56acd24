/*
 * Adapts the sound device's effect buffers to the interface through which screens play effects.
 * Arguments and results pass through unchanged, so ids, fade modes and volume indexes mean what
 * CSEBuffer makes of them, and no state is kept here.
 */
#pragma once
// The effect player of the screens served by the sound device's effect buffers. Main thread.
#include "media/SEBuffer.h"
#include "screens/EffectPlayer.h"

class CSEBufferPlayer final : public IEffectPlayer {
public:
    explicit CSEBufferPlayer(CSEBuffer& effects) : mEffects(effects) {}

    int Read(const char* name) override { return mEffects.Read(name); }
    bool Play(int id, uint32_t fadeInMs, bool loop) override { return mEffects.Play(id, fadeInMs, loop); }
    void Stop(int id, uint32_t fadeOutMs) override { mEffects.Stop(id, fadeOutMs); }
    void Free(int id) override { mEffects.Free(id); }
    void SetMute(bool mute) override { mEffects.SetMute(mute); }
    void SetVolume(int index) override { mEffects.SetVolume(index); }
    int PlayAutoFree(const char* name, uint32_t fadeInMs) override { return mEffects.PlayAutoFree(name, fadeInMs); }
    bool IsPlay(int id) const override { return mEffects.IsPlay(id); }
    int GetFadeMode(int id) const override { return mEffects.GetFadeMode(id); }
    void SkipFade(int id) override { mEffects.SkipFade(id); }

private:
    // Not owned: the buffers must outlive this player.
    CSEBuffer& mEffects;
};
