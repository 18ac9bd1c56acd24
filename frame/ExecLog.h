#pragma once
// The trace ring: every method records its class and method name ("CMainWindow::OnIdle") on entry;
// the last 256 names are written to "PLLog.txt" in the install folder only when a frame crashes.
// Any thread may call AddExecLog; it does not allocate and takes a short lock. The crash path
// (SaveExecLog from a fault handler) never waits on that lock forever.

// Starts tracing. False when it was already started (or its storage cannot be had).
bool InitExecLog();

// Records one name (cut to 1022 bytes). Does nothing while tracing is off.
void AddExecLog(const char* name);

// With a folder (engine path ending in '\'), writes folder + "PLLog.txt"; in every case stops
// tracing and frees the ring. Returns true.
bool SaveExecLog(const char* folder);
