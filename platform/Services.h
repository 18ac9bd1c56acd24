#pragma once
// The platform as the engine sees it: one object per service, assembled before start-up. Tests may
// replace any member (a driven clock, recording dialogs) and keep the rest real.
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/Cursors.h"
#include "platform/Dialogs.h"
#include "platform/EventLoop.h"
#include "platform/Input.h"
#include "platform/WebBrowser.h"
#include "platform/Window.h"

namespace platform {

struct Services {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<EventLoop> events;
    std::unique_ptr<Window> window;
    std::unique_ptr<InputDevice> input;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Cursors> cursors;
    std::unique_ptr<WebBrowser> browser;
    bool headless = false;
};

// The SDL backend: a real window, real clock, message boxes. False, with the reason in `error`, when
// no display can be opened; a video driver that shows nothing (SDL's offscreen and dummy drivers,
// which it falls back to without a display) counts as none.
bool MakeSdlServices(Services& out, std::string& error);

// The headless backend: a window that keeps its state in memory, recording dialogs, and the system
// clock, or a driven clock when drivenClock is set.
Services MakeHeadlessServices(bool drivenClock);

// The services in use. Install before start-up; Get may be called from any thread afterwards.
void Install(Services services);
Services& Get();
// Releases the installed services (the window backend shuts down its library).
void Uninstall();

}  // namespace platform
