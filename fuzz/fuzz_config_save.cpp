// CONFIG.SAV: the global variables, the read-mark records, the gallery flags and the options, as
// the reader walks them and as the game state takes them. What must hold: the game loads exactly
// the files the reader accepts; every record it accepts lies inside the file; the options come
// out within their ranges; and the game writes back what it read, the options as it took them.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/File.h"
#include "scenario/ConfigSaveFile.h"
#include "scenario/SaveData.h"
#include "support/FuzzSupport.h"

namespace {

CSaveData& Game()
{
    static CSaveData* game = [] {
        const fuzz::Install& install = fuzz::Install::Get();
        auto* g = new CSaveData();
        g->SetSaveFolder(install.Engine());
        g->Initialize();
        if (!CSaveData::CreateDirectoryA(g->GetSaveFolderPath().c_str())) __builtin_trap();
        return g;
    }();
    return *game;
}

bool InRange(int32_t v, int32_t high) { return v >= 0 && v <= high; }

std::vector<uint8_t> ReadBack(const std::string& path)
{
    CFile file;
    if (!file.Open(path.c_str(), platform::Access::Read, platform::Disposition::OpenExisting)) __builtin_trap();
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    if (!bytes.empty() && file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size())
        __builtin_trap();
    return bytes;
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    auto save = std::make_unique<ConfigSave>();
    save->config = ConfigDataDefaults();
    std::vector<uint8_t> bytes = BuildConfigSave(*save);
    seeds.emplace_back(bytes.begin(), bytes.end());

    const std::vector<uint8_t> small(16, 0x5A), large(1024 * 3, 0x01);
    ConfigSaveRecord record;
    std::strcpy(record.name, "START");
    record.bits = small.data();
    record.size = static_cast<uint32_t>(small.size());
    save->kidoku.push_back(record);
    std::strcpy(record.name, "\x8f\x49\x8f\xcd");
    record.bits = large.data();
    record.size = static_cast<uint32_t>(large.size());
    save->kidoku.push_back(record);
    save->valList[0] = 7;
    save->cgFlag[1][2][3] = 1;
    save->sceneFlag[4][5] = 1;
    save->config.textSpeed = 300;  // taken as 255
    save->config.bgmOn = 2;        // taken as 1
    bytes = BuildConfigSave(*save);
    seeds.emplace_back(bytes.begin(), bytes.end());
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file(data, data + size);
    auto read = std::make_unique<ConfigSave>();
    std::string why;
    const bool ok = ParseConfigSave(file.data(), file.size(), *read, &why);
    if (!ok && why.empty()) __builtin_trap();
    if (ok) {
        if (read->kidoku.size() > kConfigKidokuMax) __builtin_trap();
        for (const ConfigSaveRecord& r : read->kidoku) {
            if (strnlen(r.name, sizeof r.name) >= sizeof r.name || r.size > kConfigKidokuBytesMax) __builtin_trap();
            if (r.size > 0 && (r.bits < file.data() || r.bits + r.size > file.data() + file.size())) __builtin_trap();
        }
    }

    CSaveData& game = Game();
    if (!fuzz::Install::Get().PutFile("SAVE/CONFIG.SAV", fuzz::Bytes(data, size))) __builtin_trap();
    if (game.LoadConfig() != ok) __builtin_trap();
    if (!ok) return 0;
    const ConfigData& c = game.ConfigData;
    if (!InRange(c.fullScreen, 1) || !InRange(c.skipReadOnly, 1) || !InRange(c.bgmOn, 1) || !InRange(c.seOn, 1) ||
        !InRange(c.voiceOn, 1) || !InRange(c.textSpeed, 255) || !InRange(c.autoSpeed, 255) ||
        !InRange(c.bgmVolume, 255) || !InRange(c.seVolume, 255) || !InRange(c.voiceVolume, 255))
        __builtin_trap();
    if (!game.SaveConfig()) __builtin_trap();
    read->config = ClampConfigData(read->config);
    if (ReadBack(game.GetConfigFilePath()) != BuildConfigSave(*read)) __builtin_trap();
    return 0;
}
