/*
 * Turns the argument list into a SetupCommandLine in one pass, then checks the options against
 * each other, which lets them come in any order. After a false return out may be half filled, and
 * why holds the reason.
 */
#include "installer/SetupCommandLine.h"

#include "base/ExecLog.h"

bool ParseSetupCommandLine(const std::vector<std::string>& args, SetupCommandLine& out, std::string& why)
{
    AddExecLog("ParseSetupCommandLine");
    out = SetupCommandLine{};
    bool decided = false;
    bool haveScript = false;
    bool haveLine = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--script" || a == "--script-line") {
            if (i + 1 >= args.size()) {
                why = a + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like, even when it starts
            // with two dashes.
            const std::string& v = args[++i];
            if (a == "--script") {
                out.script = v;
                haveScript = true;
            } else {
                int n = 0;
                // Nine digits at most keep std::stoi within int, 999999999 being the largest; 0
                // passes here and is refused by n < 1.
                bool ok = !v.empty() && v.size() <= 9;
                for (char c : v) ok = ok && c >= '0' && c <= '9';
                if (ok) n = std::stoi(v);
                if (!ok || n < 1) {
                    why = "--script-line needs a line number from 1";
                    return false;
                }
                out.scriptLine = n;
                haveLine = true;
            }
        } else if (a.size() >= 2 && a[0] == '-' && a[1] == '-') {
            why = "unknown option " + a;
            return false;
        } else if (!decided) {
            // Set even for text that is no known switch: with "x -d" the x settles on the menu and
            // -d is ignored.
            decided = true;
            if (a.size() >= 2 && a[0] == '-') {
                if (a[1] == 'u' || a[1] == 'U') out.mode = SetupCommandLine::Mode::AskUninstall;
                if (a[1] == 'd' || a[1] == 'D') out.mode = SetupCommandLine::Mode::Uninstall;
            }
        }
    }
    if (out.headless != haveScript) {
        why = "--headless and --script go together";
        return false;
    }
    if (haveLine && !haveScript) {
        why = "--script-line needs --script";
        return false;
    }
    return true;
}
