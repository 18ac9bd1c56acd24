// The game state: read-marks and their growth, the gallery lists and flags, the options' defaults,
// Release and the save thumbnail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/FileJoin.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/SpriteCache.h"
#include "scenario/SaveData.h"
#include "support/ArchiveFixture.h"
#include "tools/SnrAssembler.h"

namespace {

class SaveDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive_fixture::MakeDir(mDir.native() + "/PXS"));
        ASSERT_TRUE(mSource.Initialize(mDir.engine().c_str(), "PXS", ".PXS")) << mSource.GetLastError();
        mSave = std::make_unique<CSaveData>(&mSource);
    }
    // Assembles `text` into PXS/<name>.PXS.
    void WriteList(const char* name, const std::string& text)
    {
        SnrAssembly assembly;
        std::string error;
        ASSERT_TRUE(AssembleScenario(text, assembly, error)) << error;
        ASSERT_TRUE(archive_fixture::WriteBytes(mDir.native() + "/PXS/" + name + ".PXS", assembly.image));
    }

    archive_fixture::TempDir mDir;
    CFileJoin mSource;
    std::unique_ptr<CSaveData> mSave;
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// ---- Read-marks ----

TEST_F(SaveDataTest, ReadMarkArraysGrowInWholeKilobytesWithASpareOne)
{
    struct Case {
        int32_t n;
        uint32_t size;  // bytes of the array after marking n
    };
    const Case cases[] = {
        {0, 1024},
        {8191, 1024},            // need 1024
        {8192, 3072},            // need 1025
        {2047 * 8, 3072},        // need 2048
        {2048 * 8, 4096},        // need 2049
        {10000 * 8, 1024 * 11},  // need 10001
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        auto save = std::make_unique<CSaveData>(&mSource);
        save->SetSnrName("START.PXS");
        EXPECT_FALSE(save->CheckKidokuFlag(c.n));
        save->SetKidokuFlag(c.n);
        EXPECT_TRUE(save->CheckKidokuFlag(c.n));
        EXPECT_FALSE(save->CheckKidokuFlag(c.n ^ 1));  // the same byte: nothing grows
        const KidokuBuff* entry = save->SearchKidokuBuff("START");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->size, c.size);
    }
}

TEST_F(SaveDataTest, GrowingKeepsTheMarksAlreadySet)
{
    mSave->SetSnrName("START");
    mSave->SetKidokuFlag(8191);
    mSave->SetKidokuFlag(3);
    mSave->SetKidokuFlag(8192);
    const KidokuBuff* entry = mSave->SearchKidokuBuff("START");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->size, 3072u);
    EXPECT_EQ(entry->buff[0], 0x08);
    EXPECT_EQ(entry->buff[1023], 0x80);
    EXPECT_EQ(entry->buff[1024], 0x01);
    EXPECT_TRUE(mSave->CheckKidokuFlag(8191));
    EXPECT_TRUE(mSave->CheckKidokuFlag(3));
}

TEST_F(SaveDataTest, MessageNumbersOutsideTheMarksAreUnreadAndNeverMarked)
{
    mSave->SetSnrName("START");
    for (const int32_t n : {-1, INT32_MIN, CSaveData::kKidokuMessageLimit, INT32_MAX}) {
        SCOPED_TRACE(n);
        mSave->SetKidokuFlag(n);
        EXPECT_FALSE(mSave->CheckKidokuFlag(n));
        const KidokuBuff* entry = mSave->SearchKidokuBuff("START");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->buff, nullptr);
        EXPECT_EQ(entry->size, 0u);
    }
    // The last number that has a mark.
    const int32_t last = CSaveData::kKidokuMessageLimit - 1;
    mSave->SetKidokuFlag(last);
    EXPECT_TRUE(mSave->CheckKidokuFlag(last));
}

