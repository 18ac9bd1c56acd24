// The save slot files and CONFIG.SAV: a round trip with recording players checked against the file
// layout (offsets, the plain header, the work block's keystream from md5sum), slot files the game
// refuses with nothing changed, the configuration file's sizes, record walk and ranges, the save
// folder, and saves that fail or are cut short by a killed process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/SaveSoundPlayers.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/ImageRef.h"
#include "graphics/SpriteCache.h"
#include "platform/Encoding.h"
#include "scenario/ConfigSaveFile.h"
#include "scenario/SaveData.h"
#include "scenario/SaveSound.h"
#include "support/ArchiveFixture.h"
#include "support/DataTool.h"
#include "support/Process.h"
#include "support/SoundRig.h"

namespace {

namespace fs = std::filesystem;
using archive_fixture::ReadBytes;
using archive_fixture::WriteBytes;

// Runs the md5sum tool with the bytes on its standard input, so expected values do not come from
// the game's own hash. The first 32 characters of the output are the digest in lower-case hex; the
// file name column after them is cut off.
std::string Md5sum(const std::string& bytes)
{
    test_process::Command cmd;
    cmd.args = {"md5sum"};
    cmd.input = bytes;
    test_process::Result r = test_process::Run(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out.substr(0, 32);
}

// A text that cannot be converted gives an empty string here, without failing the test at this
// point.
std::string Sjis(const char* utf8) { return platform::Utf8ToSjis(utf8).value_or(""); }

// The game key and the check text of this build, from its settings.
std::string Key() { return Sjis(PELORUS_TEST_GAME_KEY); }
// The 32 hex characters that open a slot file: the digest of the key directly followed by the
// suffix, both as Shift-JIS bytes.
std::string CheckText() { return Md5sum(Key() + Sjis(PELORUS_TEST_SAVE_SUFFIX)); }

// Reads four bytes, lowest first: 21 04 00 00 gives 0x421, which is 1057. Each char goes through
// uint8_t before it is widened, because a signed char of 0x80 or more would otherwise fill the
// upper bits with ones.
uint32_t U32At(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

// The field holds text and zeros after it.
void ExpectField(const std::string& b, size_t at, size_t size, const std::string& text)
{
    // The text must not be longer than the field: the subtraction is unsigned, and a longer text
    // would ask for a huge run of zeros.
    EXPECT_EQ(b.substr(at, size), text + std::string(size - text.size(), '\0')) << "field at " << at;
}

// ---- Recording players ----

class RecordingMusic final : public ISaveMusic {
public:
    const char* GetName() const override { return name.c_str(); }
    bool IsPlay() const override { return playing; }
    bool IsLoop() const override { return loop; }
    // Leaves the name and loop flag as they were; just the playing state changes, as with music
    // that is stopped but still loaded.
    void Stop(uint32_t ms) override
    {
        calls.push_back("stop " + std::to_string(ms));
        playing = false;
    }
    // The attempt is logged before the missing file is looked at, so a failed read still shows in
    // calls. A failure leaves the old name in place.
    bool Read(const char* n) override
    {
        calls.push_back(std::string("read ") + n);
        if (missing == n) return false;
        name = n;
        return true;
    }
    bool Play(uint32_t ms, bool l) override
    {
        calls.push_back("play " + std::to_string(ms) + (l ? " loop" : " once"));
        playing = true;
        loop = l;
        return true;
    }

    std::string name;
    bool playing = false;
    bool loop = false;
    std::string missing;  // a file Read cannot have
    std::vector<std::string> calls;
};

// Stands in for the effect player with a map from handle to slot. The const getters use count and
// at, not the map's index operator, so asking about an unknown handle neither adds a slot nor
// fails: it answers with an empty name or false.
class RecordingEffects final : public ISaveEffects {
public:
    struct Slot {
        std::string name;
        bool playing = false;
        bool loop = false;
    };
    const char* GetName(int id) const override { return slots.count(id) ? slots.at(id).name.c_str() : ""; }
    bool IsPlay(int id) const override { return slots.count(id) && slots.at(id).playing; }
    bool IsLoop(int id) const override { return slots.count(id) && slots.at(id).loop; }
    // Handles count up from 1 and are not reused after Free, so a test can tell a newly read
    // effect from one that was there before. A missing file gives 0, the value that stands for no
    // effect in seHandle, and uses up no number.
    int Read(const char* name) override
    {
        calls.push_back(std::string("read ") + name);
        if (missing == name) return 0;
        slots[next] = Slot{name};
        return next++;
    }
    bool Play(int id, uint32_t ms, bool loop) override
    {
        calls.push_back("play " + std::to_string(id) + " " + std::to_string(ms) + (loop ? " loop" : " once"));
        slots[id].playing = true;
        slots[id].loop = loop;
        return true;
    }
    void Stop(int id, uint32_t ms) override
    {
        calls.push_back("stop " + std::to_string(id) + " " + std::to_string(ms));
        // The count test keeps a stop of an unknown handle from creating a slot for it.
        if (slots.count(id)) slots[id].playing = false;
    }
    void Free(int id) override
    {
        calls.push_back("free " + std::to_string(id));
        slots.erase(id);
    }

    std::map<int, Slot> slots;
    int next = 1;
    std::string missing;
    std::vector<std::string> calls;
};

// A load just stops the voice and does not restart it, so one logged call is all this player
// needs.
class RecordingVoice final : public ISaveVoice {
public:
    void Stop(uint32_t ms) override { calls.push_back("stop " + std::to_string(ms)); }
    std::vector<std::string> calls;
};

// A sprite the image cache holds under a name of the test's choosing.
class NamedSprite : public CDIBSprite {
public:
    explicit NamedSprite(const std::string& name) { SetName(name.c_str()); }
};

// ---- The slot file's layout with the 160 x 120 thumbnail ----

constexpr size_t T = 76800;
// The thumbnail starts at 112: 32 bytes of check text, 4 of header size, 64 of subtitle, then
// three 4-byte numbers for thumbnail bytes, width and height. The variables follow its T bytes.
constexpr size_t kVal = 112 + T;
// 1000 variables of 4 bytes lie before it: 112 + 4000 = 4112.
constexpr size_t kSnr = 4112 + T;
constexpr size_t kStr = 4368 + T;
// The string table before it has 256 fields of 64 bytes, 16384 in all: 4368 + 16384 = 20752. The
// image, music and voice name tables have the same shape.
constexpr size_t kImage = 20752 + T;
constexpr size_t kBgm = 37136 + T;
constexpr size_t kMusic = 53520 + T;
// The music record before it takes 66 bytes: a 64-byte name and two flag bytes.
constexpr size_t kEffect = 53586 + T;
// 256 effect records of 34 bytes, a 32-byte name and two flag bytes each, make 8704: 53586 + 8704
// = 62290.
constexpr size_t kVoice = 62290 + T;
constexpr size_t kWorkSize = 78674 + T;
// The block starts right after its own 4-byte size, and the file ends where the block ends.
constexpr size_t kWork = 78678 + T;

const char kSubTitleA[] = "\x91\xe6\x88\xea\x8f\xcd";  // 第一章
const char kSubTitleB[] = "\x91\xe6\x93\xf1\x8f\xcd";  // 第二章

// A different pattern for each seed. The product wraps in unsigned arithmetic and is shifted right
// by 8, so it never reaches the alpha byte, which stays FF. Pixel 0 is 977 >> 8 = 3 for seed 1,
// giving 0xFF000003, and 1954 >> 8 = 7 for seed 2.
uint32_t ThumbPixel(int seed, int i) { return 0xFF000000u | static_cast<uint32_t>(i * 2654435761u + seed * 977u) >> 8; }
// Neighbouring bytes differ by 7 and the pattern repeats after 256 bytes, so a block decoded with
// the wrong offset or key stream shows up. Byte 0 is 53 for seed 1 and 103 for seed 2.
uint8_t WorkByte(int seed, size_t k) { return static_cast<uint8_t>(k * 7 + 3 + seed * 50); }

// Gives each test a fresh temporary folder, an image cache holding three small sprites, the
// recording players and one initialized game. Further games from MakeSave share the same folder,
// cache and players, so one can read what another wrote, and the calls of both end up in the same
// logs.
class SaveFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cache.Initialize(nullptr));
        for (CDIBSprite*& sprite : sprites) {
            sprite = new CDIBSprite;
            ASSERT_TRUE(sprite->Create(2, 2));
            sprite->MakeUniqueName();
            ASSERT_TRUE(cache.AddImage(sprite));  // the test's own reference
        }
        save = MakeSave();
    }
    void TearDown() override
    {
        // The game goes first because its image slots hold references into the cache, which must
        // still be there when they are given back.
        save.reset();
        cache.Release();
    }

