/*
 * Assembles the screen services a test runs on and takes them down again. Construction follows the
 * member order in the class: the install makes the folders, the sources open them, and the game
 * state takes its source from there. The constructor body then initialises the parts against the
 * headless window and fills in the service pointers. Destruction runs in reverse, so the install,
 * and the platform with it, goes last.
 */
#include "support/FakeScreenServices.h"

#include <gtest/gtest.h>

#include "base/GameRandom.h"
#include "platform/Services.h"
#include "platform/Window.h"

namespace fake_services {

namespace {

struct SourceDesc {
    const char* name;
    const char* ext;
};
// Rows are indexed by DataSourceId, so their order must match the enum: id 3 opens folder SE with
// extension .OGG.
constexpr SourceDesc kSources[DS_COUNT] = {
    {"DATA", ".DAT"}, {"PXF", ".PXF"}, {"PXS", ".PXS"}, {"SE", ".OGG"}, {"BGM", ".OGG"}, {"VOICE", ".OGG"},
};

}  // namespace

FolderSources::FolderSources(const std::string& installFolder)
{
    for (int i = 0; i < DS_COUNT; ++i) {
        mSources[i] = std::make_unique<CFileJoin>();
        // EXPECT lets the loop go on, so one run reports each folder that fails to open.
        EXPECT_TRUE(mSources[i]->Initialize(installFolder.c_str(), kSources[i].name, kSources[i].ext))
            << kSources[i].name << ": " << mSources[i]->GetLastError();
    }
}

CFileJoin* FolderSources::GetFileJoin(DataSourceId id) const
{
    return id >= 0 && id < DS_COUNT ? mSources[id].get() : nullptr;
}

FakeScreenServices::FakeScreenServices() : sources(install.engine()), game(sources.GetFileJoin(DS_PXS)), flow(services)
{
    // The generator starts as a game's start-up starts it on the driven clock.
    GameSrand(GameSeedOf(platform::Get().clock->Local()));
    platform::Window* window = platform::Get().window.get();
    // The window must be created before the back buffer and the input are initialised with it.
    EXPECT_TRUE(window->Create(platform::WindowDesc{}));
    EXPECT_TRUE(images.Initialize(sources.GetFileJoin(DS_PXF)));
    EXPECT_TRUE(backBuffer.Initialize(window));
    EXPECT_TRUE(input.Initialize(window, sources.GetFileJoin(DS_DATA)));
    EXPECT_TRUE(game.Initialize());
    game.SetImageCache(&images);

    // flow was constructed with services before these pointers were set.
    services = ScreenServices{.errors = &errors,
                              .clock = &clock,
                              .sources = &sources,
                              .images = &images,
                              .input = &input,
                              .backBuffer = &backBuffer,
                              .flow = &flow,
                              .sound = &sound,
                              .cursor = &cursor,
                              .options = &options,
                              .factory = &factory,
                              .game = &game,
                              .setups = &setups,
                              .debug = &debug,
                              .close = &close};
}

FakeScreenServices::~FakeScreenServices()
{
    // The screens go before the services they use; the game state gives its images back first.
    flow.Release();
    game.Release();
}

}  // namespace fake_services
