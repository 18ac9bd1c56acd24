// Joined-file archives of the three layouts: the file is opened as a data source, then every
// member is looked up, opened and read whole, by the main thread's calls and by the readers of
// other threads (the *Multi calls).
#include <memory>
#include <vector>

#include "base/FileJoin.h"
#include "platform/FileSystem.h"
#include "support/FuzzSupport.h"
#include "tools/ArchiveWriter.h"

std::vector<std::string> FuzzSeeds()
{
    const std::vector<ArchiveMember> members = {
        {"START.PXS", "PSCENARIO FILE  "},
        {"\x95\x5C.DAT", std::string(40, '\x5C')},  // a Shift-JIS name whose trail byte is '\'
        {"EMPTY", ""},
        {"b.ogg", "OggS"},
    };
    std::vector<std::string> seeds;
    for (auto layout : {CFileJoin::Layout::QVPAK, CFileJoin::Layout::VX2ARC10, CFileJoin::Layout::PXCFILE}) {
        std::string bytes, error;
        if (BuildArchive(layout, members, bytes, error)) seeds.push_back(bytes);
        if (BuildArchive(layout, {{"ONE.DAT", "1"}}, bytes, error)) seeds.push_back(bytes);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Install& install = fuzz::Install::Get();
    if (!install.PutFile("ARC", fuzz::Bytes(data, size))) __builtin_trap();
    CFileJoin join;
    if (!join.Initialize(install.Engine().c_str(), "ARC", ".DAT")) {
        if (join.GetLastError().empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    if (join.GetMode() != CFileJoin::Mode::Archive) __builtin_trap();
    std::vector<uint8_t> buffer(4096);
    for (const CFileJoin::Member& m : join.GetMembers()) {
        join.FileSearch(m.name.c_str(), true);
        if (join.Open(m.name.c_str())) {
            uint64_t total = 0;
            while (uint32_t got = join.Read(buffer.data(), static_cast<uint32_t>(buffer.size()))) total += got;
            if (total != join.GetSize()) __builtin_trap();
            join.Close();
        }
        const intptr_t id = join.OpenMulti(m.name.c_str());
        if (id != 0) {
            std::unique_ptr<platform::File> handle = join.GetHandleMulti(id);
            const uint32_t length = join.GetSizeMulti(id);
            const uint64_t begin = join.GetBeginOffsetMulti64(id);
            if (handle) {
                for (uint64_t done = 0; done < length;) {
                    const size_t want = std::min<uint64_t>(buffer.size(), length - done);
                    const int64_t got = handle->ReadAt(buffer.data(), want, begin + done);
                    if (got != static_cast<int64_t>(want)) __builtin_trap();  // members lie inside the file
                    done += want;
                }
            }
            join.CloseMulti(id);
        }
    }
    join.Open("NOSUCHMEMBER");
    join.Open("..\\ARC");
    return 0;
}
