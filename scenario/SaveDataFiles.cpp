// CSaveData's save files: the slot files and CONFIG.SAV.
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "base/ExecLog.h"
#include "base/File.h"
#include "graphics/DIBImage.h"
#include "graphics/SpriteCache.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "scenario/ConfigSaveFile.h"
#include "scenario/SaveData.h"
#include "scenario/SaveSlotFile.h"
#include "scenario/SnrKeyStream.h"

namespace {

constexpr char kSaveFolderName[] = "SAVE";
// Seconds from 1601-01-01 to 1970-01-01, the start of Windows file times.
constexpr int64_t kFileTimeEpochSeconds = 11644473600;

// Reads a whole file of at most limit bytes.
bool ReadSaveFile(const std::string& path, size_t limit, std::vector<uint8_t>& out)
{
    AddExecLog("ReadSaveFile");
    CFile file;
    if (!file.Open(path.c_str(), platform::Access::Read, platform::Disposition::OpenExisting)) return false;
    const int64_t size = file.Size();
    // The limit is tested before the resize, so an oversized file is refused without any memory
    // being taken for it.
    if (size < 0 || static_cast<uint64_t>(size) > limit) return false;
    out.resize(static_cast<size_t>(size));
    // An empty file succeeds with an empty vector and is left for the parser to refuse. A short
    // read fails, though out already has its full size by then.
    return size == 0 || file.Read(out.data(), static_cast<uint32_t>(size)) == static_cast<uint32_t>(size);
}

// Replaces the file whole: a temporary file beside it, every write and the close checked, flushed
// to the disk, renamed over it.
bool WriteSaveFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    AddExecLog("WriteSaveFile");
    const std::optional<std::string> native = platform::NativePath(path);
    if (!native) return false;
    return platform::WriteFileAtomic(*native,
                                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Copies a zero-terminated text into a field of size bytes; false when it does not fit whole.
bool PutName(char* field, size_t size, const char* text)
{
    // Clearing the whole field first means a null text gives an empty name, which the loading code
    // takes as nothing there.
    std::memset(field, 0, size);
    if (text == nullptr) return true;
    const size_t n = std::strlen(text);
    // A text exactly as long as the field is refused too, because its terminator needs a byte: a
    // 64-byte field takes at most 63 bytes of text, an effect's 32-byte field at most 31.
    if (n >= size) return false;
    std::memcpy(field, text, n);
    return true;
}

}  // namespace

// A slot file read and checked, with the thumbnail image it brings made beforehand.
struct CSaveData::SlotStage {
    SaveSlot slot;
    // Null both when the slot carries no picture and when the image could not be made. Callers
    // tell the two apart by whether slot.thumbnail is empty.
    std::unique_ptr<CDIBImage> thumbnail;
};

void CSaveData::SetSaveFolder(std::string_view installFolder)
{
    AddExecLog("CSaveData::SetSaveFolder");
    // "SAVE" is later joined to this text with no separator between them, so the folder has to end
    // in '\': "C:\GAME\" gives "C:\GAME\SAVE".
    mInstallFolder.assign(installFolder);
    // A flag of its own, because an empty install folder is still a folder that was set.
    mHaveFolder = true;
}

std::string CSaveData::GetSaveFolderPath() const
{
    AddExecLog("CSaveData::GetSaveFolderPath");
    return mHaveFolder ? mInstallFolder + kSaveFolderName : std::string();
}

std::string CSaveData::GetSlotFilePath(int32_t slot) const
{
    AddExecLog("CSaveData::GetSlotFilePath");
    if (!mHaveFolder) return {};
    char name[32];
    // The width 2 pads but does not limit: slot 3 gives GAME03.SAV and slot 120 gives GAME120.SAV.
    // Even the longest 32-bit number fits in the buffer.
    std::snprintf(name, sizeof name, "\\GAME%02d.SAV", static_cast<int>(slot));
    return GetSaveFolderPath() + name;
}

std::string CSaveData::GetConfigFilePath() const
{
    AddExecLog("CSaveData::GetConfigFilePath");
    return mHaveFolder ? GetSaveFolderPath() + "\\CONFIG.SAV" : std::string();
}

bool CSaveData::IsExistFile() const
{
    AddExecLog("CSaveData::IsExistFile");
    // This tests the save folder, not any save inside it. A plain file named SAVE counts as
    // absent, and CreateDirectoryA then fails on it.
    return mHaveFolder && platform::StatPath(GetSaveFolderPath()) == platform::EntryKind::Directory;
}

// Makes each missing folder from the left, since a folder needs its parent first: "C:\A\B" is
// tried as "C:", "C:\A" and then "C:\A\B". It succeeds when everything is there already, and stops
// at the first part that cannot be made.
bool CSaveData::CreateDirectoryA(const char* path)
{
    AddExecLog("CSaveData::CreateDirectoryA");
    if (path == nullptr) return false;
    const std::string_view full(path);
    const auto make = [](std::string_view folder) {
        // The root ("\") and a drive's root ("C:\") are there already.
        if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) return true;
        switch (platform::StatPath(folder)) {
        case platform::EntryKind::Directory:
            return true;
        case platform::EntryKind::File:
            return false;
        case platform::EntryKind::None:
            break;
        }
        return platform::MakeDirectory(folder);
    };
    for (size_t i = 0; i < full.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(full[i]);
        // The second byte of a Shift-JIS character can have the value of '\', as in 0x95 0x5C, so
        // both bytes are passed over together. Otherwise the path would be cut in the middle of a
        // character.
        if (platform::IsSjisLeadByte(c) && i + 1 < full.size()) {
            ++i;
            continue;
        }
        if (c == '\\' && !make(full.substr(0, i))) return false;
    }
    // The last component is made too, whether or not a '\' ends it.
    return make(full);
}