TEST_F(SaveDataTest, ReadMarkKeysIgnoreTheExtensionAndLetterCase)
{
    mSave->SetSnrName("Start.pxs");
    mSave->SetKidokuFlag(5);
    for (const char* name : {"START", "start.txt", "START.PXS.OLD"}) {
        SCOPED_TRACE(name);
        mSave->SetSnrName(name);
        EXPECT_TRUE(mSave->CheckKidokuFlag(5));
    }
    mSave->SetSnrName("STARTX");
    EXPECT_FALSE(mSave->CheckKidokuFlag(5));

    // Keys are cut at 63 bytes: names that differ only after that share one entry.
    const std::string stem(63, 'a');
    mSave->SetSnrName((stem + "b").c_str());
    mSave->SetKidokuFlag(9);
    mSave->SetSnrName((stem + "c.PXS").c_str());
    EXPECT_TRUE(mSave->CheckKidokuFlag(9));
    EXPECT_EQ(mSave->SearchKidokuBuff((stem + "b").c_str()), mSave->SearchKidokuBuff(stem.c_str()));
}

// Scenario names are Shift-JIS: ASCII letters fold, trail bytes never do. Lead bytes are 0x81-0x9F
// and 0xE0-0xFC; the byte after one belongs to its character, whatever it is.
TEST_F(SaveDataTest, ReadMarkKeysFoldOnlyAsciiLetters)
{
    struct Case {
        const char* marked;
        const char* asked;
        bool same;
    };
    const Case cases[] = {
        {"START", "start", true},
        {"\x83\x41", "\x83\x61", false},   // katakana a and di: 61 is a trail byte here
        {"\x83\x41X", "\x83\x41x", true},  // a letter after a double-byte character folds
        {"\x95\x5C"
         "A",
         "\x95\x5C"
         "a",
         true},                                           // hyo: its 5C trail byte ends the character
        {"\x82\x60", "\x82\x81", false},                  // full-width A and a are not ASCII letters
        {"\x81\x41", "\x81\x61", false},                  // 81, the first lead byte
        {"\x9F\x41", "\x9F\x61", false},                  // 9F, the last of the first range
        {"\xE0\x41", "\xE0\x61", false},                  // E0, the first of the second range
        {"\xFC\x41", "\xFC\x61", false},                  // FC, the last lead byte
        {"\xA0\x41", "\xA0\x61", true},                   // A0 stands alone: the letter after it folds
        {"\xB1\x41", "\xB1\x61", true},                   // half-width katakana a is one byte
        {"\xFD\x41", "\xFD\x61", true},                   // FD is no lead byte
        {"\x83\x41\x83\x41", "\x83\x41\x83\x61", false},  // the second character's trail byte too
        {"A\x83\x41", "a\x83\x61", false},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.marked)) + " / " +
                     testing::PrintToString(std::string(c.asked)));
        ++n;  // a message of its own for every case
        mSave->SetSnrName(c.marked);
        mSave->SetKidokuFlag(n);
        mSave->SetSnrName(c.asked);
        EXPECT_EQ(mSave->CheckKidokuFlag(n), c.same);
        EXPECT_EQ(mSave->SearchKidokuBuff(c.asked) == mSave->SearchKidokuBuff(c.marked), c.same);
    }
}

TEST_F(SaveDataTest, TheThousandAndFirstScenarioGetsNoReadMarks)
{
    char name[16];
    for (int i = 0; i < CSaveData::kKidokuCount; ++i) {
        std::snprintf(name, sizeof name, "S%04d.PXS", i);
        mSave->SetSnrName(name);
        mSave->SetKidokuFlag(1);
    }
    mSave->SetSnrName("S1000.PXS");
    EXPECT_FALSE(mSave->CheckKidokuFlag(1));
    mSave->SetKidokuFlag(1);
    EXPECT_FALSE(mSave->CheckKidokuFlag(1));
    EXPECT_EQ(mSave->SearchKidokuBuff("S1000"), nullptr);

    // The files marked before keep their marks.
    mSave->SetSnrName("s0000");
    EXPECT_TRUE(mSave->CheckKidokuFlag(1));
    mSave->SetSnrName("S0999");
    EXPECT_TRUE(mSave->CheckKidokuFlag(1));
}

