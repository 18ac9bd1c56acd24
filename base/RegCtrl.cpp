/*
 * Reads one registry string under a fixed root and copies as much as fits into the caller's
 * buffer.
 */
#include "base/RegCtrl.h"

#include <cstring>
#include <optional>
#include <string>

#include "base/ExecLog.h"
#include "platform/Encoding.h"

CRegCtrl::CRegCtrl(platform::RegistryRoot root) : mRoot(root) { AddExecLog("CRegCtrl::CRegCtrl"); }

bool CRegCtrl::GetString(const char* subKey, const char* valueName, char out[256]) const
{
    AddExecLog("CRegCtrl::GetString");
    if (!out) return false;
    // Emptied before the other checks, so the later failure returns leave an empty string.
    out[0] = '\0';
    if (!subKey || !valueName) return false;

    std::optional<std::string> value = platform::RegistryGetString(mRoot, subKey, valueName);
    if (!value) return false;

    // At most 255 bytes of text and the terminator, without leaving half a double-byte character.
    size_t size = 0;
    while (size < value->size()) {
        size_t step = platform::IsSjisLeadByte(static_cast<uint8_t>((*value)[size])) ? 2 : 1;
        // After 254 single bytes a double-byte character would need 256, so the copy stops at 254.
        if (size + step > 255) break;
        size += step;
    }
    // A lone lead byte at the end counted as two, one past the value.
    if (size > value->size()) size = value->size();
    std::memcpy(out, value->data(), size);
    out[size] = '\0';
    return true;
}
