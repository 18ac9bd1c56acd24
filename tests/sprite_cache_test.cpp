// The image cache over a PXF data source in a temporary folder: reference counts, the
// most-recently-used order, eviction past 20 MiB, a full table, exact and long names, movie names.
// Large pictures are raw PXF files without payload, which load as zero-filled pictures.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/FileJoin.h"
#include "graphics/DIBSprite.h"
#include "graphics/ImageRef.h"
#include "graphics/SpriteCache.h"
#include "support/ArchiveFixture.h"
#include "tools/PxfEncode.h"

using archive_fixture::TempDir;

namespace {

constexpr int64_t kMiB = 1024 * 1024;

int gMovieCalls = 0;
std::string gMovieName;
int gDeleted = 0;

class FakeMovie : public CDIBSprite {
public:
    const char* GetClassName() const override { return "CDIBMovie"; }
};

std::unique_ptr<CDIBImage> MakeFakeMovie(const char* name)
{
    ++gMovieCalls;
    gMovieName = name;
    auto m = std::make_unique<FakeMovie>();
    m->Create(4, 4);
    return m;
}

std::unique_ptr<CDIBImage> FailMovie(const char*)
{
    ++gMovieCalls;
    return nullptr;
}

class CountedSprite : public CDIBSprite {
public:
    ~CountedSprite() override { ++gDeleted; }
};

class SpriteCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive_fixture::MakeDir(mDir.native() + "/PXF"));
        ASSERT_TRUE(mJoin.Initialize(mDir.engine().c_str(), "PXF", ".PXF"));
        EXPECT_TRUE(mCache.Initialize(&mJoin));
        gMovieCalls = 0;
        gDeleted = 0;
    }

    // A raw picture filled with one pixel value; without a value, no payload at all.
    void Put(const std::string& file, uint16_t w, uint16_t h, std::optional<uint32_t> fill = std::nullopt)
    {
        PxfFile f;
        f.width = w;
        f.height = h;
        if (fill)
            for (int i = 0; i < w * h; ++i)
                for (int k = 0; k < 4; ++k) f.payload += static_cast<char>((*fill >> (k * 8)) & 0xFF);
        ASSERT_TRUE(archive_fixture::WriteBytes(mDir.native() + "/PXF/" + file, PxfAssemble(f)));
    }

    int Count(const CDIBImage* image) const
    {
        const CSpriteCache::Entry* e = mCache.GetDataID(image);
        return e != nullptr ? e->count : -1;
    }
    bool Held(const CDIBImage* image) const { return mCache.GetDataID(image) != nullptr; }
    // The names of the non-empty entries, most recent first.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < CSpriteCache::kEntryCount; ++i)
            if (mCache.GetEntry(i).image != nullptr) names.push_back(mCache.GetEntry(i).GetName());
        return names;
    }

    TempDir mDir;
    CFileJoin mJoin;
    CSpriteCache mCache;
};

