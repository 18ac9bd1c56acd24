// Novel.ini: a settings file of any content read and written by the profile functions the game
// uses. A value written under a plain name reads back, and a write leaves the other keys' values.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "platform/Profile.h"
#include "support/FuzzSupport.h"

namespace {

bool Plain(const std::string& s, bool allowEmpty)
{
    return (allowEmpty || !s.empty()) && s.size() <= 255 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}

// The input: section, key, value, a second key (each up to a line break), then the file.
std::string Input(const char* section, const char* key, const char* value, const char* other, const std::string& file)
{
    return std::string(section) + '\n' + key + '\n' + value + '\n' + other + '\n' + file;
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    return {
        Input("System", "FrameSpeed", "2", "NoneEffect", "[System]\r\nNoneEffect=1\r\nFrameSpeed=0\r\n"),
        Input("MainWindow", "Pos", "100,200", "DebugWndAttach",
              "; comment\n[MainWindow]\nPos = 5, 6 \nDebugWndAttach=0\n[System]\nAlphaFlip=1\n"),
        Input("NEW", "KEY", "VALUE", "X", ""),
        Input("S", "\x83\x5D", "\x83\x5D=]", "K", "[\x83\x5D]\n\x83\x5D=\x83\x5D\n[S]\nK=1\n"),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string rest = fuzz::Bytes(data, size);
    std::string part[4];
    for (std::string& p : part) {
        const size_t eol = rest.find('\n');
        if (eol == std::string::npos) return 0;
        p = rest.substr(0, eol);
        rest.erase(0, eol + 1);
    }
    const auto& [section, key, value, other] = part;
    const fuzz::Install& install = fuzz::Install::Get();
    if (!install.PutFile("Novel.ini", rest)) __builtin_trap();
    const std::string path = install.Engine() + "Novel.ini";

    platform::ProfileGetString(section, key, "default", path);
    const std::string otherBefore = platform::ProfileGetString(section, other, "-", path);
    if (!platform::ProfileSetString(section, key, value, path)) return 0;
    if (Plain(section, false) && Plain(key, false) && Plain(value, true)) {
        if (platform::ProfileGetString(section, key, "-", path) != value) __builtin_trap();
        if (Plain(other, false) && other != key &&
            platform::ProfileGetString(section, other, "-", path) != otherBefore) {
            __builtin_trap();
        }
    }
    return 0;
}