    // The folder is set before Initialize because Initialize already reads CONFIG.SAV from it.
    // EXPECT is used since ASSERT cannot return from a function with a result.
    std::unique_ptr<CSaveData> MakeSave()
    {
        auto s = std::make_unique<CSaveData>();
        s->SetSaveFolder(dir.engine());
        s->SetImageCache(&cache);
        s->SetSoundPlayers({&music, &effects, &voice});
        EXPECT_TRUE(s->Initialize());
        return s;
    }
    std::string SaveFolder() const { return dir.native() + "/SAVE"; }
    std::string SlotFile(int slot) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "/GAME%02d.SAV", slot);
        return SaveFolder() + name;
    }
    std::string ConfigFile() const { return SaveFolder() + "/CONFIG.SAV"; }

    // Game A (seed 1) and game B (seed 2) differ in every field a slot file keeps; the players
    // are set as the game would have left them and their calls forgotten.
    void Fill(CSaveData& s, int seed, uint32_t workSize)
    {
        const bool a = seed == 1;
        // Cleared first so that no bytes of an earlier, longer text stay behind the new one's
        // zero; Snapshot compares the whole array.
        std::memset(s.subTitle, 0, sizeof s.subTitle);
        std::strcpy(s.subTitle, a ? kSubTitleA : kSubTitleB);
        for (int i = 0; i < 160 * 120; ++i) s.mpSaveSum->GetPixels()[i] = ThumbPixel(seed, i);
        // Runs over the global variables from 1000 up as well. Variable 1000 is 500 in game A and
        // 1000 in game B, so a load that wrongly brought the globals along would be noticed.
        for (int i = 0; i < CSaveData::kValCount; ++i) s.valList[i] = (i - 500) * seed;
        s.SetSnrName(a ? "START" : "CH2");
        std::memset(s.strList, 0, sizeof s.strList);
        std::strcpy(s.strList[0], a ? "first" : "other");
        // Sets 63 bytes and relies on the memset above for the closing zero in the 64th.
        std::memset(s.strList[255], a ? 'x' : 'y', 63);  // the longest string
        for (CImageRef& slot : s.imageSlot) slot.Reset();
        // Game A uses slots 0 and 255, game B slots 1 and 255 with another sprite in 255. Loading
        // A over B therefore has to fill an empty slot, empty a full one and replace a third.
        s.imageSlot[a ? 0 : 1] = CImageRef::Read(&cache, sprites[0]->GetName());
        s.imageSlot[255] = CImageRef::Read(&cache, sprites[a ? 1 : 2]->GetName());
        std::memset(s.bgmList, 0, sizeof s.bgmList);
        std::strcpy(s.bgmList[1], a ? "BGM01" : "BGM09");
        std::memset(s.voiceList, 0, sizeof s.voiceList);
        std::strcpy(s.voiceList[2], a ? "V001" : "V999");

        music.name = a ? "BGM01" : "BGM09";
        music.playing = true;
        music.loop = a;
        // The handles are dropped without Free, so the recording player keeps the earlier slots
        // and goes on counting from them.
        for (int32_t& h : s.seHandle) h = 0;
        if (a) {
            s.seHandle[0] = effects.Read("SE01");
            effects.slots[s.seHandle[0]].playing = true;
            effects.slots[s.seHandle[0]].loop = true;
            s.seHandle[5] = effects.Read("SE02");  // read, not playing
            s.seHandle[9] = -1;                    // none
        } else {
            s.seHandle[3] = effects.Read("SE77");
            s.seHandle[200] = effects.Read("SE78");
        }

        s.saveWorkSize = workSize;
        // workSize may not exceed kSaveWorkSize, the size of the buffer Initialize makes.
        for (uint32_t k = 0; k < workSize; ++k) s.mpSaveWork[k] = WorkByte(seed, k);
        // Reading the effects above left entries in the log; from here on it holds just what the
        // tested call does.
        music.calls.clear();
        effects.calls.clear();
        voice.calls.clear();
    }

    // Everything of the game state and the players that a refused load must leave alone.
    std::string Snapshot(const CSaveData& s) const
    {
        // The state becomes one byte string, so that a single comparison covers it and a change
        // anywhere breaks equality. Of the work block, just the bytes in use are taken.
        std::string out;
        const auto add = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
        add(s.subTitle, sizeof s.subTitle);
        add(s.mpSaveSum->GetPixels(), static_cast<size_t>(s.mpSaveSum->GetSize()));
        add(s.valList, sizeof s.valList);
        add(s.snrName, sizeof s.snrName);
        add(s.strList, sizeof s.strList);
        for (const CImageRef& slot : s.imageSlot) {
            // The address is recorded, not the pixels: a slot that was emptied and filled with
            // another image counts as a change even if both look alike.
            const CDIBImage* image = slot.Get();
            add(&image, sizeof image);
        }
        add(s.bgmList, sizeof s.bgmList);
        add(s.seHandle, sizeof s.seHandle);
        add(s.voiceList, sizeof s.voiceList);
        add(&s.saveWorkSize, sizeof s.saveWorkSize);
        add(s.mpSaveWork.get(), s.saveWorkSize);
        for (const KidokuBuff& entry : s.kidokuBuff) {
            add(entry.name, sizeof entry.name);
            add(&entry.size, sizeof entry.size);
            // An entry can exist without an array, as SetSnrName makes one before any message is
            // marked.
            if (entry.buff) add(entry.buff.get(), entry.size);
        }
        add(s.cgFlag, sizeof s.cgFlag);
        add(s.sceneFlag, sizeof s.sceneFlag);
        // The options go in through their 32-byte file form, so padding inside the struct cannot
        // make two equal states look different.
        uint8_t config[kConfigDataSize];
        StoreConfigData(s.ConfigData, config);
        add(config, sizeof config);
        // With the logs included, a refused load that merely stopped the music would already
        // differ from the snapshot taken before.
        for (const auto* calls : {&music.calls, &effects.calls, &voice.calls})
            for (const std::string& call : *calls) out += call + "\n";
        return out;
    }

    archive_fixture::TempDir dir;
    CSpriteCache cache;
    CDIBSprite* sprites[3] = {};
    RecordingMusic music;
    RecordingEffects effects;
    RecordingVoice voice;
    // Declared last so that it is destroyed first, while the cache and the players it points to
    // still exist.
    std::unique_ptr<CSaveData> save;
};

// ---- Slot files ----

TEST_F(SaveFilesTest, ASaveIsTheFileTheLayoutDescribes)
{
    constexpr uint32_t W = 1057;  // 33 whole blocks and one byte
    Fill(*save, 1, W);
    ASSERT_TRUE(save->SaveGame(3));
    const std::string b = ReadBytes(SlotFile(3));
    ASSERT_EQ(b.size(), 78678 + T + W);

    EXPECT_EQ(b.substr(0, 32), CheckText());
    // The header size counts what lies between this field and the work block: the block starts at
    // 78678 + T, less the first 36 bytes. The work block's own length does not change it.
    EXPECT_EQ(U32At(b, 32), 78642 + T);
    ExpectField(b, 36, 64, kSubTitleA);
    EXPECT_EQ(U32At(b, 100), T);
    EXPECT_EQ(U32At(b, 104), 160u);
    EXPECT_EQ(U32At(b, 108), 120u);
    for (int i = 0; i < 160 * 120; ++i) ASSERT_EQ(U32At(b, 112 + 4 * i), ThumbPixel(1, i)) << i;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(static_cast<int32_t>(U32At(b, kVal + 4 * i)), i - 500) << i;
    ExpectField(b, kSnr, 256, "START");
    ExpectField(b, kStr, 64, "first");
    ExpectField(b, kStr + 255 * 64, 64, std::string(63, 'x'));
    ExpectField(b, kImage, 64, sprites[0]->GetName());
    ExpectField(b, kImage + 64, 64, "");
    ExpectField(b, kImage + 255 * 64, 64, sprites[1]->GetName());
    ExpectField(b, kBgm + 64, 64, "BGM01");
    ExpectField(b, kMusic, 64, "BGM01");
    // Playing and looping flags, both set for game A.
    EXPECT_EQ(b.substr(kMusic + 64, 2), std::string("\x01\x01", 2));
    // Records are 34 bytes apart, so entry 5 begins at 5 * 34 = 170 from the start of the table.
    ExpectField(b, kEffect, 32, "SE01");
    EXPECT_EQ(b.substr(kEffect + 32, 2), std::string("\x01\x01", 2));
    ExpectField(b, kEffect + 5 * 34, 32, "SE02");
    EXPECT_EQ(b.substr(kEffect + 5 * 34 + 32, 2), std::string(2, '\0'));
    EXPECT_EQ(b.substr(kEffect + 9 * 34, 34), std::string(34, '\0'));  // a handle of -1 is none
    ExpectField(b, kVoice + 2 * 64, 64, "V001");
    EXPECT_EQ(U32At(b, kWorkSize), W);

    // The work block: byte k XORed with byte k % 32 of md5(key + block number).
    for (uint32_t block : {0u, 1u, 32u, 33u}) {
        // The key stream is the digest's 32 hex characters as text, not its 16 raw bytes, and the
        // block number is appended in decimal. Blocks 32 and 33 cover numbers of two digits.
        const std::string stream = Md5sum(Key() + std::to_string(block));
        // The last block is cut at W: block 33 starts at 1056 and has the single byte 1056 to
        // check.
        for (uint32_t k = block * 32; k < std::min(W, block * 32 + 32); ++k) {
            ASSERT_EQ(static_cast<uint8_t>(b[kWork + k] ^ stream[k % 32]), WorkByte(1, k)) << "block " << block;
        }
    }
}