// ---- Release, Initialize, the options ----

TEST_F(SaveDataTest, ReleaseEmptiesSlotsAndMarksButKeepsVariablesAndOptions)
{
    CSpriteCache cache;
    ASSERT_TRUE(cache.Initialize(nullptr));
    auto* sprite = new CDIBSprite;
    ASSERT_TRUE(sprite->Create(4, 4));
    sprite->MakeUniqueName();
    ASSERT_TRUE(cache.AddImage(sprite));  // the test's own reference

    ASSERT_TRUE(mSave->Initialize());
    mSave->SetImageCache(&cache);
    mSave->imageSlot[7] = CImageRef::Read(&cache, sprite->GetName());
    ASSERT_EQ(mSave->imageSlot[7].Get(), sprite);
    ASSERT_EQ(cache.GetDataID(sprite)->count, 2);
    mSave->valList[0] = 11;
    mSave->valList[1999] = 12;
    std::strcpy(mSave->strList[3], "kept");
    mSave->ConfigData.textSpeed = 200;
    mSave->SetSnrName("START");
    mSave->SetKidokuFlag(1);

    mSave->Release();
    for (const CImageRef& slot : mSave->imageSlot) EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_EQ(cache.GetDataID(sprite)->count, 1);
    for (const KidokuBuff& entry : mSave->kidokuBuff) {
        EXPECT_EQ(entry.buff, nullptr);
        EXPECT_EQ(entry.size, 0u);
        EXPECT_EQ(entry.name[0], '\0');
    }
    EXPECT_EQ(mSave->mpSaveSum, nullptr);
    EXPECT_EQ(mSave->mpSaveWork, nullptr);
    EXPECT_EQ(mSave->valList[0], 11);
    EXPECT_EQ(mSave->valList[1999], 12);
    EXPECT_STREQ(mSave->strList[3], "kept");
    EXPECT_EQ(mSave->ConfigData.textSpeed, 200);
    EXPECT_STREQ(mSave->snrName, "START");
    mSave.reset();
    cache.Release();
}

TEST_F(SaveDataTest, InitializeMakesTheWorkBlockTheThumbnailAndTheDefaultOptions)
{
    // Construction leaves everything zero, the options included.
    uint8_t bytes[kConfigDataSize];
    StoreConfigData(mSave->ConfigData, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof bytes), std::string(32, '\0'));

    ASSERT_TRUE(mSave->Initialize());
    ASSERT_NE(mSave->mpSaveSum, nullptr);
    EXPECT_EQ(mSave->mpSaveSum->GetWidth(), 160);
    EXPECT_EQ(mSave->mpSaveSum->GetHeight(), 120);
    ASSERT_NE(mSave->mpSaveWork, nullptr);
    EXPECT_EQ(mSave->mpSaveWork[0], 0);
    EXPECT_EQ(mSave->mpSaveWork[CSaveData::kSaveWorkSize - 1], 0);
    EXPECT_EQ(mSave->saveWorkSize, 0u);
    EXPECT_EQ(mSave->saveSumMode, 0);
    EXPECT_EQ(mSave->GetSaveSumNumber(), -1);

    // The defaults in their file form: full screen 0, skip read only 1, text and auto speed 128,
    // music, effects and voices on, the three volumes 128.
    const uint8_t expected[kConfigDataSize] = {0, 0, 0, 0, 1,   0, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0,
                                               1, 1, 1, 0, 128, 0, 0, 0, 128, 0, 0, 0, 128, 0, 0, 0};
    StoreConfigData(mSave->ConfigData, bytes);
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
    const ConfigData back = LoadConfigData(expected);
    EXPECT_EQ(back.skipReadOnly, 1);
    EXPECT_EQ(back.voiceVolume, 128);
    EXPECT_EQ(back.voiceOn, 1);
}

// ---- Gallery lists ----

