#pragma once
// The bytes of a movie as FFmpeg reads them: a byte source (memory, or a region of a file read
// through a handle of its own under a lock of its own) behind an AVIOContext whose read and seek
// callbacks never leave the source's bounds. Made on the opening thread, then used by the decode
// thread alone.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

struct AVIOContext;

namespace platform::ffmpeg {

class MovieSource {
public:
    virtual ~MovieSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to count bytes at offset (offset < Size(), count <= Size() - offset). Returns the
    // bytes read, at least 1, or -1 when the bytes cannot be had.
    virtual int64_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
};

class MemoryMovieSource final : public MovieSource {
public:
    explicit MemoryMovieSource(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    uint64_t Size() const override { return mBytes.size(); }
    int64_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    std::vector<uint8_t> mBytes;
};

class FileRegionMovieSource final : public MovieSource {
public:
    // nullptr with a reason when the region does not lie inside the file.
    static std::unique_ptr<FileRegionMovieSource> Make(std::unique_ptr<File> file, uint64_t offset, uint64_t size,
                                                       std::string* error);
    uint64_t Size() const override { return mSize; }
    int64_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    FileRegionMovieSource(std::unique_ptr<File> file, uint64_t offset, uint64_t size)
        : mFile(std::move(file)), mOffset(offset), mSize(size)
    {
    }
    std::mutex mLock;  // one read at a time on the handle
    std::unique_ptr<File> mFile;
    uint64_t mOffset;
    uint64_t mSize;
};

// Owns the source, the AVIOContext and its buffer.
class MovieAvio {
public:
    // nullptr when FFmpeg cannot allocate the context.
    static std::unique_ptr<MovieAvio> Make(std::unique_ptr<MovieSource> source);
    ~MovieAvio();
    MovieAvio(const MovieAvio&) = delete;
    MovieAvio& operator=(const MovieAvio&) = delete;

    AVIOContext* Context() const { return mContext; }
    // Set once a read of the source has failed (as opposed to reaching its end).
    bool ReadFailed() const { return mReadFailed; }

private:
    explicit MovieAvio(std::unique_ptr<MovieSource> source) : mSource(std::move(source)) {}
    static int Read(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    std::unique_ptr<MovieSource> mSource;
    uint64_t mPosition = 0;
    bool mReadFailed = false;
    AVIOContext* mContext = nullptr;
};

}  // namespace platform::ffmpeg