TEST_F(SaveFilesTest, ALoadPutsTheGameBackAsSavedAndRestartsItsSounds)
{
    Fill(*save, 1, 100);
    ASSERT_TRUE(save->SaveGame(3));
    Fill(*save, 2, 200);
    // These are game B's values, 1000 and 2998. Game A had 500 and 1499 there when it was saved,
    // so the later comparison tells which of the two is in place.
    const int32_t globals[2] = {save->valList[1000], save->valList[1999]};
    const int oldHandles[2] = {save->seHandle[3], save->seHandle[200]};
    // One reference is the test's own, the other is game B's slot 255; after the load just the
    // first may remain.
    ASSERT_EQ(cache.GetDataID(sprites[2])->count, 2);

    ASSERT_TRUE(save->LoadGame(3));
    EXPECT_STREQ(save->subTitle, kSubTitleA);
    for (int i = 0; i < 160 * 120; ++i) ASSERT_EQ(save->mpSaveSum->GetPixels()[i], ThumbPixel(1, i)) << i;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(save->valList[i], i - 500) << i;
    // The global variables are the configuration file's, not a slot's.
    EXPECT_EQ(save->valList[1000], globals[0]);
    EXPECT_EQ(save->valList[1999], globals[1]);
    EXPECT_STREQ(save->snrName, "START");
    EXPECT_STREQ(save->strList[0], "first");
    EXPECT_EQ(std::string(save->strList[255]), std::string(63, 'x'));
    EXPECT_EQ(save->imageSlot[0].Get(), sprites[0]);
    EXPECT_EQ(save->imageSlot[1].Get(), nullptr);
    EXPECT_EQ(save->imageSlot[255].Get(), sprites[1]);
    // Game B held this sprite in slot 1 and game A holds it in slot 0, so the count stays 2
    // although the reference moved.
    EXPECT_EQ(cache.GetDataID(sprites[0])->count, 2);
    EXPECT_EQ(cache.GetDataID(sprites[2])->count, 1);  // given back
    EXPECT_STREQ(save->bgmList[1], "BGM01");
    EXPECT_STREQ(save->voiceList[2], "V001");
    EXPECT_EQ(save->saveWorkSize, 100u);
    for (uint32_t k = 0; k < 100; ++k) ASSERT_EQ(save->mpSaveWork[k], WorkByte(1, k)) << k;

    // The music at once from its start with its loop; the old effects stopped and freed in entry
    // order, the saved ones read into the same entries and the playing one started; the voice
    // stopped.
    EXPECT_EQ(music.calls, (std::vector<std::string>{"stop 0", "read BGM01", "play 0 loop"}));
    // The load reads two effects, so the first got next - 2 and the second next - 1.
    const int next = effects.next;
    EXPECT_EQ(effects.calls,
              (std::vector<std::string>{
                  "stop " + std::to_string(oldHandles[0]) + " 0", "free " + std::to_string(oldHandles[0]),
                  "stop " + std::to_string(oldHandles[1]) + " 0", "free " + std::to_string(oldHandles[1]), "read SE01",
                  "play " + std::to_string(next - 2) + " 0 loop", "read SE02"}));
    EXPECT_EQ(save->seHandle[0], next - 2);
    EXPECT_EQ(save->seHandle[5], next - 1);
    // Entries 3 and 200 belonged to game B and are emptied. Entry 9 was -1 when game A was saved
    // and comes back as 0, since the file keeps an empty record for both.
    for (int i : {3, 9, 200}) EXPECT_EQ(save->seHandle[i], 0) << i;
    EXPECT_EQ(voice.calls, (std::vector<std::string>{"stop 0"}));
}

TEST_F(SaveFilesTest, StoppedMusicAndSoundsThatCannotBeHadLoadWithoutPlaying)
{
    Fill(*save, 1, 0);
    // Stopped but still named, so the load has to read the music again without starting it.
    music.playing = false;
    ASSERT_TRUE(save->SaveGame(0));
    // The image is gone from the cache by the time the slot is loaded.
    NamedSprite* gone = new NamedSprite("GONE");
    ASSERT_TRUE(gone->Create(1, 1));
    ASSERT_TRUE(cache.AddImage(gone));
    save->imageSlot[7] = CImageRef::Read(&cache, "GONE");
    ASSERT_TRUE(save->SaveGame(1));
    // The slot lets go of the image before FreeMade takes it away, so nothing still refers to it
    // when slot 1, which has the name GONE on file, is loaded.
    save->imageSlot[7].Reset();
    cache.FreeMade(gone);

    ASSERT_TRUE(save->LoadGame(0));
    EXPECT_EQ(music.calls, (std::vector<std::string>{"stop 0", "read BGM01"}));

    effects.missing = "SE01";
    music.missing = "BGM01";
    music.calls.clear();
    effects.calls.clear();
    // The load succeeds although the music, one effect and one image cannot be had. Each missing
    // item leaves its own place empty, and effect entry 5 and image slot 0 are still filled.
    ASSERT_TRUE(save->LoadGame(1));
    EXPECT_EQ(music.calls, (std::vector<std::string>{"stop 0", "read BGM01"}));
    EXPECT_EQ(save->seHandle[0], 0);
    EXPECT_GT(save->seHandle[5], 0);
    EXPECT_EQ(save->imageSlot[7].Get(), nullptr);
    EXPECT_EQ(save->imageSlot[0].Get(), sprites[0]);
}

TEST_F(SaveFilesTest, SlotFileSizes)
{
    struct Case {
        bool thumbnail;
        uint32_t work;
        size_t size;
        uint32_t header;
    };
    // With a thumbnail the file is 78678 + 76800 = 155478 bytes plus the work block. The header
    // size is 36 less than the part before the block, so 155442 appears both with 0 and with 33
    // work bytes.
    const Case cases[] = {
        {true, 0, 155478, 155442},
        {false, 0, 78678, 78642},
        {true, 33, 155511, 155442},  // two blocks, the second one byte long
        {false, 1048576, 78678 + 1048576, 78642},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.thumbnail) + " " + std::to_string(c.work));
        auto s = MakeSave();
        Fill(*s, 1, c.work);
        // Dropped after Fill, which writes its pixels through this pointer.
        if (!c.thumbnail) s->mpSaveSum.reset();
        ASSERT_TRUE(s->SaveGame(4));
        const std::string b = ReadBytes(SlotFile(4));
        ASSERT_EQ(b.size(), c.size);
        EXPECT_EQ(U32At(b, 32), c.header);
        EXPECT_EQ(U32At(b, 100), c.thumbnail ? T : 0u);
        EXPECT_EQ(U32At(b, 104), c.thumbnail ? 160u : 0u);
        // Found from the end of the file, because the fixed offsets above count on a thumbnail
        // being there.
        EXPECT_EQ(U32At(b, c.size - c.work - 4), c.work);  // stored plain
        if (c.work == 33) {
            // Byte 32 is the first of block 1, so it is XORed with the first character of that
            // block's digest.
            EXPECT_EQ(static_cast<uint8_t>(b[c.size - 1] ^ Md5sum(Key() + "1")[0]), WorkByte(1, 32));
        }
        // A slot without a thumbnail leaves the one the game has.
        auto other = MakeSave();
        // The alpha byte is 12, a value ThumbPixel cannot give, so this pixel shows whether the
        // load replaced the thumbnail.
        other->mpSaveSum->GetPixels()[0] = 0x12345678;
        ASSERT_TRUE(other->LoadGame(4));
        EXPECT_EQ(other->mpSaveSum->GetPixels()[0], c.thumbnail ? ThumbPixel(1, 0) : 0x12345678u);
        EXPECT_EQ(other->saveWorkSize, c.work);
    }
}

