// The gallery lists (CGLIST, SCENELIST) as the game state reads them at start-up; every entry is
// then looked up and flagged by its name.
#include <cstring>

#include "base/FileJoin.h"
#include "scenario/SaveData.h"
#include "support/FuzzSupport.h"
#include "support/ScenarioSeeds.h"

std::vector<std::string> FuzzSeeds() { return fuzz::ScenarioSeedFiles(true); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::Install& install = fuzz::Install::Get();
    // Source and game state are made once and kept between runs; only the two list files are
    // written anew for each input.
    static CFileJoin* source = [&install] {
        auto* join = new CFileJoin();
        if (!join->Initialize(install.Engine().c_str(), "PXS", ".PXS")) __builtin_trap();
        return join;
    }();
    static CSaveData* game = new CSaveData(source);
    const std::string bytes = fuzz::Bytes(data, size);
    // Both lists get the same bytes, so each reader also meets data shaped for the other.
    if (!install.Put("PXS", "CGLIST.PXS", bytes) || !install.Put("PXS", "SCENELIST.PXS", bytes)) __builtin_trap();
    game->ReadCGList(source);
    game->ReadSceneList(source);
    // Groups run from one below the first to one past the last. Even for those two the row and
    // scene counts must stay within their limits.
    for (int g = -1; g <= CSaveData::kGroupCount; ++g) {
        const int32_t rows = game->GetCGRowCount(g);
        if (rows < 0 || rows > CSaveData::kCGRowCount) __builtin_trap();
        // Rows and columns also go one past the end, so with 0 rows, row 0 is still asked for.
        // Each lookup must return a readable string that ends within kNameSize bytes.
        for (int r = 0; r <= rows; ++r) {
            for (int c = 0; c <= CSaveData::kCGColumnCount; ++c) {
                const char* name = game->GetCGName(g, r, c);
                if (strnlen(name, CSaveData::kNameSize) >= CSaveData::kNameSize) __builtin_trap();
                if (*name) game->SetCGFlag(name);
            }
        }
        const int32_t scenes = game->GetSceneCount(g);
        if (scenes < 0 || scenes > CSaveData::kSceneCount) __builtin_trap();
        // Starts at -1 and includes the count itself, which tries both sides of the scene list.
        for (int e = -1; e <= scenes; ++e) {
            const char* name = game->GetSceneName(g, e);
            if (strnlen(name, CSaveData::kNameSize) >= CSaveData::kNameSize) __builtin_trap();
            if (*name) game->SetSceneFlag(name);
        }
    }
    return 0;
}
