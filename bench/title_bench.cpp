// BM_StartUpToTitle: the game program started headless over a copy of the demo's install folder,
// from the process start to the first presented frame that shows the title's picture (goal: under
// 300 ms). The frame is found once beforehand: the game runs with its frames dumped, and the first
// frame whose picture differs from the black of the first frames is the title's. The timed runs
// stop after that many frames; what they time includes the close (question and shut-down) after
// it, so the figure is an upper bound. Reported per start, with the frame count as a counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ArchiveFixture.h"
#include "support/Process.h"

namespace {

struct DemoCopy {
    archive_fixture::TempDir dir;
    std::string install;
    int titleFrame = 0;  // 0: the title was never shown
    std::string error;

    DemoCopy()
    {
        namespace fs = std::filesystem;
        install = dir.native() + "/install";
        std::error_code ec;
        fs::copy(PELORUS_DEMO_INSTALL, install, fs::copy_options::recursive, ec);
        if (ec) {
            error = "cannot copy the demo: " + ec.message();
            return;
        }
        archive_fixture::MakeDir(dir.native() + "/run");
        const std::string frames = dir.native() + "/frames";
        archive_fixture::MakeDir(frames);
        constexpr int kLook = 200;
        test_process::Result r = test_process::Run(Game({"--frames", std::to_string(kLook), "--dump-frames", frames}));
        if (r.exitCode != 0) {
            error = "the game failed: " + r.err;
            return;
        }
        const std::string black = archive_fixture::ReadBytes(frames + "/frame-000001.png");
        for (int i = 2; i <= kLook && titleFrame == 0; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%06d.png", i);
            const std::string png = archive_fixture::ReadBytes(frames + name);
            if (!png.empty() && png != black) titleFrame = i;
        }
        if (titleFrame == 0) error = "no frame showed the title";
    }

    test_process::Command Game(std::vector<std::string> args) const
    {
        test_process::Command cmd;
        cmd.args = {PELORUS_GAME_BIN, "--headless"};
        cmd.args.insert(cmd.args.end(), args.begin(), args.end());
        cmd.cwd = install;
        cmd.env = {{"XDG_CONFIG_HOME", dir.native() + "/config"},
                   {"XDG_RUNTIME_DIR", dir.native() + "/run"},
                   {"ASAN_OPTIONS", "detect_leaks=0"}};
        return cmd;
    }
};

void BM_StartUpToTitle(benchmark::State& state)
{
    static DemoCopy demo;
    if (!demo.error.empty()) {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    const test_process::Command cmd = demo.Game({"--frames", std::to_string(demo.titleFrame)});
    for (auto _ : state) {
        test_process::Result r = test_process::Run(cmd);
        if (r.exitCode != 0) {
            state.SkipWithError(("the game failed: " + r.err).c_str());
            return;
        }
    }
    state.counters["frames"] = demo.titleFrame;
}
BENCHMARK(BM_StartUpToTitle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
