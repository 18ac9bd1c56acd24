#pragma once
// Recorders of the screen services that the main window provides beside the ones FakeScreenServices
// has: the players, the display mode and the end of the game. Each keeps what was asked of it as
// text, in order ("read M01", "play 0 loop", "mute 1", "volume 200", "stop 0", "free 3"), so that
// a test compares one list. What they report (playing, fading) is what the test sets.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "screens/DisplayMode.h"
#include "screens/EffectPlayer.h"
#include "screens/GameClose.h"
#include "screens/MusicPlayer.h"
#include "screens/ScreenServices.h"
#include "screens/VoicePlayer.h"

namespace screen_recorders {

inline std::string PlayText(uint32_t fadeIn, bool loop)
{
    return "play " + std::to_string(fadeIn) + (loop ? " loop" : "");
}

// What the music and voice recorders share: a player of one sound at a time, whose Read succeeds
// while readable is set.
template <class Player>
class RecOnePlayer : public Player {
public:
    bool Read(const char* name) override
    {
        calls.push_back(std::string("read ") + name);
        return readable;
    }
    void Stop(uint32_t fade) override { calls.push_back("stop " + std::to_string(fade)); }
    void SetMute(bool mute) override { calls.push_back(mute ? "mute 1" : "mute 0"); }
    void SetVolume(int index) override { calls.push_back("volume " + std::to_string(index)); }
    std::vector<std::string> calls;
    bool readable = true;
    bool playing = false;
};

class RecMusic : public RecOnePlayer<IMusicPlayer> {
public:
    bool Play(uint32_t fadeIn, bool loop) override
    {
        calls.push_back(PlayText(fadeIn, loop));
        return true;
    }
    bool IsPlay() const override { return playing; }
    int GetFadeMode() const override { return fadeMode; }
    void SkipFade() override { calls.push_back("skip"); }
    void SetVoicePlaying(bool on) override { calls.push_back(on ? "voice 1" : "voice 0"); }
    int fadeMode = 0;
};

// Read gives slot `nextId` (0: the effect cannot be had).
class RecEffects : public IEffectPlayer {
public:
    int Read(const char* name) override
    {
        calls.push_back(std::string("read ") + name);
        return nextId;
    }
    bool Play(int id, uint32_t fadeIn, bool loop) override
    {
        calls.push_back(PlayText(fadeIn, loop) + " #" + std::to_string(id));
        return true;
    }
    void Stop(int id, uint32_t fade) override
    {
        calls.push_back("stop " + std::to_string(fade) + " #" + std::to_string(id));
    }
    void Free(int id) override { calls.push_back("free #" + std::to_string(id)); }
    void SetMute(bool mute) override { calls.push_back(mute ? "mute 1" : "mute 0"); }
    void SetVolume(int index) override { calls.push_back("volume " + std::to_string(index)); }
    int PlayAutoFree(const char* name, uint32_t fadeIn) override
    {
        calls.push_back(std::string("auto ") + name + " " + std::to_string(fadeIn) + " #" + std::to_string(nextId));
        return nextId;
    }
    bool IsPlay(int id) const override { return id <= 0 || playing.count(id) != 0; }
    int GetFadeMode(int id) const override
    {
        const auto found = fadeMode.find(id);
        return found == fadeMode.end() ? 0 : found->second;
    }
    void SkipFade(int id) override { calls.push_back("skip #" + std::to_string(id)); }
    std::vector<std::string> calls;
    int nextId = 7;
    std::set<int> playing;
    std::map<int, int> fadeMode;
};

// Play succeeds while readable is set.
class RecVoice : public RecOnePlayer<IVoicePlayer> {
public:
    bool Play(uint32_t fadeIn, bool loop) override
    {
        calls.push_back(PlayText(fadeIn, loop));
        return readable;
    }
    bool IsPlaying() const override { return playing; }
};

// A window whose display mode is a flag; every message sent is kept as its wParam.
class RecDisplay : public IDisplayMode {
public:
    bool IsFullScreen() const override { return full; }
    void SendDisplayMode(bool fullScreen) override
    {
        sent.push_back(fullScreen ? 1 : 0);
        full = fullScreen;
    }
    bool full = false;
    std::vector<int> sent;
};

class RecClose : public IGameClose {
public:
    void PostQuit() override { ++quits; }
    int quits = 0;
};

// All of them, handed to services.
struct Recorders {
    explicit Recorders(ScreenServices& services)
    {
        services.music = &music;
        services.effects = &effects;
        services.voice = &voice;
        services.display = &display;
        services.close = &close;
    }
    RecMusic music;
    RecEffects effects;
    RecVoice voice;
    RecDisplay display;
    RecClose close;
};

}  // namespace screen_recorders
