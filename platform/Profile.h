#pragma once
// Private-profile (INI) settings files such as "Novel.ini".
//
// Sections and keys compare case-insensitively; values are at most 255 characters; reading a
// missing file, section or key gives the default; writing creates the file (and the section) when
// missing and keeps every other line as it was. Files are named by engine paths and hold
// Shift-JIS text. Main thread; each call reads (and writes) the file anew.
#include <string>
#include <string_view>

namespace platform {

std::string ProfileGetString(std::string_view section, std::string_view key, std::string_view def,
                             std::string_view enginePath);

bool ProfileSetString(std::string_view section, std::string_view key, std::string_view value,
                      std::string_view enginePath);

}  // namespace platform
