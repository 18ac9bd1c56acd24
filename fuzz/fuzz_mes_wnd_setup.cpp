// The message window's setup file read as start-up reads it, then the window made from that setup
// (over the fuzz pictures: the names replaced by the parts sheet and its hit map, each cell taken
// modulo the sheet's cells, so that the places, jump rows, timings, text area and font of the
// file are what is exercised), given a message and moved and drawn for a few frames, the mouse
// button held in every third.
#include <cstring>
#include <memory>

#include "base/FileJoin.h"
#include "graphics/ScreenSurface.h"
#include "platform/KeyCodes.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "scenario/SetupParam.h"
#include "screens/DIBMesWnd.h"
#include "screens/MesWndSetup.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "support/Pictures.h"
#include "support/ScenarioSeeds.h"
#include "tools/SnrAssembler.h"

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds = fuzz::ScenarioSeedFiles(false);
    for (const char* text : {
             "SETUP 3, 0, \"WINDOW\"\nSETUP 3, 1, \"WINDOW.DAT\"\nSETUP 3, 2, \"NAMES\"\n"
             "SETUP 3, 10, 1\nSETUP 3, 20, 100, 280\nSETUP 3, 30, 0, 1, 2, 3, 4\nSETUP 3, 70, 0, -1, 2, -1, 1, 1\n"
             "SETUP 3, 90, 200\nSETUP 3, 91, 100\nSETUP 3, 92, 50, 500, 4000\nSETUP 3, 110, 20, 10, 700, 120\n"
             "SETUP 3, 111, 4\nSETUP 3, 112, 1\nSETUP 3, 113, 22\nSETUP 3, 114, 8, 460\nSETUP 3, 115, 40\n"
             "SETUP 3, 116, 10, -30\nSETUP 3, 117, 5, 760, 100\n",
             "SETUP 3, 110, 700, 120, 20, 10\nSETUP 3, 113, -5\nSETUP 3, 112, 2147483647\nSETUP 3, 111, -2147483647\n"
             "SETUP 3, 90, 0\nSETUP 3, 91, -1\nSETUP 3, 117, 2147483647, -1, -1\nSETUP 3, 37, 9, 9, 9, 9, 9, 9, 9, 9, "
             "9, 9\n",
         }) {
        SnrAssembly assembly;
        std::string error;
        if (!AssembleScenario(text, assembly, error)) __builtin_trap();
        seeds.push_back(assembly.image);
    }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services& services = fuzz::Services::Get();
    fuzz::PutPictures();
    if (!fuzz::Install::Get().Put("PXS", std::string(kSetupFileMesWnd) + ".PXS", fuzz::Bytes(data, size)))
        __builtin_trap();

    MesWndSetup setup;
    CDIBMesWnd::SetupStatic(setup, services.sources.GetFileJoin(DS_PXS));
    for (const char* text : {setup.sheet, setup.hitMap, setup.nameSheet})
        if (strnlen(text, kSetupTextSize) >= kSetupTextSize) __builtin_trap();

    std::strcpy(setup.sheet, "PARTS");
    std::strcpy(setup.hitMap, "HITS.DAT");
    if (setup.nameSheet[0] != '\0') std::strcpy(setup.nameSheet, "PARTS");
    for (MesWndSetup::Control& c : setup.control)
        for (int32_t& cell : c.cells)
            if (cell >= fuzz::kPartsCells) cell %= fuzz::kPartsCells;
    services.setups.mesWnd = setup;
    auto window = std::make_unique<CDIBMesWnd>(services.services, nullptr);
    if (window->Initialize()) {
        window->SetOutNameNo(static_cast<int32_t>(size % 3) - 1);
        window->AddOutString("\x82\xa0\x82\xa2\x81\x75\x82\xa4\x81\x42\x81\x76 abc def ghi jkl mno");
        window->AddOutFunc(MESCODE_NEWLINE);
        window->AddOutString("\x81\x41\x81\x41");
        window->AddOutFunc(MESCODE_CLICKWAIT);
        window->OutStart(-1);
        auto& keys = static_cast<platform::ScriptedInput&>(*platform::Get().input);
        for (int frame = 0; frame < 6; ++frame) {
            keys.SetKey(platform::key::LButton, frame % 3 == 2);
            services.Poll();
            services.backBuffer.NextFrame(30);
            window->Move();
            services.backBuffer.BuildRgnData();
            window->Draw(services.backBuffer.GetImage());
        }
        keys.SetKey(platform::key::LButton, false);
    }
    window->Release();
    services.setups.mesWnd = MesWndSetup();
    return 0;
}
