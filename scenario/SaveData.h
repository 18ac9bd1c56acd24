#pragma once
// CSaveData, the game state: everything of a game that outlives a screen. The main window makes
// one at start-up and keeps it until shut-down; screens and the interpreter read and write its
// fields directly, and its methods do the lookups that need code: read-marks, gallery flags and the
// save thumbnail. Main thread only.
//
// The gallery lists (CGLIST, SCENELIST) are filled by Initialize and only read afterwards (the
// extras screen, the gallery flags).
//
// Read-marks keep one bit per message of each scenario file. Message numbers come from scenario
// files, so they are bounded (kKidokuMessageLimit) before they size a bit array, and an array that
// cannot be had makes the check answer false and the mark record nothing.
//
// The save files live in the folder "SAVE" of the install folder: one slot file a save slot
// ("GAME%02d.SAV", SaveSlotFile.h) and CONFIG.SAV (ConfigSaveFile.h). Both are written whole into a
// temporary file beside the old one, flushed to the disk and renamed over it, so a save that fails
// or is cut short by a crash leaves the old file as it was. Both are read whole and checked before
// anything of the game changes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/ImageRef.h"
#include "scenario/ConfigData.h"
#include "scenario/SaveSound.h"
#include "scenario/SelItemInfo.h"
#include "scenario/SnrVariables.h"

class CDIBImage;
class CFileJoin;
class CSpriteCache;

// One read-mark entry. An entry without a bit array is free.
struct KidokuBuff {
    char name[64] = {};               // scenario file name up to its first '.', at most 63 bytes
    std::unique_ptr<uint8_t[]> buff;  // bit m (byte m / 8, bit m % 8 from the low bit): message m read
    uint32_t size = 0;                // bytes of buff
};

// How the save thumbnail is made (saveSumMode).
enum SaveSumMode : int32_t {
    SAVESUM_BLEND = 0,    // the source stretched, blended with the colour in saveSumArg
    SAVESUM_MOSAIC = 10,  // the source stretched, then a mosaic of saveSumArg pixels
    SAVESUM_BEFOG = 20,   // the source stretched, then saveSumArg blur passes
    SAVESUM_FILL = 30,    // the colour in saveSumArg
    SAVESUM_IMAGE = 40,   // the image named by saveSumArg, stretched
};

class CSaveData : public CSnrVariables {
public:
    static constexpr int kValCount = 2000;
    static constexpr int kGameValCount = 1000;  // 0-999 belong to one game, the rest are global
    static constexpr int kListCount = 256;      // string variables, image slots, music, effects, voices
    static constexpr size_t kNameSize = 64;     // every name and string variable, with terminator
    static constexpr int kSelItemCount = 256;
    static constexpr size_t kSaveWorkSize = 1048576;
    static constexpr size_t kScenarioNameSize = 256;
    static constexpr int kKidokuCount = 1000;
    static constexpr int kGroupCount = 20;
    static constexpr int kCGRowCount = 100;
    static constexpr int kCGColumnCount = 20;
    static constexpr int kSceneCount = 20;
    static constexpr int32_t kSaveSumWidth = 160;
    static constexpr int32_t kSaveSumHeight = 120;
    // Message numbers from 0 below this have read-marks: a bit array of at most 128 KiB plus its
    // spare kilobyte per scenario file. Larger numbers count as unread and are never marked.
    static constexpr int32_t kKidokuMessageLimit = 1 << 20;
    static constexpr uint32_t kKidokuBlock = 1024;

    // scenarioSource: where the gallery lists are read from, the scenario source (PXS); not owned.
    // Without one the lists stay empty. Every field starts zero.
    explicit CSaveData(CFileJoin* scenarioSource = nullptr);
    ~CSaveData() override;
    CSaveData(const CSaveData&) = delete;
    CSaveData& operator=(const CSaveData&) = delete;

