#pragma once
// Reads a member of a data source whole into memory, as each player keeps its sound files.
// Main thread (the source allows one open member at a time; the member is closed again here).
#include <cstdint>
#include <memory>

class CFileJoin;

struct MemberBytes {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;

    bool empty() const { return !bytes; }
    void reset()
    {
        bytes.reset();
        size = 0;
    }
};

// The named member (a name without '.' gets the source's default extension). False, with out
// empty, when there is no source, the member is missing or empty, memory cannot be had, or the
// source gives fewer bytes than the member's size.
bool ReadMemberBytes(CFileJoin* source, const char* name, MemberBytes& out);
