// PXF pictures from memory (the installer's resources, the data tool): read, then every cell drawn
// unscaled and stretched, so that a cell reaching outside its picture is drawn as well.
#include "graphics/DIBSprite.h"
#include "support/FuzzSupport.h"
#include "support/PxfSeeds.h"

std::vector<std::string> FuzzSeeds() { return fuzz::PxfSeedFiles(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDIBSprite sprite;
    const char* failure = nullptr;
    if (!sprite.ReadMemory(data, size, &failure)) {
        if (failure == nullptr) __builtin_trap();  // a refusal always has its text
        return 0;
    }
    static CDIBImage* target = [] {
        auto* image = new CDIBImage();
        image->Create(48, 40);
        return image;
    }();
    const int32_t cells = std::min<int32_t>(sprite.GetSprtCount(), 64);
    for (int32_t i = 0; i < cells; ++i) {
        DIBVERTEX quad;
        sprite.SetVertex(&quad, i, -3, 5, 0xFFFFFFFFu);
        sprite.BltBlend(target, &quad);
        sprite.BltFast(target, &quad);
        sprite.SetStretchVertex(&quad, i, 2, -4, 45, 41, 0x80FFFFFFu);
        sprite.StretchBltBlend(target, &quad, true);
        sprite.StretchBltFast(target, &quad, false);
    }
    return 0;
}
