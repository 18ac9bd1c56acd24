// BM_SaveLoadPage: one page of the save/load screen with 20 slots, each holding a save with its
// thumbnail: the screen made and initialised over an opener, so every slot file is read and
// checked, and each caption gets its number, subtitle, date and stretched thumbnail in all five
// button states. Items: pages. The goal is under 50 ms a page:
//   pelorus-bench --benchmark_filter=BM_SaveLoadPage
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/DataSourceId.h"
#include "base/DataSources.h"
#include "base/DebugPlugin.h"
#include "base/ErrorReport.h"
#include "base/FileJoin.h"
#include "base/FrameClock.h"
#include "base/Input.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/ScreenSurface.h"
#include "graphics/SpriteCache.h"
#include "platform/Services.h"
#include "platform/Window.h"
#include "scenario/SaveData.h"
#include "screens/CursorSelect.h"
#include "screens/DIBSaveLoadScreen.h"
#include "screens/GameOptions.h"
#include "screens/RootFlow.h"
#include "screens/ScreenFactory.h"
#include "screens/ScreenServices.h"
#include "screens/ScreenSetups.h"
#include "screens/SystemSound.h"
#include "support/ArchiveFixture.h"
#include "tools/PxfEncode.h"

namespace {

// Counts error boxes instead of showing them; BM_SaveLoadPage checks the count after its timed
// loop.
class Errors : public IErrorReport {
public:
    void ShowError(const char*) override { ++shown; }
    int shown = 0;
};
class Clock : public IFrameClock {
public:
    // Constant, so the real duration of a page never reaches code that asks this clock.
    int GetFrameTick() const override { return kFramePeriodMs; }
    void ResetLossTime() override {}
};
class Sound : public ISystemSound {
public:
    void PlaySysSE(int) override {}
};
class Cursor : public ICursorSelect {
public:
    void ChangeCursor(int) override {}
    bool SetCursorList(int, const char*) override { return false; }
    bool SetCursorListSystem(int, int) override { return false; }
};
class Options : public IGameOptions {
public:
    bool GetNoneEffect() const override { return false; }
};

// Gives each data source id its own folder under the temporary directory and a CFileJoin set up
// with that folder and extension. The joins stay owned here and GetFileJoin lends plain pointers,
// so this object must outlive whatever it hands them to.
class Sources : public IDataSources {
public:
    explicit Sources(const archive_fixture::TempDir& dir)
    {
        for (int i = 0; i < DS_COUNT; ++i) {
            ::mkdir((dir.native() + "/" + kDataSources[i].name).c_str(), 0755);
            mSources[i] = std::make_unique<CFileJoin>();
            mSources[i]->Initialize(dir.engine().c_str(), kDataSources[i].name, kDataSources[i].ext);
        }
    }
    CFileJoin* GetFileJoin(DataSourceId id) const override
    {
        // The range check comes before the index, so an id outside 0..DS_COUNT-1 yields null and
        // not a read past the array.
        return id >= 0 && id < DS_COUNT ? mSources[id].get() : nullptr;
    }

private:
    std::unique_ptr<CFileJoin> mSources[DS_COUNT];
};

// Writes a sheet of one flat colour into the PXF folder, which the Sources constructor has to have
// made first. False means that encoding or writing failed; after a failed encoding nothing is
// written.
bool PutSheet(const archive_fixture::TempDir& dir, const char* name, int width, int height,
              const std::vector<SprtInfo>& cells, uint32_t pixel)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, pixel);
    std::string bytes, error;
    return PxfEncode(pixels.data(), width, height, 0, cells, 4, bytes, error) &&
           archive_fixture::WriteBytes(dir.native() + "/PXF/" + name + ".PXF", bytes);
}

// Stands in for the screen the page opens over: its picture is a single opaque colour.
class Opener : public CDIBBaseScreen {
public:
    explicit Opener(ScreenServices& services) : CDIBBaseScreen(services, nullptr) {}
    void CopyImage(CDIBImage* target) override { target->FillFull(0xFF204060u); }
};