// Writes to stage alone, so a caller can give up on a bad slot with the running game unchanged.
// GetSubTitle and LoadGame both come through here and thus accept the same files.
bool CSaveData::ReadSlot(int32_t slot, SlotStage& stage)
{
    AddExecLog("CSaveData::ReadSlot");
    if (!IsExistFile()) return false;
    std::vector<uint8_t> file;
    if (!ReadSaveFile(GetSlotFilePath(slot), kSaveFileMax, file)) return false;
    if (!ParseSaveSlot(file.data(), file.size(), SaveSignature(), SnrGameKey(), stage.slot, nullptr)) return false;
    // The optional check gets the work block already unscrambled by ParseSaveSlot and can still
    // turn the slot down.
    if (mWorkCheck && !mWorkCheck(stage.slot.work.data(), static_cast<uint32_t>(stage.slot.work.size()))) return false;
    if (!stage.slot.thumbnail.empty()) {
        std::unique_ptr<CDIBImage> image(new (std::nothrow) CDIBImage);
        // An image that cannot be made is no failure at this point: stage.thumbnail stays null and
        // the caller decides. GetSubTitle fails on it, while LoadGame goes on.
        if (image && image->Create(stage.slot.thumbWidth, stage.slot.thumbHeight)) {
            // The parser has tied the pixel count to width x height, so 160 x 120 gives 19200
            // pixels, copied as 76800 bytes.
            std::memcpy(image->GetPixels(), stage.slot.thumbnail.data(), stage.slot.thumbnail.size() * 4);
            stage.thumbnail = std::move(image);
        }
    }
    return true;
}

