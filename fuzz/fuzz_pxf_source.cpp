// PXF pictures from a data source, as the game reads them: a member of the PXF folder read by the
// sprite itself and through the image cache.
#include "base/FileJoin.h"
#include "graphics/DIBSprite.h"
#include "graphics/SpriteCache.h"
#include "support/FuzzSupport.h"
#include "support/PxfSeeds.h"

std::vector<std::string> FuzzSeeds() { return fuzz::PxfSeedFiles(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Install& install = fuzz::Install::Get();
    static CFileJoin* source = [&install] {
        auto* join = new CFileJoin();
        if (!join->Initialize(install.Engine().c_str(), "PXF", ".PXF")) __builtin_trap();
        return join;
    }();
    if (!install.Put("PXF", "FUZZ.PXF", fuzz::Bytes(data, size))) __builtin_trap();

    CDIBSprite sprite;
    const bool read = sprite.Read(source, "FUZZ");

    // The cache reads the member anew: a fresh cache per input, as its entries are kept by name.
    CSpriteCache cache;
    if (!cache.Initialize(source)) __builtin_trap();
    CDIBImage* cached = cache.Read("fuzz");
    if ((cached != nullptr) != read) __builtin_trap();  // both read the same bytes the same way
    if (cached != nullptr) cache.Free(cached);
    cache.Release();
    return 0;
}
