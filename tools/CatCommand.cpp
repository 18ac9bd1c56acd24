// pelorus-data cat [--ext EXT] SOURCE NAME: writes one member's bytes to standard output, found
// as the game finds it (letter case ignored, the source's default extension added to a name
// without a '.').
#include <cstdio>
#include <vector>

#include "platform/Encoding.h"
#include "tools/DataCommand.h"
#include "tools/SourceOpener.h"

int RunCatCommand(const DataCommandArgs& args)
{
    const char* usage = "usage: pelorus-data cat [--ext EXT] SOURCE NAME";
    std::optional<std::string> ext;
    std::vector<std::string> positional;
    // Options and positionals may be mixed. The last --ext wins when several are given, and its
    // value is taken as it stands, even if it begins with '-'.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--ext") {
            if (i + 1 >= args.size()) return DataCommandError("cat", usage, 2);
            ext = args[++i];
        } else if (args[i].rfind("--ext=", 0) == 0) {
            // "--ext=" with nothing after it still sets `ext`, to an empty string, so
            // OpenDataSource gets a value and not nullopt.
            ext = args[i].substr(6);
        } else if (args[i].size() > 1 && args[i][0] == '-' && positional.empty()) {
            // Refused only before the first positional, so a member name that begins with '-' can
            // follow SOURCE.
            return DataCommandError("cat", "unknown option " + args[i] + "\n" + usage, 2);
        } else {
            positional.push_back(args[i]);
        }
    }
    if (positional.size() != 2) return DataCommandError("cat", usage, 2);

    CFileJoin join;
    std::string error;
    if (!OpenDataSource(positional[0], ext, join, error)) return DataCommandError("cat", error);
    std::optional<std::string> name = platform::Utf8ToSjis(positional[1]);
    if (!name) return DataCommandError("cat", positional[1] + ": not representable in Shift-JIS");
    if (!join.Open(name->c_str()))
        return DataCommandError(
            "cat", positional[1] + ": no such member in " + positional[0] + " (or a name that would leave the source)");

    uint32_t left = join.GetSize();
    std::vector<char> buffer(65536);
    // Copies in pieces of at most 65536 bytes: a member of 100000 bytes takes 65536 and then 34464
    // if the reads are full. Shorter reads are fine, but a read of nothing has to end the loop,
    // since `left` would no longer shrink.
    while (left > 0) {
        uint32_t want = left < buffer.size() ? left : static_cast<uint32_t>(buffer.size());
        uint32_t got = join.Read(buffer.data(), want);
        if (got == 0) return DataCommandError("cat", positional[1] + ": read failed");
        if (std::fwrite(buffer.data(), 1, got, stdout) != got)
            return DataCommandError("cat", "cannot write the output");
        left -= got;
    }
    join.Close();
    // Output is buffered, so a write error may only show up here.
    if (std::fflush(stdout) != 0) return DataCommandError("cat", "cannot write the output");
    return 0;
}
