// The save files' costs. BM_SaveGame: one save into a slot file, with the thumbnail, every list
// full and a work block of the given size (about 90 KB is what a scenario screen's load point
// takes: 256 actions, 32 layers and two cameras; 1 MiB is the largest there can be), written
// through a temporary file, flushed to the disk and renamed. BM_LoadGame: reading that slot back
// into the game, every check and the unscrambling included. Items: saves or loads, bytes: the
// file's size. The goal is under 20 ms each:
//   pelorus-bench --benchmark_filter='BM_(Save|Load)Game'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "graphics/DIBImage.h"
#include "scenario/SaveData.h"
#include "support/ArchiveFixture.h"

namespace {

constexpr size_t kSlotFileFixed = 78678 + 76800;

// A game with every field of a slot file in use.
std::unique_ptr<CSaveData> FullGame(const archive_fixture::TempDir& dir, uint32_t workSize)
{
    auto game = std::make_unique<CSaveData>();
    game->SetSaveFolder(dir.engine());
    game->Initialize();
    for (int i = 0; i < 160 * 120; ++i)
        game->mpSaveSum->GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 40503);
    for (int i = 0; i < CSaveData::kValCount; ++i) game->valList[i] = i * 7;
    game->SetSnrName("START");
    for (int i = 0; i < CSaveData::kListCount; ++i) {
        std::snprintf(game->strList[i], CSaveData::kNameSize, "string %d", i);
        std::snprintf(game->bgmList[i], CSaveData::kNameSize, "BGM%03d", i);
        std::snprintf(game->voiceList[i], CSaveData::kNameSize, "V%05d", i);
    }
    game->saveWorkSize = workSize;
    for (uint32_t k = 0; k < workSize; ++k) game->mpSaveWork[k] = static_cast<uint8_t>(k * 13);
    return game;
}

void BM_SaveGame(benchmark::State& state)
{
    archive_fixture::TempDir dir;
    const uint32_t workSize = static_cast<uint32_t>(state.range(0));
    std::unique_ptr<CSaveData> game = FullGame(dir, workSize);
    for (auto _ : state) {
        if (!game->SaveGame(1)) state.SkipWithError("the save failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSlotFileFixed + workSize));
}
BENCHMARK(BM_SaveGame)->Arg(90000)->Arg(1048576)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state)
{
    archive_fixture::TempDir dir;
    const uint32_t workSize = static_cast<uint32_t>(state.range(0));
    std::unique_ptr<CSaveData> game = FullGame(dir, workSize);
    if (!game->SaveGame(1)) state.SkipWithError("the save failed");
    for (auto _ : state) {
        if (!game->LoadGame(1)) state.SkipWithError("the load failed");
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSlotFileFixed + workSize));
}
BENCHMARK(BM_LoadGame)->Arg(90000)->Arg(1048576)->Unit(benchmark::kMillisecond);

}  // namespace
