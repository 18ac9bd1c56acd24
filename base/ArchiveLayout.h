#pragma once
// The three joined-file archive layouts, described once for the reader (CFileJoin), the data tool's
// writer and the test fixtures. Every integer is little-endian; offsets count from the start of the
// file, where the members follow the directory.
//
//   QVPAK     header of 84 bytes: "QVPAK\0\0\0", u32 0, u32 name-table bytes, u32 member count,
//             64 zero bytes. Entries of 16 bytes: u32 offset of the name in the name table, u32
//             size, u64 offset. The name table follows the directory: every name and its terminator.
//   VX2ARC10  header of 32 bytes: "VX2ARC10", u32 member count, 20 zero bytes. Entries of 20 bytes:
//             name[12], zero-padded (a name of 12 bytes has no terminator), u32 offset, u32 size.
//   PXCFILE   header of 32 bytes: "PXCFILE\0", u32 0, u32 member count, 16 zero bytes. Entries of
//             32 bytes: name[20] with its terminator, u32 size, u64 offset.
#include <cstddef>
#include <string_view>

enum class ArchiveLayout { None, QVPAK, VX2ARC10, PXCFILE };

struct ArchiveLayoutInfo {
    ArchiveLayout layout;
    std::string_view name;   // as in its magic, and as the data tool's --layout takes it
    std::string_view magic;  // the 8 bytes a writer puts first
    size_t magicMatch;       // how many of them a reader compares ("QVPAK\0" is 6)
    size_t headerSize;
    size_t countOffset;      // of the u32 member count, in the header
    size_t tableSizeOffset;  // of the u32 name-table size, in the header; 0: no name table
    size_t entrySize;
    // Every entry starts with its name: a field of nameField bytes, or (nameField 0) the u32 offset
    // of the name in the name table.
    size_t nameField;
    bool nameFillsField;  // a name may take the whole field, without a terminator
    size_t sizeAt;        // of the u32 member size, in the entry
    size_t offsetAt;      // of the member offset, in the entry
    bool wideOffset;      // the offset is a u64; else a u32

    // The longest name the layout holds, in bytes; 0 when only the name table bounds it.
    constexpr size_t NameLimit() const { return nameField == 0 ? 0 : nameFillsField ? nameField : nameField - 1; }
};

inline constexpr ArchiveLayoutInfo kArchiveLayouts[] = {
    {ArchiveLayout::QVPAK, "QVPAK", {"QVPAK\0\0\0", 8}, 6, 84, 16, 12, 16, 0, false, 4, 8, true},
    {ArchiveLayout::VX2ARC10, "VX2ARC10", {"VX2ARC10", 8}, 8, 32, 8, 0, 20, 12, true, 16, 12, false},
    {ArchiveLayout::PXCFILE, "PXCFILE", {"PXCFILE\0", 8}, 8, 32, 12, 0, 32, 20, false, 20, 24, true},
};

// The description of layout; null for None.
constexpr const ArchiveLayoutInfo* FindArchiveLayout(ArchiveLayout layout)
{
    for (const ArchiveLayoutInfo& info : kArchiveLayouts) {
        if (info.layout == layout) return &info;
    }
    return nullptr;
}
