#pragma once
// Movie decoding: MPEG-1 system streams (and MPEG-1 video elementary streams) decoded on a thread
// of their own, paced against the caller's clock.
//
// A decoder is opened over bytes in memory (a movie image holds the whole file) or over a region
// of a file read through a handle of its own under a lock of its own (the full-screen player
// streams an archive member). Playback starts when the open returns: movie time 0 is the clock's
// reading at that moment, and the first frame is due at once. The decode thread decodes ahead by
// one frame, converts each frame to 32-bit BGRA at the movie's own size and hands it over when
// the movie time reaches its timestamp; the consumer copies the newest frame into its image
// under the same lock. Frames whose successor is also due are decoded but never converted, so a
// late consumer or a clock that jumps costs no more than the decoding.
//
// Movie time runs at the set rate from the clock's readings and stands still while paused. The
// movie is finished when movie time reaches the end of its last frame (its timestamp plus one
// frame time); it then rests on the last frame until SeekToStart, which plays it again.
//
// A damaged or truncated stream plays what can be decoded and ends as a finished movie; Error
// then tells what was wrong. Only a stream that is not MPEG-1 at all, or has no MPEG-1 video, is
// refused at the open.
//
// Sound: with an audio sink the MPEG audio of the stream (layers I to III) is decoded and handed
// to the sink as interleaved signed 16-bit samples, on the decode thread, as the demuxer meets it
// (ahead of the picture by the stream's interleave, about half a second at most). Without a sink
// the sound is not decoded at all. The rate and the pause do not change the sound; a caller that
// pauses stops its own output.
//
// Threads: every method may be called from any thread, but one consumer at a time is meant (the
// main thread). The decoder's destructor stops and joins the decode thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace platform {

// Receives the decoded sound. Called on the decode thread only. Write must not wait on the
// consumer's thread (a stepped consumer waits on the decode thread): a full output queues or drops.
class MovieAudioSink {
public:
    virtual ~MovieAudioSink() = default;
    // frames sample frames of MovieDecoder::AudioChannels interleaved samples each, at
    // MovieDecoder::AudioRate. After SeekToStart the sound starts again from its beginning.
    virtual void Write(const int16_t* samples, size_t frames) = 0;
};

struct MovieOptions {
    Clock* clock = nullptr;           // required; not owned, outlives the decoder
    MovieAudioSink* audio = nullptr;  // nullptr: the movie is silent; not owned, outlives the decoder
    // Stepped: every query of the playback (CopyNewestFrame, NewestFrame, WaitForNewFrame,
    // IsFinished, Error, PositionMs, DurationMs) first lets the decode thread catch up with the clock's present
    // reading, so that on a driven clock what a query sees depends on the clock alone ("at 100 ms the newest frame is
    // frame 2"). For tests and headless runs; a real-time consumer leaves it off.
    bool stepped = false;
};

// Where a consumer wants the newest frame: 32-bit pixels, rows top-down, pitch bytes apart.
struct MovieFrameTarget {
    void* pixels = nullptr;
    size_t bytes = 0;  // the buffer's size; no byte at or beyond it is written
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // bytes from one row to the next, at least width * 4
    int32_t bitsPerPixel = 32;
};

struct MovieFrameInfo {
    uint64_t serial = 0;  // counts the frames handed over since the open, from 1; 0 = none yet
    int64_t index = -1;   // the frame's number from the start of the stream (0 = first)
    int64_t timeMs = 0;   // its timestamp in movie time
};

enum class MovieCopy {
    Copied,   // the newest frame is in the target
    NoFrame,  // no frame has been handed over yet; the target is untouched
    Refused,  // the target's size or pixel format is not the movie's, or the buffer is too small
};

class MovieDecoder {
public:
    virtual ~MovieDecoder() = default;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // 0 and 0 when the movie is silent (no sink given, or no MPEG audio in the stream).
    virtual int32_t AudioRate() const = 0;
    virtual int32_t AudioChannels() const = 0;

    // Copies the newest frame into the target under the hand-over lock: rows of width * 4 bytes,
    // B, G, R, A (255) in each pixel; the bytes between rows are left as they were. Refused unless
    // the target is width x height of the movie, 32 bits a pixel, pitch >= width * 4 and
    // bytes >= pitch * (height - 1) + width * 4. info (may be null) describes the frame copied.
    virtual MovieCopy CopyNewestFrame(const MovieFrameTarget& target, MovieFrameInfo* info) = 0;
    // The newest frame's description without copying it (serial 0 when there is none).
    virtual MovieFrameInfo NewestFrame() = 0;
    // Waits until a frame with a serial above afterSerial has been handed over, the movie is
    // finished, or timeoutMs (real time) have passed; true when there is such a frame. Stepped
    // decoders do not wait: they catch up with the clock and answer.
    virtual bool WaitForNewFrame(uint64_t afterSerial, uint32_t timeoutMs) = 0;

    // The completion state: set when the movie reaches its end, cleared by SeekToStart.
    virtual bool IsFinished() = 0;
    // What went wrong while reading or decoding (the first fault met), empty when nothing did.
    virtual std::string Error() = 0;

    // Plays from the start again: movie time 0, the first frame due at once, completion cleared.
    // The pause and the rate stay as they are.
    virtual void SeekToStart() = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual bool IsPaused() = 0;
    // Movie milliseconds per clock millisecond. A rate <= 0 (or not a number) is refused and the
    // rate in use kept; false then.
    virtual bool SetRate(double rate) = 0;
    virtual double Rate() = 0;

    // Movie time in milliseconds, from 0 to the end once the end is known.
    virtual int64_t PositionMs() = 0;
    // The movie's length: the demuxer's estimate until the decoder has met the end, the exact end
    // of the last frame afterwards; -1 while unknown.
    virtual int64_t DurationMs() = 0;
};

// Opens a movie held in memory; the decoder keeps the bytes. nullptr with a reason in *error
// (may be null) when the bytes are not an MPEG-1 movie or the decoder cannot be set up; every
// part made so far is freed then.
std::unique_ptr<MovieDecoder> OpenMovieFromMemory(std::vector<uint8_t> bytes, const MovieOptions& options,
                                                  std::string* error);

// Opens the movie stored at [offset, offset + size) of an open file; the decoder keeps the handle
// and never reads outside that region. Refused when the region passes the file's end.
std::unique_ptr<MovieDecoder> OpenMovieFromFile(std::unique_ptr<File> file, uint64_t offset, uint64_t size,
                                                const MovieOptions& options, std::string* error);

}  // namespace platform
