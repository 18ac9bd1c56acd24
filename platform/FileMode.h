#pragma once
// What copying programs and launchers needs beyond FileSystem.h: permission bits, file identity,
// removing empty folders. Any thread.
#include <string_view>

namespace platform {

// A regular file that its owner may execute.
bool IsExecutableFile(std::string_view enginePath);

// Adds execute permission wherever the file has read permission (chmod a+x masked by r). False when
// the file is missing or its mode cannot be changed.
bool MakeExecutable(std::string_view enginePath);

// True when both paths name the same existing file (the same device and inode), through any links.
bool IsSameFile(std::string_view enginePathA, std::string_view enginePathB);

// Removes a folder that is empty (rmdir); false when it is missing, not empty or not a folder.
bool RemoveEmptyFolder(std::string_view enginePath);

}  // namespace platform
