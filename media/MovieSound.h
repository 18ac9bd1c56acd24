#pragma once
// The full-screen movie's sound on the audio device. The decoder hands its samples over on its own
// thread (Write); they wait in a queue until the main thread moves them, once a frame (Feed), into
// a looping buffer of one second that starts with the movie. Sample n of the movie goes to sample
// frame n of the loop's endless run, so the sound keeps to the picture, as long as the decoder
// hands it over before its time. The decoder meets the sound where the file holds it: sound that
// lies behind its picture in the file comes late, and then plays late (the lag, with a margin)
// rather than being lost. A place no sample reached in time plays silence, and pausing stops the
// buffer where it is, as the decoder's movie time stands still.
//
// Threads: Write on the decode thread; everything else on the main thread. Write waits only from
// the open of the movie until the main thread has told the sound's format (SetFormat, right after
// the open returns), never on anything the main thread waits for.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/MovieDecoder.h"

class CMovieSound final : public platform::MovieAudioSink {
public:
    // Queued samples beyond this many seconds push the oldest out (a main thread that stopped
    // feeding must not make the queue grow without end).
    static constexpr uint32_t kQueueSeconds = 2;
    // How far ahead of the play cursor the buffer is cleared, so that a gap in the sound plays
    // silence and not what the loop held a second before.
    static constexpr uint32_t kClearAheadMs = 200;
    // The sound that comes late is put this much later again.
    static constexpr uint32_t kSlipMarginMs = 40;
    // Real milliseconds Write waits for SetFormat before it drops what it got.
    static constexpr uint32_t kFormatWaitMs = 2000;

    explicit CMovieSound(platform::AudioDevice& device);
    ~CMovieSound() override;
    CMovieSound(const CMovieSound&) = delete;
    CMovieSound& operator=(const CMovieSound&) = delete;

    void Write(const int16_t* samples, size_t frames) override;

    // The decoder's sound format (MovieDecoder::AudioRate and AudioChannels), told right after the
    // open; it ends Write's wait. The loop buffer is made at that format. False for a silent movie
    // (rate 0) or when the device cannot make the buffer: everything is dropped then.
    bool SetFormat(int32_t rate, int32_t channels);
    // Starts the buffer at volume hundredthsDb with movie sample frame startFrame (the movie's
    // position now) under its cursor; what has come already goes in first.
    bool Start(int32_t hundredthsDb, uint64_t startFrame);
    // Ends the waits of Write for good; what comes later is dropped. The decoder must be gone, or
    // about to go, when the sound is destroyed: the destructor closes as well.
    void Close();

    // Once a frame: queued samples into the buffer up to one loop ahead of its play cursor.
    void Feed();
    void SetPaused(bool paused);
    void Stop();
    void SetVolume(int32_t hundredthsDb);

    // For tests: sample frames the decoder handed over, those dropped (a full queue, no format),
    // and how far the sound plays behind its picture.
    uint64_t FramesWritten();
    uint64_t FramesDropped();
    int64_t LagMs();

private:
    // Writes frames sample frames (zeros when samples is null) at movie sample frame `at`.
    void PutFrames(uint64_t at, const int16_t* samples, uint32_t frames);

    platform::AudioDevice& mDevice;
    std::unique_ptr<platform::SoundBuffer> mBuffer;

    std::mutex mLock;  // guards what follows, up to the main thread's part
    std::condition_variable mFormatKnown;
    bool mClosed = false;
    uint32_t mChannels = 0;    // 0 until Start
    uint32_t mQueueLimit = 0;  // samples
    // Interleaved samples; the last one belongs to movie sample frame mWritten - 1.
    std::deque<int16_t> mQueue;
    uint64_t mWritten = 0;  // sample frames handed over
    uint64_t mDropped = 0;
    int64_t mLag = 0;  // sample frames the sound was put back (written by the main thread)

    // The main thread's part.
    uint32_t mRate = 0;
    uint32_t mBlockAlign = 0;
    uint32_t mLoopFrames = 0;
    uint32_t mLastCursor = 0;  // bytes
    // Places: the sample frames of the buffer's endless run, from its start.
    uint64_t mPlayed = 0;  // places played
    uint64_t mFilled = 0;  // places written (sound or silence)
    int64_t mOffset = 0;   // movie sample frame n goes to place n + mOffset
    bool mPaused = false;
    bool mStopped = false;
    std::vector<int16_t> mTaken;  // Feed's scratch
};