TEST_F(SaveDataTest, CGListRecords)
{
    std::string text =
        "SETUP 100, 0, 2, 0, \"CG01A\", \"CG01B\"\n"
        "OP1234 100, 0, 1, 0, \"CG02\"\n"  // the command number is not looked at
        "SETUP 100, 0, 0, 3\n"             // an empty row
        "SETUP 100, 0, 1, 3, \"CG30\"\n"
        "SETUP 100, 0, 1, 20, \"G20\"\n"  // groups outside 0-19
        "SETUP 100, 0, 1, -1, \"GMINUS\"\n"
        "SETUP 100, 0, 5, 4, \"A\", \"B\"\n"   // n beyond the names present
        "SETUP 100, 0, 1, 4, \"C\", \"D\"\n"   // names beyond n
        "SETUP 100, 0, \"2\", 5, \"TEXTN\"\n"  // the first four must be numbers
        "SETUP 101, 0, 1, 5, \"TAG101\"\n"
        "SETUP 100, 1, 1, 5, \"SECOND1\"\n"
        "SETUP 100, 0, 1\n"                                 // too few parameters
        "SETUP 100, 0, 1, 5, <03 41 42>\n"                  // a damaged name
        "SETUP (50 * 2), $0, (3 - 2), (2 + 3), \"EXPR\"\n"  // computed; no variables: $0 reads 0
        "SETUP 100, 0, 2, 6, 7, \"N2\"\n"                   // a name given as a number
        "SETUP 100, 0, 1, 7, " +
        Quoted(std::string(70, 'L')) +
        "\n"
        "SETUP 100, 0, -3, 8, \"NEG\"\n";
    // 20 names fit in 24 parameters; 21 names are 25 parameters and the record is not used.
    std::string twenty = "SETUP 100, 0, 20, 9", twentyOne = "SETUP 100, 0, 21, 10";
    for (int i = 0; i < 21; ++i) {
        if (i < 20) twenty += ", \"W" + std::to_string(i) + "\"";
        twentyOne += ", \"X" + std::to_string(i) + "\"";
    }
    text += twenty + "\n" + twentyOne + "\n";
    // 101 rows for group 2: the 101st is skipped.
    for (int i = 0; i <= 100; ++i) text += "SETUP 100, 0, 1, 2, \"R" + std::to_string(i) + "\"\n";
    WriteList("CGLIST", text);

    ASSERT_TRUE(mSave->ReadCGList(&mSource));
    struct Cell {
        int g, row, column;
        const char* name;
    };
    const Cell cells[] = {
        {0, 0, 0, "CG01A"}, {0, 0, 1, "CG01B"}, {0, 0, 2, ""},   {0, 1, 0, "CG02"}, {3, 0, 0, ""},
        {3, 1, 0, "CG30"},  {4, 0, 0, "A"},     {4, 0, 1, "B"},  {4, 0, 2, ""},     {4, 1, 0, "C"},
        {4, 1, 1, ""},      {5, 0, 0, "EXPR"},  {6, 0, 0, ""},   {6, 0, 1, "N2"},   {8, 0, 0, ""},
        {9, 0, 0, "W0"},    {9, 0, 19, "W19"},  {2, 0, 0, "R0"}, {2, 99, 0, "R99"},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::to_string(c.g) + "," + std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_STREQ(mSave->GetCGName(c.g, c.row, c.column), c.name);
    }
    EXPECT_EQ(std::string(mSave->GetCGName(7, 0, 0)), std::string(63, 'L'));
    const int32_t rows[CSaveData::kGroupCount] = {2, 0, 100, 2, 2, 1, 1, 1, 1, 1};
    for (int g = 0; g < CSaveData::kGroupCount; ++g) EXPECT_EQ(mSave->GetCGRowCount(g), rows[g]) << g;

    // The skipped records marked nothing anywhere.
    for (const char* name : {"G20", "GMINUS", "TEXTN", "TAG101", "SECOND1", "R100", "X0", "D"}) {
        mSave->SetCGFlag(name);
    }
    uint8_t none[sizeof mSave->cgFlag] = {};
    EXPECT_EQ(0, std::memcmp(mSave->cgFlag, none, sizeof none));
}

