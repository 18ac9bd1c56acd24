#pragma once
// What a screen change asks of the music player: the operations of the music sequence that rides
// along a change. The music player implements it; until it exists the silent form below stands in
// (nothing plays, no music can be read, so every sequence ends after its wait).
#include <cstdint>

class IFlowMusic {
public:
    virtual ~IFlowMusic() = default;
    // Pre-reads the named music so that the later Read is quick.
    virtual void Cache(const char* name) = 0;
    // Fades the playing music out over fadeMs.
    virtual void Stop(uint32_t fadeMs) = 0;
    // The named music is the one playing now.
    virtual bool CheckPlaying(const char* name) = 0;
    virtual bool Read(const char* name) = 0;
    virtual void Play(uint32_t fadeInMs, bool loop) = 0;
    virtual bool IsPlaying() = 0;
    // A fade in or out is running.
    virtual bool IsFading() = 0;
    // Ends the running fade at its target at once.
    virtual void SetFinishFade() = 0;
};

class CSilentFlowMusic final : public IFlowMusic {
public:
    void Cache(const char*) override {}
    void Stop(uint32_t) override {}
    bool CheckPlaying(const char*) override { return false; }
    bool Read(const char*) override { return false; }
    void Play(uint32_t, bool) override {}
    bool IsPlaying() override { return false; }
    bool IsFading() override { return false; }
    void SetFinishFade() override {}
};
