// The gallery lists (CGLIST, SCENELIST) as the extras screen shows them: the lists read from the
// input, gallery flags set from its bytes, then the extras screen made over the fuzz pictures with
// every thumbnail closed unless seen, so that the item and page counts and the enable states come
// from the lists; moved and drawn for a few frames.
#include <cstring>
#include <memory>

#include "base/FileJoin.h"
#include "graphics/ScreenSurface.h"
#include "scenario/SaveData.h"
#include "screens/DIBOmakeScreen.h"
#include "screens/OmakeScreenSetup.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "support/Pictures.h"
#include "support/ScenarioSeeds.h"

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds = fuzz::ScenarioSeedFiles(false);
    std::string many;
    for (int i = 0; i < 40; ++i) many += "SETUP 100, 0, 2, 0, \"A" + std::to_string(i) + "\", \"B\"\n";
    const std::string lists = "SETUP 100, 0, 4, 0, \"V1\", \"V2\", \"V3\", \"V4\"\nSETUP 101, 0, 0, \"SCENE01\"\n";
    const std::string full = many + "SETUP 101, 0, 19, \"S\"\nSETUP 100, 0, 1, 20, \"X\"\n";
    for (std::string& file : fuzz::CompiledSeeds({lists.c_str(), full.c_str()})) seeds.push_back(std::move(file));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services& services = fuzz::Services::Get();
    fuzz::PutPictures();
    const std::string bytes = fuzz::Bytes(data, size);
    fuzz::Install& install = fuzz::Install::Get();
    if (!install.Put("PXS", "CGLIST.PXS", bytes) || !install.Put("PXS", "SCENELIST.PXS", bytes)) __builtin_trap();
    CSaveData& game = services.game;
    CFileJoin* pxs = services.sources.GetFileJoin(DS_PXS);
    game.ReadCGList(pxs);
    game.ReadSceneList(pxs);
    // Seen flags from the input's bytes, so that some thumbnails open and others stay closed.
    std::memset(game.cgFlag, 0, sizeof game.cgFlag);
    std::memset(game.sceneFlag, 0, sizeof game.sceneFlag);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] & 1) game.cgFlag[0][i % CSaveData::kCGRowCount][(i / 7) % CSaveData::kCGColumnCount] = 1;
        if (data[i] & 2) game.sceneFlag[0][i % CSaveData::kSceneCount] = 1;
    }

    auto setup = std::make_unique<OmakeScreenSetup>();
    setup->allOpen = 0;
    std::strcpy(setup->musicSprite, "PARTS");
    for (OmakeScreenSetup::Mode& m : setup->mode) {
        std::strcpy(m.background, "PARTS");
        std::strcpy(m.parts, "PARTS");
        std::strcpy(m.hitMap, "HITS.DAT");
        for (auto& sheets : m.sheet)
            for (char* sheet : sheets) std::strcpy(sheet, "PARTS");
        // Cells the fuzz parts sheet has.
        for (OmakeScreenSetup::Control& c : m.control)
            for (int32_t& cell : c.cells) cell %= fuzz::kPartsCells;
    }
    services.setups.omake = *setup;
    auto screen = std::make_unique<CDIBOmakeScreen>(services.services, nullptr);
    if (screen->Initialize("")) {
        const int32_t items = screen->GetItems(), pages = screen->GetPages();
        if (items < 0 || items > CSaveData::kCGRowCount || pages < 0 || pages > items) __builtin_trap();
        services.RunFrames(*screen, 4);
    }
    screen->Release();
    services.setups.omake = OmakeScreenSetup();
    return 0;
}
