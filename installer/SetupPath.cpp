/*
 * Takes Shift-JIS paths apart and decides which names and folders the installer may use. The
 * splitting helpers rest on Separators, which steps over double-byte characters so that a trail
 * byte is not taken for a backslash. The two validity checks use Components instead, which also
 * refuses malformed text and reports whether the path is rooted or ends in a separator. All of it
 * works on the text alone, apart from calls for encoding and comparison; no file is looked at.
 */
#include "installer/SetupPath.h"

#include "base/ExecLog.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace setup_path {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Splits at separators; false when the text is not whole Shift-JIS characters.
bool Components(std::string_view path, std::vector<std::string_view>& out, bool& rooted, bool& trailing)
{
    out.clear();
    rooted = !path.empty() && IsSeparator(path[0]);
    trailing = false;
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(path[i]);
        if (platform::IsSjisLeadByte(c)) {
            if (i + 1 >= path.size()) return false;
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) return false;
        if (IsSeparator(path[i])) {
            out.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < path.size()) {
        out.push_back(path.substr(start));
    } else {
        trailing = !path.empty();
    }
    // The loop only pairs lead bytes with what follows; the conversion finds pairs that are no
    // character.
    return platform::SjisToUtf8(path).has_value();
}

bool IsBadComponent(std::string_view c) { return c.empty() || c == "." || c == ".."; }

bool IsDrive(std::string_view c)
{
    return c.size() == 2 && c[1] == ':' && ((c[0] >= 'A' && c[0] <= 'Z') || (c[0] >= 'a' && c[0] <= 'z'));
}

}  // namespace

std::vector<size_t> Separators(std::string_view path)
{
    std::vector<size_t> out;
    for (size_t i = 0; i < path.size(); ++i) {
        // A lead byte that ends the text has no partner to skip and is looked at as a single byte.
        if (platform::IsSjisLeadByte(static_cast<uint8_t>(path[i])) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (IsSeparator(path[i])) out.push_back(i);
    }
    return out;
}

bool EndsWithSeparator(std::string_view path)
{
    std::vector<size_t> s = Separators(path);
    // Compares offsets instead of the last byte, which may be the second half of a character.
    return !s.empty() && s.back() == path.size() - 1;
}

void AddBackslash(std::string& path)
{
    if (!path.empty() && !EndsWithSeparator(path)) path += '\\';
}

std::string WithoutBackslash(std::string_view path)
{
    if (path.size() > 1 && EndsWithSeparator(path)) path.remove_suffix(1);
    return std::string(path);
}

std::string FolderOf(std::string_view path)
{
    std::vector<size_t> s = Separators(path);
    return s.empty() ? std::string() : std::string(path.substr(0, s.back() + 1));
}

std::string FileNameOf(std::string_view path)
{
    std::vector<size_t> s = Separators(path);
    return std::string(s.empty() ? path : path.substr(s.back() + 1));
}

std::string BaseNameOf(std::string_view fileName)
{
    size_t dot = std::string_view::npos;
    for (size_t i = 0; i < fileName.size(); ++i) {
        if (platform::IsSjisLeadByte(static_cast<uint8_t>(fileName[i])) && i + 1 < fileName.size()) {
            ++i;
            continue;
        }
        // Overwritten at each dot, so the last one counts: SETUP.V2.EXE gives SETUP.V2. A name
        // whose only dot comes first, such as .INI, is kept whole.
        if (fileName[i] == '.') dot = i;
    }
    return std::string(dot != std::string_view::npos && dot > 0 ? fileName.substr(0, dot) : fileName);
}

bool IsContainedName(std::string_view name, NameKind kind)
{
    AddExecLog("setup_path::IsContainedName");
    std::vector<std::string_view> parts;
    bool rooted = false;
    bool trailing = false;
    if (!Components(name, parts, rooted, trailing) || rooted) return false;
    switch (kind) {
    case NameKind::Component:
        // "NAME\" also splits into a single part, so the trailing separator has to be tested as
        // well as the count.
        return parts.size() == 1 && !trailing && !IsBadComponent(parts[0]) && !IsDrive(parts[0]);
    case NameKind::File:
        if (parts.empty() || trailing) return false;
        break;
    case NameKind::Folder:
        if (name.empty()) return true;
        if (!trailing) return false;
        break;
    }
    for (std::string_view p : parts)
        if (IsBadComponent(p)) return false;
    // parts[0] exists here: an empty File was refused above and an empty Folder has already been
    // accepted.
    return !IsDrive(parts[0]);
}

bool IsInstallFolder(std::string_view folder)
{
    AddExecLog("setup_path::IsInstallFolder");
    std::vector<std::string_view> parts;
    bool rooted = false;
    bool trailing = false;
    if (!Components(folder, parts, rooted, trailing) || !rooted || !trailing) return false;
    // parts[0] is the empty text before the root separator.
    if (parts.size() < 2) return false;
    // Starts at 1 because the empty part before the root would be refused as a bad component. The
    // root alone has just that part and fails the count above.
    for (size_t i = 1; i < parts.size(); ++i)
        if (IsBadComponent(parts[i])) return false;
    return true;
}

bool IsInside(std::string_view path, std::string_view folder)
{
    if (!EndsWithSeparator(folder)) return false;
    std::string_view bare = folder.substr(0, folder.size() - 1);
    // Lets the folder match without its closing separator: \GAME counts as inside \GAME\.
    if (path.size() == bare.size()) return platform::CompareNoCase(path, bare) == 0;
    if (path.size() < folder.size()) return false;
    // The prefix must end on a separator of path itself, not inside a double-byte character.
    std::string_view head = path.substr(0, folder.size());
    // The separator is part of the comparison, so \GAMES\A is not inside \GAME\: its first six
    // bytes are \GAMES.
    if (platform::CompareNoCase(head, folder) != 0) return false;
    std::vector<size_t> s = Separators(path);
    for (size_t i : s)
        if (i == folder.size() - 1) return true;
    return false;
}

}  // namespace setup_path