// Every damage to a slot file is refused by LoadGame and GetSubTitle alike, and changes nothing of
// the game or its players. The last cases are forms the game takes.
TEST_F(SaveFilesTest, DamagedSlotFilesAreRefusedWithNothingChanged)
{
    constexpr uint32_t W = 100;
    Fill(*save, 1, W);
    ASSERT_TRUE(save->SaveGame(2));
    const std::string good = ReadBytes(SlotFile(2));
    ASSERT_EQ(good.size(), kWork + W);

    using Mutation = std::function<void(std::string&)>;
    // The inner function captures by value, because the position and the number are parameters
    // that are gone by the time the mutation runs.
    const auto setU32 = [](size_t at, uint32_t v) {
        return [=](std::string& b) { archive_fixture::PutU32At(b, at, v); };
    };
    const auto setText = [](size_t at, size_t size, std::string text) {
        // Replaces the whole field at its full size, so the fields after it keep their offsets and
        // the name is the one thing wrong.
        return [=](std::string& b) { b.replace(at, size, text + std::string(size - text.size(), '\0')); };
    };
    // A thumbnail of another size, with H and the file fitted to it.
    const auto thumbnail = [](uint32_t w, uint32_t h) {
        // The other sizes are fitted so that just the dimensions can be the reason to refuse. For
        // 80 x 60, t is 19200 and 57600 bytes are erased. For 120 x 160 nothing is erased, as t
        // equals T. For 65536 x 16384 the product wraps to 0 and the thumbnail is removed
        // entirely.
        return [=](std::string& b) {
            const uint32_t t = w * h * 4;
            b.erase(112 + t, T - t);
            archive_fixture::PutU32At(b, 32, 78642 + t);
            archive_fixture::PutU32At(b, 100, t);
            archive_fixture::PutU32At(b, 104, w);
            archive_fixture::PutU32At(b, 108, h);
        };
    };
    // refuseWork leaves the file as it was saved and installs a work check that says no.
    struct Case {
        const char* title;
        Mutation mutate;
        bool refuseWork = false;
    };
    const Case refused[] = {
        {"another game's check text", [](std::string& b) { b[5] = b[5] == 'a' ? 'b' : 'a'; }},
        {"no check text", [](std::string& b) { b.replace(0, 32, std::string(32, '\0')); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"only a header start", [](std::string& b) { b.resize(111); }},
        {"cut inside the voice list", [](std::string& b) { b.resize(kWorkSize); }},
        {"cut inside the work block", [](std::string& b) { b.pop_back(); }},
        {"a byte after the work block", [](std::string& b) { b.push_back('\0'); }},
        {"header size off by one", setU32(32, 78642 + T + 1)},
        {"thumbnail bytes not width x height x 4", setU32(100, T + 4)},
        // 65536 x 16384 x 4 is 2^32, 0 in 32 bits.
        {"a size whose product wraps in 32 bits", thumbnail(65536, 16384)},
        {"thumbnail 80 x 60", thumbnail(80, 60)},
        {"thumbnail 120 x 160", thumbnail(120, 160)},
        {"work block over 1 MiB", setU32(kWorkSize, 1048577)},
        {"work block longer than the file", setU32(kWorkSize, W + 1)},
        {"scenario name with ..", setText(kSnr, 256, "..\\START")},
        {"rooted image name", setText(kImage + 3 * 64, 64, "\\etc\\passwd")},
        {"music name with a drive", setText(kMusic, 64, "C:BGM")},
        {"effect name with .. inside", setText(kEffect + 4 * 34, 32, "SE\\..\\..\\X")},
        {"voice name with a slash", setText(kVoice, 64, "/V")},
        {"a work block the scenario screen refuses", [](std::string&) {}, true},
    };
    // The running game differs from the saved one in each field the slot keeps, so a load that
    // stopped halfway would leave traces in the snapshot.
    Fill(*save, 2, 50);
    const std::string before = Snapshot(*save);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.title);
        std::string bytes = good;
        c.mutate(bytes);
        ASSERT_TRUE(WriteBytes(SlotFile(2), bytes));
        // Set for each case, which also clears the check of the case before. Both branches are
        // given the same type because a lambda and an empty function have none in common.
        save->SetSaveWorkCheck(c.refuseWork ? CSaveData::SaveWorkCheck([](const uint8_t*, uint32_t) { return false; })
                                            : CSaveData::SaveWorkCheck());
        EXPECT_FALSE(save->LoadGame(2));
        char subTitle[64];
        // The outputs start with text, an image and a time in them, to show that a refusal clears
        // them and does not merely leave them untouched.
        std::memset(subTitle, 'z', sizeof subTitle);
        std::unique_ptr<CDIBImage> thumb(new CDIBImage);
        uint64_t time = 1;
        // Goes through the same checks as LoadGame, the work block check included: the last case,
        // whose file is good, is refused here too.
        EXPECT_FALSE(save->GetSubTitle(2, subTitle, &thumb, &time));
        EXPECT_EQ(std::string(subTitle, sizeof subTitle), std::string(64, '\0'));
        EXPECT_EQ(thumb, nullptr);
        EXPECT_EQ(time, 0u);
        EXPECT_EQ(Snapshot(*save), before);
    }
    save->SetSaveWorkCheck({});

    // Letter case of the check text does not matter; a text filling its field is cut at 63 bytes;
    // what follows a name's zero is not looked at; the work check sees the plain block.
    const Case taken[] = {
        {"upper-case check text",
         [](std::string& b) {
             for (size_t i = 0; i < 32; ++i) b[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(b[i])));
         }},
        {"a subtitle without its zero", [](std::string& b) { b.replace(36, 64, std::string(64, 's')); }},
        {"bytes after a name's zero", [](std::string& b) { b.replace(kBgm + 64 + 6, 10, "\\..\\..\\xyz"); }},
    };
    for (const Case& c : taken) {
        SCOPED_TRACE(c.title);
        std::string bytes = good;
        c.mutate(bytes);
        ASSERT_TRUE(WriteBytes(SlotFile(2), bytes));
        std::vector<uint8_t> seen;
        // The check receives the block with the key stream already removed and must see exactly
        // the size the file states.
        save->SetSaveWorkCheck([&seen](const uint8_t* work, uint32_t size) {
            seen.assign(work, work + size);
            return true;
        });
        char subTitle[64];
        ASSERT_TRUE(save->GetSubTitle(2, subTitle, nullptr, nullptr));
        ASSERT_TRUE(save->LoadGame(2));
        ASSERT_EQ(seen.size(), W);
        for (uint32_t k = 0; k < W; ++k) ASSERT_EQ(seen[k], WorkByte(1, k)) << k;
        EXPECT_STREQ(save->bgmList[1], "BGM01");
        if (std::string(c.title) == "a subtitle without its zero") {
            // The field holds 64 letters and no zero; the last one gives way to the closing zero,
            // leaving 63.
            EXPECT_EQ(std::string(subTitle), std::string(63, 's'));
            EXPECT_EQ(std::string(save->subTitle), std::string(63, 's'));
        } else {
            EXPECT_STREQ(subTitle, kSubTitleA);
        }
    }
}

