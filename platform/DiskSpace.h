#pragma once
// Size and free space of the file system a folder would lie on. Any thread.
#include <cstdint>
#include <string_view>

namespace platform {

struct DiskSpace {
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;  // what the current user may still write
};

// The file system of enginePath, or of its nearest folder that exists when it does not exist yet
// (a folder about to be made lies on its parent's file system). False when none can be asked.
bool QueryDiskSpace(std::string_view enginePath, DiskSpace& out);

}  // namespace platform
