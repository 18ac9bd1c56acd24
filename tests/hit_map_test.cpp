// Hit maps read by CInput from a DATA folder: bitmaps written here byte by byte, bottom-up and
// top-down, with wrong headers and short files, the one-map-in-memory rule and long names.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/FileJoin.h"
#include "base/Input.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "support/ArchiveFixture.h"

namespace {

using archive_fixture::TempDir;

// The pixels start after a 14-byte file header, the 40-byte information header and 256 palette
// entries of 4 bytes: 14 + 40 + 1024 = 1078.
constexpr size_t kPixelOffset = 1078;
constexpr size_t kFullSize = kPixelOffset + 800 * 600;

// The region number the test pictures put at (x, y) of the picture (top row 0), with a seed so
// that two maps differ.
uint8_t Pattern(int x, int y, int seed) { return static_cast<uint8_t>(x * 3 + y * 7 + seed * 101); }

// Writes the low `bytes` bytes of v, lowest first. The string must already reach at + bytes, since
// operator[] neither grows it nor checks the index.
void PutLE(std::string& b, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A bitmap file: file header, 40-byte information header, a grey 256-entry palette, then 800x600
// bytes of the pattern, the bottom row first for a positive height. The header may lie about the
// picture (width, height, bits); the pixel bytes are always those of an 800x600 8-bit picture.
std::string Bitmap(int32_t width, int32_t height, uint16_t bits, int seed)
{
    std::string b(kFullSize, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLE(b, 2, static_cast<uint32_t>(kFullSize), 4);
    PutLE(b, 10, static_cast<uint32_t>(kPixelOffset), 4);
    PutLE(b, 14, 40, 4);
    PutLE(b, 18, static_cast<uint32_t>(width), 4);
    // A negative height keeps its two's complement bits through the cast: -600 becomes 0xFFFFFDA8
    // and is stored as A8 FD FF FF.
    PutLE(b, 22, static_cast<uint32_t>(height), 4);
    PutLE(b, 26, 1, 2);
    PutLE(b, 28, bits, 2);
    PutLE(b, 34, 800 * 600, 4);
    PutLE(b, 46, 256, 4);
    // Each entry takes four bytes; the fourth stays zero from the fill above.
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) b[54 + i * 4 + c] = static_cast<char>(i);
    }
    for (int row = 0; row < 600; ++row) {
        // Only the sign of the height matters here. File row 0 holds y = 599 for a positive height
        // and y = 0 otherwise, so a header with 599 or -601 still comes with 600 full rows.
        const int y = height > 0 ? 599 - row : row;
        for (int x = 0; x < 800; ++x) b[kPixelOffset + row * 800 + x] = static_cast<char>(Pattern(x, y, seed));
    }
    return b;
}

class HitMapTest : public ::testing::Test {
protected:
    // The services must be installed first, because the input is given their window; the folder
    // must exist before mData opens it, and mData must be ready before mInput takes its address.
    void SetUp() override
    {
        platform::Install(platform::MakeHeadlessServices(true));
        ASSERT_TRUE(archive_fixture::MakeDir(mDir.native() + "/DATA"));
        ASSERT_TRUE(mData.Initialize(mDir.engine().c_str(), "DATA", ".DAT")) << mData.GetLastError();
        ASSERT_TRUE(mInput.Initialize(platform::Get().window.get(), &mData));
    }
    void TearDown() override
    {
        // The input holds on to services and maps, so it is released while the platform it was
        // initialised with is still installed.
        mInput.Release();
        platform::Uninstall();
    }

    // Takes the name without its extension, as lookups do. A second Put of the same name replaces
    // the file on disk but does not touch a map already in memory.
    void Put(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(archive_fixture::WriteBytes(mDir.native() + "/DATA/" + name + ".DAT", bytes));
    }

