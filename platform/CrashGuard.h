#pragma once
// The catch-all around each frame: C++ exceptions and processor faults (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL) that happen inside RunGuarded end the call with false instead of the process. Faults are
// caught on an alternate signal stack (a stack overflow is caught too) and leave the guarded code by a
// non-local jump: destructors of the frames jumped over do not run, so after a fault the program
// only writes its crash log, tells the player and ends. Main thread; RunGuarded calls do not nest.
// A fault outside RunGuarded, or on another thread, goes to the handler that was there before (the
// default action: the process ends with the signal).
#include <functional>
#include <string>

namespace platform {

// Installs the fault handlers and the main thread's alternate stack once per process; RunGuarded
// calls it too. Call it from the main thread after start-up (sanitizer runtimes install their own
// handlers before main; ours must come after them to be the ones that run).
void InstallCrashHandlers();

// Runs fn. True when it returned normally; false after an exception or a fault, with a short
// description in *what when given: the signal ("SIGSEGV"), the exception's what(), or "unknown
// exception" for a thrown value that is no std::exception.
bool RunGuarded(const std::function<void()>& fn, std::string* what = nullptr);

// Test support: raises the named fault from inside guarded code: "segv" writes to an inaccessible
// page, "fpe" raises SIGFPE, "throw" throws std::runtime_error("test fault"); any other kind throws
// std::invalid_argument.
[[noreturn]] void RaiseTestFault(const std::string& kind);

}  // namespace platform
