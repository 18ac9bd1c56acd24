// Input scripts (game --input FILE): parsed, then played into the headless input device.
#include <string_view>

#include "frame/InputScript.h"
#include "platform/Services.h"
#include "platform/headless/scripted_input.h"
#include "support/FuzzSupport.h"

std::vector<std::string> FuzzSeeds()
{
    return {
        "# a click in the middle\n20 mouse 400 300\n20 tap LBUTTON\n",
        "1 down SHIFT CTRL\n5 up shift ctrl\n7 tap RETURN ESC TAB SPACE\n",
        "30 wheel -120\n31 leave\n32 mouse -32768 32767\n",
        "4294967294 tap 0xFF F12 z 9 PAGEUP\n\t2\ttap\tPRIOR # end\n",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CInputScript script;
    if (!script.Parse(std::string_view(reinterpret_cast<const char*>(data), size))) {
        if (script.GetError().empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    // Played for some frames, as the game's polls read them.
    fuzz::Install::Get();
    auto& device = static_cast<platform::ScriptedInput&>(*platform::Get().input);
    device.Load(script.GetEvents());
    platform::InputState state;
    for (int frame = 0; frame < 40; ++frame) device.Read(state);
    return 0;
}
