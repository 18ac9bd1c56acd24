#pragma once
// Where the game writes the sound it mixes (`game --dump-audio FILE`): a WAV file, 44.1 kHz stereo
// 16-bit, from the moment the sound device opens until it is released at shut-down. Set before
// start-up; the main window reads it when it opens the sound device. Main thread.
#include <string>

// A native path; empty (the default) writes nothing.
void SetSoundDumpPath(const std::string& nativePath);
const std::string& GetSoundDumpPath();