    // Release, read the gallery lists, make the work block and the thumbnail image, reset the
    // thumbnail mode and read CONFIG.SAV (LoadConfig), taking the default options without it.
    // False only when the thumbnail image cannot be made (the game goes on; CreateSaveSum then
    // fails).
    virtual bool Initialize();
    // Frees the work block and the thumbnail, gives every image slot back to the image cache and
    // empties it, and clears every read-mark entry. Variables, lists, effect handles, flags and
    // options stay as they are.
    virtual void Release();

    // The image cache that image slots and the mode-40 thumbnail come from. The main window makes
    // the game state before the cache and sets it once the cache exists. Not owned.
    void SetImageCache(CSpriteCache* cache) { mpImageCache = cache; }

    // Read-marks. The key of a name is its part before the first '.', cut to 63 bytes; ASCII
    // letters compare without case. The entry of the key, a free entry now named by it, or
    // nullptr when all 1000 entries are in use.
    KidokuBuff* SearchKidokuBuff(const char* name);
    // Makes the entry's bit array hold bit n: an entry without one gets 1024 zero bytes; an array
    // shorter than need = n / 8 + 1 bytes grows to 1024 x (ceil(need / 1024) + 1) bytes, old bits
    // kept. False, with the entry unchanged, for a negative n, n >= kKidokuMessageLimit or a failed
    // allocation.
    bool SetupKidoku(KidokuBuff* entry, int32_t n);
    // Message n of the current scenario file (snrName) has been read.
    bool CheckKidokuFlag(int32_t n);
    // Marks message n of the current scenario file read.
    void SetKidokuFlag(int32_t n);

    // Gallery flags, keyed by the name up to its first '.', ASCII letters without case. The first
    // matching cell or scene is marked; a name in no list marks nothing.
    void SetCGFlag(const char* name);
    void SetSceneFlag(const char* name);

    // Fill the gallery lists from "CGLIST" and "SCENELIST" of source. False when the file cannot be
    // read (or there is no source); the list is then empty.
    bool ReadCGList(CFileJoin* source);
    bool ReadSceneList(CFileJoin* source);
    // The lists as read; "" and 0 outside the tables.
    const char* GetCGName(int group, int row, int column) const;
    int32_t GetCGRowCount(int group) const;
    const char* GetSceneName(int group, int entry) const;
    int32_t GetSceneCount(int group) const;

    // Renders mpSaveSum from source by saveSumMode. False when there is no thumbnail image, or in
    // mode 40 when the named image cannot be had (the thumbnail is then black, alpha 0).
    bool CreateSaveSum(CDIBImage* source);
    // The save files. Without a folder set (SetSaveFolder) every one of them fails.
    //
    // installFolder: the engine path of the install folder, ending in '\' (empty: the current
    // folder). The files live in its folder "SAVE".
    void SetSaveFolder(std::string_view installFolder);
    // The players whose state slot files keep; none set: no music and no effects are saved, and a
    // load plays nothing. Not owned.
    void SetSoundPlayers(const SaveSoundPlayers& players) { mPlayers = players; }
    // The scenario screen's test of a work block it is to resume from (the plain bytes). GetSubTitle
    // and LoadGame refuse a slot whose block it refuses, so a slot that could not be resumed never
    // looks loadable and a load changes nothing before it knows the block is good. None set: every
    // block passes.
    using SaveWorkCheck = std::function<bool(const uint8_t* work, uint32_t size)>;
    void SetSaveWorkCheck(SaveWorkCheck check) { mWorkCheck = std::move(check); }

