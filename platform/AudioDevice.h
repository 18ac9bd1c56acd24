#pragma once
// Sound output. The device mixes any number of sound buffers (16-bit PCM at any rate from 100 to
// 200000 Hz, mono or stereo) into one 44.1 kHz stereo 16-bit stream, resampling each buffer as it
// mixes. A buffer is a ring of bytes with a play cursor: it plays once to its end or loops, at a
// volume in hundredths of a decibel, and sets events as its cursor passes chosen positions, so that
// a stream thread can refill the part just played. Duplicates share one buffer's PCM with their own
// cursor, volume and state. The device may lose the buffers' memory (tests inject it): a lost
// buffer refuses Lock and Play until Restore, after which its contents are silence.
//
// Threads: the device and its buffers may be called from any thread; each call takes the mixer's
// lock for no longer than a copy. The SDL backend mixes on SDL's audio thread; the null backend
// mixes in Pump, on the thread that calls it, as far as the clock it keeps time on has moved.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Event.h"

namespace platform {

class Clock;

struct PcmFormat {
    uint32_t sampleRate = 44100;
    uint16_t channels = 2;
    uint16_t bitsPerSample = 16;

    uint32_t BlockAlign() const { return channels * bitsPerSample / 8u; }
    uint32_t BytesPerSecond() const { return sampleRate * BlockAlign(); }
    bool operator==(const PcmFormat&) const = default;
};

enum class AudioResult {
    ok,
    invalidParam,        // an offset, size, volume or format outside what the buffer or device takes
    invalidCall,         // not now: notification positions of a playing buffer, a second Lock, ...
    controlUnavailable,  // the buffer was made without the control (volume, notification)
    bufferLost,          // the device took the buffer's memory; Restore it first
    outOfMemory,
};

// GetStatus bits.
namespace audio_status {
constexpr uint32_t playing = 0x1;
constexpr uint32_t bufferLost = 0x2;
constexpr uint32_t looping = 0x4;  // only together with playing
}  // namespace audio_status

// Buffer volumes, in hundredths of a decibel: amplitude 10^(volume / 2000); the minimum is silence.
constexpr int32_t kAudioVolumeMin = -10000;
constexpr int32_t kAudioVolumeMax = 0;

struct SoundBufferDesc {
    PcmFormat format;
    uint32_t bytes = 0;  // 4 .. 0x0FFFFFFF, at least one sample frame; a partial last frame is never played
    bool controlVolume = true;
    bool controlPositionNotify = false;
};

// What Lock hands out: the locked bytes from the offset up to the end of the buffer, and, when the
// locked range wraps, the rest from the buffer's start. second is empty when nothing wraps.
struct LockedSpans {
    std::span<uint8_t> first;
    std::span<uint8_t> second;
};

// The event is set each time the play cursor reaches the byte offset: when the sample frame that
// holds the offset is the next to play after the cursor has moved (also across the wrap of a
// looping buffer; not when a buffer that plays once stops at its end, nor at Play or
// SetCurrentPosition).
struct NotifyPosition {
    uint32_t offset = 0;
    std::shared_ptr<Event> event;
};

class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;  // stops the buffer; its duplicates play on

    virtual PcmFormat Format() const = 0;
    virtual uint32_t Size() const = 0;  // bytes

    // Locks bytes from offset (less than Size), wrapping at the end; bytes 1 .. Size, or the whole
    // buffer from offset when entireBuffer is set. The spans hold the buffer's current contents;
    // what is written into them reaches the buffer at Unlock. One Lock at a time per buffer.
    virtual AudioResult Lock(uint32_t offset, uint32_t bytes, LockedSpans& out, bool entireBuffer = false) = 0;
    // Gives back what Lock handed out; spans may be shortened to the bytes actually written.
    virtual AudioResult Unlock(const LockedSpans& written) = 0;

