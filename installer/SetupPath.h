#pragma once
// Engine paths as the installer builds them (Shift-JIS, '\' between folders, a rooted path starting
// with '\'), and the checks that keep every name from the settings file and the registry store
// inside the folder it belongs to. Separators are '\' and '/' outside double-byte characters (the
// trail byte of "表" is 0x5C and separates nothing).
#include <string>
#include <string_view>
#include <vector>

namespace setup_path {

// Offsets of the separators of path.
std::vector<size_t> Separators(std::string_view path);
bool EndsWithSeparator(std::string_view path);
// Adds '\' when path is not empty and does not end in a separator.
void AddBackslash(std::string& path);
// Removes one trailing separator, unless the path is the root alone.
std::string WithoutBackslash(std::string_view path);
// The folder part, up to and including the last separator; "" when there is none.
std::string FolderOf(std::string_view path);
// What follows the last separator.
std::string FileNameOf(std::string_view path);
// A file name without its extension (up to its last '.', when it has one after its first byte).
std::string BaseNameOf(std::string_view fileName);

enum class NameKind {
    File,       // a relative path to a file: "DATA", "BGM\\01.OGG"
    Folder,     // a relative folder path, empty or each name followed by '\': "Company\\Game\\"
    Component,  // one name, no separator at all: a launcher's name
};

// True when name, joined to a folder, stays inside it: valid Shift-JIS without control characters,
// not rooted, no drive ("C:"), no empty, "." or ".." component; File and Component not empty.
bool IsContainedName(std::string_view name, NameKind kind);

// A folder to install to or to uninstall from: rooted, ending in a separator, no empty, "." or
// ".." component, not the root alone, valid Shift-JIS.
bool IsInstallFolder(std::string_view folder);

// True when path is folder itself or lies inside it, comparing ASCII letters without case;
// folder ends in a separator, path may or may not.
bool IsInside(std::string_view path, std::string_view folder);

}  // namespace setup_path
