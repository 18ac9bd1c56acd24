// The game program: chooses the platform backend from the command line and runs the game.
//
//   game [--headless] [--frames N] [--dump-frames DIR]
//
// --headless     no display: an in-memory window, a driven clock, message boxes on standard error
//                (yes/no questions answer yes).
// --frames N     after N frames, close the window as the player would.
// --dump-frames DIR
//                write every presented frame to DIR as PNG (once the game presents frames).
// The test-only variable PELORUS_TEST_FAULT=N:KIND makes frame N fail with KIND (segv, fpe, throw).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/App.h"
#include "platform/Services.h"
#include "platform/headless/headless_window.h"

namespace {

void Usage()
{
    std::fprintf(stderr, "usage: game [--headless] [--frames N] [--dump-frames DIR]\n");
}

bool ParseCount(const char* text, uint32_t& out)
{
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (!text[0] || *end || v > 0xFFFFFFFFul) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bool headless = false;
    GameOptions options;
    std::string dumpDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            headless = true;
        } else if (a == "--frames" && i + 1 < argc) {
            if (!ParseCount(argv[++i], options.frameLimit)) {
                Usage();
                return 2;
            }
        } else if (a == "--dump-frames" && i + 1 < argc) {
            dumpDir = argv[++i];
        } else {
            Usage();
            return 2;
        }
    }
    if (const char* fault = std::getenv("PELORUS_TEST_FAULT")) {
        const char* colon = std::strchr(fault, ':');
        if (colon) {
            ParseCount(std::string(fault, colon).c_str(), options.faultFrame);
            options.faultKind = colon + 1;
        }
    }

    if (!dumpDir.empty() && !headless) {
        std::fprintf(stderr, "game: --dump-frames needs --headless\n");
        return 2;
    }
    platform::Services services;
    if (headless) {
        services = platform::MakeHeadlessServices(true);
        if (!dumpDir.empty()) static_cast<platform::HeadlessWindow&>(*services.window).SetDumpFolder(dumpDir);
    } else {
        std::string error;
        if (!platform::MakeSdlServices(services, error)) {
            std::fprintf(stderr, "game: %s (use --headless to run without a display)\n", error.c_str());
            return 1;
        }
    }
    platform::Install(std::move(services));
    int code = WinMain(options);
    platform::Uninstall();
    return code;
}
