#include "scenario/SnrKeyStream.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "base/ExecLog.h"
#include "base/MD5.h"
#include "platform/Encoding.h"

#ifndef PELORUS_GAME_KEY
#error "PELORUS_GAME_KEY must be defined by the build (scenario/CMakeLists.txt)"
#endif

void BlockKeyStream(const char* key, uint32_t block, uint8_t stream[kSnrKeyBlockSize])
{
    AddExecLog("BlockKeyStream");
    // Files and work blocks are far below 2^31 blocks, so "%d" and "%u" print the same digits.
    char number[16];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(block));
    std::string text = key ? key : "";
    text += number;
    CMD5 md5;
    md5.setPlainText(text.c_str());
    std::memcpy(stream, md5.getMD5Digest(), kSnrKeyBlockSize);
}

void SnrScramble(uint8_t* data, size_t size, const char* key)
{
    AddExecLog("SnrScramble");
    uint8_t stream[kSnrKeyBlockSize];
    for (size_t start = 0, block = 0; start < size; start += kSnrKeyBlockSize, ++block) {
        BlockKeyStream(key, static_cast<uint32_t>(block), stream);
        const size_t n = size - start < kSnrKeyBlockSize ? size - start : kSnrKeyBlockSize;
        for (size_t k = 0; k < n; ++k) data[start + k] ^= stream[k];
    }
}

const char* SnrGameKey()
{
    // Converted once; a setting that is not valid UTF-8 is taken byte for byte.
    static const std::string key = [] {
        std::optional<std::string> sjis = platform::Utf8ToSjis(PELORUS_GAME_KEY);
        return sjis ? *sjis : std::string(PELORUS_GAME_KEY);
    }();
    return key.c_str();
}
