// The interpreter's command walk: the input is a scenario text, assembled as the project's
// assembler does (or, when it is no text the assembler takes, the bytes as a compiled scenario
// file), written into the scenario source, started on the scenario screen base and run for a few
// frames on the driven clock, the mouse button held in every third. Besides the sanitizers: the
// reader's cursor never leaves the command area.
#include <memory>
#include <string>
#include <vector>

#include "interpreter/DIBSnrBaseScreen.h"
#include "platform/KeyCodes.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "scenario/SnrBuffer.h"
#include "support/FuzzServices.h"
#include "support/FuzzSupport.h"
#include "support/Pictures.h"
#include "tools/SnrAssembler.h"

std::vector<std::string> FuzzSeeds()
{
    return {
        "MOV 10, 5\nMOV 11, ($10 * 3)\nRANDOM 12, 1, 9\nIF $12, \">\", 4, big\nMOV 13, 1\nbig:\n"
        "CMPSTR \"a\", \"A\", same\nMOV 14, 2\nsame:\nATIMES 100\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\n"
        "ONJP 0, first, second\nfirst:\nsecond:\nEND\n",
        "IMREAD 0, \"PARTS\"\nLYIMAGE 0, 0\nLYIMAGE 1, \"CONF_P\"\nLYPOS 1, 200, 150, 0\nLYSIZE 1, 100, 50\n"
        "LYCOLOR 1, 300, -5, 128, 255\nLYBLEND 1, 0\nLYANTI 1, 1\nLYCAMSTATE 1, 0, 1, 50, 250\nOVERLAP 1, 90\n"
        "CAMMOVE 0, 0, 1, 2, 3, 100\nATIMES -1\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\nIMFREE 0\nEND\n",
        "ACTMAKE 0, 0, 1000, 1, 0\nACTMAKE 1, 3, 0, 0, 400, 6, 0\nACTPLAY 0, 1\nLYIMAGE 2, \"PARTS\"\n"
        "LYACTION 2, 1\nSCREENACT 1\nATIMES 60\nAWAIT 0, 1990, 1991, 1992, 1993, 1994\nACTSTOP 0\n"
        "SCREENACT -1\nACTFREE 1\nCURSOR 0, 3\nEND\n",
        "MESTXAREA 0, 0, 800, 600\nMESFTSIZE 20\nSUBTITLE \"\xE7\xAC\xAC\xE4\xB8\x80\"\nCHKSCEXEC 1500\n"
        "SEPLAY \"S\", 0, 0\nBGMPLAY \"A\", 0, 0, 0\nVOICESTOP\nMOVIE \"M\", \"B\", 1\nLS \"NONE\"\n",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Services& services = fuzz::Services::Get();
    fuzz::PutPictures();
    const std::string input = fuzz::Bytes(data, size);
    SnrAssembly assembly;
    std::string error;
    const std::string file = AssembleScenario(input, assembly, error) ? assembly.image : input;
    if (!fuzz::Install::Get().Put("PXS", std::string("FZ") + fuzz::SourceExt(DS_PXS), file)) __builtin_trap();

    auto screen = std::make_unique<CDIBSnrBaseScreen>(services.services, nullptr);
    if (!screen->Initialize(nullptr)) __builtin_trap();
    if (!screen->StartFile("FZ")) return 0;
    auto& keys = static_cast<platform::ScriptedInput&>(*platform::Get().input);
    for (int frame = 0; frame < 12; ++frame) {
        keys.SetKey(platform::key::LButton, frame % 3 == 2);
        services.Poll();
        services.backBuffer.NextFrame(kFramePeriodMs);
        screen->Move();
        services.backBuffer.BuildRgnData();
        screen->Draw(services.backBuffer.GetImage());
        services.backBuffer.Present();
        CSnrBuffer* reader = screen->GetBuffer();
        if (reader != nullptr && reader->HasFile() && !reader->SeekBegin(reader->GetPos())) __builtin_trap();
    }
    keys.SetKey(platform::key::LButton, false);
    return 0;
}
