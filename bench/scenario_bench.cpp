// One whole frame of the scenario screen as the game runs it: the interpreter's commands (a
// message typing in the open window, a layer's action moving it every frame), the compositor's page and
// the message window, moved and drawn into the back buffer. Goal: under 5 ms on one core.
// items: frames; bytes: the 800 x 600 frame drawn.
//
//   pelorus-bench --benchmark_filter='BM_ScenarioFrame'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/DataSources.h"
#include "base/ErrorReport.h"
#include "base/FileJoin.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "bench/BenchServices.h"
#include "graphics/ScreenSurface.h"
#include "graphics/SpriteCache.h"
#include "interpreter/DIBSnrScreen.h"
#include "platform/Services.h"
#include "scenario/SaveData.h"
#include "screens/GameOptions.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"
#include "support/ArchiveFixture.h"
#include "tools/PxfEncode.h"
#include "tools/SnrAssembler.h"

namespace {

using bench::CountingErrors;
using bench::FixedTick;
using bench::NoOptions;

// Knows the scenario and picture sources only; every other id gets null. Both pointers are
// borrowed from the benchmark's locals.
class TwoSources : public IDataSources {
public:
    CFileJoin* GetFileJoin(DataSourceId id) const override
    {
        return id == DS_PXS ? scenarios : id == DS_PXF ? pictures : nullptr;
    }
    CFileJoin* scenarios = nullptr;
    CFileJoin* pictures = nullptr;
};

// Asks the given function for the colour at each x, y, row by row, then encodes and writes the
// picture. The parameter is a plain function pointer, so the lambdas passed in cannot capture
// anything.
bool PutPicture(const std::string& path, int w, int h, const std::vector<SprtInfo>& cells, uint32_t (*pixel)(int, int))
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = pixel(x, y);
    std::string bytes, error;
    return PxfEncode(pixels.data(), w, h, 0, cells, 4, bytes, error) && archive_fixture::WriteBytes(path, bytes);
}

