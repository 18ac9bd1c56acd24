#pragma once
// The voice player: one voice file at a time from the VOICE source, streamed like the music through
// a four-second streamed buffer (the whole file in memory, refilled a quarter at a time by a
// stream thread of the player's own). A voice ends by itself shortly after its last sample has played:
// the stream thread stops the buffer once the quarter holding it has been heard.
//
// Without a device Read and Play return false and the rest does nothing. The player shows no
// errors; its callers report what fails to load.
//
// Threads: every operation runs on the main thread; the stream thread touches only the buffer,
// the decoder and the flags, and refills wholly under the lock that a stop takes.
#include <cstdint>
#include <string>

#include "media/StreamBuffer.h"
#include "media/VolumeFade.h"

class CDSound;
class CFileJoin;

class CVoiceBuffer : private CStreamBuffer {
public:
    static constexpr uint32_t kBufferMs = 4000;
    // Voice names are kept in 260 bytes with their terminator.
    static constexpr size_t kMaxName = 259;

    CVoiceBuffer();
    virtual ~CVoiceBuffer();  // Release
    CVoiceBuffer(const CVoiceBuffer&) = delete;
    CVoiceBuffer& operator=(const CVoiceBuffer&) = delete;

    // Keeps both (not owned); nothing playing, mute off, volume 255; starts the stream thread.
    // False when the thread cannot be started (the game cannot start then).
    bool Initialize(CDSound* device, CFileJoin* source);
    // Stops at once, frees the file, ends the stream thread and releases the buffer.
    void Release();

    // Stops the current voice at once and prepares the named one. False when it is missing,
    // unreadable, not Ogg Vorbis, of a format the device does not play, or named in more than
    // kMaxName bytes; the previous voice is stopped all the same.
    bool Read(const char* name);
    // Plays the prepared voice from its start. False when none is prepared (a stop at once closes
    // it; a new Read is needed).
    bool Play(uint32_t fadeInMs, bool loop);
    // 0 stops at once; else fades out over fadeOutMs (the fade runs in the Moves that find the
    // voice playing and not paused) and stops.
    void Stop(uint32_t fadeOutMs);
    // Nested: every pause needs its resume. A voice paused after its last sample is not resumed.
    void SetPause(bool pause);
    void SetMute(bool mute);
    // The volume setting, an index into VolumeTable.
    void SetVolume(int index);
    // Once a frame with the frame tick: notices the end of the voice, runs the fades.
    void Move(uint32_t ms);

    // From Play until the voice has ended (seen by Move) or is stopped. A muted voice plays, at
    // silence, for as long as it would be heard.
    bool IsPlay() const { return mPlaying; }
    // The name given to the last successful Read.
    const char* GetName() const { return mName.c_str(); }

private:
    int32_t GetPureVol() const;
    void ChangeVoiceVol();
    // Stops the buffer at the second refill after the end: just after the quarter holding the
    // last samples has been played.
    void OnStreamEnd(uint32_t quarter) override;

    CDSound* mDevice = nullptr;
    CFileJoin* mSource = nullptr;
    bool mMute = false;
    int mVolume = 255;
    CVolumeFade mFade;
    std::string mName;
    int mEndCount = 0;  // refills seen since the end; stream thread, under mLock
};