bool CSaveData::GetSubTitle(int32_t slot, char* subTitle, std::unique_ptr<CDIBImage>* thumbnail, uint64_t* fileTime)
{
    AddExecLog("CSaveData::GetSubTitle");
    // The outputs are cleared before anything can fail, so a false return leaves an empty caption,
    // no image and time 0. Each pointer may be null; subTitle needs room for kNameSize bytes.
    if (subTitle) std::memset(subTitle, 0, kNameSize);
    if (thumbnail) thumbnail->reset();
    if (fileTime) *fileTime = 0;

    // On the heap, because the slot's fixed arrays come to some 78 KB.
    auto stage = std::make_unique<SlotStage>();
    if (!ReadSlot(slot, *stage)) return false;
    // A thumbnail that cannot be made fails the caption, which then shows an empty slot.
    if (thumbnail && !stage->slot.thumbnail.empty() && !stage->thumbnail) return false;
    if (subTitle) std::memcpy(subTitle, stage->slot.subTitle, kNameSize);
    if (thumbnail) *thumbnail = std::move(stage->thumbnail);
    if (fileTime) {
        const std::optional<int64_t> ns = platform::LastWriteTime(GetSlotFilePath(slot));
        // Nanoseconds since 1970 become 100-nanosecond units since 1601. One second after the 1970
        // start is 1000000000 / 100 = 10000000, plus 116444736000000000 for the years before,
        // which makes 116444736010000000. When no time is available the result stays 0 and the
        // call still succeeds.
        if (ns) *fileTime = static_cast<uint64_t>(*ns / 100 + kFileTimeEpochSeconds * 10000000);
    }
    return true;
}

bool CSaveData::SaveGame(int32_t slot)
{
    AddExecLog("CSaveData::SaveGame");
    if (!mHaveFolder) return false;
    if (!IsExistFile() && !CreateDirectoryA(GetSaveFolderPath().c_str())) return false;
    // The work block is copied from mpSaveWork by this size further down, so the size must lie
    // within the buffer. Size 0 needs no buffer and saves an empty block.
    if (saveWorkSize > kSaveWorkSize || (saveWorkSize > 0 && !mpSaveWork)) return false;

    // The slot is gathered in full before its file is touched, so a failure on the way leaves an
    // earlier save of this number as it was.
    auto out = std::make_unique<SaveSlot>();
    SaveSlot& s = *out;
    std::memcpy(s.subTitle, subTitle, sizeof s.subTitle);
    // An image of another size is left out: width and height stay 0 and the slot is saved without
    // a thumbnail.
    if (mpSaveSum && mpSaveSum->GetWidth() == kSaveThumbWidth && mpSaveSum->GetHeight() == kSaveThumbHeight) {
        s.thumbWidth = kSaveThumbWidth;
        s.thumbHeight = kSaveThumbHeight;
        const uint32_t* pixels = mpSaveSum->GetPixels();
        s.thumbnail.assign(pixels, pixels + kSaveThumbWidth * kSaveThumbHeight);
    }
    std::memcpy(s.valList, valList, sizeof s.valList);
    std::memcpy(s.snrName, snrName, sizeof s.snrName);
    std::memcpy(s.strList, strList, sizeof s.strList);
    for (int i = 0; i < kListCount; ++i) {
        if (!imageSlot[i] || !mpImageCache) continue;
        // Images are saved by the name the cache holds them under, not by their pixels; LoadGame
        // reads them again by that name. With no entry the name stays blank and the slot loads as
        // empty.
        const CSpriteCache::Entry* entry = mpImageCache->GetDataID(imageSlot[i].Get());
        // A name that does not fit would come back as another name: such a save is not made.
        if (entry && !PutName(s.imageName[i], kNameSize, entry->GetName())) return false;
    }
    std::memcpy(s.bgmList, bgmList, sizeof s.bgmList);
    if (ISaveMusic* music = mPlayers.music) {
        if (!PutName(s.musicName, sizeof s.musicName, music->GetName())) return false;
        s.musicPlaying = music->IsPlay();
        s.musicLoop = music->IsLoop();
    }
    if (ISaveEffects* effects = mPlayers.effects) {
        for (int i = 0; i < kListCount; ++i) {
            const int32_t h = seHandle[i];
            // A handle of 0 or less means no effect; its record stays blank.
            if (h <= 0) continue;
            SaveSlotEffect& record = s.effects[i];
            if (!PutName(record.name, sizeof record.name, effects->GetName(h))) return false;
            record.playing = effects->IsPlay(h);
            record.loop = effects->IsLoop(h);
        }
    }
    // Voices are saved as names with no playing state; LoadGame stops the current voice and starts
    // none.
    std::memcpy(s.voiceList, voiceList, sizeof s.voiceList);
    if (saveWorkSize > 0) s.work.assign(mpSaveWork.get(), mpSaveWork.get() + saveWorkSize);

    // BuildSaveSlot scrambles only the bytes bound for the file, so the running game's work block
    // stays plain.
    return WriteSaveFile(GetSlotFilePath(slot), BuildSaveSlot(s, SaveSignature(), SnrGameKey()));
}

