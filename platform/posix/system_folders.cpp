/*
 * Finds the user's folders, asking the environment or a helper program first and then falling back
 * to the password database or a fixed path. The code does not check that a folder it finds exists.
 */
#include "platform/SystemFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/Programs.h"

namespace platform {
namespace {

// Unset, empty and relative values all count as missing. Trailing slashes go, so "/home/a//" gives
// "/home/a", but a lone "/" stays.
std::optional<std::string> AbsoluteEnv(const char* name)
{
    const char* v = std::getenv(name);
    if (v == nullptr || v[0] != '/') return std::nullopt;
    std::string s = v;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

}  // namespace

std::optional<std::string> HomeFolder()
{
    if (auto home = AbsoluteEnv("HOME")) return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
        return std::string(pw->pw_dir);
    return std::nullopt;
}

std::optional<std::string> DataHomeFolder()
{
    if (auto data = AbsoluteEnv("XDG_DATA_HOME")) return data;
    auto home = HomeFolder();
    if (!home) return std::nullopt;
    return *home + "/.local/share";
}

std::optional<std::string> DesktopFolder()
{
    if (auto out = ProgramOutput({"xdg-user-dir", "DESKTOP"})) {
        std::string s = *out;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        // A relative answer, or one of several lines, is refused and the home folder's Desktop is
        // used instead.
        if (!s.empty() && s[0] == '/' && s.find('\n') == std::string::npos) return s;
    }
    auto home = HomeFolder();
    if (!home) return std::nullopt;
    return *home + "/Desktop";
}

std::string TempFolder() { return AbsoluteEnv("TMPDIR").value_or("/tmp"); }

std::optional<std::string> MakePrivateTempFolder(const std::string& prefix)
{
    std::string pattern = TempFolder() + "/" + prefix + "XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable, terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return std::nullopt;
    return std::string(buffer.data());
}

}  // namespace platform
