#pragma once
// The streamed buffer the music and the voice players are built on: the whole Ogg Vorbis file is
// held in memory and decoded into a looping buffer of four quarters that a stream thread tops up a
// quarter at a time, one quarter ahead of the play position, as the buffer's notifications report
// each quarter played. The player above it owns what it plays and how loud: this piece keeps the
// buffer, the decoder, the stream thread and the nested pause.
//
// Threads: the player's operations run on the main thread. The stream thread touches only the
// buffer, the decoder and the flags; the lock guards the decoder, the memory file and the buffer's
// replacement, and a refill runs wholly under it, so a stop never frees what a refill uses.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "media/MemberBytes.h"
#include "media/OggStream.h"
#include "platform/AudioDevice.h"
#include "platform/Event.h"

class CDSound;

class CStreamBuffer {
public:
    CStreamBuffer(const CStreamBuffer&) = delete;
    CStreamBuffer& operator=(const CStreamBuffer&) = delete;

protected:
    // A buffer of bufferMs. The stream thread clears a quarter before it decodes into it when
    // zeroRefills is set; damaged data closes the decoder when closeOnDamage is set (a new open is
    // needed then), else it only ends the stream.
    CStreamBuffer(uint32_t bufferMs, bool zeroRefills, bool closeOnDamage);
    // The player ends the stream thread (EndStreamThread) before it is destroyed.
    virtual ~CStreamBuffer();

    // Nothing playing or paused, loop on; makes the notification events and starts the stream
    // thread. False when the thread cannot be started.
    bool StartStreamThread();
    // Ends the stream thread, when there is one, and releases the buffer.
    void EndStreamThread();
    // Closes the decoder when it is open and frees the file.
    void CloseStream();
    // Keeps the file for the decoder and opens it; keeps the buffer when it has the stream's
    // format, else makes one with a notification at the end of each quarter. False when the file
    // is not Ogg Vorbis or the device cannot make such a buffer (the file is kept all the same).
    bool OpenStream(CDSound& device, MemberBytes file);
    // Under the lock: drops the notifications of what played before and fills the first two
    // quarters from where the decoder stands.
    void RefillFront();
    // Nested: every pause needs its resume. A buffer lost meanwhile is restored on resume and, when
    // it was playing, refilled from where the decoder stood; a buffer that was playing plays on
    // with the loop flag it had, unless the player has stopped meanwhile.
    void PauseStream(bool pause);

    // The stream thread, under the lock, before it refills quarter (0..3) once the decoder has met
    // the end of the data.
    virtual void OnStreamEnd(uint32_t quarter) = 0;

    std::unique_ptr<platform::SoundBuffer> mBuffer;  // replaced only under mLock
    COggStream mStream;                              // under mLock
    uint32_t mQuarter = 0;                           // bytes
    std::atomic<bool> mPlaying{false};
    std::atomic<bool> mLoop{true};
    std::atomic<bool> mAtEnd{false};
    bool mPaused = false;
    uint32_t mPausedStatus = 0;
    int mPauseCount = 0;
    // Set by the stream thread while it waits; a stop waits for it so no refill is under way.
    platform::Event mIdle{true, false};
    mutable std::mutex mLock;

private:
    // Fills bytes of PCM from the decoder (looping when mLoop is set); false, with silence to the
    // end, once a one-shot has ended or the data is damaged. Under the lock.
    bool OggDecode(uint8_t* dst, size_t bytes);
    // Locks bytes from offset and decodes into both regions. Under the lock.
    void Refill(uint32_t offset, uint32_t bytes, bool zeroFirst);
    void StreamThread();

    const uint32_t mBufferMs;
    const bool mZeroRefills;
    const bool mCloseOnDamage;
    MemberBytes mFile;  // the decoder reads it; under mLock
    std::atomic<bool> mQuit{false};
    std::thread mThread;
    std::array<std::shared_ptr<platform::Event>, 4> mEvents;
};
