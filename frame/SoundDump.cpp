/*
 * Keeps one process-wide path, empty until set; the getter returns a reference, so later changes
 * show through it.
 */
#include "frame/SoundDump.h"

#include "base/ExecLog.h"

namespace {
std::string gSoundDumpPath;
}  // namespace

void SetSoundDumpPath(const std::string& nativePath)
{
    AddExecLog("SetSoundDumpPath");
    gSoundDumpPath = nativePath;
}

const std::string& GetSoundDumpPath() { return gSoundDumpPath; }