    // Plays from the current position; on a playing buffer only the loop flag changes. A buffer that
    // does not loop stops after its last sample frame, with its position back at 0.
    virtual AudioResult Play(bool looping) = 0;
    // Stops; the position stays where the cursor was.
    virtual AudioResult Stop() = 0;
    virtual uint32_t GetStatus() const = 0;  // audio_status bits

    // The play cursor is the next sample frame the mixer reads; everything before it has been
    // mixed, so the write cursor, where new data may safely go, is the same offset.
    virtual AudioResult GetCurrentPosition(uint32_t* play, uint32_t* write) const = 0;
    // Byte offset below Size, rounded down to a whole sample frame.
    virtual AudioResult SetCurrentPosition(uint32_t offset) = 0;

    virtual AudioResult SetVolume(int32_t hundredthsDb) = 0;  // kAudioVolumeMin .. kAudioVolumeMax
    virtual int32_t GetVolume() const = 0;

    // Replaces the notification positions (an empty list removes them). The buffer must have been
    // made with controlPositionNotify and be stopped; every offset below Size, every event set.
    virtual AudioResult SetNotificationPositions(std::span<const NotifyPosition> positions) = 0;

    // Gives a lost buffer its memory back (silence); ok on a buffer that is not lost.
    virtual AudioResult Restore() = 0;
};

// Receives what a device mixed: interleaved stereo 16-bit frames at 44.1 kHz, in order, on the
// thread that mixes (SDL's audio thread or the caller of Pump).
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void WriteFrames(const int16_t* interleaved, size_t frames) = 0;
};

class AudioDevice {
public:
    static constexpr PcmFormat kMixFormat{44100, 2, 16};

    virtual ~AudioDevice() = default;

    // "sdl:<driver>" or "null".
    virtual std::string Name() const = 0;

    // nullptr on failure, with the reason in result when given. A buffer starts stopped at
    // position 0, full volume, filled with silence.
    virtual std::unique_ptr<SoundBuffer> CreateBuffer(const SoundBufferDesc& desc, AudioResult* result = nullptr) = 0;
    // A buffer playing the same PCM (writes through either are heard in both) with its own cursor,
    // state and notification positions; it starts stopped at position 0 with the source's
    // volume. The source must come from this device and not be lost.
    virtual std::unique_ptr<SoundBuffer> DuplicateBuffer(const SoundBuffer& source, AudioResult* result = nullptr) = 0;

    // Main thread, once a frame: the null device mixes up to its clock's time here; a device that
    // mixes on its own thread does nothing.
    virtual void Pump() = 0;

    // Every frame mixed from now on also goes to sink (nullptr: none). When SetDumpSink returns,
    // the previous sink is no longer called.
    virtual void SetDumpSink(AudioSink* sink) = 0;

    // Takes every buffer's memory away, as a device does when another program takes it: each
    // buffer stops and reports bufferLost until Restore.
    virtual void SimulateBufferLoss() = 0;
};

struct NullAudioOptions {
    // With a driven clock a frame may move the clock further than a stream thread can follow in
    // real time. When set, Pump waits after each notification it gives until the event has been
    // reset (the stream thread took it), at most consumerTimeoutMs of real time, so that what is
    // mixed does not depend on thread timing.
    bool waitForNotifyConsumers = false;
    uint32_t consumerTimeoutMs = 1000;
};

enum class AudioBackend {
    sdl,   // SDL audio output; falls back to the null device when it cannot be opened
    null,  // no output: keeps time on the clock, mixes in Pump
};

// Opens the device asked for. When SDL output cannot be opened (no sound card, SDL_AUDIODRIVER
// naming a driver that does not exist or does not work) the game plays on silently: the null
// device is returned instead, after one line on standard error saying why; fallbackReason, when
// given, receives the same reason (empty when nothing fell back). The clock must outlive the
// device. Main thread. Never nullptr.
std::unique_ptr<AudioDevice> OpenAudioDevice(AudioBackend wanted, Clock& clock,
                                             const NullAudioOptions& nullOptions = {},
                                             std::string* fallbackReason = nullptr);

}  // namespace platform
