// The extras screen's setup file read as start-up reads it (its music list, thumbnail sheets, per
// page and character counts, variables and jump rows), checked against the bounds the screen
// relies on, then the screen made from that setup over the fuzz pictures, moved and drawn for a few
// frames.
#include <cstring>
#include <memory>

#include "base/FileJoin.h"
#include "graphics/ScreenSurface.h"
#include "scenario/SaveData.h"
#include "scenario/SetupParam.h"
#include "screens/DIBOmakeScreen.h"
#include "screens/OmakeScreenSetup.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "support/Pictures.h"
#include "support/ScenarioSeeds.h"

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds = fuzz::ScenarioSeedFiles(false);
    for (std::string& file : fuzz::CompiledSeeds({
             "SETUP 5, 0, \"PARTS\"\nSETUP 5, 1, 0, \"M01\"\nSETUP 5, 1, 99, \"M99\"\nSETUP 5, 1, 100, \"X\"\n"
             "SETUP 5, 13, 1, 1, \"PARTS\"\nSETUP 5, 23, 20, 10, \"PARTS\"\nSETUP 5, 13, 0, 0, \"X\"\n"
             "SETUP 5, 1100, 4\nSETUP 5, 1101, 30\nSETUP 5, 1200, 20\nSETUP 5, 1201, 0\n"
             "SETUP 5, 136, 1\nSETUP 5, 536, 0, 1, 2, 3, 4\nSETUP 5, 1300, 10, 10\n"
             "SETUP 5, 1400, \"CGVIEW\", 1999, 0, 5\nSETUP 5, 1500, 0\nSETUP 5, 765, 255, 1, 2, 3, 4, 5\n",
             "SETUP 5, 1100, 0\nSETUP 5, 1101, -1\nSETUP 5, 1200, 21\nSETUP 5, 1400, \"\", 2000, -1, 2147483647\n"
             "SETUP 5, 800, -1, 0, 0, 0, 0, 0\nSETUP 5, 305, -2147483647, 2147483647\nSETUP 5, 1, -1, \"M\"\n",
         }))
        seeds.push_back(std::move(file));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services& services = fuzz::Services::Get();
    fuzz::PutPictures();
    if (!fuzz::Install::Get().Put("PXS", "OMAKE.PXS", fuzz::Bytes(data, size))) __builtin_trap();

    auto setup = std::make_unique<OmakeScreenSetup>();
    CDIBOmakeScreen::SetupStatic(*setup, services.sources.GetFileJoin(DS_PXS));
    if (strnlen(setup->musicSprite, kSetupTextSize) >= kSetupTextSize) __builtin_trap();
    if (strnlen(setup->viewer, kSetupTextSize) >= kSetupTextSize) __builtin_trap();
    for (const char* name : setup->music)
        if (strnlen(name, kSetupTextSize) >= kSetupTextSize) __builtin_trap();
    for (int32_t v : {setup->countVar, setup->charVar, setup->rowVar})
        if (v < 0 || v >= CSaveData::kValCount) __builtin_trap();
    for (OmakeScreenSetup::Mode& m : setup->mode) {
        if (m.perPage < 1 || m.perPage > OmakeScreenSetup::kPerPageMax) __builtin_trap();
        if (m.characters < 0 || m.characters > OmakeScreenSetup::kCharMax) __builtin_trap();
        for (auto& sheets : m.sheet)
            for (char* sheet : sheets) {
                if (strnlen(sheet, kSetupTextSize) >= kSetupTextSize) __builtin_trap();
                std::strcpy(sheet, "PARTS");
            }
        for (const OmakeScreenSetup::Control& c : m.control)
            if (c.jump.size() != static_cast<size_t>(DIBCTRLINFO::kJumpRowMax) * DIBCTRLINFO::kJumpDirs)
                __builtin_trap();
        // The pictures the fuzz install has; the rest of the setup as the file gave it.
        std::strcpy(m.background, "PARTS");
        std::strcpy(m.parts, "PARTS");
        std::strcpy(m.hitMap, "HITS.DAT");
    }
    std::strcpy(setup->musicSprite, "PARTS");
    services.setups.omake = *setup;
    auto screen = std::make_unique<CDIBOmakeScreen>(services.services, nullptr);
    if (screen->Initialize("M01")) services.RunFrames(*screen, 4);
    screen->Release();
    services.setups.omake = OmakeScreenSetup();
    return 0;
}
