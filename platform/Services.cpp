#include "platform/Services.h"

#include <SDL.h>

#include <cstdio>

#include "platform/headless/headless_window.h"
#include "platform/headless/scripted_input.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"

namespace platform {
namespace {

Services gServices;
bool gSdlStarted = false;

}  // namespace

bool MakeSdlServices(Services& out, std::string& error)
{
    // SIGINT and SIGTERM are the program's (TerminationSignals.h), for both backends alike.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a display: ") + SDL_GetError();
        return false;
    }
    // Without a display SDL settles for a driver that shows nothing: the game would run unseen and
    // could only be killed. A window was asked for, so that is a failure.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) {
        error = std::string("cannot open a display: SDL found only its \"") + (driver ? driver : "?") +
                "\" video driver, which shows nothing";
        SDL_Quit();
        return false;
    }
    gSdlStarted = true;
    auto events = std::make_unique<SdlEventLoop>();
    auto window = std::make_unique<SdlWindow>(*events);
    events->SetWindow(window.get());
    out.input = std::make_unique<SdlInput>(*window);
    out.clock = CreateSystemClock();
    out.window = std::move(window);
    out.events = std::move(events);
    out.dialogs = CreateSdlDialogs();
    out.cursors = CreateSdlCursors();
    out.browser = MakeDesktopWebBrowser();
    out.headless = false;
    return true;
}

Services MakeHeadlessServices(bool drivenClock)
{
    Services s;
    if (drivenClock) {
        s.clock = std::make_unique<DrivenClock>();
    } else {
        s.clock = CreateSystemClock();
    }
    s.events = std::make_unique<HeadlessEventLoop>(*s.clock, drivenClock);
    s.window = std::make_unique<HeadlessWindow>(*s.events);
    s.input = std::make_unique<ScriptedInput>(*s.events, *s.window);
    s.dialogs = std::make_unique<RecordingDialogs>();
    s.cursors = std::make_unique<RecordingCursors>();
    s.browser = std::make_unique<RecordingWebBrowser>();
    s.headless = true;
    return s;
}

namespace {
void ReleaseServices()
{
    // The window refers to the event loop, and the event loop to the clock: release in that order.
    // Cursors live on the window backend's library.
    gServices.cursors.reset();
    // The input refers to the window.
    gServices.input.reset();
    gServices.window.reset();
    gServices.dialogs.reset();
    gServices.browser.reset();
    gServices.events.reset();
    gServices.clock.reset();
}
}  // namespace

void Install(Services services)
{
    // The backend's library stays up: the new services may be made on it.
    ReleaseServices();
    gServices = std::move(services);
}

Services& Get() { return gServices; }

void Uninstall()
{
    ReleaseServices();
    if (gSdlStarted) {
        SDL_Quit();
        gSdlStarted = false;
    }
}

}  // namespace platform