TEST_F(SaveFilesTest, TheCaptionOfASlot)
{
    Fill(*save, 1, 10);
    ASSERT_TRUE(save->SaveGame(12));
    // A time of our choosing, and the Windows file time of it from python3's calendar.
    test_process::Command touch;
    // Seven decimals, because a Windows file time counts steps of 100 nanoseconds.
    touch.args = {"touch", "-d", "2001-02-03 04:05:06.7891234 UTC", SlotFile(12)};
    ASSERT_EQ(test_process::Run(touch).exitCode, 0);
    test_process::Command python;
    // Counts from the start of 1601: 146130 days and 14706 seconds, times ten million, plus
    // 7891234 gives 126256467067891234.
    python.args = {"python3", "-c",
                   "import datetime\n"
                   "d = datetime.date(2001, 2, 3) - datetime.date(1601, 1, 1)\n"
                   "print((d.days * 86400 + 4 * 3600 + 5 * 60 + 6) * 10**7 + 7891234)"};
    test_process::Result expected = test_process::Run(python);
    ASSERT_EQ(expected.exitCode, 0) << expected.err;

    const std::string before = Snapshot(*save);
    char subTitle[64];
    std::unique_ptr<CDIBImage> thumb;
    uint64_t time = 0;
    ASSERT_TRUE(save->GetSubTitle(12, subTitle, &thumb, &time));
    EXPECT_STREQ(subTitle, kSubTitleA);
    ASSERT_NE(thumb, nullptr);
    ASSERT_EQ(thumb->GetWidth(), 160);
    ASSERT_EQ(thumb->GetHeight(), 120);
    for (int i = 0; i < 160 * 120; ++i) ASSERT_EQ(thumb->GetPixels()[i], ThumbPixel(1, i)) << i;
    EXPECT_NE(thumb.get(), save->mpSaveSum.get());
    // The newline is the one that python's print adds.
    EXPECT_EQ(std::to_string(time) + "\n", expected.out);
    EXPECT_EQ(Snapshot(*save), before);  // a caption changes nothing

    // Without a thumbnail in the slot, none comes back; a slot that is not there empties the
    // outputs.
    save->mpSaveSum.reset();
    ASSERT_TRUE(save->SaveGame(13));
    // An image is put in first, so that the null afterwards is the work of GetSubTitle. The call
    // succeeds all the same: a slot without a thumbnail is a valid slot.
    thumb.reset(new CDIBImage);
    ASSERT_TRUE(save->GetSubTitle(13, subTitle, &thumb, nullptr));
    EXPECT_EQ(thumb, nullptr);
    std::strcpy(subTitle, "old");
    time = 5;
    EXPECT_FALSE(save->GetSubTitle(14, subTitle, &thumb, &time));
    EXPECT_STREQ(subTitle, "");
    EXPECT_EQ(time, 0u);
}

