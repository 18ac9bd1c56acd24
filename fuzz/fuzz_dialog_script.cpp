// The installer's dialog scripts for headless runs. What must hold: a script that parses has its
// steps in line order with every number in its range; a refused one names its line and keeps no
// step, even after a script that parsed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/dialog_script.h"
#include "support/FuzzSupport.h"

std::vector<std::string> FuzzSeeds()
{
    return {
        "# the menu, then the options\nmenu click 1001\noptions check 1003 0\noptions click 1\n"
        "box yes\nprogress at 40 click 1019\nbox ok\n",
        "MENU TAP 120 -40\nmenu mouse -32768 32767\nmenu down\nmenu up\n\tfolder pick /tmp/a b\nfolder cancel\n",
        "options enter\noptions escape\nmenu close\nbox no\n\n# end\n",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::DialogScript script;
    if (!script.Parse("menu click 1\n") || script.GetSteps().size() != 1) __builtin_trap();
    using Action = platform::DialogStep::Action;
    if (script.Parse(text)) {
        if (!script.GetError().empty()) __builtin_trap();
        int line = 0;
        for (const platform::DialogStep& s : script.GetSteps()) {
            if (s.line <= line || s.target.empty() || s.at < -1) __builtin_trap();
            line = s.line;
            for (char c : s.target)
                if (c >= 'A' && c <= 'Z') __builtin_trap();
            if ((s.action == Action::Mouse || s.action == Action::Tap) &&
                (s.x < -32768 || s.x > 32767 || s.y < -32768 || s.y > 32767))
                __builtin_trap();
            if (s.action == Action::Check && s.value != 0 && s.value != 1) __builtin_trap();
        }
        // The same text gives the same steps again.
        platform::DialogScript again;
        if (!again.Parse(text) || again.GetSteps().size() != script.GetSteps().size()) __builtin_trap();
    } else {
        if (!script.GetSteps().empty() || script.GetError().rfind("line ", 0) != 0) __builtin_trap();
    }
    return 0;
}