void BM_SaveLoadPage(benchmark::State& state)
{
    // Installed first because the window below comes from platform::Get(). The inner block then
    // makes every local object go away before Uninstall.
    platform::Install(platform::MakeHeadlessServices(true));
    {
        archive_fixture::TempDir dir;
        Sources sources(dir);
        std::vector<SprtInfo> cells;
        // The top row of the sheet: 40 cells of 30 x 20, the last at x = 1170.
        for (int c = 0; c < 40; ++c) cells.push_back(SprtInfo{static_cast<int16_t>(c * 30), 0, 30, 20, 0, 0});
        // Below it five cells of 380 x 44 side by side, the last covering x 1520..1899 and y
        // 20..63, which is why the sheet is 5 * 380 wide and 64 high.
        for (int c = 0; c < 5; ++c) cells.push_back(SprtInfo{static_cast<int16_t>(c * 380), 20, 380, 44, 0, 0});
        if (!PutSheet(dir, "SL_P", 5 * 380, 64, cells, 0xFF404040u) ||
            !PutSheet(dir, "SL_B", 8, 8, {SprtInfo{0, 0, 8, 8, 0, 0}}, 0u)) {
            // There is no return here: the setup carries on, and the timed loop then gets no
            // iterations.
            state.SkipWithError("the pictures cannot be written");
        }
        Errors errors;
        Clock clock;
        CSpriteCache images;
        CInput input;
        CScreenSurface backBuffer;
        Sound sound;
        Cursor cursor;
        Options options;
        CScreenFactory factory;
        auto setups = std::make_unique<ScreenSetups>();
        CSaveData game(sources.GetFileJoin(DS_PXS));
        CDebugPlugin debug;
        platform::Window* window = platform::Get().window.get();
        window->Create(platform::WindowDesc{});
        images.Initialize(sources.GetFileJoin(DS_PXF));
        backBuffer.Initialize(window);
        input.Initialize(window, sources.GetFileJoin(DS_DATA));
        game.SetSaveFolder(dir.engine());
        game.Initialize();
        game.SetImageCache(&images);
        ScreenServices services{.errors = &errors,
                                .clock = &clock,
                                .sources = &sources,
                                .images = &images,
                                .input = &input,
                                .backBuffer = &backBuffer,
                                .sound = &sound,
                                .cursor = &cursor,
                                .options = &options,
                                .factory = &factory,
                                .game = &game,
                                .setups = setups.get(),
                                .debug = &debug};
        CRootFlow flow(services);
        // The flow is constructed from the services and the services point back at the flow, so
        // this pointer can only be set once both exist.
        services.flow = &flow;
        // Twenty slots a page, all saved with a thumbnail; no hit map (the quads are hit).
        setups->saveLoad.slotsPerPage = 20;
        setups->saveLoad.hitMap[0] = '\0';
        // The OR forces the top byte to 0xFF whatever the product holds there; pixel 1 becomes
        // 0xFF009E37. The largest product, 19199 * 40503 = 777617097, still fits an int.
        for (int i = 0; i < 160 * 120; ++i)
            game.mpSaveSum->GetPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 40503);
        // Slots 0 to 19, matching slotsPerPage above; change both together, or the page no longer
        // consists of saved slots only.
        for (int slot = 0; slot < 20; ++slot) {
            std::snprintf(game.subTitle, sizeof game.subTitle, "Chapter %d", slot);
            if (!game.SaveGame(slot)) state.SkipWithError("a save failed");
        }
        Opener opener(services);
        opener.Initialize();
        SaveLoadScreenParam param;
        param.save = 0;
        for (auto _ : state) {
            // The screen lives for one pass, so its destruction is timed along with its making and
            // nothing it holds carries over to the next pass.
            std::unique_ptr<CDIBBaseScreen> screen = CDIBSaveLoadScreen::Make(services, &opener, param);
            if (!screen) state.SkipWithError("the screen cannot be made");
            benchmark::DoNotOptimize(screen.get());
        }
        state.SetItemsProcessed(state.iterations());
        // A screen can be made and still have reported an error, so the count is checked as well
        // as the pointer.
        if (errors.shown != 0) state.SkipWithError("an error box was shown");
        // Users go before what they use: the game was given the image cache, so it is released
        // ahead of it. The window belongs to the platform services and is only destroyed here, not
        // deleted.
        opener.Release();
        game.Release();
        images.Release();
        window->Destroy();
    }
    platform::Uninstall();
}
BENCHMARK(BM_SaveLoadPage)->Unit(benchmark::kMillisecond);

}  // namespace