// A name that does not fit its field would come back as another name: such a game is not saved,
// and the slot keeps its old save.
TEST_F(SaveFilesTest, NamesThatDoNotFitTheirFieldsAreNotSaved)
{
    Fill(*save, 1, 10);
    ASSERT_TRUE(save->SaveGame(5));
    const std::string old = ReadBytes(SlotFile(5));

    // undo restores the game after each case, so the next one has a single name that is too long.
    struct Case {
        const char* title;
        std::function<void()> set;
        std::function<void()> undo;
    };
    // A 64-byte field has to hold the closing zero too, so 63 bytes is the longest name it can
    // keep.
    NamedSprite* longName = new NamedSprite(std::string(64, 'L'));
    ASSERT_TRUE(longName->Create(1, 1));
    ASSERT_TRUE(cache.AddImage(longName));
    const Case cases[] = {
        {"a 64-byte image name", [&] { save->imageSlot[9] = CImageRef::Read(&cache, longName->GetName()); },
         [&] { save->imageSlot[9].Reset(); }},
        {"a 64-byte music name", [&] { music.name = std::string(64, 'M'); }, [&] { music.name = "BGM01"; }},
        {"a 32-byte effect name", [&] { effects.slots[save->seHandle[5]].name = std::string(32, 'E'); },
         [&] { effects.slots[save->seHandle[5]].name = "SE02"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        c.set();
        EXPECT_FALSE(save->SaveGame(5));
        // The old file must be the same byte for byte: the refusal may not leave a partly written
        // slot.
        EXPECT_EQ(ReadBytes(SlotFile(5)), old);
        c.undo();
    }
    // The longest names that fit are saved whole.
    NamedSprite* fits = new NamedSprite(std::string(63, 'F'));
    ASSERT_TRUE(fits->Create(1, 1));
    ASSERT_TRUE(cache.AddImage(fits));
    save->imageSlot[9] = CImageRef::Read(&cache, fits->GetName());
    music.name = std::string(63, 'M');
    // Effect names have a field of 32 bytes, so their limit is 31 and not 63.
    effects.slots[save->seHandle[5]].name = std::string(31, 'E');
    ASSERT_TRUE(save->SaveGame(5));
    const std::string b = ReadBytes(SlotFile(5));
    ExpectField(b, kImage + 9 * 64, 64, std::string(63, 'F'));
    ExpectField(b, kMusic, 64, std::string(63, 'M'));
    ExpectField(b, kEffect + 5 * 34, 32, std::string(31, 'E'));
}

// The game's own players through the main window's view of them: a load plays the saved music
// and effects again as they were, from their starts, and stops the voice.
TEST(SaveFilesWithThePlayers, ALoadPlaysTheSavedSoundsAgain)
{
    SoundRig rig;
    CBGMBuffer bgm;
    CSEBuffer se;
    CVoiceBuffer voice;
    ASSERT_TRUE(bgm.Initialize(&rig.dsound, &rig.bgm));
    ASSERT_TRUE(se.Initialize(&rig.dsound, &rig.se));
    ASSERT_TRUE(voice.Initialize(&rig.dsound, &rig.voice));
    const OggSound sound = MakeOggSound(22050, 1, 22050);
    rig.Put("BGM", "M1.OGG", sound.file);
    rig.Put("SE", "E1.OGG", sound.file);
    rig.Put("SE", "E2.OGG", sound.file);
    rig.Put("VOICE", "V1.OGG", sound.file);
    // Declared before the game, so it outlives the game that uses the players through it.
    CSaveSoundPlayers players(bgm, se, voice);

    archive_fixture::TempDir dir;
    CSaveData game;
    game.SetSaveFolder(dir.engine());
    game.SetSoundPlayers(players.Get());
    ASSERT_TRUE(game.Initialize());
    ASSERT_TRUE(bgm.Read("M1"));
    ASSERT_TRUE(bgm.Play(0, true));
    game.seHandle[0] = se.Read("E1");
    ASSERT_GT(game.seHandle[0], 0);
    ASSERT_TRUE(se.Play(game.seHandle[0], 0, true));
    // Read but not started, to check that the load brings back a silent effect as silent, beside
    // the looping one in entry 0.
    game.seHandle[1] = se.Read("E2");
    ASSERT_GT(game.seHandle[1], 0);
    rig.Pump(100);
    ASSERT_TRUE(game.SaveGame(0));

    // Everything saved as playing is stopped and a voice is started, so the state after the load
    // cannot be left over from before it.
    bgm.Stop(0);
    se.Stop(game.seHandle[0], 0);
    ASSERT_TRUE(voice.Read("V1"));
    ASSERT_TRUE(voice.Play(0, false));
    rig.Pump(30);
    ASSERT_TRUE(game.LoadGame(0));
    EXPECT_TRUE(bgm.IsPlay());
    EXPECT_TRUE(bgm.IsLoop());
    EXPECT_STREQ(bgm.GetName(), "M1");
    // The handle is taken from the game again, since a load frees the old effects and reads them
    // anew.
    ASSERT_GT(game.seHandle[0], 0);
    EXPECT_TRUE(se.IsPlay(game.seHandle[0]));
    EXPECT_TRUE(se.IsLoop(game.seHandle[0]));
    EXPECT_STREQ(se.GetName(game.seHandle[0]), "E1");
    ASSERT_GT(game.seHandle[1], 0);
    EXPECT_FALSE(se.IsPlay(game.seHandle[1]));
    EXPECT_STREQ(se.GetName(game.seHandle[1]), "E2");
    EXPECT_FALSE(voice.IsPlay());
    game.Release();
}

// ---- The save folder ----

// Kills and reaps a child process that a failing test leaves behind.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard()
    {
        // More than a check for an unset value: kill with 0 signals the whole process group and
        // with -1 every process it may reach.
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        // Collects the killed child so that no zombie is left.
        waitpid(pid, nullptr, 0);
    }
};

std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // A directory is walked in no defined order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SaveFilesTest, CreateDirectoryMakesEveryFolderOnTheWayAndTheLastOne)
{
    const std::string root = dir.engine();
    const std::string hyo = "\x95\x5c";  // 表: its trail byte is a backslash
    struct Case {
        std::string path;   // under the temporary folder
        std::string check;  // a native folder that must exist afterwards
        bool made;
    };
    ASSERT_TRUE(WriteBytes(dir.native() + "/file", "x"));
    // The order matters, as the third case asks for folders the first one made. The last two fail
    // because a plain file stands in the way, once as a parent and once as the target itself.
    const Case cases[] = {
        {"a\\b\\c", "a/b/c", true},
        {"d\\e\\", "d/e", true},
        {"a\\b", "a/b", true},  // there already
        {hyo + "\\x", platform::SjisToUtf8(hyo).value_or("?") + "/x", true},
        {"file\\x", "", false},
        {"file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CSaveData::CreateDirectoryA((root + c.path).c_str()), c.made);
        if (!c.check.empty()) {
            EXPECT_TRUE(fs::is_directory(dir.native() + "/" + c.check));
        }
    }
    // The trail byte of 表 ended no folder.
    EXPECT_EQ(FolderNames(dir.native()),
              (std::vector<std::string>{"a", "d", "file", platform::SjisToUtf8(hyo).value_or("?")}));
}

TEST_F(SaveFilesTest, WithoutItsFolderNothingIsReadAndWritingMakesIt)
{
    // Initialize has already succeeded in SetUp without the folder, so a missing configuration
    // file is no error there, while LoadConfig called directly reports false.
    EXPECT_FALSE(save->IsExistFile());
    EXPECT_FALSE(save->LoadGame(0));
    EXPECT_FALSE(save->LoadConfig());
    // The three outputs may be null.
    EXPECT_FALSE(save->GetSubTitle(0, nullptr, nullptr, nullptr));
    ASSERT_TRUE(save->SaveConfig());
    EXPECT_TRUE(save->IsExistFile());
    EXPECT_TRUE(fs::is_regular_file(ConfigFile()));

    // A file named SAVE is no folder: nothing can be saved.
    fs::remove_all(SaveFolder());
    // The name is now taken by a plain file. Saving has to fail and may not replace it, which the
    // content check below confirms.
    ASSERT_TRUE(WriteBytes(SaveFolder(), "not a folder"));
    EXPECT_FALSE(save->IsExistFile());
    EXPECT_FALSE(save->SaveGame(0));
    EXPECT_FALSE(save->SaveConfig());
    EXPECT_EQ(ReadBytes(SaveFolder()), "not a folder");

    // Without a folder set there are no save files at all.
    CSaveData none;
    none.Initialize();
    EXPECT_FALSE(none.SaveConfig());
    EXPECT_FALSE(none.SaveGame(0));
    EXPECT_EQ(none.GetSlotFilePath(0), "");
}

// ---- Saves that fail or are cut short ----

int gStopPipe = -1;

// In the child: the file size limit's signal says "inside the write" and waits to be killed.
void StopInsideTheWrite(int)
{
    // Runs as a signal handler, so it uses just write, _exit and pause, which are allowed there.
    // The pipe comes from a global because a handler receives nothing but the signal number.
    const char c = 'w';
    if (write(gStopPipe, &c, 1) != 1) _exit(9);
    // pause returns after any handled signal, hence the loop.
    for (;;) pause();
}

TEST_F(SaveFilesTest, AProcessKilledInTheMiddleOfASaveLeavesTheOldSaveReadable)
{
    Fill(*save, 1, 1000);
    ASSERT_TRUE(save->SaveGame(1));
    ASSERT_TRUE(save->SaveConfig());
    const std::string oldSlot = ReadBytes(SlotFile(1));
    const std::string oldConfig = ReadBytes(ConfigFile());
    // Both new files must be larger than the 65536-byte limit set in the child. The work block
    // does this for the slot. For the configuration, message 900000 sits in byte 112500 of its
    // array; without read-marks that file would have just 44436 bytes and be written whole.
    Fill(*save, 2, 500000);
    save->SetSnrName("LATER");
    save->SetKidokuFlag(900000);  // a 113 KiB read-mark array

    for (const bool slot : {true, false}) {
        SCOPED_TRACE(slot ? "slot file" : "configuration file");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            gStopPipe = fds[1];
            // Installed before the limit, because the signal's default action would end the child
            // before it could report.
            signal(SIGXFSZ, StopInsideTheWrite);
            // Set in the child alone, so the test process can go on writing files. A write that
            // crosses the limit is cut off there, and the next one raises the signal, which leaves
            // exactly 65536 bytes.
            const struct rlimit limit = {65536, 65536};
            setrlimit(RLIMIT_FSIZE, &limit);
            slot ? save->SaveGame(1) : save->SaveConfig();
            // Ends the child without running destructors or the rest of the tests. Exit code 8 is
            // no signal, so WIFSIGNALED below would fail if the save ever returned.
            _exit(8);  // the write never ends
        }
        // In place before the first ASSERT that could leave the loop with the child still waiting
        // in its handler.
        ChildGuard guard{pid};
        // With the parent's copy of the write end closed, the read below returns 0 if the child
        // dies early, where it would otherwise wait for ever.
        close(fds[1]);
        char c = 0;
        ASSERT_EQ(read(fds[0], &c, 1), 1);
        close(fds[0]);
        // The child is stopped inside its write: the new file is half there, beside the old one.
        const std::vector<std::string> names = FolderNames(SaveFolder());
        ASSERT_EQ(names.size(), 3u);
        std::string temp;
        for (const std::string& n : names)
            if (n != "GAME01.SAV" && n != "CONFIG.SAV") temp = n;
        EXPECT_EQ(fs::file_size(SaveFolder() + "/" + temp), 65536u);
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The child has been collected and its number may be given to another process, so the
        // guard must not signal it any more.
        guard.pid = -1;
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        // Cleared away so that the second round again finds just the two saves and one new file.
        fs::remove(SaveFolder() + "/" + temp);

        EXPECT_EQ(ReadBytes(SlotFile(1)), oldSlot);
        EXPECT_EQ(ReadBytes(ConfigFile()), oldConfig);
    }
    // A new game shows that the old slot is still loadable, not just unchanged.
    auto fresh = MakeSave();
    ASSERT_TRUE(fresh->LoadGame(1));
    EXPECT_STREQ(fresh->subTitle, kSubTitleA);
    EXPECT_EQ(fresh->saveWorkSize, 1000u);
}

TEST_F(SaveFilesTest, ASaveThatCannotBeWrittenFailsAndLeavesTheOldFileWhole)
{
    Fill(*save, 1, 1000);
    ASSERT_TRUE(save->SaveGame(1));
    ASSERT_TRUE(save->SaveConfig());
    const std::string oldSlot = ReadBytes(SlotFile(1));
    const std::string oldConfig = ReadBytes(ConfigFile());
    Fill(*save, 2, 500000);
    save->SetSnrName("LATER");
    save->SetKidokuFlag(900000);

    // The file size limit makes the writes fail (EFBIG) part of the way.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // With the signal ignored, a write past the limit returns an error to the save code, which
        // must then report failure itself.
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool slot = save->SaveGame(1);
        const bool config = save->SaveConfig();
        // Both saves run and each has its own bit, so 3 would mean that both wrongly reported
        // success.
        _exit((slot ? 1 : 0) | (config ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the slot, 2: the configuration file reported success";
    EXPECT_EQ(ReadBytes(SlotFile(1)), oldSlot);
    EXPECT_EQ(ReadBytes(ConfigFile()), oldConfig);
    // No third name: a save that fails by itself removes its unfinished file, unlike one whose
    // process is killed.
    EXPECT_EQ(FolderNames(SaveFolder()), (std::vector<std::string>{"CONFIG.SAV", "GAME01.SAV"}));
}

// ---- CONFIG.SAV ----

TEST_F(SaveFilesTest, TheConfigurationFileIsTheLayoutDescribes)
{
    // Without read-marks: 44436 bytes.
    ASSERT_TRUE(save->SaveConfig());
    // 1000 variables take 4000 bytes, the record count 4, the CG flags 20 * 100 * 20 = 40000, the
    // scene flags 20 * 20 = 400 and the options 32.
    EXPECT_EQ(fs::file_size(ConfigFile()), 44436u);

    save->valList[999] = 77;  // a game's variable: not kept here
    save->valList[1000] = 1;
    save->valList[1999] = -2;
    save->SetSnrName("START.PXS");
    save->SetKidokuFlag(3);
    save->SetSnrName("SUB");
    // Message 9000 is in byte 1125, so 1126 bytes are needed. Rounded up to 2048 and with the
    // spare kilobyte that makes 3072.
    save->SetKidokuFlag(9000);  // 3072 bytes
    save->cgFlag[0][0][1] = 1;
    save->cgFlag[19][99][19] = 1;
    save->sceneFlag[3][4] = 1;
    save->ConfigData.textSpeed = 200;
    save->ConfigData.voiceOn = 0;
    ASSERT_TRUE(save->SaveConfig());
    const std::string b = ReadBytes(ConfigFile());
    // Each read-mark record has 260 bytes before its array: a 256-byte name and a 4-byte size.
    ASSERT_EQ(b.size(), 44436u + 260 + 1024 + 260 + 3072);
    EXPECT_EQ(U32At(b, 0), 1u);
    // The file starts with variable 1000, so variable 1999 is number 999 and lies at 999 * 4 =
    // 3996.
    EXPECT_EQ(U32At(b, 3996), static_cast<uint32_t>(-2));
    EXPECT_EQ(U32At(b, 4000), 2u);
    ExpectField(b, 4004, 256, "START");
    EXPECT_EQ(U32At(b, 4260), 1024u);
    // Message 3 is bit 3 of the first byte, which is 8.
    EXPECT_EQ(b.substr(4264, 2), std::string("\x08\x00", 2));
    ExpectField(b, 5288, 256, "SUB");
    EXPECT_EQ(U32At(b, 5544), 3072u);
    // 9000 = 1125 * 8 with nothing left over, so it is the lowest bit of byte 1125.
    EXPECT_EQ(static_cast<uint8_t>(b[5548 + 1125]), 1);
    const size_t flags = 5548 + 3072;
    std::string cg(40000, '\0');
    cg[1] = 1;
    // Flags are stored by group, then row, then column: (19 * 100 + 99) * 20 + 19 = 39999, the
    // last byte.
    cg[39999] = 1;
    EXPECT_EQ(b.substr(flags, 40000), cg);
    std::string scenes(400, '\0');
    scenes[3 * 20 + 4] = 1;
    EXPECT_EQ(b.substr(flags + 40000, 400), scenes);
    const uint8_t options[32] = {0, 0, 0, 0, 1,   0, 0, 0, 200, 0, 0, 0, 128, 0, 0, 0,
                                 1, 1, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0};
    EXPECT_EQ(b.substr(flags + 40400), std::string(reinterpret_cast<const char*>(options), 32));

    // A new game reads it at Initialize.
    auto fresh = MakeSave();
    // Stays 0 although the saved game had 77 there, since variables below 1000 belong to the
    // slots.
    EXPECT_EQ(fresh->valList[999], 0);
    EXPECT_EQ(fresh->valList[1000], 1);
    EXPECT_EQ(fresh->valList[1999], -2);
    fresh->SetSnrName("start");
    EXPECT_TRUE(fresh->CheckKidokuFlag(3));
    EXPECT_FALSE(fresh->CheckKidokuFlag(2));
    fresh->SetSnrName("SUB.PXS");
    EXPECT_TRUE(fresh->CheckKidokuFlag(9000));
    EXPECT_EQ(fresh->SearchKidokuBuff("SUB")->size, 3072u);
    EXPECT_EQ(fresh->cgFlag[19][99][19], 1);
    EXPECT_EQ(fresh->sceneFlag[3][4], 1);
    EXPECT_EQ(fresh->ConfigData.textSpeed, 200);
    EXPECT_EQ(fresh->ConfigData.voiceOn, 0);
}

// The records are walked against the bytes left; a file that does not add up is refused and
// changes nothing, one whose name fields hold bytes after the zero is taken.
TEST_F(SaveFilesTest, TheConfigurationFilesRecordWalk)
{
    save->SetSnrName("START");
    save->SetKidokuFlag(5);
    ASSERT_TRUE(save->SaveConfig());
    const std::string good = ReadBytes(ConfigFile());
    ASSERT_EQ(good.size(), 44436u + 1284);

    using Mutation = std::function<void(std::string&)>;
    const auto setU32 = [](size_t at, uint32_t v) {
        return Mutation([=](std::string& b) { archive_fixture::PutU32At(b, at, v); });
    };
    // The good file has one record, its size at 4260 and 40432 bytes after its array, so 1024 +
    // 40432 + 1 asks for one byte too many. The limit of 132096 follows from message 1048575: it
    // needs 131072 bytes, and the spare kilobyte is added.
    const struct {
        const char* title;
        Mutation mutate;
    } refused[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"cut inside the variables", [](std::string& b) { b.resize(4003); }},
        {"1001 records", setU32(4000, 1001)},
        {"a second record that is not there", setU32(4000, 2)},
        {"no records but their bytes", setU32(4000, 0)},
        {"an array of 4 GiB", setU32(4260, 0xFFFFFFFFu)},
        {"an array one byte longer than the file", setU32(4260, 1024 + 40432 + 1)},
        {"an array larger than read-marks grow", setU32(4260, 132097)},
        {"cut inside the options", [](std::string& b) { b.pop_back(); }},
        {"a byte after the options", [](std::string& b) { b.push_back('\0'); }},
    };
    // Marks and a variable the file does not have, so a load that cleared or replaced anything
    // before refusing would change the snapshot.
    save->SetSnrName("OTHER");
    save->SetKidokuFlag(1);
    save->valList[1500] = 9;
    const std::string before = Snapshot(*save);
    for (const auto& c : refused) {
        SCOPED_TRACE(c.title);
        std::string bytes = good;
        c.mutate(bytes);
        ASSERT_TRUE(WriteBytes(ConfigFile(), bytes));
        EXPECT_FALSE(save->LoadConfig());
        EXPECT_EQ(Snapshot(*save), before);
    }

    // Bytes after the name's zero are not part of it; the name is cut at 63 bytes; an array of
    // 132096 bytes, the largest read-marks make, is taken.
    std::string bytes = good;
    // START and its zero take six bytes; the 20 bytes after them are still inside the 256-byte
    // name field.
    bytes.replace(4004 + 6, 20, "..\\garbage after it!");
    ASSERT_TRUE(WriteBytes(ConfigFile(), bytes));
    ASSERT_TRUE(save->LoadConfig());
    save->SetSnrName("START");
    EXPECT_TRUE(save->CheckKidokuFlag(5));
    // The lookup returns an entry for a name without marks too, so the missing array is what shows
    // they are gone.
    EXPECT_EQ(save->SearchKidokuBuff("OTHER")->buff, nullptr);  // the old marks are gone

    bytes = good;
    bytes.replace(4004, 64, std::string(64, 'N'));
    // The added bytes follow the original 1024 of the array, and the size field is raised to
    // match, so the walk still ends exactly at the end of the file.
    bytes.insert(4264 + 1024, std::string(132096 - 1024, '\xff'));
    archive_fixture::PutU32At(bytes, 4260, 132096);
    ASSERT_TRUE(WriteBytes(ConfigFile(), bytes));
    ASSERT_TRUE(save->LoadConfig());
    save->SetSnrName(std::string(63, 'N').c_str());
    // Bit 7 of byte 131071, inside the bytes of FF just inserted.
    EXPECT_TRUE(save->CheckKidokuFlag((1 << 20) - 1));
    EXPECT_EQ(save->SearchKidokuBuff(std::string(63, 'N').c_str())->size, 132096u);
}

TEST_F(SaveFilesTest, OptionsAreTakenWithinTheirRanges)
{
    // A case uses one of the two member pointers and leaves the other null, which also decides
    // whether four bytes or one are written to the file.
    struct Case {
        size_t offset;  // in the options
        int32_t stored;
        int32_t taken;
        int32_t ::ConfigData::*field32;
        uint8_t ::ConfigData::*field8;
    };
    // Speeds and volumes are held to 0-255, so 256 becomes 255 and -1 becomes 0. Switches become 1
    // for any value but 0, so -7 counts as on.
    const Case cases[] = {
        {8, 256, 255, &ConfigData::textSpeed, nullptr},
        {8, -1, 0, &ConfigData::textSpeed, nullptr},
        {12, 255, 255, &ConfigData::autoSpeed, nullptr},
        {20, 0x7FFFFFFF, 255, &ConfigData::bgmVolume, nullptr},
        {24, static_cast<int32_t>(0x80000000), 0, &ConfigData::seVolume, nullptr},
        {28, 0, 0, &ConfigData::voiceVolume, nullptr},
        {4, 2, 1, &ConfigData::skipReadOnly, nullptr},
        {4, -7, 1, &ConfigData::skipReadOnly, nullptr},
        {4, 0, 0, &ConfigData::skipReadOnly, nullptr},
        {0, 0xFF, 1, nullptr, &ConfigData::fullScreen},
        {16, 2, 1, nullptr, &ConfigData::bgmOn},
        {17, 0, 0, nullptr, &ConfigData::seOn},
        {18, 0x80, 1, nullptr, &ConfigData::voiceOn},
    };
    ASSERT_TRUE(save->SaveConfig());
    const std::string good = ReadBytes(ConfigFile());
    // The options are the last 32 bytes, wherever the read-mark records before them end.
    const size_t options = good.size() - 32;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.stored));
        std::string bytes = good;
        if (c.field32) {
            archive_fixture::PutU32At(bytes, options + c.offset, static_cast<uint32_t>(c.stored));
        } else {
            bytes[options + c.offset] = static_cast<char>(c.stored);
        }
        ASSERT_TRUE(WriteBytes(ConfigFile(), bytes));
        ASSERT_TRUE(save->LoadConfig());
        if (c.field32) {
            EXPECT_EQ(save->ConfigData.*c.field32, c.taken);
        } else {
            EXPECT_EQ(save->ConfigData.*c.field8, c.taken);
        }
    }
}

}  // namespace

