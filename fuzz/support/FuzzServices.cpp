/*
 * Builds one set of screen services over the temporary install and runs screens on it frame by
 * frame. The install must exist first, since its platform supplies the window and the clock. The
 * folder sources open next, then the image cache, back buffer, input and game state start, and a
 * table of pointers to them is filled for the screens. Each polled frame moves the platform's
 * driven clock on by one period.
 */
#include "support/FuzzServices.h"

#include <cstdio>
#include <cstdlib>

#include "base/GameRandom.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/Window.h"
#include "screens/DIBBaseScreen.h"
#include "support/FuzzSupport.h"

namespace fuzz {

namespace {

// Set-up that cannot fail on a working machine; a failure is a fault of the harness.
void Require(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz services: %s failed\n", what);
    std::abort();
}

}  // namespace

FolderSources::FolderSources()
{
    const std::string folder = Install::Get().Engine();
    for (int i = 0; i < DS_COUNT; ++i) {
        const auto id = static_cast<DataSourceId>(i);
        mSources[i] = std::make_unique<CFileJoin>();
        Require(mSources[i]->Initialize(folder.c_str(), SourceName(id), SourceExt(id)), SourceName(id));
    }
}

CFileJoin* FolderSources::GetFileJoin(DataSourceId id) const
{
    return id >= 0 && id < DS_COUNT ? mSources[id].get() : nullptr;
}

// Members are built in the header's order of declaration, so sources is open before game asks it
// for a folder, and flow receives services before the body fills it.
Services::Services() : game(sources.GetFileJoin(DS_PXS)), flow(services)
{
    GameSrand(GameSeedOf(platform::Get().clock->Local()));
    platform::Window* window = platform::Get().window.get();
    Require(window->Create(platform::WindowDesc{}), "the window");
    Require(images.Initialize(sources.GetFileJoin(DS_PXF)), "the image cache");
    Require(backBuffer.Initialize(window), "the back buffer");
    Require(input.Initialize(window, sources.GetFileJoin(DS_DATA)), "the input");
    Require(game.Initialize(), "the game state");
    game.SetImageCache(&images);
    // The list is positional: the pointers must stay in the field order of ScreenServices.
    services = ScreenServices{&errors, &clock,  &sources, &images,  &input, &backBuffer, &flow,
                              &sound,  &cursor, &options, &factory, &game,  &setups};
    // Past the dead time after the input started.
    static_cast<platform::DrivenClock&>(*platform::Get().clock).Advance(600);
}

Services& Services::Get()
{
    // Made after the install (whose platform it uses) and never destroyed: the process ends with
    // it in use.
    Install::Get();
    static Services* services = new Services();
    return *services;
}

void Services::Poll()
{
    // The clock moves before the poll, so that the input is read at the new frame's time. The
    // unchecked cast needs the platform's clock to be a DrivenClock.
    static_cast<platform::DrivenClock&>(*platform::Get().clock).Advance(kFramePeriodMs);
    input.Poll();
}

void Services::RunFrames(CDIBBaseScreen& screen, int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        Poll();
        backBuffer.NextFrame(30);
        screen.Move();
        screen.UpdateForcus();
        screen.Update();
        backBuffer.BuildRgnData();
        screen.Draw(backBuffer.GetImage());
    }
}

}  // namespace fuzz
