/*
 * Finds the total and available bytes of the file system that holds an engine path or, where
 * statvfs fails on it, of the closest parent where it succeeds.
 */
#include "platform/DiskSpace.h"

#include <sys/statvfs.h>

#include <string>

#include "platform/FileSystem.h"

namespace platform {

bool QueryDiskSpace(std::string_view enginePath, DiskSpace& out)
{
    out = {};
    std::optional<std::string> native = NativePath(enginePath);
    if (!native || native->empty()) return false;
    std::string path = *native;
    // Walk up to the nearest folder that exists.
    for (;;) {
        struct statvfs st;
        if (statvfs(path.c_str(), &st) == 0) {
            out.totalBytes = static_cast<uint64_t>(st.f_blocks) * st.f_frsize;
            // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
            out.freeBytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
            return true;
        }
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        size_t slash = path.rfind('/');
        if (slash == std::string::npos) return false;
        // "/saves" is cut to "/", not to an empty path; if "/" itself fails, the search ends.
        if (slash == 0) {
            if (path == "/") return false;
            path = "/";
        } else {
            path.resize(slash);
        }
    }
}

}  // namespace platform
