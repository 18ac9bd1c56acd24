#include "media/OggStream.h"

#include <algorithm>
#include <cstring>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "base/ExecLog.h"

namespace {

// Bytes asked of ov_read at a time: its length is an int, and vorbisfile returns at most one
// packet's worth per call anyway.
constexpr size_t kReadChunk = 65536;

struct MemoryFile {
    const uint8_t* base = nullptr;
    size_t position = 0;  // from base
    size_t size = 0;
};

// Copies min(size * count, bytes left) bytes and returns the whole elements copied.
size_t OggCallbackRead(void* dst, size_t size, size_t count, void* source)
{
    // The decoder's callbacks are traced as the stream's.
    AddExecLogText("COggStream::OggCallbackRead");
    auto* f = static_cast<MemoryFile*>(source);
    if (size == 0 || count == 0) return 0;
    const size_t left = f->size - f->position;
    const size_t want = count > left / size ? left : size * count;
    std::memcpy(dst, f->base + f->position, want);
    f->position += want;
    return want / size;
}

// Moves the read position from the start, the current position or the end, clamped to the file.
int OggCallbackSeek(void* source, ogg_int64_t offset, int origin)
{
    AddExecLogText("COggStream::OggCallbackSeek");
    auto* f = static_cast<MemoryFile*>(source);
    int64_t from;
    switch (origin) {
    case SEEK_SET:
        from = 0;
        break;
    case SEEK_CUR:
        from = static_cast<int64_t>(f->position);
        break;
    case SEEK_END:
        from = static_cast<int64_t>(f->size);
        break;
    default:
        return -1;
    }
    const int64_t size = static_cast<int64_t>(f->size);
    // from + offset cannot overflow once the positive offsets past the end are taken out.
    const int64_t to = offset > size - from ? size : std::clamp<int64_t>(from + offset, 0, size);
    f->position = static_cast<size_t>(to);
    return 0;
}

// The file is the player's; there is nothing to close.
int OggCallbackClose(void*)
{
    AddExecLogText("COggStream::OggCallbackClose");
    return 0;
}

long OggCallbackFell(void* source)
{
    AddExecLogText("COggStream::OggCallbackFell");
    return static_cast<long>(static_cast<MemoryFile*>(source)->position);
}

}  // namespace

struct COggStream::Impl {
    OggVorbis_File file{};
    MemoryFile memory;
    bool open = false;
};

COggStream::COggStream() : mImpl(std::make_unique<Impl>()) { AddExecLog("COggStream::COggStream"); }

COggStream::~COggStream()
{
    AddExecLog("COggStream::~COggStream");
    Clear();
}

bool COggStream::Open(const uint8_t* bytes, size_t size)
{
    AddExecLog("COggStream::Open");
    Clear();
    if (!bytes || size < 4 || std::memcmp(bytes, "OggS", 4) != 0) return false;
    mImpl->memory = MemoryFile{bytes, 0, size};
    const ov_callbacks callbacks{OggCallbackRead, OggCallbackSeek, OggCallbackClose, OggCallbackFell};
    // On failure vorbisfile has already released what it took; the file must not be cleared again.
    if (ov_open_callbacks(&mImpl->memory, &mImpl->file, nullptr, 0, callbacks) != 0) {
        mImpl->file = OggVorbis_File{};
        return false;
    }
    mImpl->open = true;
    return true;
}

bool COggStream::IsOpen() const { return mImpl->open; }

platform::PcmFormat COggStream::Format() const
{
    AddExecLog("COggStream::Format");
    platform::PcmFormat format;
    if (!mImpl->open) return format;
    const vorbis_info* info = ov_info(&mImpl->file, -1);
    if (!info) return format;
    format.sampleRate = info->rate > 0 ? static_cast<uint32_t>(info->rate) : 0;
    format.channels = info->channels > 0 && info->channels < 0x10000 ? static_cast<uint16_t>(info->channels) : 0;
    format.bitsPerSample = 16;
    return format;
}

int64_t COggStream::PcmTotal() const
{
    AddExecLog("COggStream::PcmTotal");
    if (!mImpl->open) return -1;
    const ogg_int64_t total = ov_pcm_total(&mImpl->file, -1);
    return total < 0 ? -1 : static_cast<int64_t>(total);
}

long COggStream::Read(uint8_t* dst, size_t bytes)
{
    AddExecLog("COggStream::Read");
    if (!mImpl->open) return OV_EINVAL;
    if (bytes == 0) return 0;
    int link = 0;
    const int length = static_cast<int>(std::min(bytes, kReadChunk));
    return ov_read(&mImpl->file, reinterpret_cast<char*>(dst), length, 0, 2, 1, &link);
}

bool COggStream::Rewind()
{
    AddExecLog("COggStream::Rewind");
    if (!mImpl->open) return false;
    mImpl->memory.position = 0;
    return ov_raw_seek(&mImpl->file, 0) == 0;
}

void COggStream::Clear()
{
    AddExecLog("COggStream::Clear");
    if (!mImpl->open) return;
    ov_clear(&mImpl->file);
    mImpl->file = OggVorbis_File{};
    mImpl->open = false;
}