// Builds a small install on disk, wires up the services by hand and starts one scenario screen,
// which then runs through all the timed frames. The script keeps its state from frame to frame, so
// the time is an average over typing, line ends and restarts of the message.
void BM_ScenarioFrame(benchmark::State& state)
{
    platform::Install(platform::MakeHeadlessServices(true));
    archive_fixture::TempDir dir;
    // Both folders must exist before the pictures and the scenario are written into them.
    archive_fixture::MakeDir(dir.native() + "/PXS");
    archive_fixture::MakeDir(dir.native() + "/PXF");
    // The window sheet (a 785 x 131 background and 67 cells of 20 x 10), a full-screen picture and
    // a half-transparent box that moves.
    std::vector<SprtInfo> cells{SprtInfo{0, 0, 785, 131, 0, 0}};
    // Cells 1 to 67 stand below the background, 39 to a row and rows 12 apart. Cell 39 is at (760,
    // 140), cell 40 wraps to (0, 152) and cell 67 ends the second row at (540, 152), so the lowest
    // pixel row used is 161 of 170.
    for (int k = 1; k < 68; ++k) {
        cells.push_back(SprtInfo{static_cast<int16_t>((k - 1) % 39 * 20), static_cast<int16_t>(140 + (k - 1) / 39 * 12),
                                 20, 10, 0, 0});
    }
    const bool pictures = PutPicture(dir.native() + "/PXF/GAME_P.PXF", 800, 170, cells,
                                     [](int x, int y) {
                                         // Red and green wrap within their own bytes: at (100, 60)
                                         // both products are 300, masked to 0x2C, which gives
                                         // 0xC02C2C40.
                                         return 0xC0000000u | static_cast<uint32_t>(x * 3 & 0xFF) << 16 |
                                                static_cast<uint32_t>(y * 5 & 0xFF) << 8 | 0x40u;
                                     }) &&
                          PutPicture(
                              dir.native() + "/PXF/BG.PXF", 800, 600, {SprtInfo{0, 0, 800, 600, 0, 0}},
                              [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>((x ^ y) & 0xFF) << 8; }) &&
                          PutPicture(dir.native() + "/PXF/BOX.PXF", 200, 200, {SprtInfo{0, 0, 200, 200, 0, 0}},
                                     [](int x, int) { return 0x80FF0000u | static_cast<uint32_t>(x); });
    // Three full lines of text typed again and again, and the box moved every frame.
    std::string text;
    for (int i = 0; i < 75; ++i) text += "あ";
    SnrAssembly assembly;
    std::string error;
    // The commands above the label run once to set the scene. The jump after MESRUN goes back to
    // the label, so the script does not run out however many frames are timed.
    const bool scenario = AssembleScenario(
                              "IMREAD 0, \"BG\"\nLYIMAGE 0, 0\nLYIMAGE 1, \"BOX\"\n"
                              "ACTMAKE 0, 1, 2000, 1, 1, 0, 0, 0, 500, 300, 0\nLYACTION 1, 0\n"
                              "OVERLAP 0, 0\nACTPLAY 0\nMWO\n"
                              "top:\n"
                              "MESRUN 1, 0, \"" +
                                  text + "\"\nJP top\n",
                              assembly, error) &&
                          archive_fixture::WriteBytes(dir.native() + "/PXS/START.PXS", assembly.image);
    if (!pictures || !scenario) {
        state.SkipWithError("the install cannot be written");
        return;
    }

    CFileJoin pxs, pxf;
    pxs.Initialize(dir.engine().c_str(), "PXS", ".PXS");
    pxf.Initialize(dir.engine().c_str(), "PXF", ".PXF");
    TwoSources sources;
    sources.scenarios = &pxs;
    sources.pictures = &pxf;
    CountingErrors errors;
    FixedTick tick;
    NoOptions options;
    CSpriteCache images;
    images.Initialize(&pxf);
    CInput input;  // never polled: every key stays up
    CScreenSurface back;
    CSaveData game(&pxs);
    ScreenSetups setups;
    // The back buffer is initialised with a null window, as this benchmark creates none and only
    // draws into the image.
    if (!back.Initialize(nullptr) || !game.Initialize()) {
        state.SkipWithError("no back buffer or game state");
        return;
    }
    game.SetImageCache(&images);
    game.ConfigData.textSpeed = 128;
    setups.mesWnd.nameSheet[0] = '\0';
    setups.mesWnd.hitMap[0] = '\0';

    // The sound, cursor, factory, debug and flow members are not set here and stay as
    // ScreenServices constructs them. A script command that relies on one of them needs it filled
    // in first.
    ScreenServices services;
    services.errors = &errors;
    services.clock = &tick;
    services.sources = &sources;
    services.images = &images;
    services.input = &input;
    services.backBuffer = &back;
    services.options = &options;
    services.game = &game;
    services.setups = &setups;
    {
        // The block ends the screen's life before game.Release() below, since the screen works on
        // the game through the services.
        CDIBSnrScreen screen(services, nullptr);
        SnrScreenParam start;
        // The name matches the START.PXS written above. copy() adds no terminating zero, so the
        // end of the name comes from the initial contents of start.file.
        std::string("START").copy(start.file, 5);
        if (!screen.Initialize(&start)) {
            state.SkipWithError("the scenario screen cannot start");
            return;
        }
        // Fetched once, so the loop relies on the back buffer keeping the same image from frame to
        // frame.
        CDIBImage* target = back.GetImage();
        for (auto _ : state) {
            // The order matters: the screen moves first, the region data is built after that move,
            // and only then is the frame drawn.
            back.NextFrame(30);
            screen.Move();
            back.BuildRgnData();
            screen.Draw(target);
            benchmark::DoNotOptimize(target->GetPixels()[500 * 800 + 100]);
            // Checked every frame, so that a halted script is not timed as a cheap frame.
            // SkipWithError does not leave the loop by itself, hence the break.
            if (screen.IsHalted() || errors.shown != 0) {
                state.SkipWithError("a command was refused");
                break;
            }
        }
    }
    game.Release();
    state.SetItemsProcessed(state.iterations());
    // 1,920,000 bytes a frame, counted for the full frame however little of it changed.
    state.SetBytesProcessed(state.iterations() * int64_t{800} * 600 * 4);
}
BENCHMARK(BM_ScenarioFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
