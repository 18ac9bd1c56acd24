/*
 * Writes 16-bit stereo PCM as a WAV file. Open puts down a header with a data size of zero,
 * WriteFrames appends samples, and Close returns to the start to rewrite the header with the real
 * size. A failed write sets mFailed, which stops further writing and makes Close return false.
 */
#include "platform/WavWriter.h"

#include <algorithm>

namespace platform {
namespace {

constexpr uint32_t kHeaderBytes = 44;
constexpr uint32_t kFrameBytes = 4;
// The RIFF size (data bytes + 36) must fit in 32 bits.
constexpr uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / kFrameBytes;

void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutTag(uint8_t* p, const char* tag)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(tag[i]);
}

void BuildHeader(uint8_t* h, uint32_t dataBytes)
{
    const PcmFormat f = AudioDevice::kMixFormat;
    PutTag(h, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes: 100 frames
    // give 400 data bytes and 436 here.
    PutU32(h + 4, 36 + dataBytes);
    PutTag(h + 8, "WAVE");
    PutTag(h + 12, "fmt ");
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);  // PCM
    PutU16(h + 22, f.channels);
    PutU32(h + 24, f.sampleRate);
    PutU32(h + 28, f.BytesPerSecond());
    PutU16(h + 32, static_cast<uint16_t>(f.BlockAlign()));
    PutU16(h + 34, f.bitsPerSample);
    PutTag(h + 36, "data");
    PutU32(h + 40, dataBytes);
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& nativePath)
{
    Close();
    mFile = std::fopen(nativePath.c_str(), "wb");
    if (!mFile) return false;
    mFrames = 0;
    mFailed = false;
    uint8_t header[kHeaderBytes];
    BuildHeader(header, 0);
    // On failure the file stays open until the next Close, which the destructor and Open also
    // call.
    if (std::fwrite(header, 1, kHeaderBytes, mFile) != kHeaderBytes) mFailed = true;
    return !mFailed;
}

void WavWriter::WriteFrames(const int16_t* interleaved, size_t frames)
{
    if (!mFile || mFailed) return;
    // Frames past the limit are dropped without counting as a failure.
    const uint64_t room = kMaxFrames - mFrames;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, room));
    if (n == 0) return;
    // Samples are stored little-endian whatever the host's order.
    uint8_t bytes[4096];
    size_t done = 0;
    while (done < n) {
        // The buffer holds 4096 / 4 = 1024 frames, so 2500 go out as 1024, 1024 and 452.
        const size_t part = std::min<size_t>(n - done, sizeof bytes / kFrameBytes);
        for (size_t i = 0; i < 2 * part; ++i) PutU16(bytes + 2 * i, static_cast<uint16_t>(interleaved[2 * done + i]));
        if (std::fwrite(bytes, kFrameBytes, part, mFile) != part) {
            mFailed = true;
            return;
        }
        done += part;
    }
    mFrames += n;
}

bool WavWriter::Close()
{
    if (!mFile) return false;
    bool ok = !mFailed;
    uint8_t header[kHeaderBytes];
    BuildHeader(header, static_cast<uint32_t>(mFrames * kFrameBytes));
    if (std::fseek(mFile, 0, SEEK_SET) != 0 || std::fwrite(header, 1, kHeaderBytes, mFile) != kHeaderBytes) ok = false;
    // Buffered data may only be written out here, so this result counts too.
    if (std::fclose(mFile) != 0) ok = false;
    mFile = nullptr;
    return ok;
}

}  // namespace platform
