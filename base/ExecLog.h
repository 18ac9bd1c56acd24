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
// tracing and empties the ring (InitExecLog may start it again). Returns true. Called on the main
// thread, also right after a fault handler has jumped out of a frame that may have been inside
// AddExecLog: when the calling thread holds the ring's lock it goes on without waiting, and when
// another thread keeps the lock beyond a short wait it goes on without it. A log that cannot be
// created is skipped silently.
bool SaveExecLog(const char* folder);

// Tests of the crash path only: takes the ring's lock on the calling thread and keeps it, as an
// AddExecLog interrupted by a fault would; ExecLogReleaseLockForTest gives it back.
void ExecLogHoldLockForTest();
void ExecLogReleaseLockForTest();
