/*
 * Builds archive bytes in memory from a layout description and manages the temporary files and
 * folders around them. The directory's size follows from the member count, so it is allocated
 * zero-filled and patched in place, while the name table and the member bytes are appended
 * afterwards in the order the stored offsets assume. The file helpers report trouble through their
 * results, but TempDir throws when it cannot make its folder.
 */
#include "support/ArchiveFixture.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace archive_fixture {
namespace {

// A nonzero result from remove stops the nftw walk, leaving the rest in place.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

Geometry GeometryOf(Layout layout)
{
    const ArchiveLayoutInfo* info = FindArchiveLayout(layout);
    return info ? Geometry{info->headerSize, info->entrySize, info->countOffset} : Geometry{0, 0, 0};
}

std::string BuildArchive(Layout layout, const MemberList& members)
{
    const ArchiveLayoutInfo& info = *FindArchiveLayout(layout);
    const uint32_t n = static_cast<uint32_t>(members.size());
    // Without a name field, each entry holds its name's offset from the start of a table of
    // NUL-terminated names.
    const bool named = info.nameField == 0;
    std::string table;
    std::vector<uint32_t> nameOffsets;
    if (named) {
        for (const auto& m : members) {
            nameOffsets.push_back(static_cast<uint32_t>(table.size()));
            table += m.first;
            table += '\0';
        }
    }
    const size_t directoryEnd = info.headerSize + static_cast<size_t>(n) * info.entrySize;
    std::string out(directoryEnd, '\0');
    out.replace(0, info.magic.size(), info.magic);
    PutU32At(out, info.countOffset, n);
    if (named) PutU32At(out, info.tableSizeOffset, static_cast<uint32_t>(table.size()));
    // Offsets count from the start of the archive: a 16-byte header, two 12-byte entries and a
    // 6-byte table put the first member at 46.
    uint64_t pos = directoryEnd + table.size();
    for (size_t i = 0; i < members.size(); ++i) {
        const auto& m = members[i];
        const size_t entry = info.headerSize + i * info.entrySize;
        if (named) {
            PutU32At(out, entry, nameOffsets[i]);
        } else {
            // Both lengths are cut to the same value, so the string keeps its size; a name that
            // fills the field has no terminator.
            out.replace(entry, std::min(m.first.size(), info.nameField), m.first, 0, info.nameField);
        }
        PutU32At(out, entry + info.sizeAt, static_cast<uint32_t>(m.second.size()));
        if (info.wideOffset) {
            PutU64At(out, entry + info.offsetAt, pos);
        } else {
            PutU32At(out, entry + info.offsetAt, static_cast<uint32_t>(pos));
        }
        pos += m.second.size();
    }
    out += table;
    for (const auto& m : members) out += m.second;
    return out;
}

void PutU32At(std::string& bytes, size_t offset, uint32_t value)
{
    // Least significant byte first: 0x12345678 becomes 78 56 34 12. The bytes must already exist,
    // since at() throws past the end.
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutU64At(std::string& bytes, size_t offset, uint64_t value)
{
    PutU32At(bytes, offset, static_cast<uint32_t>(value));
    PutU32At(bytes, offset + 4, static_cast<uint32_t>(value >> 32));
}

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pelorus-files-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

// FTW_DEPTH visits contents before their folder, which must be empty to be removed; FTW_PHYS
// removes links without following them.
TempDir::~TempDir() { nftw(mPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

std::string TempDir::engine() const
{
    std::string e = mPath;
    for (char& c : e)
        if (c == '/') c = '\\';
    return e + "\\";
}

bool WriteBytes(const std::string& nativePath, const std::string& bytes)
{
    std::ofstream f(nativePath, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

std::string ReadBytes(const std::string& nativePath)
{
    std::ifstream f(nativePath, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A folder that already exists also gives false.
bool MakeDir(const std::string& nativePath) { return mkdir(nativePath.c_str(), 0755) == 0; }

}  // namespace archive_fixture