TEST_F(SaveDataTest, SceneListRecords)
{
    std::string text =
        "SETUP 101, 0, 0, \"SCENE01\"\n"
        "SETUP 101, 0, 0, \"FIVE\", 5\n"  // a fifth parameter
        "SETUP 100, 0, 0, \"TAG100\"\n"
        "SETUP 101, 0, 20, \"G20\"\n"
        "SETUP 101, 0, -1, \"GMINUS\"\n"
        "SETUP 101, 0, 2, 5\n"  // the name must be a text
        "SETUP 101, \"0\", 2, \"TEXT0\"\n"
        "OP1234 101, 0, 0, \"SCENE02\"\n"
        "SETUP 101, 0, 3, " +
        Quoted(std::string(64, 'M')) + "\n";
    // 21 scenes for group 1: the 21st is skipped.
    for (int i = 0; i <= 20; ++i) text += "SETUP 101, 0, 1, \"S" + std::to_string(i) + "\"\n";
    WriteList("SCENELIST", text);

    ASSERT_TRUE(mSave->ReadSceneList(&mSource));
    EXPECT_STREQ(mSave->GetSceneName(0, 0), "SCENE01");
    EXPECT_STREQ(mSave->GetSceneName(0, 1), "SCENE02");
    EXPECT_EQ(mSave->GetSceneCount(0), 2);
    EXPECT_EQ(mSave->GetSceneCount(1), 20);
    EXPECT_STREQ(mSave->GetSceneName(1, 19), "S19");
    EXPECT_EQ(mSave->GetSceneCount(2), 0);
    EXPECT_EQ(std::string(mSave->GetSceneName(3, 0)), std::string(63, 'M'));

    for (const char* name : {"FIVE", "TAG100", "G20", "GMINUS", "TEXT0", "S20"}) mSave->SetSceneFlag(name);
    uint8_t none[sizeof mSave->sceneFlag] = {};
    EXPECT_EQ(0, std::memcmp(mSave->sceneFlag, none, sizeof none));
}

TEST_F(SaveDataTest, AMissingListLeavesItEmpty)
{
    WriteList("CGLIST", "SETUP 100, 0, 1, 0, \"CG\"\n");
    WriteList("SCENELIST", "SETUP 101, 0, 0, \"SC\"\n");
    ASSERT_TRUE(mSave->ReadCGList(&mSource));
    ASSERT_TRUE(mSave->ReadSceneList(&mSource));
    ASSERT_EQ(mSave->GetCGRowCount(0), 1);

    CFileJoin empty;
    archive_fixture::TempDir other;
    ASSERT_TRUE(archive_fixture::MakeDir(other.native() + "/PXS"));
    ASSERT_TRUE(empty.Initialize(other.engine().c_str(), "PXS", ".PXS"));
    EXPECT_FALSE(mSave->ReadCGList(&empty));
    EXPECT_FALSE(mSave->ReadSceneList(&empty));
    EXPECT_EQ(mSave->GetCGRowCount(0), 0);
    EXPECT_STREQ(mSave->GetCGName(0, 0, 0), "");
    EXPECT_EQ(mSave->GetSceneCount(0), 0);
    mSave->SetCGFlag("CG");
    EXPECT_EQ(mSave->cgFlag[0][0][0], 0);
}