// ---- pelorus-data save-info and save-thumb ----

using data_tool::Data;
using data_tool::Tool;

TEST_F(SaveFilesTest, SaveInfoSaysWhatASlotHolds)
{
    Fill(*save, 1, 100);
    // The load point is a 4-byte number, lowest byte first, that starts 56 bytes before the end of
    // the work block: bytes 44 to 47 of these 100.
    for (int i = 0; i < 4; ++i) save->mpSaveWork[100 - 56 + i] = static_cast<uint8_t>(7 >> (8 * i));
    ASSERT_TRUE(save->SaveGame(3));
    save->mpSaveSum.reset();
    // One byte less than the 56 counted back from the end, so there is no place to read a load
    // point from.
    save->saveWorkSize = 55;  // too short to hold the scenario screen's part
    ASSERT_TRUE(save->SaveGame(4));
    for (int slot : {3, 4}) {
        test_process::Command touch;
        // The saved line of the output comes from the file's modification time, which has to be
        // fixed for a comparison of the whole text.
        touch.args = {"touch", "-d", "2001-02-03 04:05:06 UTC", SlotFile(slot)};
        ASSERT_EQ(test_process::Run(touch).exitCode, 0);
    }

    Tool r = Data({"save-info", SlotFile(3)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "slot file GAME03.SAV\n"
              "check text  " +
                  CheckText() +
                  " (this game's)\n"
                  "subtitle    第一章\n"
                  "saved       2001-02-03 04:05:06 UTC\n"
                  "thumbnail   160x120\n"
                  "scenario    START\n"
                  "load point  7\n"
                  "work block  100 bytes\n");
    r = Data({"save-info", SlotFile(4)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("thumbnail   none\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("load point  none (no load point was passed)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("work block  55 bytes\n"), std::string::npos) << r.out;

    // The thumbnail as PNG, alpha kept, read back by python3.
    const std::string png = dir.native() + "/thumb.png";
    r = Data({"save-thumb", SlotFile(3), png});
    ASSERT_EQ(r.code, 0) << r.err;
    test_process::Command python;
    python.args = {"python3", std::string(PELORUS_SOURCE_DIR) + "/tests/support/png_reader.py", png};
    test_process::Result decoded = test_process::Run(python);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    std::string hex = "160 120\n";
    char byte[3];
    for (int i = 0; i < 160 * 120; ++i) {
        const uint32_t p = ThumbPixel(1, i);
        // A pixel is alpha, red, green, blue from the top byte down, while PNG order is red,
        // green, blue, alpha. Pixel 0, 0xFF000003, becomes 000003ff.
        for (int shift : {16, 8, 0, 24}) {
            std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>(p >> shift & 0xFF));
            hex += byte;
        }
    }
    EXPECT_EQ(decoded.out, hex + "\n");

    r = Data({"save-thumb", SlotFile(4), png});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "pelorus-data save-thumb: " + SlotFile(4) + ": the slot has no thumbnail\n");
}

TEST_F(SaveFilesTest, SaveInfoSaysWhyTheGameRefusesAFile)
{
    Fill(*save, 1, 100);
    ASSERT_TRUE(save->SaveGame(3));
    std::string bytes = ReadBytes(SlotFile(3));
    // For the thumbnail case just the width is changed to 80: 80 x 120 x 4 is 38400, which no
    // longer matches the stored 76800.
    const struct {
        std::function<void(std::string&)> damage;
        std::string why;
    } cases[] = {
        {[](std::string& b) { b[0] = b[0] == 'a' ? 'b' : 'a'; },
         "the check text is not this game's (another game's save, or no save at all)"},
        {[](std::string& b) { b.resize(100); }, "the file is 100 bytes, shorter than a slot file's header"},
        {[](std::string& b) { b.pop_back(); },
         "the file is " + std::to_string(kWork + 99) + " bytes, its fields make " + std::to_string(kWork + 100)},
        {[](std::string& b) { archive_fixture::PutU32At(b, 104, 80); },
         "the thumbnail's byte count 76800 is not 80 x 120 x 4"},
        {[](std::string& b) { archive_fixture::PutU32At(b, kWorkSize, 1048577); },
         "the work block of 1048577 bytes is larger than 1 MiB"},
        {[](std::string& b) { b.replace(kImage, 64, std::string("..\\A") + std::string(60, '\0')); },
         "the name \"..\\A\" leaves its data source"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::string damaged = bytes;
        c.damage(damaged);
        ASSERT_TRUE(WriteBytes(SlotFile(9), damaged));
        // Both commands must refuse with the same reason, each under its own name, and print
        // nothing to standard output.
        for (const char* command : {"save-info", "save-thumb"}) {
            std::vector<std::string> args = {command, SlotFile(9)};
            if (std::string(command) == "save-thumb") args.push_back(dir.native() + "/x.png");
            Tool r = Data(args);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err,
                      "pelorus-data " + std::string(command) + ": " + SlotFile(9) + ": refused: " + c.why + "\n");
            EXPECT_EQ(r.out, "");
        }
    }
    // A refused slot leaves no picture file behind.
    EXPECT_FALSE(fs::exists(dir.native() + "/x.png"));
    // Exit code 2 stands for wrong arguments, 1 for a file that is missing or refused.
    EXPECT_EQ(Data({"save-info"}).code, 2);
    EXPECT_EQ(Data({"save-thumb", SlotFile(3)}).code, 2);
    EXPECT_EQ(Data({"save-info", dir.native() + "/none.sav"}).code, 1);
}

TEST_F(SaveFilesTest, SaveInfoSaysWhatTheConfigurationFileHolds)
{
    save->valList[1000] = 5;
    save->valList[1001] = -5;
    save->SetSnrName("START");
    save->SetKidokuFlag(0);
    // Together with message 0 this makes two marks in the first 1024-byte array, which the tool
    // counts one by one.
    save->SetKidokuFlag(9);
    // Stored as Shift-JIS in the file and expected as UTF-8 in the tool's output.
    save->SetSnrName("\x8f\x49\x8f\xcd");  // 終章
    save->SetKidokuFlag(9000);
    save->cgFlag[1][2][3] = 1;
    save->sceneFlag[0][0] = 1;
    save->sceneFlag[19][19] = 1;
    ASSERT_TRUE(save->SaveConfig());
    std::string bytes = ReadBytes(ConfigFile());
    // Stored options out of range are shown with what the game takes.
    archive_fixture::PutU32At(bytes, bytes.size() - 32 + 8, 300);
    // Byte 17 of the options is the effects switch; the tool prints the stored 2 and the 1 the
    // game makes of it.
    bytes[bytes.size() - 32 + 17] = 2;
    ASSERT_TRUE(WriteBytes(ConfigFile(), bytes));
    // The name decides the kind, whatever its letter case.
    const std::string lower = SaveFolder() + "/config.sav";
    ASSERT_TRUE(WriteBytes(lower, bytes));

    // Both files hold the same bytes, so the outputs differ in the file name alone.
    for (const std::string& file : {ConfigFile(), lower}) {
        Tool r = Data({"save-info", file});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "configuration file " + file.substr(file.rfind('/') + 1) +
                             "\n"
                             "read marks  2 scenario files\n"
                             "  START: 1024 bytes, 2 messages read\n"
                             "  終章: 3072 bytes, 1 messages read\n"
                             "CG seen     1 of 40000\n"
                             "scenes seen 2 of 400\n"
                             "global variables not zero  2 of 1000\n"
                             "full screen 0\n"
                             "skip read only 1\n"
                             "text speed  300 (taken as 255)\n"
                             "auto speed  128\n"
                             "music       on 1, volume 128\n"
                             "effects     on 2 (taken as 1), volume 128\n"
                             "voices      on 1, volume 128\n");
    }
    // The record count follows the 4000 bytes of variables. It is refused by its value before any
    // record is counted against the file.
    archive_fixture::PutU32At(bytes, 4000, 1001);
    ASSERT_TRUE(WriteBytes(ConfigFile(), bytes));
    Tool r = Data({"save-info", ConfigFile()});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "pelorus-data save-info: " + ConfigFile() +
                         ": refused: it counts 1001 read-mark records, more than 1000\n");
}
