/*
 * Builds a sound test's scenario text and writes it into a test install beside the three sound
 * files it plays.
 */
#include "support/SoundScenario.h"

namespace sound_scenario {

std::string Text()
{
    // SEREAD comes before MOV 12, so that marker falls on the playing, not on the read. The
    // literals 300 and 600 must agree with kFadeInMs, kFadeOutMs and kPauseMs.
    return "BGMLIST 0, \"TRACK\"\n"
           "MOV 10, 1\n"
           "BGMPLAY 0, 1, 1, 300\n"
           "MOV 11, 1\n"
           "VOICEPLAY \"LINE0001\", 1\n"
           "SEREAD 1, \"BEEP\"\n"
           "MOV 12, 1\n"
           "SEPLAY 1, 0, 0, 0\n"
           "ATIMES 600\n"
           "AWAIT 0, 1990, 1991, 1992, 1993, 1994\n"
           "MOV 13, 1\n"
           "BGMSTOP 1, 300\n"
           "MOV 1999, 1\n"
           "ATIMES -1\n"
           "AWAIT 0, 1990, 1991, 1992, 1993, 1994\n";
}

void Write(const GameInstall& install, const Files& files, const std::string& name)
{
    install.WriteFile("BGM/TRACK.OGG", files.track.file);
    install.WriteFile("VOICE/LINE0001.OGG", files.voice.file);
    install.WriteFile("SE/BEEP.OGG", files.effect.file);
    install.WriteScenario(name, Text());
}

}  // namespace sound_scenario
