#pragma once
// Writes joined-file archives in the three layouts CFileJoin reads.
//
// The directory is sorted by platform::CompareNoCase (ASCII letters folded), the order our lookup
// uses; readers of any order find the members since CFileJoin sorts for itself. Members follow
// the directory (and the name table) in directory order, without padding. Fields the readers do
// not look at are written as zero.
#include <string>
#include <vector>

#include "base/FileJoin.h"

struct ArchiveMember {
    std::string name;  // Shift-JIS
    std::string data;
};

// Builds the archive's bytes into `out`. Fails with a message in `error` for an empty member
// list, an empty name, a name that does not fit the layout ("VX2ARC10" 12 bytes, "PXCFILE" 19),
// two names that differ only in letter case, or sizes and offsets beyond the layout's fields.
bool BuildArchive(CFileJoin::Layout layout, std::vector<ArchiveMember> members, std::string& out, std::string& error);

// "qvpak", "vx2arc10", "pxcfile" (any letter case) to a layout; Layout::None otherwise.
CFileJoin::Layout ParseLayoutName(const std::string& name);