TEST_F(SpriteCacheTest, CountsReferencesAndKeepsFreedImages)
{
    Put("A.PXF", 2, 2, 0x12345678);
    CDIBImage* a = mCache.Read("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetPixels()[3], 0x12345678u);
    EXPECT_EQ(mCache.Read("A"), a);
    EXPECT_EQ(Count(a), 2);
    EXPECT_EQ(mCache.GetTotal(), 16);

    CDIBSprite stranger;
    mCache.Free(&stranger);
    mCache.Free(nullptr);
    EXPECT_EQ(Count(a), 2);

    mCache.Free(a);
    mCache.Free(a);
    EXPECT_EQ(Count(a), 0);
    EXPECT_EQ(mCache.Read("A"), a);  // still cached: not read again
    EXPECT_EQ(Count(a), 1);
    EXPECT_STREQ(mCache.GetDataID(a)->GetName(), "A");
}

TEST_F(SpriteCacheTest, ReadMovesTheEntryToTheFront)
{
    for (const char* n : {"A.PXF", "B.PXF", "C.PXF"}) Put(n, 1, 1, 0);
    for (const char* n : {"A", "B", "C"}) ASSERT_NE(mCache.Read(n), nullptr);
    EXPECT_EQ(Order(), (std::vector<std::string>{"C", "B", "A"}));
    mCache.Read("A");
    EXPECT_EQ(Order(), (std::vector<std::string>{"A", "C", "B"}));
}

// Eviction runs in Free only, walks from the least recently read, skips referenced images and stops
// as soon as less than 20 MiB are held.
TEST_F(SpriteCacheTest, EvictsTheLeastRecentlyReadPast20MiB)
{
    for (int i = 1; i <= 6; ++i) Put("L" + std::to_string(i) + ".PXF", 1024, 1536);  // 6 MiB each
    const auto readFree = [&](const char* name) {
        CDIBImage* p = mCache.Read(name);
        ASSERT_NE(p, nullptr);
        mCache.Free(p);
    };
    readFree("L1");
    readFree("L2");
    readFree("L3");
    readFree("L1");  // now the most recent
    EXPECT_EQ(Order(), (std::vector<std::string>{"L1", "L3", "L2"}));
    EXPECT_EQ(mCache.GetTotal(), 18 * kMiB);

    CDIBImage* l4 = mCache.Read("L4");
    EXPECT_EQ(mCache.GetTotal(), 24 * kMiB);  // Read never evicts
    mCache.Free(l4);
    EXPECT_EQ(Order(), (std::vector<std::string>{"L4", "L1", "L3"}));
    EXPECT_EQ(mCache.GetTotal(), 18 * kMiB);

    // A referenced image at the back is passed over.
    CDIBImage* l3 = mCache.Read("L3");
    CDIBImage* l3again = mCache.Read("L3");
    ASSERT_EQ(l3, l3again);
    mCache.Free(l3);  // L3 is referenced once more, 18 MiB: nothing to do
    mCache.Read("L4");
    mCache.Read("L1");  // order L1 L4 L3 (L1 and L4 referenced)
    CDIBImage* l5 = mCache.Read("L5");
    EXPECT_EQ(Order(), (std::vector<std::string>{"L5", "L1", "L4", "L3"}));
    mCache.Free(l5);  // 24 MiB: L3 is referenced, L4 and L1 too; L5 goes
    EXPECT_EQ(Order(), (std::vector<std::string>{"L1", "L4", "L3"}));
    mCache.Free(l3);  // 18 MiB: no eviction
    EXPECT_EQ(Order(), (std::vector<std::string>{"L1", "L4", "L3"}));

    // Two evictions are needed to get below the budget.
    CDIBImage* l6 = mCache.Read("L6");
    ASSERT_NE(mCache.Read("L2"), nullptr);  // 30 MiB held: L2 L6 L1 L4 L3
    mCache.Free(l6);                        // L3 (no references) and then L6 fall; L4 and L1 are referenced
    EXPECT_EQ(Order(), (std::vector<std::string>{"L2", "L1", "L4"}));
    EXPECT_EQ(mCache.GetTotal(), 18 * kMiB);
}

// Exactly 20 MiB is still within the budget; one byte more is not.
TEST_F(SpriteCacheTest, TheBudgetIsExclusive)
{
    for (int i = 0; i < 5; ++i) Put("M" + std::to_string(i) + ".PXF", 1024, 1024);  // 4 MiB each
    Put("T.PXF", 1, 1, 0);
    for (int i = 0; i < 5; ++i) mCache.Free(mCache.Read(("M" + std::to_string(i)).c_str()));
    EXPECT_EQ(mCache.GetTotal(), CSpriteCache::kBudget);
    EXPECT_EQ(Order().size(), 5u);
    mCache.Free(mCache.Read("T"));
    EXPECT_EQ(Order(), (std::vector<std::string>{"T", "M4", "M3", "M2", "M1"}));
    EXPECT_EQ(mCache.GetTotal(), 16 * kMiB + 4);
}

TEST_F(SpriteCacheTest, AFullTableAnswersNoneAndChangesNothing)
{
    for (int i = 0; i < 257; ++i) Put("N" + std::to_string(i) + ".PXF", 1, 1, static_cast<uint32_t>(i));
    std::vector<CDIBImage*> held;
    for (int i = 0; i < 256; ++i) {
        held.push_back(mCache.Read(("N" + std::to_string(i)).c_str()));
        ASSERT_NE(held.back(), nullptr) << i;
    }
    const std::vector<std::string> before = Order();
    EXPECT_EQ(mCache.Read("N256"), nullptr);
    EXPECT_EQ(Order(), before);
    EXPECT_EQ(mCache.GetTotal(), 256 * 4);

    auto* extra = new CDIBSprite;
    ASSERT_TRUE(extra->Create(1, 1));
    extra->MakeUniqueName();
    EXPECT_FALSE(mCache.AddImage(extra));
    delete extra;

    // Names already held still hit.
    EXPECT_EQ(mCache.Read("N0"), held[0]);
    EXPECT_EQ(Count(held[0]), 2);
}

// Keys are the exact bytes of the whole name.
TEST_F(SpriteCacheTest, NamesAreKeyedByTheirExactBytes)
{
    Put("BG01.PXF", 1, 1, 7);
    CDIBImage* lower = mCache.Read("bg01");
    CDIBImage* upper = mCache.Read("BG01");
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(lower, upper);
    EXPECT_EQ(Order(), (std::vector<std::string>{"BG01", "bg01"}));

    // Names that share their first 32 bytes, and names of 31 and 32 bytes.
    const std::string stem(32, 'k');
    const std::string names[] = {stem + "_ONE", stem + "_TWO", std::string(31, 'k'), stem};
    for (size_t i = 0; i < 4; ++i) Put(names[i] + ".PXF", 1, 1, static_cast<uint32_t>(0xA0 + i));
    std::vector<CDIBImage*> images;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        images.push_back(mCache.Read(names[i].c_str()));
        ASSERT_NE(images.back(), nullptr);
        EXPECT_EQ(images.back()->GetPixels()[0], 0xA0 + i);
        EXPECT_EQ(std::string(mCache.GetDataID(images.back())->GetName()), names[i]);
    }
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(mCache.Read(names[i].c_str()), images[i]) << names[i];
}

