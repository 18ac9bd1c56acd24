#pragma once
// A scenario that plays music, a voice and an effect with waits and fades, and its sound files
// (made with libvorbisenc, their PCM as oggdec decodes it), shared by the headless test that reads
// its sound dump and the test that plays it on an X display without sound output. The scenario
// sets a marker variable in the frame in which each sound command runs, so that a test finds where
// in the mix each sound begins.
#include <cstdint>
#include <string>

#include "support/GameInstall.h"
#include "support/SoundRig.h"

namespace sound_scenario {

// The marker variables, set to 1 in the frame of the command they name.
enum Marker : int32_t {
    kMusicStarts = 10,   // BGMPLAY of list entry 0 ("TRACK"), looping, 300 ms fade-in, waiting for it
    kVoiceStarts = 11,   // VOICEPLAY "LINE0001", waiting for its end
    kEffectStarts = 12,  // SEPLAY of slot 1 (read from "BEEP"), once, no fade, no wait; then 600 ms
    kMusicStops = 13,    // BGMSTOP with a 300 ms fade-out, waiting for it
    kDone = 1999,        // everything has stopped; the scenario waits for ever
};

constexpr uint32_t kFadeInMs = 300;
constexpr uint32_t kPauseMs = 600;
constexpr uint32_t kFadeOutMs = 300;

struct Files {
    OggSound track = MakeOggSound(44100, 2, 3 * 44100);   // 3 s, longer than it plays
    OggSound voice = MakeOggSound(22050, 1, 22050 / 2);   // 0.5 s, resampled as it mixes
    OggSound effect = MakeOggSound(44100, 1, 44100 / 5);  // 0.2 s
};

// The scenario's text.
std::string Text();
// Writes the sound files into the install and the scenario as name.
void Write(const GameInstall& install, const Files& files, const std::string& name);

}  // namespace sound_scenario
