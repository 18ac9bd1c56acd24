// The save/load screen's setup file read as start-up reads it, then the screen made from that
// setup in both modes (over the fuzz pictures, so that the cells, places, page and slot counts,
// caption fonts, colours and jump rows of the file are what is exercised), moved and drawn for a
// few frames.
#include <cstring>
#include <memory>

#include "base/FileJoin.h"
#include "graphics/ScreenSurface.h"
#include "scenario/SetupParam.h"
#include "screens/DIBSaveLoadScreen.h"
#include "screens/SaveLoadScreenSetup.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "support/Pictures.h"
#include "support/ScenarioSeeds.h"

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds = fuzz::ScenarioSeedFiles(false);
    for (std::string& file : fuzz::CompiledSeeds({
             "SETUP 4, 0, \"PARTS\"\nSETUP 4, 1, \"PARTS\"\nSETUP 4, 2, \"PARTS\"\nSETUP 4, 3, \"HITS.DAT\"\n"
             "SETUP 4, 100, 1, 2, 3, 4, 5\nSETUP 4, 106, 6, 7, 8, 9, 10\nSETUP 4, 210, 3, 4\n"
             "SETUP 4, 151, 1, 5, 6, 7, 8, 9\nSETUP 4, 150, 0, -1, 2, -1, 1, 1\nSETUP 4, 220, 255, 1, 2, 3\n"
             "SETUP 4, 240, 2, 3, 2, 3, \"FACE\", 12, 700\nSETUP 4, 242, 1, 1, 10, 6\n",
             "SETUP 4, 210, 2147483647, -2147483647\nSETUP 4, 56, -2147483647, 2147483647\n"
             "SETUP 4, 242, -5, -5, 2147483647, -1\nSETUP 4, 175, 255, 25, 25, 25, 25, 25\n"
             "SETUP 4, 243, 0, 0, 99999, -99999, \"\", -1, -1\nSETUP 4, 203, -1, -1\n",
         }))
        seeds.push_back(std::move(file));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services& services = fuzz::Services::Get();
    fuzz::PutPictures();
    if (!fuzz::Install::Get().Put("PXS", "SAVELOAD.PXS", fuzz::Bytes(data, size))) __builtin_trap();

    auto setup = std::make_unique<SaveLoadScreenSetup>();
    CDIBSaveLoadScreen::SetupStatic(*setup, services.sources.GetFileJoin(DS_PXS));
    for (const char* text : {setup->saveBackground, setup->loadBackground, setup->parts, setup->hitMap,
                             setup->number.face, setup->subTitle.face, setup->date.face})
        if (strnlen(text, kSetupTextSize) >= kSetupTextSize) __builtin_trap();
    if (setup->pages < 0 || setup->pages > SaveLoadScreenSetup::kMaxPages) __builtin_trap();
    if (setup->slotsPerPage < 0 || setup->slotsPerPage > SaveLoadScreenSetup::kMaxSlotsPerPage) __builtin_trap();

    // The pictures the fuzz install has; the rest of the setup as the file gave it.
    for (char* name : {setup->saveBackground, setup->loadBackground, setup->parts}) std::strcpy(name, "PARTS");
    std::strcpy(setup->hitMap, "HITS.DAT");
    services.setups.saveLoad = *setup;
    for (uint8_t save : {uint8_t{1}, uint8_t{0}}) {
        auto screen = std::make_unique<CDIBSaveLoadScreen>(services.services, nullptr);
        if (screen->Initialize(save)) services.RunFrames(*screen, 4);
        screen->Release();
    }
    services.setups.saveLoad = SaveLoadScreenSetup();
    return 0;
}