    TempDir mDir;
    CFileJoin mData;
    CInput mInput;
};

TEST_F(HitMapTest, RegionsOfWellFormedAndMalformedMaps)
{
    // The seed counts only where reads is true; otherwise every point is expected to give -1.
    struct Case {
        const char* title;
        std::string bytes;
        bool reads;
        int seed = 0;
    };
    std::string exact = Bitmap(800, 600, 8, 1);
    std::string longer = Bitmap(800, -600, 8, 2) + std::string(100, '\x55');
    std::string oneShort = Bitmap(800, 600, 8, 3);
    oneShort.pop_back();
    // The extra 960000 bytes make up the three bytes per pixel that 24 bits need, so a short file
    // cannot be the reason for the refusal.
    std::string wide24 = Bitmap(800, 600, 24, 0) + std::string(800 * 600 * 2, '\0');
    const Case cases[] = {
        {"bottom row first", Bitmap(800, 600, 8, 0), true, 0},
        {"top row first", Bitmap(800, -600, 8, 5), true, 5},
        {"exactly the picture", exact, true, 1},
        {"bytes after the picture", longer, true, 2},
        {"one byte short", oneShort, false},
        {"width 799", Bitmap(799, 600, 8, 0), false},
        {"width 801", Bitmap(801, 600, 8, 0), false},
        {"width -800", Bitmap(-800, 600, 8, 0), false},
        {"height 599", Bitmap(800, 599, 8, 0), false},
        {"height -601", Bitmap(800, -601, 8, 0), false},
        {"24 bits per pixel", wide24, false},
        {"4 bits per pixel", Bitmap(800, 600, 4, 0), false},
        {"headers only", Bitmap(800, 600, 8, 0).substr(0, kPixelOffset), false},
        {"part of the file header", std::string("BM\x36\x56\x07\x00", 6), false},
        {"empty", std::string(), false},
    };
    // The corners expose a wrong row order: with seed 0, (0, 0) gives 0 but (0, 599) gives 4193
    // mod 256 = 97.
    const int points[][2] = {{0, 0}, {799, 0}, {0, 599}, {799, 599}, {123, 456}, {400, 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A new name for each case keeps a map loaded by an earlier case from answering for this
        // one.
        const std::string name = "HIT" + std::to_string(n++);
        Put(name, c.bytes);
        EXPECT_EQ(mInput.ReadHitMap(name.c_str()), c.reads);
        for (const auto& p : points) {
            const int expect = c.reads ? Pattern(p[0], p[1], c.seed) : -1;
            EXPECT_EQ(mInput.GetHitMapNo(name.c_str(), p[0], p[1]), expect) << p[0] << "," << p[1];
        }
    }
}

TEST_F(HitMapTest, MissingMapsNamesAndPointsOffThePicture)
{
    Put("HIT", Bitmap(800, 600, 8, 0));
    EXPECT_EQ(mInput.GetHitMapNo("NONE", 10, 10), -1);
    EXPECT_EQ(mInput.GetHitMapNo("", 10, 10), -1);
    EXPECT_EQ(mInput.GetHitMapNo(nullptr, 10, 10), -1);
    EXPECT_FALSE(mInput.ReadHitMap(""));
    // The path leads back to the HIT file just written, so following it would find a real map; -1
    // shows that the name itself was refused.
    EXPECT_EQ(mInput.GetHitMapNo("..\\DATA\\HIT", 10, 10), -1) << "names stay inside the source";

    ASSERT_TRUE(mInput.ReadHitMap("HIT"));
    const int off[][2] = {{-1, 0}, {0, -1}, {800, 0}, {0, 600}, {-100000, 5}};
    // OTHER is not the loaded map, so a lookup that freed the rest before checking the point would
    // lose HIT here.
    for (const auto& p : off) EXPECT_EQ(mInput.GetHitMapNo("OTHER", p[0], p[1]), -1);
    // Neither a point off the picture nor a map that cannot be read frees the loaded ones.
    EXPECT_TRUE(mInput.IsHitMapLoaded("HIT"));
    EXPECT_EQ(mInput.GetHitMapNo("NONE", 5, 5), -1);
    EXPECT_TRUE(mInput.IsHitMapLoaded("HIT"));
    EXPECT_EQ(mInput.GetHitMapNo("HIT", 5, 5), Pattern(5, 5, 0));

    // Without a DATA source nothing loads.
    CInput bare;
    ASSERT_TRUE(bare.Initialize(platform::Get().window.get(), nullptr));
    EXPECT_EQ(bare.GetHitMapNo("HIT", 5, 5), -1);
}

// ReadHitMap adds a map beside those already loaded, while a successful GetHitMapNo frees all but
// the one it was asked for. Code that preloads several maps therefore keeps them only until the
// first lookup.
TEST_F(HitMapTest, OnlyTheMapAskedForStaysLoaded)
{
    Put("A", Bitmap(800, 600, 8, 1));
    Put("B", Bitmap(800, 600, 8, 2));
    ASSERT_TRUE(mInput.ReadHitMap("A"));
    ASSERT_TRUE(mInput.ReadHitMap("B"));
    EXPECT_TRUE(mInput.IsHitMapLoaded("A"));
    EXPECT_TRUE(mInput.IsHitMapLoaded("B"));

    EXPECT_EQ(mInput.GetHitMapNo("A", 10, 20), Pattern(10, 20, 1));
    EXPECT_FALSE(mInput.IsHitMapLoaded("B"));
    EXPECT_EQ(mInput.GetHitMapNo("B", 10, 20), Pattern(10, 20, 2));
    EXPECT_FALSE(mInput.IsHitMapLoaded("A"));

    // A loaded map is used as loaded; a freed one is read again.
    Put("A", Bitmap(800, 600, 8, 7));
    Put("B", Bitmap(800, 600, 8, 8));
    // B was the last map looked up, so the old picture answers: 30 + 140 + 202 = 372, stored as
    // 116. The new file would give 210. A was freed, so its new picture is read.
    EXPECT_EQ(mInput.GetHitMapNo("B", 10, 20), Pattern(10, 20, 2));
    EXPECT_EQ(mInput.GetHitMapNo("A", 10, 20), Pattern(10, 20, 7));

    mInput.Release();
    EXPECT_FALSE(mInput.IsHitMapLoaded("A"));
}

TEST_F(HitMapTest, LongNamesSharingTheirFirst31BytesAreDifferentMaps)
{
    // A name cut to 31 bytes would make both maps one. At (700, 500) they differ, 15 for the first
    // and 116 for the second, so a mix-up shows.
    const std::string stem(31, 'L');
    const std::string a = stem + "_FIRST";
    const std::string b = stem + "_SECOND";
    Put(a, Bitmap(800, 600, 8, 3));
    Put(b, Bitmap(800, -600, 8, 4));
    ASSERT_TRUE(mInput.ReadHitMap(a.c_str()));
    ASSERT_TRUE(mInput.ReadHitMap(b.c_str()));
    EXPECT_EQ(mInput.GetHitMapNo(a.c_str(), 700, 500), Pattern(700, 500, 3));
    EXPECT_EQ(mInput.GetHitMapNo(b.c_str(), 700, 500), Pattern(700, 500, 4));
    // The lookup of the second map freed the first, so this one has to find the right file again
    // by its full name.
    EXPECT_EQ(mInput.GetHitMapNo(a.c_str(), 1, 2), Pattern(1, 2, 3));
}

TEST_F(HitMapTest, LookupAtTheMousePosition)
{
    Put("HIT", Bitmap(800, 600, 8, 6));
    auto& device = static_cast<platform::ScriptedInput&>(*platform::Get().input);
    auto& clock = static_cast<platform::DrivenClock&>(*platform::Get().clock);
    device.SetPointer(321, 234);
    clock.Advance(1000);
    // The lookup without coordinates uses the position taken by the last Poll, so moving the
    // device's pointer has no effect until then. Here it gives 963 + 1638 + 606 = 3207, stored as
    // 135.
    mInput.Poll();
    EXPECT_EQ(mInput.GetHitMapNo("HIT"), Pattern(321, 234, 6));
    device.SetPointer(-5, 234);
    clock.Advance(30);
    mInput.Poll();
    // The map is still loaded; -1 comes from x = -5 lying off the picture.
    EXPECT_EQ(mInput.GetHitMapNo("HIT"), -1);
}

}  // namespace