bool CSaveData::LoadGame(int32_t slot)
{
    AddExecLog("CSaveData::LoadGame");
    auto stage = std::make_unique<SlotStage>();
    if (!ReadSlot(slot, *stage)) return false;
    // The work buffer is there from Initialize on; without it there is no room for the block.
    if (!mpSaveWork) {
        // The full kSaveWorkSize is allocated rather than this slot's length, because SaveGame
        // accepts any saveWorkSize up to that.
        mpSaveWork.reset(new (std::nothrow) uint8_t[kSaveWorkSize]());
        if (!mpSaveWork) return false;
    }
    const SaveSlot& s = stage->slot;

    // From here on nothing fails: the game takes the slot as a whole.
    std::memcpy(subTitle, s.subTitle, sizeof subTitle);
    // A thumbnail that could not be made leaves the old one.
    if (stage->thumbnail) mpSaveSum = std::move(stage->thumbnail);
    std::memcpy(valList, s.valList, sizeof s.valList);
    std::memcpy(snrName, s.snrName, sizeof snrName);
    std::memcpy(strList, s.strList, sizeof strList);

    // All references are dropped first, so a slot with a blank saved name ends up empty instead of
    // keeping the old game's image.
    for (CImageRef& image : imageSlot) image.Reset();
    for (int i = 0; i < kListCount; ++i) {
        if (s.imageName[i][0] != '\0') imageSlot[i] = CImageRef::Read(mpImageCache, s.imageName[i]);
    }
    std::memcpy(bgmList, s.bgmList, sizeof bgmList);

    if (ISaveMusic* music = mPlayers.music) {
        music->Stop(0);
        // Music that was loaded but not playing is read and left silent. A blank name, or a file
        // that cannot be read, leaves the player stopped.
        if (s.musicName[0] != '\0' && music->Read(s.musicName) && s.musicPlaying) music->Play(0, s.musicLoop);
    }
    ISaveEffects* effects = mPlayers.effects;
    for (int32_t& h : seHandle) {
        // Old effects are stopped and freed before the new ones are read. Handles are zeroed even
        // without a player, so no stale one reaches a later SaveGame.
        if (h > 0 && effects) {
            effects->Stop(h, 0);
            effects->Free(h);
        }
        h = 0;
    }
    if (effects) {
        for (int i = 0; i < kListCount; ++i) {
            const SaveSlotEffect& record = s.effects[i];
            if (record.name[0] == '\0') continue;
            const int h = effects->Read(record.name);
            // A failed read is stored as 0, the value SaveGame skips, and the remaining effects
            // still load.
            seHandle[i] = h > 0 ? h : 0;
            if (h > 0 && record.playing) effects->Play(h, 0, record.loop);
        }
    }

    std::memcpy(voiceList, s.voiceList, sizeof voiceList);
    if (ISaveVoice* voice = mPlayers.voice) voice->Stop(0);

    saveWorkSize = static_cast<uint32_t>(s.work.size());
    // The copy relies on kSaveWorkSize being no less than kSaveWorkMax, the most ParseSaveSlot
    // lets through. Bytes past the new saveWorkSize keep their old contents.
    if (!s.work.empty()) std::memcpy(mpSaveWork.get(), s.work.data(), s.work.size());
    return true;
}

