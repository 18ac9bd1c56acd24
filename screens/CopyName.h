#pragma once
// Copies a name into a fixed field, cut to fit, never inside a double-byte character.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/ExecLog.h"
#include "platform/Encoding.h"

inline void CopyName(char* dst, size_t size, const char* src)
{
    AddExecLog("CopyName");
    if (size == 0) return;
    size_t n = 0;
    while (src[n] != '\0') {
        const size_t step = platform::IsSjisLeadByte(static_cast<uint8_t>(src[n])) && src[n + 1] != '\0' ? 2 : 1;
        if (n + step > size - 1) break;
        n += step;
    }
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}
