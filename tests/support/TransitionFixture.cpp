/*
 * Runs a test body under each combination of the process-wide pixel switches, and builds and reads
 * back the in-memory pictures such a body works on.
 */
#include "support/TransitionFixture.h"

#include <gtest/gtest.h>

namespace transition_fixture {

PixelPathGuard::~PixelPathGuard()
{
    // The values set are fixed, plain off and the limit at AVX2, whatever was in force when the
    // guard was made.
    SetForcePlainPixelPath(false);
    SetPixelSimdLimit(SimdLevel::kAVX2);
}

std::string PathName(SimdLevel level, bool plain)
{
    // Indexed by the enum's value, so the names must keep the order of SimdLevel.
    const char* names[] = {"scalar", "sse2", "avx2"};
    return std::string(names[static_cast<int>(level)]) + (plain ? ", plain" : ", MMX");
}

void ForEachPath(const std::function<void(bool plain, const std::string& path)>& body)
{
    // Made before the first switch is set, so its destructor also runs when body throws. Three
    // levels by two variants make six runs.
    PixelPathGuard guard;
    for (SimdLevel level : kSimdLevels) {
        SetPixelSimdLimit(level);
        for (bool plain : {false, true}) {
            SetForcePlainPixelPath(plain);
            body(plain, PathName(level, plain));
        }
    }
}

void FillImage(CDIBImage& img, const PixelFn& pixel)
{
    for (int32_t y = 0; y < img.GetHeight(); ++y) {
        for (int32_t x = 0; x < img.GetWidth(); ++x) {
            // Rows lie one after another without padding: in a picture 10 wide, (3, 2) is element
            // 23.
            img.GetPixels()[y * img.GetWidth() + x] = pixel(x, y);
        }
    }
}

std::vector<uint32_t> Pixels(const CDIBImage& img)
{
    return std::vector<uint32_t>(img.GetPixels(), img.GetPixels() + img.GetWidth() * img.GetHeight());
}

CDIBSprite* CacheFixture::Add(int32_t w, int32_t h, const PixelFn& pixel, const std::vector<SprtInfo>& cells)
{
    auto* sprite = new CDIBSprite;
    EXPECT_TRUE(sprite->Create(w, h));
    FillImage(*sprite, pixel);
    // Without cells InitSprtInfo is not called.
    if (!cells.empty()) {
        EXPECT_TRUE(sprite->InitSprtInfo(static_cast<int32_t>(cells.size()), 4));
        for (size_t i = 0; i < cells.size(); ++i) {
            *sprite->GetSprtInfo(static_cast<int32_t>(i)) = cells[i];
        }
    }
    sprite->MakeUniqueName();
    EXPECT_TRUE(cache.AddImage(sprite));
    return sprite;
}

int32_t CacheFixture::Count(const CDIBImage* image) const
{
    const CSpriteCache::Entry* e = cache.GetDataID(image);
    // -1 keeps an image the cache does not hold apart from one whose count is 0.
    return e != nullptr ? e->count : -1;
}

}  // namespace transition_fixture
