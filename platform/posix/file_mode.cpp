/*
 * Checks and changes the mode, identity and existence of files named by engine paths. Each
 * function first maps its path through NativePath and returns false when that gives nothing, so
 * the system calls only see converted names.
 */
#include "platform/FileMode.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace platform {

bool IsExecutableFile(std::string_view enginePath)
{
    std::optional<std::string> native = NativePath(enginePath);
    struct stat st;
    return native && stat(native->c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
}

bool MakeExecutable(std::string_view enginePath)
{
    std::optional<std::string> native = NativePath(enginePath);
    struct stat st;
    if (!native || stat(native->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    mode_t mode = st.st_mode & 07777;
    // Execute follows read class by class: 0644 becomes 0755 and 0600 becomes 0700, so a class
    // that cannot read the file gains nothing.
    mode |= (mode & S_IRUSR ? S_IXUSR : 0) | (mode & S_IRGRP ? S_IXGRP : 0) | (mode & S_IROTH ? S_IXOTH : 0);
    return chmod(native->c_str(), mode) == 0;
}

bool IsSameFile(std::string_view enginePathA, std::string_view enginePathB)
{
    std::optional<std::string> a = NativePath(enginePathA);
    std::optional<std::string> b = NativePath(enginePathB);
    struct stat sa, sb;
    return a && b && stat(a->c_str(), &sa) == 0 && stat(b->c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool RemoveEmptyFolder(std::string_view enginePath)
{
    std::optional<std::string> native = NativePath(enginePath);
    return native && !native->empty() && rmdir(native->c_str()) == 0;
}

}  // namespace platform
