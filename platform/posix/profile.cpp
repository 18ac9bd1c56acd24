// Private-profile (INI) files such as the game's Novel.ini, read and written by these rules.
//
// A file is a list of lines. A line whose trimmed text starts with '[' and holds a ']' opens a
// section named by the text between '[' and the last ']'. A line with '=' is a key: the name is
// the trimmed text before the first '=', the value the trimmed text after it. Other lines (blank
// lines, ';' comments, text without '=') carry nothing and are kept as they are when the file is
// rewritten. Lookups take the first matching section and, in it, the first matching key.
//
// Text is Shift-JIS: '[', ']' and '=' are searched for character by character, so that the trail
// byte of a double-byte character (0x5D in "ゾ") is never taken for one, and names fold ASCII
// letters only.
#include "platform/Profile.h"

#include <unistd.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace platform {
namespace {

// The profile functions hand values back in 256-byte buffers.
constexpr size_t kMaxValue = 255;

bool IsProfileSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsProfileSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsProfileSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Offset of the first (or last) single-byte c in Shift-JIS text, npos when there is none.
size_t FindSjis(std::string_view s, char c, bool last)
{
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsSjisLeadByte(static_cast<uint8_t>(s[i]))) {
            ++i;
            continue;
        }
        if (s[i] == c) {
            found = i;
            if (!last) break;
        }
    }
    return found;
}

// Cuts text to the length of a returned value without leaving half a double-byte character.
std::string CutValue(std::string_view s)
{
    if (s.size() <= kMaxValue) return std::string(s);
    size_t end = 0;
    while (end < kMaxValue) {
        size_t step = IsSjisLeadByte(static_cast<uint8_t>(s[end])) ? 2 : 1;
        if (end + step > kMaxValue) break;
        end += step;
    }
    return std::string(s.substr(0, end));
}

struct Line {
    size_t begin = 0;       // first byte of the line
    size_t contentEnd = 0;  // end of the text before the line end
    size_t end = 0;         // after the line end ("\n" or "\r\n"), or the end of the file
    enum Kind { Other, Section, Key } kind = Other;
    std::string_view name;   // section or key name
    std::string_view value;  // key value
};

std::vector<Line> ParseLines(std::string_view text)
{
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            line.contentEnd = line.end = text.size();
        } else {
            line.end = nl + 1;
            line.contentEnd = (nl > pos && text[nl - 1] == '\r') ? nl - 1 : nl;
        }
        pos = line.end;

        std::string_view t = Trim(text.substr(line.begin, line.contentEnd - line.begin));
        if (!t.empty() && t.front() == '[') {
            size_t close = FindSjis(t, ']', true);
            if (close != std::string_view::npos) {
                line.kind = Line::Section;
                line.name = t.substr(1, close - 1);
                lines.push_back(line);
                continue;
            }
        }
        if (!t.empty() && t.front() != ';') {
            size_t eq = FindSjis(t, '=', false);
            if (eq != std::string_view::npos) {
                line.kind = Line::Key;
                line.name = Trim(t.substr(0, eq));
                line.value = Trim(t.substr(eq + 1));
            }
        }
        lines.push_back(line);
    }
    return lines;
}

bool SameName(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

// Index of the header of the first section called section, or npos.
size_t FindSection(const std::vector<Line>& lines, std::string_view section)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Section && SameName(lines[i].name, section)) return i;
    return std::string_view::npos;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string ProfileGetString(std::string_view section, std::string_view key, std::string_view def,
                             std::string_view enginePath)
{
    std::optional<std::string> path = NativePath(enginePath);
    if (!path) return CutValue(def);
    std::optional<std::string> text = ReadWholeFile(*path);
    if (!text) return CutValue(def);

    std::vector<Line> lines = ParseLines(*text);
    size_t s = FindSection(lines, section);
    if (s == std::string_view::npos) return CutValue(def);
    for (size_t i = s + 1; i < lines.size() && lines[i].kind != Line::Section; ++i)
        if (lines[i].kind == Line::Key && SameName(lines[i].name, key)) return CutValue(lines[i].value);
    return CutValue(def);
}

bool ProfileSetString(std::string_view section, std::string_view key, std::string_view value,
                      std::string_view enginePath)
{
    // Text that would break the line structure is refused rather than written.
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        FindSjis(section, ']', false) != std::string_view::npos || FindSjis(key, '=', false) != std::string_view::npos)
        return false;

    std::optional<std::string> path = NativePath(enginePath);
    if (!path) return false;
    std::optional<std::string> old = ReadWholeFile(*path);
    // A file that exists but cannot be read must not be replaced by one holding only this key.
    if (!old && access(path->c_str(), F_OK) == 0) return false;
    std::string text = old ? std::move(*old) : std::string();

    // New lines follow the line ends of the file; a new file gets CRLF.
    std::string eol = "\r\n";
    size_t firstNl = text.find('\n');
    if (firstNl != std::string::npos && (firstNl == 0 || text[firstNl - 1] != '\r')) eol = "\n";

    std::vector<Line> lines = ParseLines(text);
    std::string out;
    size_t s = FindSection(lines, section);
    if (s == std::string_view::npos) {
        out = text;
        if (!out.empty() && out.back() != '\n') out += eol;
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
        return WriteFileAtomic(*path, out);
    }

    size_t lastFilled = s;  // last line of the section with any text
    size_t i = s + 1;
    for (; i < lines.size() && lines[i].kind != Line::Section; ++i) {
        const Line& l = lines[i];
        if (l.kind == Line::Key && SameName(l.name, key)) {
            // The key keeps the spelling the file gave it; everything else on the line is rewritten.
            out.append(text, 0, l.begin);
            out.append(l.name).append("=").append(value);
            out.append(text, l.contentEnd, std::string::npos);
            return WriteFileAtomic(*path, out);
        }
        if (!Trim(std::string_view(text).substr(l.begin, l.contentEnd - l.begin)).empty()) lastFilled = i;
    }

    const Line& after = lines[lastFilled];
    out.append(text, 0, after.end);
    if (after.end == after.contentEnd) out += eol;  // the last line of the file had no line end
    out.append(key).append("=").append(value).append(eol);
    out.append(text, after.end, std::string::npos);
    return WriteFileAtomic(*path, out);
}

}  // namespace platform
