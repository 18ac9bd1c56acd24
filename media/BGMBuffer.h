#pragma once
// The music player: one track at a time from the BGM source, streamed through an eight-second
// streamed buffer (the whole Ogg Vorbis file in memory, a stream thread of the player's own
// topping the buffer up a quarter at a time, one quarter ahead of the play position). A track plays looped or once,
// with fades in and out, a nested pause, mute, and (with the BGMSmallVolume setting) sinks to half its volume while a
// voice plays. A one-file cache lets a screen change read the next track early, so that the Read
// made later in the change finds it in memory.
//
// Without a device Read and Play return false and the rest does nothing. The player shows no
// errors; its callers report what fails to load.
//
// Threads: every operation runs on the main thread. The stream thread touches only the buffer,
// the decoder and the flags; the lock guards the decoder, the memory file and the buffer's
// replacement, and a refill runs wholly under it, so a stop never frees what a refill uses.
#include <cstdint>
#include <functional>
#include <string>

#include "media/MemberBytes.h"
#include "media/StreamBuffer.h"
#include "media/VolumeFade.h"

class CDSound;
class CFileJoin;

class CBGMBuffer : private CStreamBuffer {
public:
    static constexpr uint32_t kBufferMs = 8000;
    // Track and cache names are kept in 256 bytes with their terminator.
    static constexpr size_t kMaxName = 255;

    CBGMBuffer();
    virtual ~CBGMBuffer();  // Release
    CBGMBuffer(const CBGMBuffer&) = delete;
    CBGMBuffer& operator=(const CBGMBuffer&) = delete;

    // Keeps both (not owned); mute off, volume 255, loop on, nothing playing; starts the stream
    // thread. False when the thread cannot be started (the game cannot start then).
    bool Initialize(CDSound* device, CFileJoin* source);
    // Stops at once, frees the file, ends the stream thread and releases the buffer and the cache.
    void Release();

    // Reads the named file into the cache (any cached file is dropped first). False when it is
    // missing or unreadable.
    bool Cache(const char* name);
    // Stops any track at once (waiting 100 ms after a track that was playing, so the stop is heard
    // before the next track starts) and prepares the named one, taking it from the cache when the
    // cache holds it. False when it is missing, unreadable, not Ogg Vorbis, of a format the device
    // does not play, or named in more than kMaxName bytes; the old track is stopped all the same.
    bool Read(const char* name);
    // Plays the prepared track from its start. False when none is prepared: after a stop at once
    // (which closes the decoder) or a decode error a new Read is needed; after a one-shot track
    // ended by itself it may play again.
    bool Play(uint32_t fadeInMs, bool loop);
    // 0 stops at once; else fades out over fadeOutMs and Move stops it at the end. While paused
    // every stop is at once.
    void Stop(uint32_t fadeOutMs);
    // Nested: every pause needs its resume. A buffer lost meanwhile is restored on resume and the
    // track plays on from where the decoder stood.
    void SetPause(bool pause);
    void SetMute(bool mute);
    // The volume setting, an index into VolumeTable.
    void SetVolume(int index);
    // Once a frame with the frame tick: notices the end of a one-shot, lowers and raises the
    // music under voices, runs the fades.
    void Move(uint32_t ms);

    // A track plays and CmpFName(name, its name) holds.
    bool CheckPlaying(const char* name) const;
    // Both names cut at their first '.', then equal length and equal bytes with ASCII letters
    // folded (never the second byte of a double-byte character).
    static bool CmpFName(const char* a, const char* b);

    // Set while a message plays its voice; the message commands set and clear it.
    void SetVoicePlaying(bool playing);
    // Where the BGMSmallVolume setting is read (each Move); none reads as off.
    void SetSmallVolumeSetting(std::function<bool()> isOn);
    // Ends the running fade at its target in the next Move.
    void SkipFade();

    bool IsPlay() const { return mPlaying; }
    bool IsLoop() const { return mLoop; }
    // 0 none, 1 fading in, 2 fading out.
    int GetFadeMode() const { return mFade.Mode(); }
    // The track's name cut at its first '.'; empty when none is loaded.
    const char* GetName() const { return mName.c_str(); }

private:
    bool SmallVolumeOn() const;
    int32_t GetPureVolume() const;
    void UpdateVolume();
    // Closes the decoder when it is open, frees the file and clears the name.
    void StreamClose();
    // Once the last data has been written, the track plays on without looping to the end of the
    // buffer.
    void OnStreamEnd(uint32_t quarter) override;

    CDSound* mDevice = nullptr;
    CFileJoin* mSource = nullptr;
    std::string mName;
    bool mMute = false;
    int mVolume = 255;
    CVolumeFade mFade;
    bool mSkipFade = false;
    MemberBytes mCache;
    std::string mCacheName;
    bool mVoicePlaying = false;
    int mDuckAmount = 0;  // 0..100
    int mLoweredVolume = 255;
    std::function<bool()> mSmallVolume;
};