bool CSaveData::SaveConfig()
{
    AddExecLog("CSaveData::SaveConfig");
    if (!mHaveFolder) return false;
    if (!IsExistFile() && !CreateDirectoryA(GetSaveFolderPath().c_str())) return false;

    auto out = std::make_unique<ConfigSave>();
    // Slot files take valList from its start; this file takes the stretch from kGameValCount on,
    // which is thus kept once and not per slot.
    std::memcpy(out->valList, valList + kGameValCount, sizeof out->valList);
    for (const KidokuBuff& entry : kidokuBuff) {
        // Unused entries are skipped and LoadConfig fills the table from index 0, so an entry's
        // index need not survive a save and a load; its name identifies it.
        if (!entry.buff) continue;
        ConfigSaveRecord record;
        std::memcpy(record.name, entry.name, sizeof record.name);
        record.name[sizeof record.name - 1] = '\0';
        // A borrowed pointer: the mark array must stay in place until BuildConfigSave has run.
        record.bits = entry.buff.get();
        record.size = entry.size;
        out->kidoku.push_back(record);
    }
    std::memcpy(out->cgFlag, cgFlag, sizeof cgFlag);
    std::memcpy(out->sceneFlag, sceneFlag, sizeof sceneFlag);
    out->config = ConfigData;
    return WriteSaveFile(GetConfigFilePath(), BuildConfigSave(*out));
}

bool CSaveData::LoadConfig()
{
    AddExecLog("CSaveData::LoadConfig");
    if (!IsExistFile()) return false;
    std::vector<uint8_t> file;
    if (!ReadSaveFile(GetConfigFilePath(), kConfigFileMax, file)) return false;
    auto in = std::make_unique<ConfigSave>();
    if (!ParseConfigSave(file.data(), file.size(), *in, nullptr)) return false;

    // Every mark array is had before the old ones go.
    std::vector<std::unique_ptr<uint8_t[]>> arrays(in->kidoku.size());
    for (size_t i = 0; i < arrays.size(); ++i) {
        const ConfigSaveRecord& record = in->kidoku[i];
        // A record of size 0 still gets one byte, so its buff is not null and SaveConfig goes on
        // counting the entry as used.
        arrays[i].reset(new (std::nothrow) uint8_t[record.size > 0 ? record.size : 1]());
        if (!arrays[i]) return false;
        if (record.size > 0) std::memcpy(arrays[i].get(), record.bits, record.size);
    }

    // From here on nothing returns false, so the old settings are replaced together or not at all.
    std::memcpy(valList + kGameValCount, in->valList, sizeof in->valList);
    for (KidokuBuff& entry : kidokuBuff) {
        entry.buff.reset();
        entry.size = 0;
        std::memset(entry.name, 0, sizeof entry.name);
    }
    for (size_t i = 0; i < arrays.size(); ++i) {
        // The index relies on ParseConfigSave giving no more records than kidokuBuff has entries.
        // Entries past the last record stay cleared.
        KidokuBuff& entry = kidokuBuff[i];
        std::memcpy(entry.name, in->kidoku[i].name, sizeof entry.name);
        entry.buff = std::move(arrays[i]);
        entry.size = in->kidoku[i].size;
    }
    std::memcpy(cgFlag, in->cgFlag, sizeof cgFlag);
    std::memcpy(sceneFlag, in->sceneFlag, sizeof sceneFlag);
    // Settings from the file are brought into range before use; SaveConfig writes them as they
    // stand.
    ConfigData = ClampConfigData(in->config);
    return true;
}
