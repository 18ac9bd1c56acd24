#pragma once
// Files and paths.
//
// The engine names files the way its data does: Shift-JIS text with '\' separators. An engine path
// that starts with '\' is rooted at the Linux root ("\home\me\game\DATA" is /home/me/game/DATA);
// the install folder is kept in that form. NativePath maps an engine path to a UTF-8 Linux path,
// resolving every component case-insensitively: only single-byte ASCII letters fold, and the trail
// byte after a Shift-JIS lead byte is never folded nor taken for a separator ("表" is 95 5C).
//
// All functions may be called from any thread; a File object belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Encoding.h"  // CompareNoCase, by which names are matched

namespace platform {

// Maps an engine path to a native path. Each existing component is matched case-insensitively
// (an exact match wins); components that do not exist are kept as given, so the result also
// serves to create a file. Returns nullopt when the text is not valid Shift-JIS.
std::optional<std::string> NativePath(std::string_view enginePath);

// Maps a native (UTF-8) path to the engine form. nullopt when it has characters CP932 lacks.
std::optional<std::string> EnginePath(std::string_view nativePath);

// None: missing, or neither a regular file nor a folder (symbolic links are followed).
enum class EntryKind { None, File, Directory };
EntryKind StatPath(std::string_view enginePath);
// The last time a file's contents were written, in nanoseconds since 1970-01-01 00:00 UTC (symbolic
// links are followed). nullopt when the path cannot be looked at.
std::optional<int64_t> LastWriteTime(std::string_view enginePath);

struct DirEntry {
    std::string name;  // engine form (Shift-JIS)
    EntryKind kind = EntryKind::None;
    uint64_t size = 0;  // files only
};
// The entries of a folder ("." and ".." left out) in no particular order. Names that CP932 cannot
// represent are left out, since the engine could not name them. nullopt when it cannot be read.
std::optional<std::vector<DirEntry>> ListDirectory(std::string_view enginePath);

// The process's current directory in engine form, nullopt when it cannot be represented.
std::optional<std::string> CurrentDirectory();

bool RemoveFile(std::string_view enginePath);
// True when the folder was made or already exists.
bool MakeDirectory(std::string_view enginePath);

// Writes a whole file through a temporary file and a rename, so that readers see the old or the
// new contents, never a mix. nativePath is a Linux path (used for the settings stores). The data
// is flushed to the disk before the rename. A file made anew gets mode 0644; a replaced file keeps its mode.
bool WriteFileAtomic(const std::string& nativePath, std::string_view data);
// Reads a whole native file; nullopt when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& nativePath);

enum class Access { Read, Write, ReadWrite };
enum class Disposition {
    OpenExisting,  // fail when missing
    CreateAlways,  // create or truncate
    OpenAlways,    // open, or create when missing
};
enum class SeekFrom { Begin, Current, End };

// A file handle. Closed on destruction; movable, not copyable.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opening a folder fails. Files are created with mode 0666 less the umask.
    bool Open(std::string_view enginePath, Access access, Disposition disposition);
    bool OpenNative(const std::string& nativePath, Access access, Disposition disposition);
    void Close();
    bool IsOpen() const { return mFd >= 0; }

    // Returns the bytes transferred (short only at the end of the file), or -1 on an error.
    int64_t Read(void* buffer, size_t count);
    int64_t Write(const void* buffer, size_t count);
    // Positional read that does not move the file position; safe to share one File between threads.
    int64_t ReadAt(void* buffer, size_t count, uint64_t offset) const;
    // Returns the new position, or -1.
    int64_t Seek(int64_t distance, SeekFrom from);
    // The file's size, or -1.
    int64_t Size() const;

private:
    int mFd = -1;
};

}  // namespace platform