TEST_F(SpriteCacheTest, MovieNamesGoToTheMovieFactory)
{
    Put("op.mpeg", 1, 1, 0);
    Put("OP.MPG", 1, 1, 0);

    // No movie images yet: movie names fail and leave no entry.
    EXPECT_EQ(mCache.Read("OP.MPG"), nullptr);
    EXPECT_TRUE(Order().empty());

    mCache.SetMovieImageFactory(MakeFakeMovie);
    struct Name {
        const char* name;
        bool movie;
    };
    const Name kNames[] = {
        {"OP.MPG", true},        {"op.mpg", true},       {"clip.MpG2", true},
        {"op.mpeg", false},      {"\x83\x5C.mpg", true},  // ソ.mpg: 0x5C is a trail byte
        {"a.mpg\x83\x5C", true},                          // the extension is ".mpgソ"
        {"mpg", false},          {".mp", false},
    };
    for (const Name& n : kNames) {
        SCOPED_TRACE(n.name);
        gMovieCalls = 0;
        CDIBImage* image = mCache.Read(n.name);
        if (n.movie) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(gMovieCalls, 1);
            EXPECT_EQ(gMovieName, n.name);
            EXPECT_STREQ(static_cast<CDIBSprite*>(image)->GetClassName(), "CDIBMovie");
        } else {
            EXPECT_EQ(gMovieCalls, 0);
            if (image != nullptr) {
                EXPECT_STREQ(static_cast<CDIBSprite*>(image)->GetClassName(), "CDIBSprite");
            }
        }
    }
    EXPECT_NE(mCache.Read("op.mpeg"), nullptr);

    mCache.SetMovieImageFactory(FailMovie);
    const size_t held = Order().size();
    EXPECT_EQ(mCache.Read("OTHER.MPG"), nullptr);
    EXPECT_EQ(Order().size(), held);
}

TEST_F(SpriteCacheTest, AddImageRegistersImagesMadeInMemory)
{
    auto* caption = new CDIBSprite;
    ASSERT_TRUE(caption->Create(10, 10));
    caption->MakeUniqueName();
    ASSERT_TRUE(mCache.AddImage(caption));
    EXPECT_EQ(Count(caption), 1);
    EXPECT_EQ(mCache.GetTotal(), 400);
    EXPECT_EQ(mCache.Read(caption->GetName()), caption);
    EXPECT_EQ(Count(caption), 2);

    // A second image under a cached name stays the caller's.
    std::string name = caption->GetName();
    Put(name + ".PXF", 1, 1, 0);
    CDIBSprite* read = new CDIBSprite;
    ASSERT_TRUE(read->Read(&mJoin, name.c_str()));
    EXPECT_FALSE(mCache.AddImage(read));
    delete read;
    EXPECT_FALSE(mCache.AddImage(nullptr));
    EXPECT_EQ(mCache.GetTotal(), 400);
}

TEST_F(SpriteCacheTest, ReleaseDeletesEveryImageWhateverItsCount)
{
    Put("A.PXF", 1, 1, 0);
    for (int i = 0; i < 3; ++i) {
        auto* s = new CountedSprite;
        ASSERT_TRUE(s->Create(1, 1));
        s->MakeUniqueName();
        ASSERT_TRUE(mCache.AddImage(s));
    }
    mCache.Read("A");
    mCache.Release();
    EXPECT_EQ(gDeleted, 3);
    EXPECT_EQ(mCache.GetTotal(), 0);
    EXPECT_TRUE(Order().empty());
    EXPECT_NE(mCache.Read("A"), nullptr);  // usable again
}

