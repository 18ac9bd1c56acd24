// pelorus-data save-info FILE and save-thumb FILE OUT.png.
#include "tools/SaveCommands.h"

#include <bit>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/PngWriter.h"
#include "scenario/ConfigSaveFile.h"
#include "scenario/SaveSlotFile.h"
#include "scenario/SnrKeyStream.h"

namespace {

// The scenario screen's part at the end of a work block; its first field is the load point.
constexpr size_t kScreenTailSize = 56;

// Shows what a slot file or the configuration file holds, and exports a slot's thumbnail as a PNG.
// Both commands check their arguments, read the whole file through ReadSaveFile under the size
// limit of its kind, and hand the bytes to the matching parser before any of the contents are
// shown or exported. A read helper that fails has already reported the reason through
// DataCommandError, so its callers just return 1. Names and titles stored as Shift-JIS pass
// through Utf8 before they are printed.
std::string Utf8(const char* sjis) { return platform::SjisToUtf8Lossy(sjis); }

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Looks at the last path component only, so saves/config.sav counts and CONFIG.SAV.bak does not.
// RunSaveInfoCommand treats every other name as a slot file.
bool IsConfigName(const std::string& path)
{
    const std::string name = BaseName(path);
    return name.size() == 10 && platform::CompareNoCase(name, "CONFIG.SAV") == 0;
}

// The file's bytes; nullopt after saying why. limit: the largest file of its kind.
std::optional<std::vector<uint8_t>> ReadSaveFile(const char* command, const std::string& path, size_t limit,
                                                 const char* kind)
{
    std::optional<std::string> data = platform::ReadWholeFile(path);
    if (!data) {
        DataCommandError(command, path + ": cannot be read");
        return std::nullopt;
    }
    // The limit is inclusive: a file of exactly limit bytes goes on to the parser, one byte more
    // is refused here.
    if (data->size() > limit) {
        DataCommandError(command, path + ": refused: the file is " + std::to_string(data->size()) +
                                      " bytes, larger than any " + kind);
        return std::nullopt;
    }
    return std::vector<uint8_t>(data->begin(), data->end());
}

// Shared by both commands; command is just the name for the error messages. A slot is returned
// only when ParseSaveSlot accepts the bytes with this build's check text and game key; null means
// that the reason has been reported.
std::unique_ptr<SaveSlot> ReadSlot(const char* command, const std::string& path)
{
    std::optional<std::vector<uint8_t>> bytes = ReadSaveFile(command, path, kSaveFileMax, "slot file");
    if (!bytes) return nullptr;
    auto slot = std::make_unique<SaveSlot>();
    std::string why;
    if (!ParseSaveSlot(bytes->data(), bytes->size(), SaveSignature(), SnrGameKey(), *slot, &why)) {
        DataCommandError(command, path + ": refused: " + why);
        return nullptr;
    }
    return slot;
}

// The file's last-write time as "YYYY-MM-DD HH:MM:SS UTC"; "unknown" when it cannot be had.
std::string WriteTime(const std::string& path)
{
    const std::optional<std::string> engine = platform::EnginePath(path);
    const std::optional<int64_t> ns = engine ? platform::LastWriteTime(*engine) : std::nullopt;
    if (!ns) return "unknown";
    // Rounds down to whole seconds, also before 1970, where plain integer division would round
    // towards zero. 1500000000 gives 1; -1 gives 0 / 1000000000 - 1 = -1, and -1000000000 gives 0
    // - 1 = -1 as well.
    const std::time_t seconds = static_cast<std::time_t>(*ns >= 0 ? *ns / 1000000000 : (*ns + 1) / 1000000000 - 1);
    std::tm utc{};
    char text[64];
    if (!gmtime_r(&seconds, &utc) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc) == 0)
        return "unknown";
    return text;
}

// The slot is parsed completely before the first line is printed, so a refused file gives an error
// and no partial listing. The check text shown is the build's own, which ReadSlot has just parsed
// the file against.
int SlotInfo(const std::string& path)
{
    std::unique_ptr<SaveSlot> slot = ReadSlot("save-info", path);
    if (!slot) return 1;
    std::printf("slot file %s\n", BaseName(path).c_str());
    std::printf("check text  %s (this game's)\n", SaveSignature());
    std::printf("subtitle    %s\n", Utf8(slot->subTitle).c_str());
    std::printf("saved       %s\n", WriteTime(path).c_str());
    if (slot->thumbnail.empty()) {
        std::printf("thumbnail   none\n");
    } else {
        std::printf("thumbnail   %dx%d\n", static_cast<int>(slot->thumbWidth), static_cast<int>(slot->thumbHeight));
    }
    std::printf("scenario    %s\n", Utf8(slot->snrName).c_str());
    // The load point is the 32-bit number 56 bytes before the end: in a work block of 100 bytes it
    // is read at offset 44. The size test also keeps the unsigned subtraction from wrapping on a
    // shorter block.
    if (slot->work.size() >= kScreenTailSize) {
        std::printf("load point  %d\n",
                    static_cast<int>(GetI32(slot->work.data() + slot->work.size() - kScreenTailSize)));
    } else {
        std::printf("load point  none (no load point was passed)\n");
    }
    std::printf("work block  %zu bytes\n", slot->work.size());
    return 0;
}

