/*
 * Opens, reads and closes a member in one call, filling out only after the full size has arrived.
 */
#include "media/MemberBytes.h"

#include <new>

#include "base/ExecLog.h"
#include "base/FileJoin.h"

bool ReadMemberBytes(CFileJoin* source, const char* name, MemberBytes& out)
{
    AddExecLog("ReadMemberBytes");
    // Dropped first, so the old bytes are gone even when the open fails and are not held beside
    // the new ones.
    out.reset();
    if (!source || !name || !source->Open(name)) return false;
    const uint32_t size = source->GetSize();
    if (size == 0) {
        source->Close();
        return false;
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
    if (!bytes) {
        source->Close();
        return false;
    }
    const uint32_t got = source->Read(bytes.get(), size);
    source->Close();
    if (got != size) return false;
    out.bytes = std::move(bytes);
    out.size = size;
    return true;
}