TEST_F(SpriteCacheTest, AFailedReadLeavesNoEntry)
{
    Put("KIND3.PXF", 1, 1, 0);
    std::string bytes = archive_fixture::ReadBytes(mDir.native() + "/PXF/KIND3.PXF");
    bytes[6] = 3;
    ASSERT_TRUE(archive_fixture::WriteBytes(mDir.native() + "/PXF/KIND3.PXF", bytes));
    EXPECT_EQ(mCache.Read("MISSING"), nullptr);
    EXPECT_EQ(mCache.Read("KIND3"), nullptr);
    EXPECT_EQ(mCache.Read(nullptr), nullptr);
    EXPECT_TRUE(Order().empty());
    EXPECT_EQ(mCache.GetTotal(), 0);
}

TEST(SpriteCacheKeys, CmpDWORD8ComparesLittleEndianWords)
{
    uint8_t a[32] = {};
    uint8_t b[32] = {};
    EXPECT_EQ(CSpriteCache::CmpDWORD8(a, b), 0);
    a[0] = 1;  // word 0 of a: 1
    b[1] = 1;  // word 0 of b: 256
    EXPECT_EQ(CSpriteCache::CmpDWORD8(a, b), -1);
    EXPECT_EQ(CSpriteCache::CmpDWORD8(b, a), 1);
    b[1] = 0;
    b[0] = 1;
    b[31] = 0x80;
    EXPECT_EQ(CSpriteCache::CmpDWORD8(a, b), -1);
}

// ---- references as handles ----

// A handle holds one reference: moving hands it on; assigning over it, resetting it or leaving its
// scope gives it back, once.
TEST_F(SpriteCacheTest, ImageRefHoldsOneReference)
{
    Put("A.PXF", 2, 2, 1);
    Put("B.PXF", 2, 2, 2);
    CDIBImage* a = nullptr;
    {
        CImageRef first = CImageRef::Read(&mCache, "A");
        ASSERT_TRUE(first);
        a = first.Get();
        EXPECT_EQ(Count(a), 1);
        CImageRef second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.Get(), a);
        EXPECT_EQ(Count(a), 1) << "moving hands the reference on";

        CImageRef b = CImageRef::Read(&mCache, "B");
        CDIBImage* bImage = b.Get();
        second = std::move(b);
        EXPECT_EQ(Count(a), 0) << "assigning over gives the old reference back";
        EXPECT_EQ(Count(bImage), 1);
        second.Reset();
        second.Reset();
        EXPECT_EQ(Count(bImage), 0) << "given back once";

        CImageRef again = CImageRef::Read(&mCache, "A");
        EXPECT_EQ(Count(a), 1);
    }
    EXPECT_EQ(Count(a), 0) << "leaving the scope gives it back";
    EXPECT_TRUE(Held(a)) << "an image without references stays until eviction";
}

// A sprite handle takes only sprites: another image under the name is given back at once.
TEST_F(SpriteCacheTest, SpriteRefRefusesImagesWithoutCells)
{
    mCache.SetMovieImageFactory([](const char*) {
        auto plain = std::make_unique<CDIBImage>();
        plain->Create(2, 2);
        return plain;
    });
    CSpriteRef sprite = CSpriteRef::Read(&mCache, "OP.MPG");
    EXPECT_FALSE(sprite);
    CImageRef image = CImageRef::Read(&mCache, "OP.MPG");
    ASSERT_TRUE(image);
    EXPECT_EQ(Count(image.Get()), 1) << "the refused read gave its reference back";

    EXPECT_FALSE(CImageRef::Read(&mCache, "MISSING"));
    EXPECT_FALSE(CImageRef::Read(&mCache, nullptr));
    EXPECT_FALSE(CImageRef::Read(nullptr, "OP.MPG"));
}

// A handle to an image made in memory takes it out of the cache with its last reference.
TEST_F(SpriteCacheTest, MadeImageRefDeletesTheImageWithItsLastReference)
{
    auto* made = new CountedSprite;
    ASSERT_TRUE(made->Create(2, 2));
    made->MakeUniqueName();
    ASSERT_TRUE(mCache.AddImage(made));
    CSpriteRef ref(&mCache, made, true);
    EXPECT_EQ(Count(made), 1);
    ref.Reset();
    EXPECT_EQ(gDeleted, 1);
    EXPECT_TRUE(Order().empty());
}

// The movie-image factory belongs to its cache: another game's cache has none.
TEST_F(SpriteCacheTest, EachCacheHasItsOwnMovieFactory)
{
    mCache.SetMovieImageFactory(MakeFakeMovie);
    CSpriteCache other;
    ASSERT_TRUE(other.Initialize(&mJoin));
    EXPECT_EQ(other.Read("OP.MPG"), nullptr);
    EXPECT_EQ(gMovieCalls, 0);
    EXPECT_NE(mCache.Read("OP.MPG"), nullptr);
    EXPECT_EQ(gMovieCalls, 1);
}

}  // namespace
