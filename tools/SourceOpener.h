#pragma once
// Opens a data source named by a native path on the command line, the way the game opens its
// install folder's sources: the last component is the source's name, the rest its folder.
#include <optional>
#include <string>
#include <string_view>

#include "base/FileJoin.h"

// The default extension the game gives a source of this name (Shift-JIS, any letter case):
// DATA ".DAT", PXF ".PXF", PXS ".PXS", SE, BGM and VOICE ".OGG"; "" for any other name.
std::string DefaultExtensionFor(std::string_view sourceName);

// Initialises `join` on the folder or archive at nativePath, with extOverride (UTF-8) as the
// default extension when given. False with a message in `error`.
bool OpenDataSource(const std::string& nativePath, const std::optional<std::string>& extOverride, CFileJoin& join,
                    std::string& error);
