// pelorus-data list SOURCE: one line per member, "<size>\t<name>". Archives list in directory
// order; folders list their files sorted by name.
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "tools/DataCommand.h"
#include "tools/SourceOpener.h"

int RunListCommand(const DataCommandArgs& args)
{
    if (args.size() != 1) return DataCommandError("list", "usage: pelorus-data list SOURCE", 2);
    CFileJoin join;
    std::string error;
    if (!OpenDataSource(args[0], std::nullopt, join, error)) return DataCommandError("list", error);

    // Archive members come from the directory that `join` holds; otherwise the folder is listed
    // afresh from the file system.
    if (join.GetMode() == CFileJoin::Mode::Archive) {
        for (const CFileJoin::Member& m : join.GetMembers())
            std::printf("%" PRIu32 "\t%s\n", m.size, platform::SjisToUtf8Lossy(m.name).c_str());
    } else {
        std::optional<std::vector<platform::DirEntry>> entries = platform::ListDirectory(
            *platform::EnginePath(args[0]));
        if (!entries) return DataCommandError("list", args[0] + ": the folder cannot be read");
        std::vector<platform::DirEntry> files;
        // Entries of other kinds, such as subfolders, are left out. The names are moved, so
        // `entries` is not to be used after this loop.
        for (platform::DirEntry& e : *entries)
            if (e.kind == platform::EntryKind::File) files.push_back(std::move(e));
        std::sort(files.begin(), files.end(), [](const platform::DirEntry& a, const platform::DirEntry& b) {
            int c = platform::CompareNoCase(a.name, b.name);
            // Names that differ only in letter case tie in CompareNoCase; comparing them plainly
            // gives such pairs a fixed order, with "A.TXT" before "a.txt".
            return c != 0 ? c < 0 : a.name < b.name;
        });
        for (const platform::DirEntry& e : files)
            std::printf("%" PRIu64 "\t%s\n", e.size, platform::SjisToUtf8Lossy(e.name).c_str());
    }
    // Catches write errors that the buffered printf calls above did not report.
    if (std::fflush(stdout) != 0) return DataCommandError("list", "cannot write the listing");
    return 0;
}