// "v", or "v (taken as c)" when the game takes the stored value as another.
std::string Option(int32_t stored, int32_t taken)
{
    std::string text = std::to_string(stored);
    if (stored != taken) text += " (taken as " + std::to_string(taken) + ")";
    return text;
}

int ConfigInfo(const std::string& path)
{
    std::optional<std::vector<uint8_t>> bytes = ReadSaveFile("save-info", path, kConfigFileMax, "configuration file");
    if (!bytes) return 1;
    auto config = std::make_unique<ConfigSave>();
    std::string why;
    if (!ParseConfigSave(bytes->data(), bytes->size(), *config, &why))
        return DataCommandError("save-info", path + ": refused: " + why);

    std::printf("configuration file %s\n", BaseName(path).c_str());
    std::printf("read marks  %zu scenario files\n", config->kidoku.size());
    for (const ConfigSaveRecord& record : config->kidoku) {
        size_t read = 0;
        // Each set bit is one message read, so the bytes FF 01 00 add up to 9.
        for (uint32_t i = 0; i < record.size; ++i) read += static_cast<size_t>(std::popcount(record.bits[i]));
        std::printf("  %s: %u bytes, %zu messages read\n", Utf8(record.name).c_str(), record.size, read);
    }
    size_t cg = 0, scenes = 0, values = 0;
    for (const auto& group : config->cgFlag)
        for (const auto& row : group)
            for (uint8_t flag : row) cg += flag != 0;
    for (const auto& group : config->sceneFlag)
        for (uint8_t flag : group) scenes += flag != 0;
    for (int32_t v : config->valList) values += v != 0;
    std::printf("CG seen     %zu of %zu\n", cg, sizeof config->cgFlag);
    std::printf("scenes seen %zu of %zu\n", scenes, sizeof config->sceneFlag);
    std::printf("global variables not zero  %zu of %zu\n", values, kConfigValCount);
    const ConfigData& s = config->config;
    // s keeps the stored settings and t holds them as the game takes them; Option needs both to
    // show where they differ.
    const ConfigData t = ClampConfigData(s);
    std::printf("full screen %s\n", Option(s.fullScreen, t.fullScreen).c_str());
    std::printf("skip read only %s\n", Option(s.skipReadOnly, t.skipReadOnly).c_str());
    std::printf("text speed  %s\n", Option(s.textSpeed, t.textSpeed).c_str());
    std::printf("auto speed  %s\n", Option(s.autoSpeed, t.autoSpeed).c_str());
    std::printf("music       on %s, volume %s\n", Option(s.bgmOn, t.bgmOn).c_str(),
                Option(s.bgmVolume, t.bgmVolume).c_str());
    std::printf("effects     on %s, volume %s\n", Option(s.seOn, t.seOn).c_str(),
                Option(s.seVolume, t.seVolume).c_str());
    std::printf("voices      on %s, volume %s\n", Option(s.voiceOn, t.voiceOn).c_str(),
                Option(s.voiceVolume, t.voiceVolume).c_str());
    return 0;
}

}  // namespace

int RunSaveInfoCommand(const DataCommandArgs& args)
{
    const char* usage = "usage: pelorus-data save-info FILE";
    // An argument that starts with '-' and goes on is refused as an option, while a lone "-"
    // passes as a file name. Usage errors carry the code 2.
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) return DataCommandError("save-info", usage, 2);
    return IsConfigName(args[0]) ? ConfigInfo(args[0]) : SlotInfo(args[0]);
}

int RunSaveThumbCommand(const DataCommandArgs& args)
{
    const char* usage = "usage: pelorus-data save-thumb FILE OUT.png";
    if (args.size() != 2 || (args[0].size() > 1 && args[0][0] == '-')) return DataCommandError("save-thumb", usage, 2);
    std::unique_ptr<SaveSlot> slot = ReadSlot("save-thumb", args[0]);
    if (!slot) return 1;
    // A slot can parse well and still have no thumbnail, so this is tested before WritePng gets
    // the pixels, and no output is started.
    if (slot->thumbnail.empty()) return DataCommandError("save-thumb", args[0] + ": the slot has no thumbnail");
    if (!platform::WritePng(args[1], slot->thumbnail.data(), slot->thumbWidth, slot->thumbHeight))
        return DataCommandError("save-thumb", args[1] + ": cannot be written");
    return 0;
}
