// The game program: chooses the platform backend from the command line and runs the game.
//
//   game [--headless] [--frames N] [--dump-frames DIR] [--dump-audio FILE.wav] [--input FILE]
//        [--start NAME]
//
// --headless     no display: an in-memory window, a driven clock, message boxes on standard error
//                (yes/no questions answer yes).
// --frames N     after N frames, close the window as the player would.
// --dump-frames DIR
//                write every presented frame to DIR as PNG (once the game presents frames); DIR is
//                made when it does not exist.
// --dump-audio FILE.wav
//                write the mixed sound to FILE.wav (44.1 kHz stereo 16-bit), with or without
//                --headless; headless, it is sample-exact on the driven clock.
// --input FILE   with --headless: what the player does, frame by frame (see frame/InputScript.h).
// --start NAME   a new game of scenario NAME (a member of the PXS source) in place of the title.
// SIGTERM and SIGINT end the game without the close question, in its usual shut-down order.
// The test-only variable PELORUS_TEST_FAULT=N:KIND makes frame N fail with KIND (segv, fpe, throw).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/App.h"
#include "frame/InputScript.h"
#include "frame/SoundDump.h"
#include "platform/Encoding.h"
#include "platform/Services.h"
#include "platform/TerminationSignals.h"
#include "platform/headless/headless_window.h"
#include "platform/headless/scripted_input.h"

namespace {

void Usage()
{
    std::fprintf(stderr,
                 "usage: game [--headless] [--frames N] [--dump-frames DIR] [--dump-audio FILE.wav] [--input FILE] "
                 "[--start NAME]\n");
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
    std::string inputFile;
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
        } else if (a == "--dump-audio" && i + 1 < argc) {
            SetSoundDumpPath(argv[++i]);
        } else if (a == "--input" && i + 1 < argc) {
            inputFile = argv[++i];
        } else if (a == "--start" && i + 1 < argc) {
            // The game's names are Shift-JIS; the command line is UTF-8.
            options.startScenario = platform::Utf8ToSjis(argv[++i]).value_or("");
            if (!IsStartScenarioName(options.startScenario)) {
                std::fprintf(stderr, "game: --start takes the name of a scenario file, without folders\n");
                return 2;
            }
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

    if ((!dumpDir.empty() || !inputFile.empty()) && !headless) {
        std::fprintf(stderr, "game: --dump-frames and --input need --headless\n");
        return 2;
    }
    CInputScript script;
    if (!inputFile.empty() && !script.Read(inputFile)) {
        std::fprintf(stderr, "game: input script: %s\n", script.GetError().c_str());
        return 2;
    }
    platform::Services services;
    if (headless) {
        services = platform::MakeHeadlessServices(true);
        std::string error;
        if (!static_cast<platform::HeadlessWindow&>(*services.window).SetDumpFolder(dumpDir, &error)) {
            std::fprintf(stderr, "game: --dump-frames %s: %s\n", dumpDir.c_str(), error.c_str());
            return 2;
        }
        static_cast<platform::ScriptedInput&>(*services.input).Load(script.GetEvents());
    } else {
        std::string error;
        if (!platform::MakeSdlServices(services, error)) {
            std::fprintf(stderr, "game: %s (use --headless to run without a display)\n", error.c_str());
            return 1;
        }
    }
    platform::Install(std::move(services));
    // From here on SIGTERM and SIGINT end the game in its shut-down order.
    platform::WatchTerminationSignals(*platform::Get().events);
    int code = WinMain(options);
    platform::StopWatchingTerminationSignals();
    platform::Uninstall();
    return code;
}
