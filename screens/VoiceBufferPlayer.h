#pragma once
// The voice player of the screens served by the sound device's voice buffer. Main thread.
#include "media/VoiceBuffer.h"
#include "screens/VoicePlayer.h"

class CVoiceBufferPlayer final : public IVoicePlayer {
public:
    explicit CVoiceBufferPlayer(CVoiceBuffer& voice) : mVoice(voice) {}

    bool Read(const char* name) override { return mVoice.Read(name); }
    bool Play(uint32_t fadeInMs, bool loop) override { return mVoice.Play(fadeInMs, loop); }
    void Stop(uint32_t fadeOutMs) override { mVoice.Stop(fadeOutMs); }
    bool IsPlaying() const override { return mVoice.IsPlay(); }
    void SetMute(bool mute) override { mVoice.SetMute(mute); }
    void SetVolume(int index) override { mVoice.SetVolume(index); }

private:
    CVoiceBuffer& mVoice;
};
