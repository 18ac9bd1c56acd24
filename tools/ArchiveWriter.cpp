/*
 * Turns a list of named byte blobs into one archive image in memory, in whichever layout the
 * caller picks. Every limit is checked before the output is sized: the names first, then
 * duplicates once sorting has made them neighbours, then the offsets. Entries and data follow the
 * same sorted order, so one index serves members, name offsets and data offsets alike. The layout
 * record supplies the field positions and widths, so the writing code serves all layouts.
 */
#include "tools/ArchiveWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/ArchiveLayout.h"
#include "base/LittleEndian.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace {

std::string Shown(const std::string& sjis) { return "\"" + platform::SjisToUtf8Lossy(sjis) + "\""; }

}  // namespace

CFileJoin::Layout ParseLayoutName(const std::string& name)
{
    for (const ArchiveLayoutInfo& info : kArchiveLayouts) {
        if (platform::CompareNoCase(name, info.name) == 0) return info.layout;
    }
    return CFileJoin::Layout::None;
}

// Takes members by value because it sorts them. On failure error holds the reason; it is left
// alone on success.
bool BuildArchive(CFileJoin::Layout layout, std::vector<ArchiveMember> members, std::string& out, std::string& error)
{
    out.clear();
    const ArchiveLayoutInfo* info = FindArchiveLayout(layout);
    if (!info) {
        error = "no archive layout given";
        return false;
    }
    const size_t nameLimit = info->NameLimit();  // 0: no limit of the layout's own
    const size_t headerSize = info->headerSize, entrySize = info->entrySize;
    if (members.empty()) {
        error = "an archive needs at least one member";
        return false;
    }
    // Keeps both the count and the entry table's size within 32 bits: with 32-byte entries, at
    // most 134217727 members pass.
    if (members.size() > UINT32_MAX / entrySize) {
        error = "too many members";
        return false;
    }
    for (const ArchiveMember& m : members) {
        if (m.name.empty() || m.name.find('\0') != std::string::npos) {
            error = "member names must be non-empty and without NUL bytes";
            return false;
        }
        if (nameLimit && m.name.size() > nameLimit) {
            error = Shown(m.name) + " is " + std::to_string(m.name.size()) + " bytes long; " + std::string(info->name) +
                    " names hold at most " + std::to_string(nameLimit);
            return false;
        }
        if (m.data.size() > UINT32_MAX) {
            error = Shown(m.name) + " is larger than 4 GiB";
            return false;
        }
    }
    // The sort is stable, so of two clashing names the message below shows the one given first in
    // first place.
    std::stable_sort(members.begin(), members.end(), [](const ArchiveMember& a, const ArchiveMember& b) {
        return platform::CompareNoCase(a.name, b.name) < 0;
    });
    for (size_t i = 1; i < members.size(); ++i) {
        if (platform::CompareNoCase(members[i - 1].name, members[i].name) == 0) {
            error = Shown(members[i - 1].name) + " and " + Shown(members[i].name) +
                    " name the same member (names ignore letter case)";
            return false;
        }
    }

    const bool named = info->nameField == 0;  // names in the name table
    std::string table;
    std::vector<uint32_t> nameOffsets;
    if (named) {
        for (const ArchiveMember& m : members) {
            // Offsets count from the table's start: "A.OGG" gets 0 and "B.OGG" 6, five bytes plus
            // the NUL. The size check after each append keeps the next cast exact.
            nameOffsets.push_back(static_cast<uint32_t>(table.size()));
            table += m.name;
            table += '\0';
            if (table.size() > UINT32_MAX) {
                error = "name table larger than 4 GiB";
                return false;
            }
        }
    }
    const uint64_t count = members.size();
    // Offsets count from the archive's start. A 16-byte header, two 32-byte entries and no table
    // put the first data at 80; if it is 10 bytes long, the second starts at 90.
    uint64_t offset = headerSize + count * entrySize + table.size();
    std::vector<uint64_t> offsets;
    for (const ArchiveMember& m : members) {
        offsets.push_back(offset);
        offset += m.data.size();
    }
    // Offsets never fall, so testing the last covers all. Only its start must fit; its data may
    // run past 4 GiB.
    if (!info->wideOffset && offsets.back() > UINT32_MAX) {
        error = std::string(info->name) + " archives keep offsets in 32 bits; the members are too large";
        return false;
    }

    // The string was cleared, so resizing zero-fills it and entry bytes that no write touches stay
    // zero.
    out.resize(static_cast<size_t>(offset));
    CLittleEndianWriter w(reinterpret_cast<uint8_t*>(out.data()), out.size());
    w.Bytes(info->magic.data(), info->magic.size());
    w.Zeros(headerSize - info->magic.size());
    w.Seek(info->countOffset);
    w.U32(static_cast<uint32_t>(count));
    if (named) {
        w.Seek(info->tableSizeOffset);
        w.U32(static_cast<uint32_t>(table.size()));
    }
    for (size_t i = 0; i < members.size(); ++i) {
        const size_t entry = headerSize + i * entrySize;
        w.Seek(entry);
        if (named) {
            w.U32(nameOffsets[i]);
        } else {
            w.Bytes(members[i].name.data(), members[i].name.size());
            // The unsigned subtraction would wrap for a name longer than its field, so the length
            // check must come first.
            w.Zeros(info->nameField - members[i].name.size());
        }
        w.Seek(entry + info->sizeAt);
        w.U32(static_cast<uint32_t>(members[i].data.size()));
        w.Seek(entry + info->offsetAt);
        if (info->wideOffset) {
            w.U64(offsets[i]);
        } else {
            w.U32(static_cast<uint32_t>(offsets[i]));
        }
    }
    // The last entry's writes need not end at the entry's end, hence the seek. Without a name
    // table, the data starts right here.
    w.Seek(headerSize + members.size() * entrySize);
    w.Bytes(table.data(), table.size());
    for (const ArchiveMember& m : members) w.Bytes(m.data.data(), m.data.size());
    if (w.Failed()) {
        error = "the archive does not fit the size worked out for it";
        return false;
    }
    return true;
}
