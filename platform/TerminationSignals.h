#pragma once
// Requests to end the process from outside it: SIGTERM (a session ending, `kill`, a service
// manager) and SIGINT (Ctrl+C in the terminal the game was started from). The game treats them as
// a close that must not ask: the first one posts msg::Terminate (wParam: the signal number) to the
// event loop, so the game ends in its normal shut-down order and writes its settings. Should the
// game not get that far (a second signal while the first is still on its way, or the game stuck),
// the second one ends the process at once by the signal's default action.
//
// The handler itself only writes the signal number to a pipe (what a handler may do); a watcher
// thread reads it and posts the message.
namespace platform {

class EventLoop;

// Main thread, once the event loop exists. Installs the handlers and starts the watcher. False
// (nothing installed) when the pipe or the thread cannot be made, or when already watching.
bool WatchTerminationSignals(EventLoop& events);

// Main thread, before the event loop goes: puts the previous handlers back and stops the watcher.
// Does nothing when not watching.
void StopWatchingTerminationSignals();

// A request has come since watching began. Any thread; for loops of their own that keep the event
// loop waiting (a message box), so that they can give way.
bool TerminationRequested();

}  // namespace platform
