/*
 * Splits a native path at its last slash into folder and source name, converts both with
 * EnginePath and starts the caller's CFileJoin on them. The default extension comes from the
 * caller when one is given, even an empty one, and otherwise from a small table looked up by the
 * source's name. Each failure returns false with a message in error, and those found before
 * Initialize leave join untouched.
 */
#include "tools/SourceOpener.h"

#include "platform/Encoding.h"
#include "platform/FileSystem.h"

std::string DefaultExtensionFor(std::string_view sourceName)
{
    static const struct {
        const char* name;
        const char* ext;
    } kSources[] = {{"DATA", ".DAT"}, {"PXF", ".PXF"}, {"PXS", ".PXS"},
                    {"SE", ".OGG"},   {"BGM", ".OGG"}, {"VOICE", ".OGG"}};
    for (const auto& s : kSources)
        if (platform::CompareNoCase(sourceName, s.name) == 0) return s.ext;
    return "";
}

bool OpenDataSource(const std::string& nativePath, const std::optional<std::string>& extOverride, CFileJoin& join,
                    std::string& error)
{
    std::string path = nativePath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The slash stays with the folder: "game/DATA/" becomes "game/" and "DATA", a bare "DATA" gets
    // an empty folder, and "/" leaves an empty name, which is refused below.
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty() || base == "." || base == "..") {
        error = nativePath + ": name the source itself (a folder or an archive)";
        return false;
    }
    std::optional<std::string> folder = platform::EnginePath(dir);
    std::optional<std::string> name = platform::EnginePath(base);
    if (!folder || !name) {
        error = nativePath + ": the path has characters Shift-JIS cannot represent";
        return false;
    }
    std::string ext;
    if (extOverride) {
        std::optional<std::string> sjis = platform::Utf8ToSjis(*extOverride);
        if (!sjis) {
            error = "--ext: not representable in Shift-JIS";
            return false;
        }
        // Given with or without its dot ("DAT" or ".DAT"); empty: no default extension.
        ext = *sjis;
        if (!ext.empty() && ext[0] != '.') ext = "." + ext;
    } else {
        ext = DefaultExtensionFor(*name);
    }
    if (!join.Initialize(folder->c_str(), name->c_str(), ext.c_str())) {
        error = nativePath + ": " + join.GetLastError();
        return false;
    }
    return true;
}
