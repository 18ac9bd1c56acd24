#include "support/ArchiveFixture.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace archive_fixture {
namespace {

void AppendU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void AppendU64(std::string& out, uint64_t v)
{
    AppendU32(out, static_cast<uint32_t>(v));
    AppendU32(out, static_cast<uint32_t>(v >> 32));
}

// Copies a name into a fixed field; longer names are cut, which the malformed cases rely on.
void AppendField(std::string& out, const std::string& name, size_t size)
{
    std::string field = name.substr(0, size);
    field.resize(size, '\0');
    out += field;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

Geometry GeometryOf(Layout layout)
{
    switch (layout) {
    case Layout::QVPAK:
        return {84, 16, 16};
    case Layout::VX2ARC10:
        return {32, 20, 8};
    case Layout::PXCFILE:
        return {32, 32, 12};
    }
    return {0, 0, 0};
}

std::string BuildArchive(Layout layout, const MemberList& members)
{
    const Geometry g = GeometryOf(layout);
    const uint32_t n = static_cast<uint32_t>(members.size());
    std::string table;
    std::vector<uint32_t> nameOffsets;
    if (layout == Layout::QVPAK) {
        for (const auto& m : members) {
            nameOffsets.push_back(static_cast<uint32_t>(table.size()));
            table += m.first;
            table += '\0';
        }
    }
    uint64_t pos = g.headerSize + static_cast<uint64_t>(n) * g.entrySize + table.size();

    std::string out;
    switch (layout) {
    case Layout::QVPAK:
        out.append("QVPAK\0\0\0", 8);
        AppendU32(out, 0);
        AppendU32(out, static_cast<uint32_t>(table.size()));
        AppendU32(out, n);
        out.append(64, '\0');
        break;
    case Layout::VX2ARC10:
        out.append("VX2ARC10", 8);
        AppendU32(out, n);
        out.append(20, '\0');
        break;
    case Layout::PXCFILE:
        out.append("PXCFILE\0", 8);
        AppendU32(out, 0);
        AppendU32(out, n);
        out.append(16, '\0');
        break;
    }
    for (size_t i = 0; i < members.size(); ++i) {
        const auto& m = members[i];
        const uint32_t size = static_cast<uint32_t>(m.second.size());
        switch (layout) {
        case Layout::QVPAK:
            AppendU32(out, nameOffsets[i]);
            AppendU32(out, size);
            AppendU64(out, pos);
            break;
        case Layout::VX2ARC10:
            AppendField(out, m.first, 12);
            AppendU32(out, static_cast<uint32_t>(pos));
            AppendU32(out, size);
            break;
        case Layout::PXCFILE:
            AppendField(out, m.first, 20);
            AppendU32(out, size);
            AppendU64(out, pos);
            break;
        }
        pos += size;
    }
    out += table;
    for (const auto& m : members) out += m.second;
    return out;
}

void PutU32At(std::string& bytes, size_t offset, uint32_t value)
{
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
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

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

bool MakeDir(const std::string& nativePath) { return mkdir(nativePath.c_str(), 0755) == 0; }

}  // namespace archive_fixture
