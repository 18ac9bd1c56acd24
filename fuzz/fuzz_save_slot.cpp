// The save slot file (GAME00.SAV): its header, its thumbnail and its work block, as the reader
// checks them and as the game state takes them (the caption with its thumbnail, the load with its
// images and sounds). What must hold: the caption and the load accept exactly the files the reader
// accepts; a file it accepts has every text terminated, a 160 x 120 thumbnail or none and at most
// 1 MiB of work block; and writing what was read, then reading that, gives the same again.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/FileJoin.h"
#include "graphics/DIBImage.h"
#include "graphics/SpriteCache.h"
#include "scenario/SaveData.h"
#include "scenario/SaveSlotFile.h"
#include "scenario/SnrKeyStream.h"
#include "support/FuzzSupport.h"

namespace {

// Players that hand out handles and keep nothing else.
class Music final : public ISaveMusic {
public:
    const char* GetName() const override { return mName.c_str(); }
    bool IsPlay() const override { return false; }
    bool IsLoop() const override { return false; }
    void Stop(uint32_t) override {}
    bool Read(const char* name) override
    {
        mName = name;
        return true;
    }
    bool Play(uint32_t, bool) override { return true; }

private:
    std::string mName;
};

class Effects final : public ISaveEffects {
public:
    const char* GetName(int id) const override { return mSlots.count(id) ? mSlots.at(id).c_str() : ""; }
    bool IsPlay(int) const override { return false; }
    bool IsLoop(int) const override { return false; }
    int Read(const char* name) override
    {
        // Every other name cannot be had.
        const int id = mNext++;
        if (id % 2 == 1 || mSlots.size() >= 256) return 0;
        mSlots[id] = name;
        return id;
    }
    bool Play(int id, uint32_t, bool) override { return mSlots.count(id) != 0; }
    void Stop(int, uint32_t) override {}
    void Free(int id) override { mSlots.erase(id); }

private:
    std::map<int, std::string> mSlots;
    int mNext = 2;
};

class Voice final : public ISaveVoice {
public:
    void Stop(uint32_t) override {}
};

bool Terminated(const char* text, size_t size) { return strnlen(text, size) < size; }

bool AllTerminated(const SaveSlot& s)
{
    bool ok = Terminated(s.subTitle, sizeof s.subTitle) && Terminated(s.snrName, sizeof s.snrName) &&
              Terminated(s.musicName, sizeof s.musicName);
    for (int i = 0; i < SaveSlot::kListCount; ++i) {
        ok = ok && Terminated(s.strList[i], SaveSlot::kNameSize) && Terminated(s.imageName[i], SaveSlot::kNameSize) &&
             Terminated(s.bgmList[i], SaveSlot::kNameSize) && Terminated(s.voiceList[i], SaveSlot::kNameSize) &&
             Terminated(s.effects[i].name, sizeof s.effects[i].name);
    }
    return ok;
}

CSaveData& Game()
{
    static CSaveData* game = [] {
        const fuzz::Install& install = fuzz::Install::Get();
        static CFileJoin pxf;
        if (!pxf.Initialize(install.Engine().c_str(), "PXF", ".PXF")) __builtin_trap();
        static CSpriteCache cache;
        cache.Initialize(&pxf);
        static Music music;
        static Effects effects;
        static Voice voice;
        auto* g = new CSaveData();
        g->SetSaveFolder(install.Engine());
        g->SetImageCache(&cache);
        g->SetSoundPlayers({&music, &effects, &voice});
        g->Initialize();
        if (!CSaveData::CreateDirectoryA(g->GetSaveFolderPath().c_str())) __builtin_trap();
        return g;
    }();
    return *game;
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    auto slot = std::make_unique<SaveSlot>();
    // No thumbnail, no work block: the smallest slot file.
    std::strcpy(slot->subTitle, "\x91\xe6\x88\xea\x8f\xcd");
    std::strcpy(slot->snrName, "START");
    std::vector<uint8_t> bytes = BuildSaveSlot(*slot, SaveSignature(), SnrGameKey());
    seeds.emplace_back(bytes.begin(), bytes.end());
    // Names in every list, two effects, and a work block ending in the scenario screen's part.
    for (int i = 0; i < 4; ++i) {
        std::snprintf(slot->strList[i], SaveSlot::kNameSize, "text %d", i);
        std::snprintf(slot->imageName[i * 60], SaveSlot::kNameSize, "BG%02d", i);
        std::snprintf(slot->bgmList[i], SaveSlot::kNameSize, "BGM%02d", i);
        std::snprintf(slot->voiceList[i], SaveSlot::kNameSize, "V%04d", i);
    }
    std::strcpy(slot->musicName, "BGM01");
    slot->musicPlaying = true;
    slot->musicLoop = true;
    std::strcpy(slot->effects[0].name, "SE01");
    slot->effects[0].playing = true;
    std::strcpy(slot->effects[9].name, "SE02");
    slot->work.assign(97, 0);
    for (size_t k = 0; k < slot->work.size(); ++k) slot->work[k] = static_cast<uint8_t>(k * 5);
    bytes = BuildSaveSlot(*slot, SaveSignature(), SnrGameKey());
    seeds.emplace_back(bytes.begin(), bytes.end());
    // With the thumbnail.
    slot->thumbWidth = kSaveThumbWidth;
    slot->thumbHeight = kSaveThumbHeight;
    slot->thumbnail.assign(static_cast<size_t>(kSaveThumbWidth) * kSaveThumbHeight, 0xFF336699u);
    bytes = BuildSaveSlot(*slot, SaveSignature(), SnrGameKey());
    seeds.emplace_back(bytes.begin(), bytes.end());
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file in a buffer of exactly its length, so that a read past it is caught.
    const std::vector<uint8_t> file(data, data + size);
    auto slot = std::make_unique<SaveSlot>();
    std::string why;
    const bool ok = ParseSaveSlot(file.data(), file.size(), SaveSignature(), SnrGameKey(), *slot, &why);
    if (!ok && why.empty()) __builtin_trap();
    if (ok) {
        if (!slot->thumbnail.empty() &&
            (slot->thumbnail.size() != static_cast<size_t>(kSaveThumbWidth) * kSaveThumbHeight ||
             slot->thumbWidth != kSaveThumbWidth || slot->thumbHeight != kSaveThumbHeight))
            __builtin_trap();
        if (slot->work.size() > kSaveWorkMax || !AllTerminated(*slot)) __builtin_trap();
        const std::vector<uint8_t> written = BuildSaveSlot(*slot, SaveSignature(), SnrGameKey());
        auto again = std::make_unique<SaveSlot>();
        if (!ParseSaveSlot(written.data(), written.size(), SaveSignature(), SnrGameKey(), *again, nullptr))
            __builtin_trap();
        if (BuildSaveSlot(*again, SaveSignature(), SnrGameKey()) != written) __builtin_trap();
    }

    CSaveData& game = Game();
    const fuzz::Install& install = fuzz::Install::Get();
    if (!install.PutFile("SAVE/GAME00.SAV", fuzz::Bytes(data, size))) __builtin_trap();
    char subTitle[CSaveData::kNameSize];
    std::unique_ptr<CDIBImage> thumbnail;
    uint64_t time = 0;
    if (game.GetSubTitle(0, subTitle, &thumbnail, &time) != ok) __builtin_trap();
    if (!Terminated(subTitle, sizeof subTitle)) __builtin_trap();
    if (ok && (thumbnail != nullptr) != !slot->thumbnail.empty()) __builtin_trap();
    if (game.LoadGame(0) != ok) __builtin_trap();
    if (ok && game.saveWorkSize != slot->work.size()) __builtin_trap();
    return 0;
}
