/*
 * Adapts the three sound players to the interfaces through which saved games read and restore
 * sound. Each nested class forwards its calls to one player by reference and adds no state or
 * checks. Get hands out pointers to adapters inside this object, so it must outlive whoever holds
 * them, and the players must outlive it; the main window therefore clears the game state's copy
 * first, then deletes this object, then the players.
 */
#pragma once
// The game's music, effect and voice players as the save files see them (scenario/SaveSound.h).
// The main window makes one over its players and hands it to the game state. Main thread.
#include "media/BGMBuffer.h"
#include "media/SEBuffer.h"
#include "media/VoiceBuffer.h"
#include "scenario/SaveSound.h"

class CSaveSoundPlayers {
public:
    CSaveSoundPlayers(CBGMBuffer& music, CSEBuffer& effects, CVoiceBuffer& voice)
        : mMusic(music), mEffects(effects), mVoice(voice)
    {
    }
    // A copy would hold adapters of its own, while pointers given out earlier still led to the
    // first object.
    CSaveSoundPlayers(const CSaveSoundPlayers&) = delete;
    CSaveSoundPlayers& operator=(const CSaveSoundPlayers&) = delete;

    SaveSoundPlayers Get() { return {&mMusic, &mEffects, &mVoice}; }

private:
    class Music final : public ISaveMusic {
    public:
        explicit Music(CBGMBuffer& player) : mPlayer(player) {}
        const char* GetName() const override { return mPlayer.GetName(); }
        bool IsPlay() const override { return mPlayer.IsPlay(); }
        bool IsLoop() const override { return mPlayer.IsLoop(); }
        void Stop(uint32_t fadeOutMs) override { mPlayer.Stop(fadeOutMs); }
        bool Read(const char* name) override { return mPlayer.Read(name); }
        bool Play(uint32_t fadeInMs, bool loop) override { return mPlayer.Play(fadeInMs, loop); }

    private:
        CBGMBuffer& mPlayer;
    };
    // Many effects can be loaded at once, so calls name one by id, unlike the music, which has a
    // single current name.
    class Effects final : public ISaveEffects {
    public:
        explicit Effects(CSEBuffer& player) : mPlayer(player) {}
        const char* GetName(int id) const override { return mPlayer.GetName(id); }
        bool IsPlay(int id) const override { return mPlayer.IsPlay(id); }
        bool IsLoop(int id) const override { return mPlayer.IsLoop(id); }
        int Read(const char* name) override { return mPlayer.Read(name); }
        bool Play(int id, uint32_t fadeInMs, bool loop) override { return mPlayer.Play(id, fadeInMs, loop); }
        void Stop(int id, uint32_t fadeOutMs) override { mPlayer.Stop(id, fadeOutMs); }
        void Free(int id) override { mPlayer.Free(id); }

    private:
        CSEBuffer& mPlayer;
    };
    // Stop is the whole interface: a voice can be silenced through it, but not read or started
    // again.
    class Voice final : public ISaveVoice {
    public:
        explicit Voice(CVoiceBuffer& player) : mPlayer(player) {}
        void Stop(uint32_t fadeOutMs) override { mPlayer.Stop(fadeOutMs); }

    private:
        CVoiceBuffer& mPlayer;
    };

    Music mMusic;
    Effects mEffects;
    Voice mVoice;
};
