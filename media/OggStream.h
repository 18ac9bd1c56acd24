#pragma once
// An Ogg Vorbis stream decoded through vorbisfile from a whole file held in memory (the players
// read each sound file whole, so decoding never touches the disk). The decoder reads the bytes
// through a memory file of its own (base, read position, end) and the four callbacks in
// OggStream.cpp. The bytes belong to the caller and must stay in place while the stream is open.
//
// Not thread-safe: a player that decodes on its stream thread guards the stream with its lock.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/AudioDevice.h"

class COggStream {
public:
    COggStream();
    ~COggStream();  // Clear
    COggStream(const COggStream&) = delete;
    COggStream& operator=(const COggStream&) = delete;

    // Starts decoding size bytes at bytes (an open stream is cleared first). False, leaving the
    // stream closed, when the file is shorter than its four-byte "OggS" magic, does not start with
    // it, or is refused by the decoder.
    bool Open(const uint8_t* bytes, size_t size);
    bool IsOpen() const;

    // 16-bit PCM at the rate and channel count of the current link; the default format when closed.
    platform::PcmFormat Format() const;
    // Sample frames of the whole stream; negative when closed or unknown.
    int64_t PcmTotal() const;

    // Decodes up to bytes of signed 16-bit little-endian PCM into dst: the bytes written (> 0),
    // 0 at the end of the stream, a negative code for damaged data (and when closed).
    long Read(uint8_t* dst, size_t bytes);
    // Rewinds the memory file to its base and the decoder to the first byte. False when closed or
    // when the decoder refuses.
    bool Rewind();

    // Ends decoding; nothing when closed (the decoder is never cleared twice).
    void Clear();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};