    // The caption of a slot: its subtitle (out: kNameSize bytes), when asked its thumbnail as a new
    // image the caller owns (none when the slot has none), and when asked its last-write time as a
    // Windows file time (UTC, 100 ns units since 1601). The outputs are emptied first. False, with
    // them empty, when the slot is missing or is refused by any of LoadGame's checks.
    bool GetSubTitle(int32_t slot, char* subTitle, std::unique_ptr<CDIBImage>* thumbnail, uint64_t* fileTime);
    // Writes the game into the slot file: the variables 0-999, the scenario name, the lists, the
    // image cache's names of the image slots, the music and effect players' state, the thumbnail
    // and the work block of the last load point. False, with the old file left whole, when the
    // folder cannot be made, a name does not fit its field or the file cannot be written.
    bool SaveGame(int32_t slot);
    // Reads the slot file and, once every check has passed (its own and the work block's), puts
    // the game back as saved: the images are read again, the music and the effects are stopped and
    // started as they were, the voice is stopped. False, with nothing changed, when the slot is
    // missing or refused.
    bool LoadGame(int32_t slot);
    // Writes CONFIG.SAV from the global variables, the read-marks, the gallery flags and the
    // options. False, with the old file left whole, when it cannot be written.
    bool SaveConfig();
    // Reads CONFIG.SAV; the options are taken within their ranges. False, with nothing changed,
    // when it is missing or refused.
    bool LoadConfig();
    // Makes the folder of an engine path and every folder on the way to it (the root, and a drive
    // "C:\", are not made). False when one cannot be made or a file stands in the way.
    static bool CreateDirectoryA(const char* path);
    // The folder "SAVE" exists (a file of that name does not count).
    bool IsExistFile() const;
    // The engine paths of the save folder (no trailing '\'), a slot file and CONFIG.SAV; empty
    // without a folder set.
    std::string GetSaveFolderPath() const;
    std::string GetSlotFilePath(int32_t slot) const;
    std::string GetConfigFilePath() const;

    // The number in saveSumArg (modes 0, 10, 20, 30: a little-endian i32 in its first 4 bytes).
    int32_t GetSaveSumNumber() const;
    void SetSaveSumNumber(int32_t value);
    // The image name of mode 40, cut to 63 bytes.
    void SetSaveSumName(const char* name);

    // Copies the current scenario file's name into snrName (at most 255 bytes).
    void SetSnrName(const char* name);
    // The layer's save step hands its image here; nothing is kept.
    void OnSaveLayerImage(CDIBImage* image);

    // CSnrVariables: the integer and string variables as the scenario reader reaches them.
    int32_t GetIntVar(int32_t index) const override;
    bool SetIntVar(int32_t index, int32_t value) override;
    std::string_view GetStrVar(int32_t index) const override;

    // The game state, read and written directly by the screens and the scenario commands.
    ::ConfigData ConfigData;
    std::unique_ptr<CDIBImage> mpSaveSum;  // 160 x 120 after Initialize
    int32_t saveSumMode = 0;
    uint8_t saveSumArg[64] = {};
    int32_t valList[kValCount] = {};
    char strList[kListCount][kNameSize] = {};
    CImageRef imageSlot[kListCount];  // references held in the image cache; empty: no image
    char bgmList[kListCount][kNameSize] = {};
    int32_t seHandle[kListCount] = {};  // 0 or less = none
    char voiceList[kListCount][kNameSize] = {};
    char subTitle[kNameSize] = {};
    SelItemInfo selItem[kSelItemCount] = {};
    std::unique_ptr<uint8_t[]> mpSaveWork;  // kSaveWorkSize bytes after Initialize
    uint32_t saveWorkSize = 0;
    char snrName[kScenarioNameSize] = {};
    KidokuBuff kidokuBuff[kKidokuCount];
    uint8_t cgFlag[kGroupCount][kCGRowCount][kCGColumnCount] = {};
    uint8_t sceneFlag[kGroupCount][kSceneCount] = {};
    uint8_t sceneReplay = 0;

private:
    struct GalleryLists;
    struct SlotStage;

    // Reads and checks a slot file; false when it is missing or refused.
    bool ReadSlot(int32_t slot, SlotStage& stage);

    CFileJoin* mpScenarioSource;
    std::unique_ptr<GalleryLists> mpLists;
    CSpriteCache* mpImageCache = nullptr;
    bool mHaveFolder = false;
    std::string mInstallFolder;
    SaveSoundPlayers mPlayers;
    SaveWorkCheck mWorkCheck;
};
