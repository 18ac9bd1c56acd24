// The option screen's setup file read as start-up reads it, then the option screen made from that
// setup (over the fuzz pictures, so that the cells, places, slider settings and jump rows of the
// file are what is exercised), moved and drawn for a few frames.
#include <cstring>
#include <memory>

#include "base/FileJoin.h"
#include "graphics/ScreenSurface.h"
#include "scenario/SetupParam.h"
#include "screens/DIBOptionScreen.h"
#include "screens/OptionScreenSetup.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "support/Pictures.h"
#include "support/ScenarioSeeds.h"

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds = fuzz::ScenarioSeedFiles(false);
    for (std::string& file : fuzz::CompiledSeeds({
             "SETUP 2, 0, \"PARTS\"\nSETUP 2, 1, \"PARTS\"\nSETUP 2, 2, \"HITS.DAT\"\nSETUP 2, 3, \"TEST.OGG\"\n"
             "SETUP 2, 90, 1, 2, 3, 4, 5\nSETUP 2, 94, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\nSETUP 2, 170, 1, 2, 1\n"
             "SETUP 2, 148, 1, 5, 6, 7, 8, 9\nSETUP 2, 130, 0, -1, 2, -1, 1, 1\nSETUP 2, 210, 900\n",
             "SETUP 2, 174, 5, -100, 2147483647\nSETUP 2, 58, -2147483647, 2147483647\n"
             "SETUP 2, 108, 23, 23, 23, 23, 23\nSETUP 2, 131, 255, 18, 18, 18, 18, 18\n",
         }))
        seeds.push_back(std::move(file));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services& services = fuzz::Services::Get();
    fuzz::PutPictures();
    if (!fuzz::Install::Get().Put("PXS", "OPTION.PXS", fuzz::Bytes(data, size))) __builtin_trap();

    OptionScreenSetup setup;
    CDIBOptionScreen::SetupStatic(setup, services.sources.GetFileJoin(DS_PXS));
    for (const char* text : {setup.background, setup.parts, setup.hitMap, setup.effectTest, setup.voiceTest})
        if (strnlen(text, kSetupTextSize) >= kSetupTextSize) __builtin_trap();
    for (const OptionScreenSetup::Slider& s : setup.slider)
        if (s.orientation != 0 && s.orientation != 1) __builtin_trap();

    // The pictures the fuzz install has; the rest of the setup as the file gave it.
    std::strcpy(setup.background, "PARTS");
    std::strcpy(setup.parts, "PARTS");
    std::strcpy(setup.hitMap, "HITS.DAT");
    services.setups.option = setup;
    auto screen = std::make_unique<CDIBOptionScreen>(services.services, nullptr);
    if (screen->Initialize(0)) services.RunFrames(*screen, 4);
    screen->Release();
    services.setups.option = OptionScreenSetup();
    return 0;
}
