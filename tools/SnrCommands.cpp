// pelorus-data snr-build IN.txt OUT.pxs [--scramble] [--key TEXT]: assembles a scenario text.
// pelorus-data snr-dump IN.pxs [--key TEXT]: prints a compiled scenario file as text.
// The key text (UTF-8 on the command line, used as Shift-JIS) defaults to the build's game key.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "scenario/SnrFormat.h"
#include "scenario/SnrKeyStream.h"
#include "tools/SnrAssembler.h"

namespace {

// Two command entry points share one option parser, which splits the arguments into file names, a
// flag and a key already converted to Shift-JIS. Each command then reads its input whole into
// memory, converts it there, and writes the result to a file or to stdout. SnrScramble works in
// place on the whole image and serves both directions: the build calls it to scramble, the dump to
// undo that. A failure ends the command through DataCommandError, whose result becomes the exit
// code.
struct Options {
    std::vector<std::string> positional;
    bool scramble = false;
    std::optional<std::string> key;  // Shift-JIS
};

// Reads the options a command allows; returns 0, or the exit code after a message.
int ParseOptions(const char* command, const char* usage, const DataCommandArgs& args, bool allowScramble,
                 Options& options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // With allowScramble false, as for snr-dump, --scramble falls through to the unknown
        // option branch and ends with code 2.
        if (allowScramble && a == "--scramble") {
            options.scramble = true;
        } else if (a == "--key" || a.rfind("--key=", 0) == 0) {
            std::string utf8;
            if (a == "--key") {
                if (i + 1 >= args.size()) return DataCommandError(command, usage, 2);
                // The next argument is taken as the key even when it starts with a dash; ++i keeps
                // the loop from reading it again as an option.
                utf8 = args[++i];
            } else {
                utf8 = a.substr(6);
            }
            // A zero byte is refused because the key is later passed as a C string, which would
            // end there.
            std::optional<std::string> sjis = platform::Utf8ToSjis(utf8);
            if (!sjis || sjis->empty() || sjis->find('\0') != std::string::npos)
                return DataCommandError(command, "the key must be a non-empty text with a Shift-JIS form", 2);
            // When --key is given more than once, the last one counts.
            options.key = *sjis;
        } else if (a.size() > 1 && a[0] == '-') {
            return DataCommandError(command, "unknown option " + a + "\n" + usage, 2);
        } else {
            // A lone "-" has size 1, so it lands here as a file name.
            options.positional.push_back(a);
        }
    }
    return 0;
}

}  // namespace

int RunSnrBuildCommand(const DataCommandArgs& args)
{
    const char* usage = "usage: pelorus-data snr-build IN.txt OUT.pxs [--scramble] [--key TEXT]";
    Options options;
    if (int code = ParseOptions("snr-build", usage, args, true, options)) return code;
    if (options.positional.size() != 2) return DataCommandError("snr-build", usage, 2);
    const std::string& in = options.positional[0];
    const std::string& out = options.positional[1];

    std::optional<std::string> text = platform::ReadWholeFile(in);
    if (!text) return DataCommandError("snr-build", in + ": cannot be read");
    SnrAssembly assembly;
    std::string error;
    // The error starts with its line number, so joining with a bare colon gives "IN.txt:12:
    // message".
    if (!AssembleScenario(*text, assembly, error)) return DataCommandError("snr-build", in + ":" + error);
    // Warnings do not stop the build: the file is still written and the exit code stays 0.
    for (const std::string& w : assembly.warnings)
        std::fprintf(stderr, "pelorus-data snr-build: %s:%s (warning)\n", in.c_str(), w.c_str());
    // The switch and the text's .scramble line are equal; either is enough. A --key without them
    // is accepted but has no effect.
    if (options.scramble || assembly.scramble) {
        const std::string key = options.key ? *options.key : SnrGameKey();
        // The magic is scrambled along with the rest, which is how snr-dump can tell the two forms
        // apart.
        SnrScramble(reinterpret_cast<uint8_t*>(assembly.image.data()), assembly.image.size(), key.c_str());
    }
    if (!platform::WriteFileAtomic(out, assembly.image))
        return DataCommandError("snr-build", out + ": cannot be written");
    return 0;
}

int RunSnrDumpCommand(const DataCommandArgs& args)
{
    const char* usage = "usage: pelorus-data snr-dump IN.pxs [--key TEXT]";
    Options options;
    if (int code = ParseOptions("snr-dump", usage, args, false, options)) return code;
    if (options.positional.size() != 1) return DataCommandError("snr-dump", usage, 2);
    const std::string& in = options.positional[0];

    std::optional<std::string> image = platform::ReadWholeFile(in);
    if (!image) return DataCommandError("snr-dump", in + ": cannot be read");
    // Tested before the magic, so that a short file is reported by its size and not as a wrong
    // key.
    if (image->size() < kSnrHeaderSize)
        return DataCommandError("snr-dump", in + ": " + SnrShortFileMessage(image->size()));
    bool scrambled = false;
    // A file that already shows the magic is taken as plain, and a given --key is then ignored.
    if (image->size() < kSnrMagicSize || std::memcmp(image->data(), kSnrMagic, kSnrMagicSize) != 0) {
        const std::string key = options.key ? *options.key : SnrGameKey();
        // This changes the image in place; the magic test after it is what tells a right key from
        // a wrong one.
        SnrScramble(reinterpret_cast<uint8_t*>(image->data()), image->size(), key.c_str());
        if (image->size() < kSnrMagicSize || std::memcmp(image->data(), kSnrMagic, kSnrMagicSize) != 0)
            return DataCommandError("snr-dump", in + ": neither a scenario file nor one scrambled with this key");
        // The text records that the file was scrambled but not the key, so a rebuild with another
        // key than the default needs --key again.
        scrambled = true;
    }
    std::string text, error;
    if (!DisassembleScenario(*image, scrambled, text, error)) return DataCommandError("snr-dump", in + ": " + error);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The flush pushes out buffered text here, so that a failure to do so can still become exit
    // code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
