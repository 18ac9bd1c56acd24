/*
 * Puts a movie's bytes behind FFmpeg's custom I/O callbacks. MovieAvio::Make ties a source to an
 * AVIOContext whose opaque pointer is the MovieAvio itself, so that object has to outlive each use
 * of the context. Read and Seek share mPosition, and Read clips a request to the bytes left, which
 * is what lets the sources copy without bounds checks of their own.
 */
#include "platform/ffmpeg/ffmpeg_movie_source.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace platform::ffmpeg {

namespace {
// What FFmpeg asks for at a time; its own default.
constexpr int kBufferBytes = 32768;
}  // namespace

int64_t MemoryMovieSource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    std::memcpy(buffer, mBytes.data() + offset, count);
    return static_cast<int64_t>(count);
}

std::unique_ptr<FileRegionMovieSource> FileRegionMovieSource::Make(std::unique_ptr<File> file, uint64_t offset,
                                                                   uint64_t size, std::string* error)
{
    int64_t fileSize = file && file->IsOpen() ? file->Size() : -1;
    if (fileSize < 0) {
        if (error) *error = "the movie file is not open";
        return nullptr;
    }
    // Subtracting instead of adding offset and size avoids overflow, and the first test keeps the
    // subtraction from wrapping. In a 100-byte file with offset 60, a size of 40 passes and 41
    // fails.
    if (offset > static_cast<uint64_t>(fileSize) || size > static_cast<uint64_t>(fileSize) - offset) {
        if (error) *error = "the movie's region passes the end of its file";
        return nullptr;
    }
    return std::unique_ptr<FileRegionMovieSource>(new FileRegionMovieSource(std::move(file), offset, size));
}

int64_t FileRegionMovieSource::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    std::lock_guard<std::mutex> lock(mLock);
    int64_t got = mFile->ReadAt(buffer, count, mOffset + offset);
    // The region was inside the file at the open: nothing read now means the file has shrunk or
    // the device failed, not the end of the movie.
    return got > 0 ? got : -1;
}

std::unique_ptr<MovieAvio> MovieAvio::Make(std::unique_ptr<MovieSource> source)
{
    std::unique_ptr<MovieAvio> avio(new MovieAvio(std::move(source)));
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (!buffer) return nullptr;
    avio->mContext = avio_alloc_context(buffer, kBufferBytes, 0, avio.get(), &MovieAvio::Read, nullptr,
                                        &MovieAvio::Seek);
    // No context has taken the buffer over yet, so it is freed here; the destructor sees a null
    // mContext and skips it.
    if (!avio->mContext) {
        av_free(buffer);
        return nullptr;
    }
    return avio;
}

MovieAvio::~MovieAvio()
{
    if (mContext) {
        // FFmpeg may have replaced the buffer it was given.
        av_freep(&mContext->buffer);
        // This frees the context but not its buffer, so the buffer has to go first.
        avio_context_free(&mContext);
    }
}

int MovieAvio::Read(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<MovieAvio*>(opaque);
    uint64_t total = self->mSource->Size();
    if (size <= 0) return 0;
    if (self->mPosition >= total) return AVERROR_EOF;
    // With 100 bytes in all and the position at 90, a request for 32768 becomes 10.
    size_t count = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(size), total - self->mPosition));
    int64_t got = self->mSource->ReadAt(self->mPosition, buffer, count);
    if (got <= 0) {
        self->mReadFailed = true;
        return AVERROR(EIO);
    }
    self->mPosition += static_cast<uint64_t>(got);
    return static_cast<int>(got);
}

int64_t MovieAvio::Seek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<MovieAvio*>(opaque);
    auto total = static_cast<int64_t>(self->mSource->Size());
    int64_t base = 0;
    // AVSEEK_FORCE is a flag that may be added to any whence, so it is masked off. AVSEEK_SIZE
    // only asks for the size and leaves the position alone.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return total;
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<int64_t>(self->mPosition);
        break;
    case SEEK_END:
        base = total;
        break;
    default:
        return AVERROR(EINVAL);
    }
    // Both terms lie within [-2^63, 2^63) and base within [0, total]: test before adding.
    if (offset < -base || offset > total - base) return AVERROR(EINVAL);
    // A seek to exactly total is allowed, and the next Read reports the end. With total 100,
    // SEEK_END and -10 give 90, while SEEK_END and 1 are refused above.
    self->mPosition = static_cast<uint64_t>(base + offset);
    return base + offset;
}

}  // namespace platform::ffmpeg
