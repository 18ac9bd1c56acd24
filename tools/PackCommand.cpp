// pelorus-data pack --layout qvpak|vx2arc10|pxcfile OUT FILE...: joins the files into one
// archive named OUT. Members are named after the files' base names, in Shift-JIS. A folder given
// as a FILE stands for the files in it (archives hold no folders, so one inside it is refused).
#include <algorithm>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "tools/ArchiveWriter.h"
#include "tools/DataCommand.h"

// Collects the inputs, reads them all into memory, builds the archive there and writes it last, so
// a failure in an earlier step leaves OUT untouched.
int RunPackCommand(const DataCommandArgs& args)
{
    const char* usage = "usage: pelorus-data pack --layout qvpak|vx2arc10|pxcfile OUT FILE...";
    std::optional<std::string> layoutName;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--layout") {
            if (i + 1 >= args.size()) return DataCommandError("pack", usage, 2);
            layoutName = args[++i];
        } else if (args[i].rfind("--layout=", 0) == 0) {
            layoutName = args[i].substr(9);
        } else if (args[i].size() > 1 && args[i][0] == '-' && positional.empty()) {
            // Applies only before OUT; later arguments that begin with '-' are taken as file
            // names, except --layout, which is recognised in any position.
            return DataCommandError("pack", "unknown option " + args[i] + "\n" + usage, 2);
        } else {
            positional.push_back(args[i]);
        }
    }
    // At least two positionals: OUT and one input.
    if (!layoutName || positional.size() < 2) return DataCommandError("pack", usage, 2);
    CFileJoin::Layout layout = ParseLayoutName(*layoutName);
    if (layout == CFileJoin::Layout::None)
        return DataCommandError("pack", "unknown layout \"" + *layoutName + "\" (qvpak, vx2arc10 or pxcfile)", 2);

    // Folders stand for their files.
    std::vector<std::string> files;
    for (size_t i = 1; i < positional.size(); ++i) {
        const std::string& path = positional[i];
        const std::optional<std::string> engine = platform::EnginePath(path);
        // A path that is not a folder, or that EnginePath cannot convert, is kept as a plain file;
        // if it does not exist, the read further down reports it.
        if (!engine || platform::StatPath(*engine) != platform::EntryKind::Directory) {
            files.push_back(path);
            continue;
        }
        const std::optional<std::vector<platform::DirEntry>> entries = platform::ListDirectory(*engine);
        if (!entries) return DataCommandError("pack", path + ": the folder cannot be read");
        // Drops trailing slashes so that "art//" gives "art/a.pxf" and not "art///a.pxf"; a lone
        // "/" is kept.
        std::string folder = path;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        std::vector<std::string> inside;
        for (const platform::DirEntry& e : *entries) {
            const std::string name = platform::SjisToUtf8Lossy(e.name);
            if (e.kind == platform::EntryKind::Directory)
                return DataCommandError("pack",
                                        folder + "/" + name + ": a folder inside a folder (archives hold files only)");
            // Entries that are neither folders nor files are skipped without a message.
            if (e.kind == platform::EntryKind::File) inside.push_back(folder + "/" + name);
        }
        if (inside.empty()) return DataCommandError("pack", path + ": the folder has no files");
        // Makes the order in which files are read, and so which failure is reported first,
        // independent of the order ListDirectory returns.
        std::sort(inside.begin(), inside.end());
        files.insert(files.end(), inside.begin(), inside.end());
    }

    std::vector<ArchiveMember> members;
    for (const std::string& path : files) {
        // Keeps what follows the last '/', so "a/x.txt" and "b/x.txt" both become "x.txt". A path
        // that ends in '/' leaves an empty base, which is refused below.
        std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
        std::optional<std::string> name = platform::Utf8ToSjis(base);
        if (base.empty() || !name)
            return DataCommandError("pack", path + ": the file's name cannot be a member name in Shift-JIS");
        std::optional<std::string> data = platform::ReadWholeFile(path);
        if (!data) return DataCommandError("pack", path + ": cannot be read");
        // `name` and `data` are moved to avoid a second copy of each file in memory.
        members.push_back({std::move(*name), std::move(*data)});
    }
    std::string archive, error;
    if (!BuildArchive(layout, std::move(members), archive, error)) return DataCommandError("pack", error);
    if (!platform::WriteFileAtomic(positional[0], archive))
        return DataCommandError("pack", positional[0] + ": cannot be written");
    return 0;
}