TEST_F(SaveDataTest, GalleryFlagsMarkTheFirstMatchOnly)
{
    WriteList("CGLIST",
              "SETUP 100, 0, 2, 0, \"CG01A\", \"CG01B\"\n"
              "SETUP 100, 0, 1, 1, \"OTHER\"\n"
              "SETUP 100, 0, 2, 1, \"X\", \"DUP\"\n"
              "SETUP 100, 0, 1, 0, \"DUP\"\n");
    WriteList("SCENELIST",
              "SETUP 101, 0, 0, \"SCENE01\"\n"
              "SETUP 101, 0, 4, \"TWICE\"\n"
              "SETUP 101, 0, 4, \"TWICE\"\n"
              "SETUP 101, 0, 3, \"\"\n"
              "SETUP 101, 0, 3, \"AFTER\"\n");
    ASSERT_TRUE(mSave->Initialize());

    mSave->SetCGFlag("cg01b.png");
    EXPECT_EQ(mSave->cgFlag[0][0][1], 1);
    EXPECT_EQ(mSave->cgFlag[0][0][0], 0);
    // Group 0 row 1 comes before group 1 row 1.
    mSave->SetCGFlag("Dup");
    EXPECT_EQ(mSave->cgFlag[0][1][0], 1);
    EXPECT_EQ(mSave->cgFlag[1][1][1], 0);
    // Names in no list, and the empty name, mark nothing.
    mSave->SetCGFlag("CG01");
    mSave->SetCGFlag("");
    mSave->SetCGFlag(".png");
    int marked = 0;
    for (const auto& group : mSave->cgFlag)
        for (const auto& row : group)
            for (const uint8_t flag : row) marked += flag;
    EXPECT_EQ(marked, 2);

    mSave->SetSceneFlag("Scene01.txt");
    EXPECT_EQ(mSave->sceneFlag[0][0], 1);
    mSave->SetSceneFlag("TWICE");
    EXPECT_EQ(mSave->sceneFlag[4][0], 1);
    EXPECT_EQ(mSave->sceneFlag[4][1], 0);
    // The scan of a group ends at its first empty name.
    mSave->SetSceneFlag("AFTER");
    EXPECT_EQ(mSave->sceneFlag[3][1], 0);
}

// ---- The save thumbnail ----

// An opaque picture of its own at every pixel.
std::unique_ptr<CDIBImage> Pattern(int32_t w, int32_t h)
{
    auto image = std::make_unique<CDIBImage>();
    if (!image->Create(w, h)) return nullptr;
    uint32_t* p = image->GetPixels();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            p[y * w + x] = 0xFF000000u | (x * 3u & 0xFFu) << 16 | (y * 2u & 0xFFu) << 8 | ((x ^ y) & 0xFFu);
    return image;
}

bool AllOpaque(const CDIBImage& image)
{
    for (int32_t i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
        if (image.GetPixels()[i] >> 24 != 0xFF) return false;
    return true;
}

TEST_F(SaveDataTest, ThumbnailModes)
{
    ASSERT_TRUE(mSave->Initialize());
    const auto same = Pattern(160, 120);
    ASSERT_NE(same, nullptr);
    CDIBImage& sum = *mSave->mpSaveSum;

    // Mode 0 with its default colour: each texel blended onto black with plain white (an untinted
    // copy in the plain arithmetic), then made opaque.
    ASSERT_TRUE(mSave->CreateSaveSum(same.get()));
    for (int32_t i = 0; i < 160 * 120; ++i) {
        uint32_t expected = 0;
        CDIBImage::BlendPixel(&expected, &same->GetPixels()[i], 0xFFFFFFFF);
        ASSERT_EQ(sum.GetPixels()[i], expected | 0xFF000000u) << i;
    }

    // Mode 30: the colour, opaque whatever its alpha byte.
    mSave->saveSumMode = SAVESUM_FILL;
    mSave->SetSaveSumNumber(0x00123456);
    ASSERT_TRUE(mSave->CreateSaveSum(same.get()));
    for (int32_t i = 0; i < 160 * 120; ++i) ASSERT_EQ(sum.GetPixels()[i], 0xFF123456u) << i;

    // Mode 10 with 8 on the 800 x 600 page: 8 x 8 blocks of one colour each, opaque.
    const auto page = Pattern(800, 600);
    mSave->saveSumMode = SAVESUM_MOSAIC;
    mSave->SetSaveSumNumber(8);
    ASSERT_TRUE(mSave->CreateSaveSum(page.get()));
    EXPECT_TRUE(AllOpaque(sum));
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 160; ++x)
            ASSERT_EQ(sum.GetPixels()[y * 160 + x], sum.GetPixels()[(y & ~7) * 160 + (x & ~7)]) << x << "," << y;

    // Any other mode: black, opaque.
    mSave->saveSumMode = 99;
    ASSERT_TRUE(mSave->CreateSaveSum(same.get()));
    for (int32_t i = 0; i < 160 * 120; ++i) ASSERT_EQ(sum.GetPixels()[i], 0xFF000000u) << i;
}

