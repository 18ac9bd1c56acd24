#pragma once
// The sound players as the slot files see them: SaveGame asks the music and effect players what
// they hold and play, and LoadGame stops them and starts again what a slot recorded. The game
// state lives below the sound layer, so the application hands it these views of its players
// (CSaveData::SetSoundPlayers); tests hand it recording ones. Main thread.
#include <cstdint>

// The music player: one music file at a time.
class ISaveMusic {
public:
    virtual ~ISaveMusic() = default;
    // The file the player holds, "" when none.
    virtual const char* GetName() const = 0;
    virtual bool IsPlay() const = 0;
    virtual bool IsLoop() const = 0;
    // 0 stops at once.
    virtual void Stop(uint32_t fadeOutMs) = 0;
    // Prepares the named file; false when it cannot be had.
    virtual bool Read(const char* name) = 0;
    virtual bool Play(uint32_t fadeInMs, bool loop) = 0;
};

// The effect player: handles from 1 up, 0 for none.
class ISaveEffects {
public:
    virtual ~ISaveEffects() = default;
    // The effect handle id plays, "" when it holds none.
    virtual const char* GetName(int id) const = 0;
    virtual bool IsPlay(int id) const = 0;
    virtual bool IsLoop(int id) const = 0;
    // A new handle for the named effect; 0 when it cannot be had.
    virtual int Read(const char* name) = 0;
    virtual bool Play(int id, uint32_t fadeInMs, bool loop) = 0;
    // 0 stops at once.
    virtual void Stop(int id, uint32_t fadeOutMs) = 0;
    virtual void Free(int id) = 0;
};

// The voice player: a loaded game starts silent.
class ISaveVoice {
public:
    virtual ~ISaveVoice() = default;
    // 0 stops at once.
    virtual void Stop(uint32_t fadeOutMs) = 0;
};

// Any of them may be missing: what it would hold is then saved empty, and nothing is played.
struct SaveSoundPlayers {
    ISaveMusic* music = nullptr;
    ISaveEffects* effects = nullptr;
    ISaveVoice* voice = nullptr;
};
