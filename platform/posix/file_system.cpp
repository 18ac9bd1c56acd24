// Files and paths on POSIX: engine paths (Shift-JIS, '\' separators, case-insensitive like the
// system they were written for) mapped onto a case-sensitive UTF-8 file system.
#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/Encoding.h"

namespace platform {
namespace {

// The components are views into the path given to SplitEngine, so that path must outlive the
// result.
struct SplitPath {
    bool rooted = false;
    bool trailingSeparator = false;
    std::vector<std::string_view> components;
};

// Splits at '\' and '/' outside double-byte characters: a '\' that is the trail byte of a character
// ("表" is 95 5C) belongs to that character. '/' (0x2F) can never be a trail byte.
SplitPath SplitEngine(std::string_view path)
{
    // For example "\a\\b\" gives rooted, the components a and b, and a trailing separator; the
    // doubled separator adds no empty component because i is not past start there.
    SplitPath out;
    size_t start = 0;
    bool lastWasSeparator = false;
    for (size_t i = 0; i < path.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(path[i]);
        if (IsSjisLeadByte(c) && i + 1 < path.size()) {
            ++i;
            lastWasSeparator = false;
            continue;
        }
        if (c == '\\' || c == '/') {
            if (i == 0) out.rooted = true;
            if (i > start) out.components.push_back(path.substr(start, i - start));
            start = i + 1;
            lastWasSeparator = true;
        } else {
            lastWasSeparator = false;
        }
    }
    if (start < path.size()) out.components.push_back(path.substr(start));
    out.trailingSeparator = lastWasSeparator && !out.components.empty();
    return out;
}

bool IsDirectory(const std::string& native)
{
    struct stat st;
    // An empty native path stands for the current folder, which stat knows only as "."; FindNoCase
    // does the same for opendir.
    return stat(native.empty() ? "." : native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Finds the entry of folder `dir` whose name equals `component` (Shift-JIS) up to ASCII case.
// Several candidates ("a" and "A" side by side) resolve to the byte-wise smallest, so that the
// answer does not depend on the order the folder lists them in.
std::optional<std::string> FindNoCase(const std::string& dir, std::string_view component)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (struct dirent* e = readdir(d)) {
        std::string_view native = e->d_name;
        if (native == "." || native == "..") continue;
        std::optional<std::string> sjis = Utf8ToSjis(native);
        if (!sjis || CompareNoCase(*sjis, component) != 0) continue;
        // Copied, because the next readdir may overwrite the entry that the view points into.
        if (!best || native < *best) best = std::string(native);
    }
    closedir(d);
    return best;
}

// An empty dir adds no slash, or a relative name would become a rooted one: "" and "a" give "a",
// "/" and "a" give "/a".
std::string JoinNative(const std::string& dir, std::string_view name)
{
    if (dir.empty()) return std::string(name);
    if (dir.back() == '/') return dir + std::string(name);
    return dir + "/" + std::string(name);
}

// O_CLOEXEC keeps the descriptor out of programs started with exec. An existing file is no error
// when creating: CreateAlways empties it, OpenAlways keeps its contents.
int OpenFlags(Access access, Disposition disposition)
{
    int flags = O_CLOEXEC;
    switch (access) {
    case Access::Read:
        flags |= O_RDONLY;
        break;
    case Access::Write:
        flags |= O_WRONLY;
        break;
    case Access::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    switch (disposition) {
    case Disposition::OpenExisting:
        break;
    case Disposition::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case Disposition::OpenAlways:
        flags |= O_CREAT;
        break;
    }
    return flags;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. After false,
// part of the data may already be written.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Walks the path from the top, preferring a component's exact name and falling back to FindNoCase.
// A missing component is no failure, so callers can create it: with only a folder "data" present,
// "Data\NEW\x.txt" becomes "data/NEW/x.txt". The result is nullopt only when a component cannot be
// converted.
std::optional<std::string> NativePath(std::string_view enginePath)
{
    SplitPath split = SplitEngine(enginePath);
    std::string native = split.rooted ? "/" : "";
    // Once a component is missing nothing below it can exist: the rest is kept as given.
    bool resolving = true;
    for (std::string_view component : split.components) {
        std::optional<std::string> utf8 = SjisToUtf8(component);
        if (!utf8) return std::nullopt;
        std::string name = *utf8;
        if (resolving && component != "." && component != "..") {
            std::string exact = JoinNative(native, name);
            struct stat st;
            // lstat, not stat, so that a link with a missing target still counts as an exact
            // match.
            if (lstat(exact.c_str(), &st) != 0) {
                std::optional<std::string> found;
                if (IsDirectory(native)) found = FindNoCase(native, component);
                if (found)
                    name = *found;
                else
                    resolving = false;
            }
        }
        native = JoinNative(native, name);
    }
    if (split.trailingSeparator && !native.empty() && native.back() != '/') native += '/';
    if (native.empty() && !enginePath.empty() && !split.rooted) native = ".";
    return native;
}

std::optional<std::string> EnginePath(std::string_view nativePath)
{
    std::optional<std::string> sjis = Utf8ToSjis(nativePath);
    if (!sjis) return std::nullopt;
    // '/' is never part of a double-byte character, so a plain replacement is safe here.
    for (char& c : *sjis)
        if (c == '/') c = '\\';
    return sjis;
}

// Links are followed. None covers more than a missing entry: devices, sockets, links without a
// target and paths that cannot be converted give it too.
EntryKind StatPath(std::string_view enginePath)
{
    std::optional<std::string> native = NativePath(enginePath);
    if (!native) return EntryKind::None;
    struct stat st;
    if (stat(native->c_str(), &st) != 0) return EntryKind::None;
    if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    return EntryKind::None;
}

std::optional<int64_t> LastWriteTime(std::string_view enginePath)
{
    std::optional<std::string> native = NativePath(enginePath);
    if (!native) return std::nullopt;
    struct stat st;
    if (stat(native->c_str(), &st) != 0) return std::nullopt;
    // Nanoseconds since the epoch, widened to 64 bits before the multiplication: 2 s and 5 ns give
    // 2000000005.
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Entries come in the order readdir gives them, unsorted. An empty path lists the current folder,
// whereas StatPath finds nothing for it.
std::optional<std::vector<DirEntry>> ListDirectory(std::string_view enginePath)
{
    std::optional<std::string> native = NativePath(enginePath);
    if (!native) return std::nullopt;
    DIR* d = opendir(native->empty() ? "." : native->c_str());
    if (!d) return std::nullopt;
    std::vector<DirEntry> entries;
    while (struct dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        std::optional<std::string> sjis = Utf8ToSjis(name);
        if (!sjis) continue;
        DirEntry entry;
        entry.name = std::move(*sjis);
        struct stat st;
        // If stat fails, as for a link without a target, the entry is still listed with the kind
        // and size DirEntry starts with.
        if (stat(JoinNative(*native, name).c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                entry.kind = EntryKind::Directory;
            } else if (S_ISREG(st.st_mode)) {
                entry.kind = EntryKind::File;
                entry.size = static_cast<uint64_t>(st.st_size);
            }
        }
        entries.push_back(std::move(entry));
    }
    closedir(d);
    return entries;
}

std::optional<std::string> CurrentDirectory()
{
    std::string buffer(PATH_MAX, '\0');
    // ERANGE means the buffer is too small, so it doubles and tries again.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(strlen(buffer.c_str()));
    return EnginePath(buffer);
}

bool RemoveFile(std::string_view enginePath)
{
    std::optional<std::string> native = NativePath(enginePath);
    return native && unlink(native->c_str()) == 0;
}

bool MakeDirectory(std::string_view enginePath)
{
    std::optional<std::string> native = NativePath(enginePath);
    if (!native) return false;
    if (mkdir(native->c_str(), 0777) == 0) return true;
    // A folder that is already there counts as success, a file of that name does not. errno is
    // tested first because the stat in IsDirectory may change it.
    return errno == EEXIST && IsDirectory(*native);
}

// Writes a temporary file, flushes it, then renames it over the target, so a reader opening the
// path gets either the old contents or the new. A failure up to the rename leaves the old file as
// it was.
bool WriteFileAtomic(const std::string& nativePath, std::string_view data)
{
    size_t slash = nativePath.rfind('/');
    // The temporary shares the target's folder because rename cannot cross file systems: "a" gives
    // ".", "/a" gives "/", "d/a" gives "d".
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : nativePath.substr(0, slash));
    std::string base = slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
    if (base.empty()) return false;
    std::string temp = JoinNative(dir, "." + base + ".XXXXXX");
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;

    struct stat st;
    // mkostemp creates the file with mode 0600, so the target's mode is copied, or 0644 used when
    // there is no target yet.
    mode_t mode = (stat(nativePath.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, data.data(), data.size()) && fsync(fd) == 0;
    // close stands first so that it runs even after an earlier failure; its own error also stops
    // the rename.
    ok = (close(fd) == 0) && ok;
    if (ok) ok = rename(temp.c_str(), nativePath.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

std::optional<std::string> ReadWholeFile(const std::string& nativePath)
{
    // Reads until Read reports the end, so the result does not depend on a size taken beforehand.
    // An empty file gives an empty string, not nullopt.
    File file;
    if (!file.OpenNative(nativePath, Access::Read, Disposition::OpenExisting)) return std::nullopt;
    std::string out;
    char buffer[65536];
    for (;;) {
        int64_t n = file.Read(buffer, sizeof buffer);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

File::~File() { Close(); }

// An mFd of -1 means closed. The source is set to it so that just one object closes the
// descriptor.
File::File(File&& other) noexcept : mFd(other.mFd) { other.mFd = -1; }

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        Close();
        mFd = other.mFd;
        other.mFd = -1;
    }
    return *this;
}

bool File::Open(std::string_view enginePath, Access access, Disposition disposition)
{
    Close();
    std::optional<std::string> native = NativePath(enginePath);
    if (!native) return false;
    return OpenNative(*native, access, disposition);
}

bool File::OpenNative(const std::string& nativePath, Access access, Disposition disposition)
{
    // ReadWholeFile comes here without going through Open. After a failed open the object is
    // closed, not still on its former file.
    Close();
    int fd;
    do {
        fd = open(nativePath.c_str(), OpenFlags(access, disposition), 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st;
    // POSIX lets a folder be opened for reading, so it has to be refused here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return false;
    }
    mFd = fd;
    return true;
}

void File::Close()
{
    if (mFd >= 0) {
        close(mFd);
        mFd = -1;
    }
}

// Loops over short reads, so a result below count means the end of the file was reached. An error
// gives -1 even if earlier bytes were read and the position has moved.
int64_t File::Read(void* buffer, size_t count)
{
    if (mFd < 0) return -1;
    char* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = read(mFd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

// Returns the full count or -1, since short writes are continued; before a -1 some bytes may
// already be in the file.
int64_t File::Write(const void* buffer, size_t count)
{
    if (mFd < 0) return -1;
    const char* p = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(mFd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

// pread leaves the file position alone, so this can be mixed with Read and Seek.
int64_t File::ReadAt(void* buffer, size_t count, uint64_t offset) const
{
    if (mFd < 0 || offset > static_cast<uint64_t>(INT64_MAX)) return -1;
    char* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = pread(mFd, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

// Returns the new position from the start, so Seek(0, SeekFrom::Current) reports where the file
// stands.
int64_t File::Seek(int64_t distance, SeekFrom from)
{
    if (mFd < 0) return -1;
    int whence = from == SeekFrom::Begin ? SEEK_SET : (from == SeekFrom::Current ? SEEK_CUR : SEEK_END);
    off_t r = lseek(mFd, static_cast<off_t>(distance), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

// Asks fstat instead of seeking to the end, which would move the position.
int64_t File::Size() const
{
    if (mFd < 0) return -1;
    struct stat st;
    if (fstat(mFd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace platform
