#include "tools/ArchiveWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"

namespace {

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutU64(std::string& out, uint64_t v)
{
    PutU32(out, static_cast<uint32_t>(v));
    PutU32(out, static_cast<uint32_t>(v >> 32));
}

void PutName(std::string& out, const std::string& name, size_t field)
{
    out += name;
    out.append(field - name.size(), '\0');
}

std::string Shown(const std::string& sjis) { return "\"" + platform::SjisToUtf8Lossy(sjis) + "\""; }

}  // namespace

CFileJoin::Layout ParseLayoutName(const std::string& name)
{
    for (CFileJoin::Layout layout :
         {CFileJoin::Layout::QVPAK, CFileJoin::Layout::VX2ARC10, CFileJoin::Layout::PXCFILE}) {
        if (platform::CompareNoCase(name, CFileJoin::LayoutName(layout)) == 0) return layout;
    }
    return CFileJoin::Layout::None;
}

bool BuildArchive(CFileJoin::Layout layout, std::vector<ArchiveMember> members, std::string& out, std::string& error)
{
    out.clear();
    size_t nameLimit = 0;  // 0: no limit of the layout's own
    size_t headerSize = 32, entrySize = 0;
    switch (layout) {
    case CFileJoin::Layout::QVPAK:
        headerSize = 84;
        entrySize = 16;
        break;
    case CFileJoin::Layout::VX2ARC10:
        entrySize = 20;
        nameLimit = 12;
        break;
    case CFileJoin::Layout::PXCFILE:
        entrySize = 32;
        nameLimit = 19;
        break;
    case CFileJoin::Layout::None:
        error = "no archive layout given";
        return false;
    }
    if (members.empty()) {
        error = "an archive needs at least one member";
        return false;
    }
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
            error = Shown(m.name) + " is " + std::to_string(m.name.size()) + " bytes long; " +
                    CFileJoin::LayoutName(layout) + " names hold at most " + std::to_string(nameLimit);
            return false;
        }
        if (m.data.size() > UINT32_MAX) {
            error = Shown(m.name) + " is larger than 4 GiB";
            return false;
        }
    }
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

    std::string table;
    std::vector<uint32_t> nameOffsets;
    if (layout == CFileJoin::Layout::QVPAK) {
        for (const ArchiveMember& m : members) {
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
    uint64_t offset = headerSize + count * entrySize + table.size();
    std::vector<uint64_t> offsets;
    for (const ArchiveMember& m : members) {
        offsets.push_back(offset);
        offset += m.data.size();
    }
    if (layout == CFileJoin::Layout::VX2ARC10 && !offsets.empty() && offsets.back() > UINT32_MAX) {
        error = "VX2ARC10 archives keep offsets in 32 bits; the members are too large";
        return false;
    }

    out.reserve(static_cast<size_t>(offset));
    switch (layout) {
    case CFileJoin::Layout::QVPAK:
        out.append("QVPAK\0\0\0", 8);
        PutU32(out, 0);
        PutU32(out, static_cast<uint32_t>(table.size()));
        PutU32(out, static_cast<uint32_t>(count));
        out.append(64, '\0');
        for (size_t i = 0; i < members.size(); ++i) {
            PutU32(out, nameOffsets[i]);
            PutU32(out, static_cast<uint32_t>(members[i].data.size()));
            PutU64(out, offsets[i]);
        }
        out += table;
        break;
    case CFileJoin::Layout::VX2ARC10:
        out.append("VX2ARC10", 8);
        PutU32(out, static_cast<uint32_t>(count));
        out.append(20, '\0');
        for (size_t i = 0; i < members.size(); ++i) {
            PutName(out, members[i].name, 12);
            PutU32(out, static_cast<uint32_t>(offsets[i]));
            PutU32(out, static_cast<uint32_t>(members[i].data.size()));
        }
        break;
    case CFileJoin::Layout::PXCFILE:
        out.append("PXCFILE\0", 8);
        PutU32(out, 0);
        PutU32(out, static_cast<uint32_t>(count));
        out.append(16, '\0');
        for (size_t i = 0; i < members.size(); ++i) {
            PutName(out, members[i].name, 20);
            PutU32(out, static_cast<uint32_t>(members[i].data.size()));
            PutU64(out, offsets[i]);
        }
        break;
    case CFileJoin::Layout::None:
        break;
    }
    for (const ArchiveMember& m : members) out += m.data;
    return true;
}