TEST_F(SaveDataTest, ThumbnailOfANamedImage)
{
    CSpriteCache cache;
    ASSERT_TRUE(cache.Initialize(nullptr));
    auto* sprite = new CDIBSprite;
    ASSERT_TRUE(sprite->Create(160, 120));
    const auto pattern = Pattern(160, 120);
    std::memcpy(sprite->GetPixels(), pattern->GetPixels(), static_cast<size_t>(pattern->GetSize()));
    sprite->MakeUniqueName();
    ASSERT_TRUE(cache.AddImage(sprite));

    ASSERT_TRUE(mSave->Initialize());
    mSave->saveSumMode = SAVESUM_IMAGE;
    mSave->SetSaveSumName(sprite->GetName());
    // Without the cache the image cannot be had.
    EXPECT_FALSE(mSave->CreateSaveSum(nullptr));

    mSave->SetImageCache(&cache);
    ASSERT_TRUE(mSave->CreateSaveSum(nullptr));
    EXPECT_EQ(
        0, std::memcmp(mSave->mpSaveSum->GetPixels(), pattern->GetPixels(), static_cast<size_t>(pattern->GetSize())));
    EXPECT_EQ(cache.GetDataID(sprite)->count, 1);

    // A name the cache cannot read: false, and the thumbnail keeps its black fill.
    mSave->SetSaveSumName("NOSUCHPIC");
    EXPECT_FALSE(mSave->CreateSaveSum(nullptr));
    for (int32_t i = 0; i < 160 * 120; ++i) ASSERT_EQ(mSave->mpSaveSum->GetPixels()[i], 0u) << i;

    mSave.reset();
    cache.Release();
}

TEST_F(SaveDataTest, NoThumbnailBeforeInitialize)
{
    const auto same = Pattern(160, 120);
    EXPECT_FALSE(mSave->CreateSaveSum(same.get()));
}

// Each game state reads its own lists: a second game over another source neither sees nor
// disturbs the first one's.
TEST_F(SaveDataTest, EachGameKeepsItsOwnLists)
{
    WriteList("CGLIST", "SETUP 100, 0, 1, 0, \"FIRST\"\n");
    ASSERT_TRUE(mSave->Initialize());
    ASSERT_STREQ(mSave->GetCGName(0, 0, 0), "FIRST");

    archive_fixture::TempDir otherDir;
    ASSERT_TRUE(archive_fixture::MakeDir(otherDir.native() + "/PXS"));
    SnrAssembly assembly;
    std::string error;
    ASSERT_TRUE(AssembleScenario("SETUP 100, 0, 2, 0, \"A\", \"B\"\nSETUP 100, 0, 1, 0, \"C\"\n", assembly, error))
        << error;
    ASSERT_TRUE(archive_fixture::WriteBytes(otherDir.native() + "/PXS/CGLIST.PXS", assembly.image));
    CFileJoin otherSource;
    ASSERT_TRUE(otherSource.Initialize(otherDir.engine().c_str(), "PXS", ".PXS"));
    CSaveData other(&otherSource);
    ASSERT_TRUE(other.Initialize());

    EXPECT_STREQ(other.GetCGName(0, 0, 1), "B");
    EXPECT_EQ(other.GetCGRowCount(0), 2);
    EXPECT_STREQ(mSave->GetCGName(0, 0, 0), "FIRST");
    EXPECT_STREQ(mSave->GetCGName(0, 0, 1), "");
    EXPECT_EQ(mSave->GetCGRowCount(0), 1);
    mSave->SetCGFlag("B");
    EXPECT_EQ(mSave->cgFlag[0][0][1], 0) << "a name of the other game's list marks nothing here";
    other.SetCGFlag("B");
    EXPECT_EQ(other.cgFlag[0][0][1], 1);
}

}  // namespace
