#pragma once
// What the transition and surface tests share: the pixel switches set for a test and restored
// after it, the walk over every instruction set and arithmetic variant, pictures filled from a
// function, and an image cache of pictures made in memory.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/CPUFeature.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/SpriteCache.h"

namespace transition_fixture {

// Restores the process-wide pixel switches whatever a test did with them.
class PixelPathGuard {
public:
    PixelPathGuard() = default;
    PixelPathGuard(const PixelPathGuard&) = delete;
    PixelPathGuard& operator=(const PixelPathGuard&) = delete;
    ~PixelPathGuard();
};

inline constexpr SimdLevel kSimdLevels[] = {SimdLevel::kScalar, SimdLevel::kSSE2, SimdLevel::kAVX2};

// "scalar, MMX", "avx2, plain", ...
std::string PathName(SimdLevel level, bool plain);

// Runs body (plain, path name) once per instruction set and arithmetic variant, with the switches
// set; they are restored afterwards.
void ForEachPath(const std::function<void(bool plain, const std::string& path)>& body);

using PixelFn = std::function<uint32_t(int32_t x, int32_t y)>;

void FillImage(CDIBImage& img, const PixelFn& pixel);
std::vector<uint32_t> Pixels(const CDIBImage& img);

// An image cache holding pictures made in memory; the test keeps one reference to each, so a
// count of 1 means that what took an image has given it back.
class CacheFixture {
public:
    // A w x h sprite of the pixels, with the cells given (4 words each; none: no cell table).
    CDIBSprite* Add(int32_t w, int32_t h, const PixelFn& pixel, const std::vector<SprtInfo>& cells = {});
    // The cache's count of references to image; -1 when it holds no such image.
    int32_t Count(const CDIBImage* image) const;

    CSpriteCache cache;
};

}  // namespace transition_fixture
