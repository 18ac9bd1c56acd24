// The scenario interpreter's command rate on one core, frame by frame as the game runs it, on a
// driven clock so that the 30 ms budget never cuts a frame short. Reported as commands per second
// (items) and, for ACTMAKE, parameters per second (bytes stands for parameters).
//   pelorus-bench --benchmark_filter='BM_Interpreter'
// BM_InterpreterMov: frames of 10,000 MOV whose values are expressions over variables (the goal
// is 2 million commands a second), also with the trace ring on as in the game
// (BM_InterpreterMovTraced). BM_InterpreterAcmake53 and BM_InterpreterAcmake8: frames of
// 1,000 ACTMAKE with 53 and with 8 parameters; the time per parameter stays the same when the
// walk over a command's parameters is linear.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/DataSources.h"
#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/FileJoin.h"
#include "base/FrameClock.h"
#include "bench/BenchServices.h"
#include "interpreter/DIBSnrBaseScreen.h"
#include "platform/Services.h"
#include "scenario/SaveData.h"
#include "screens/ScreenServices.h"
#include "support/ArchiveFixture.h"
#include "tools/SnrAssembler.h"

namespace {

using bench::CountingErrors;
using bench::FixedTick;

class OneSource : public IDataSources {
public:
    CFileJoin* GetFileJoin(DataSourceId id) const override { return id == DS_PXS ? source : nullptr; }
    CFileJoin* source = nullptr;
};

// An install with a PXS folder, the game state and the services the interpreter uses, made once.
struct Rig {
    Rig()
    {
        platform::Install(platform::MakeHeadlessServices(true));
        archive_fixture::MakeDir(dir.native() + "/PXS");
        pxs.Initialize(dir.engine().c_str(), "PXS", ".PXS");
        sources.source = &pxs;
        game.Initialize();
        services.errors = &errors;
        services.clock = &tick;
        services.sources = &sources;
        services.game = &game;
    }
    // Compiles text into PXS/<name>.PXS; false when it does not build.
    bool Put(const std::string& name, const std::string& text)
    {
        SnrAssembly assembly;
        std::string error;
        return AssembleScenario(text, assembly, error) &&
               archive_fixture::WriteBytes(dir.native() + "/PXS/" + name + ".PXS", assembly.image);
    }
    archive_fixture::TempDir dir;
    CFileJoin pxs;
    OneSource sources;
    CSaveData game;
    CountingErrors errors;
    FixedTick tick;
    ScreenServices services;
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

// Runs frames of a scenario that repeats `body` (count commands of params parameters each), then
// ends the frame with ATIMES 0 and jumps back: count + 2 commands a frame.
void RunFrames(benchmark::State& state, const std::string& name, const std::string& body, int count, int params)
{
    Rig& rig = TheRig();
    std::string text = "top:\n";
    for (int i = 0; i < count; ++i) text += body + "\n";
    text += "ATIMES 0\nJP top\n";
    if (!rig.Put(name, text)) {
        state.SkipWithError("the scenario does not build");
        return;
    }
    CDIBSnrBaseScreen screen(rig.services, nullptr);
    if (!screen.Initialize(nullptr) || !screen.StartFile(name.c_str())) {
        state.SkipWithError("the interpreter cannot start");
        return;
    }
    for (auto _ : state) {
        screen.Move();
        if (screen.IsHalted() || rig.errors.shown != 0) {
            state.SkipWithError("a command was refused");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * (count + 2));
    state.SetBytesProcessed(state.iterations() * count * params);
}

void BM_InterpreterMov(benchmark::State& state)
{
    RunFrames(state, "BMOV", "MOV 10, ($10 * 3 + $11 - $12 / 7 + 1)", 10000, 2);
}
BENCHMARK(BM_InterpreterMov)->Unit(benchmark::kMillisecond);

// The same with the trace ring recording every method entered, as it does in the game.
void BM_InterpreterMovTraced(benchmark::State& state)
{
    InitExecLog();
    RunFrames(state, "BMOVT", "MOV 10, ($10 * 3 + $11 - $12 / 7 + 1)", 10000, 2);
    SaveExecLog(nullptr);
}
BENCHMARK(BM_InterpreterMovTraced)->Unit(benchmark::kMillisecond);

std::string ScrollAction(int triples)
{
    std::string line = "ACTMAKE 3, 1, 2000, 1, 1";
    for (int i = 0; i < triples; ++i) {
        line += ", " + std::to_string(i * 10) + ", " + std::to_string(i * 5) + ", " + std::to_string(-i);
    }
    return line;
}

void BM_InterpreterAcmake53(benchmark::State& state) { RunFrames(state, "BACT53", ScrollAction(16), 1000, 53); }
BENCHMARK(BM_InterpreterAcmake53)->Unit(benchmark::kMillisecond);

void BM_InterpreterAcmake8(benchmark::State& state) { RunFrames(state, "BACT8", ScrollAction(1), 1000, 8); }
BENCHMARK(BM_InterpreterAcmake8)->Unit(benchmark::kMillisecond);

}  // namespace
