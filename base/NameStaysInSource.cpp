/*
 * Refuses rooted names and drive letters first, then compares each component between separators
 * with "..".
 */
#include "base/NameStaysInSource.h"

#include <cstdint>

#include "base/ExecLog.h"
#include "platform/Encoding.h"

bool NameStaysInSource(std::string_view name)
{
    AddExecLog("NameStaysInSource");
    if (name.empty()) return true;
    if (name[0] == '\\' || name[0] == '/') return false;
    // A trail byte is never ':', so a ':' second is a drive letter before it.
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    // The step at i == size closes the last component, which has no separator after it.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size()) {
            const uint8_t c = static_cast<uint8_t>(name[i]);
            if (platform::IsSjisLeadByte(c) && i + 1 < name.size()) {
                // Skips the trail byte, which may have the value of '\'.
                ++i;
                continue;
            }
            if (c != '\\' && c != '/') continue;
        }
        // Whole components are compared, so "a\..\b" fails but "..." passes.
        if (name.substr(start, i - start) == "..") return false;
        start = i + 1;
    }
    return true;
}
