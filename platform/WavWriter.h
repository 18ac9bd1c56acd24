#pragma once
// Writes what a sound device mixed to a WAV file: 44.1 kHz, stereo, 16-bit PCM, a 44-byte RIFF
// header whose sizes are filled in when the file is closed (until then they say the data is
// empty). Frames past the 4 GiB the header can describe (about 6 h 45 min) are left out. Used as a
// device's dump sink: WriteFrames runs on the mixing thread, Open and Close on the main thread
// while no device writes to it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/AudioDevice.h"

namespace platform {

class WavWriter final : public AudioSink {
public:
    WavWriter() = default;
    ~WavWriter() override;  // closes
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates or truncates the file and writes the header. False when it cannot.
    bool Open(const std::string& nativePath);
    void WriteFrames(const int16_t* interleaved, size_t frames) override;
    // Writes the sizes into the header and closes. False when a write failed or nothing was open.
    bool Close();

    bool IsOpen() const { return mFile != nullptr; }
    uint64_t FramesWritten() const { return mFrames; }

private:
    std::FILE* mFile = nullptr;
    uint64_t mFrames = 0;
    bool mFailed = false;
};

}  // namespace platform
