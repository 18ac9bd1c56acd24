// The title screen's setup file read as start-up reads it, then the title made from that setup
// (over the fuzz pictures, so that the cells, places, jump rows and timings of the file are what
// is exercised), straight to its menu and from its opening, moved and drawn for a few frames.
#include <cstring>
#include <memory>

#include "base/FileJoin.h"
#include "graphics/ScreenSurface.h"
#include "scenario/SetupParam.h"
#include "screens/DIBTitleScreen.h"
#include "screens/TitleScreenSetup.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "support/Pictures.h"
#include "support/ScenarioSeeds.h"

namespace {

void CheckTexts(const TitleScreenSetup& s)
{
    for (const char* text : {s.picture[0], s.picture[1], s.picture[2], s.rule[0], s.rule[1], s.rule[2], s.parts,
                             s.hitMap, s.music, s.movie}) {
        if (strnlen(text, kSetupTextSize) >= kSetupTextSize) __builtin_trap();
    }
}

}  // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds = fuzz::ScenarioSeedFiles(false);
    for (std::string& file : fuzz::CompiledSeeds({
             "SETUP 0, 0, \"PARTS\", \"\", \"PARTS\", \"PARTS\", \"PARTS\", \"\"\n"
             "SETUP 0, 1, \"PARTS\"\nSETUP 0, 2, \"HITS.DAT\"\n"
             "SETUP 0, 20, 80, 380\nSETUP 0, 30, 1, 2, 3, 4, 5\nSETUP 0, 50, 120, 150, 100, 100, 1000\n"
             "SETUP 0, 41, 0, 0, 2, -1, 5, 2\nSETUP 0, 40, 1, 4, 1, -1, 5, 1\nSETUP 0, 66, 60\n",
             "SETUP 0, 50, 0, 0, -2147483647, 2147483647, 1\nSETUP 0, 60, -1, 0\nSETUP 0, 65, 0, 0, 0\n"
             "SETUP 0, 40, 255, 6, 6, 6, 6, 6\nSETUP 0, 44, -1, 1, 1, 1, 1, 1\n",
         }))
        seeds.push_back(std::move(file));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services& services = fuzz::Services::Get();
    fuzz::PutPictures();
    if (!fuzz::Install::Get().Put("PXS", "TITLE.PXS", fuzz::Bytes(data, size))) __builtin_trap();

    TitleScreenSetup setup;
    CDIBTitleScreen::SetupStatic(setup, services.sources.GetFileJoin(DS_PXS));
    CheckTexts(setup);

    // The pictures the fuzz install has; the rest of the setup as the file gave it.
    for (char* name : {setup.picture[0], setup.picture[1], setup.picture[2], setup.parts}) std::strcpy(name, "PARTS");
    std::strcpy(setup.hitMap, "HITS.DAT");
    services.setups.title = setup;
    for (uint8_t skip : {uint8_t{1}, uint8_t{0}}) {
        auto screen = std::make_unique<CDIBTitleScreen>(services.services, nullptr);
        TitleScreenParam param;
        param.skipOpening = skip;
        if (screen->Initialize(&param)) services.RunFrames(*screen, 4);
        screen->Release();
    }
    services.setups.title = TitleScreenSetup();
    return 0;
}
