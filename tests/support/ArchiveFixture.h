#pragma once
// Test support for data sources: temporary folders and a small archive writer of the tests' own,
// written from the layout descriptions (base/ArchiveLayout.h) and apart from tools/ArchiveWriter:
// it keeps the directory in the order given, so tests can build archives sorted the way other
// tools sort them, and cuts names that do not fit, so they can build damaged ones. (The data
// tool's tests check the layouts themselves against a writer in Python.)
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/ArchiveLayout.h"

namespace archive_fixture {

using Layout = ArchiveLayout;

using MemberList = std::vector<std::pair<std::string, std::string>>;  // (Shift-JIS name, bytes)

// Header and directory geometry, for tests that damage an archive field by field.
struct Geometry {
    size_t headerSize;
    size_t entrySize;
    size_t countOffset;  // of the u32 member count in the header
};
Geometry GeometryOf(Layout layout);

// Archive bytes: header, directory (and name table), then the members in the given order.
std::string BuildArchive(Layout layout, const MemberList& members);

void PutU32At(std::string& bytes, size_t offset, uint32_t value);
void PutU64At(std::string& bytes, size_t offset, uint64_t value);

// A folder made with mkdtemp under $TMPDIR (or /tmp), removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& native() const { return mPath; }  // no trailing '/'
    // The folder as an engine path with a trailing '\' (the temporary path is plain ASCII).
    std::string engine() const;

private:
    std::string mPath;
};

// Writes bytes to a native path (creating or truncating); false on failure.
bool WriteBytes(const std::string& nativePath, const std::string& bytes);
// Reads a native file whole; empty when it cannot be read.
std::string ReadBytes(const std::string& nativePath);
// Makes a native folder (mkdir -p is not needed by the tests).
bool MakeDir(const std::string& nativePath);

}  // namespace archive_fixture
