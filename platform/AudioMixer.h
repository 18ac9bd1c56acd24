#pragma once
// The mixing core every audio backend is built on: it owns the state of all sound buffers under
// one mutex and mixes them into interleaved stereo 16-bit frames at 44.1 kHz.
//
// Resampling is linear interpolation between neighbouring source frames (the frame after the last
// of a looping buffer is its first). For a sine of amplitude A and frequency f in a buffer of rate
// r the output stays within A * pi^2 * f^2 / (2 * r^2) of the ideal sine, plus one unit of
// rounding. Volumes scale each buffer by 10^(v / 2000) before the sum, which saturates at 16 bits.
//
// Mix is called by one thread at a time (the backend's mixing thread); everything else from any
// thread. Mix holds the mutex while it mixes; the other operations hold it for a state change or
// for the copy of at most 64 KiB, so neither side waits long. Events are set after the mutex is
// released.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/AudioDevice.h"

namespace platform {

class AudioMixer {
public:
    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    std::unique_ptr<SoundBuffer> CreateBuffer(const SoundBufferDesc& desc, AudioResult* result);
    std::unique_ptr<SoundBuffer> DuplicateBuffer(const SoundBuffer& source, AudioResult* result);

    // Mixes the next frames output frames into out (2 * frames values), advancing every playing
    // buffer, hands them to sink when one is given, then sets the events whose positions were
    // reached (so a thread woken by one finds the frames already dumped). Returns those events, in
    // the order set; the list stays valid until the next Mix.
    std::span<const std::shared_ptr<Event>> Mix(int16_t* out, size_t frames, AudioSink* sink = nullptr);

    void LoseAllBuffers();

    // Frames mixed since construction.
    uint64_t FramesMixed() const;

    struct Core;

private:
    std::shared_ptr<Core> mCore;
    std::vector<float> mAccum;
    std::vector<std::shared_ptr<Event>> mFired;
};

}  // namespace platform
