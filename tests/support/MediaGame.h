#pragma once
// The game started headless in-process with its sound dumped (as `game --headless --dump-audio`
// does), for the tests of sound and movies in the game's own frame loop. A test's Prepare writes
// the data before start-up; EndAndReadDump ends the game and reads the WAV back independently.
#include <cstdint>
#include <string>

#include "support/ArchiveFixture.h"
#include "support/ControlFixture.h"
#include "support/WavFile.h"

namespace media_game {

class MediaGameTest : public ctrl_fixture::InGameTest {
public:
    // One pass of the message loop: one message, then the frame function. False after the quit.
    static bool Pass();
    // Passes until n more frames have run (the driven clock moves as the frames wait).
    static void Frames(int n);
    // Runs one frame; where the mix stood when it began (a sound it started begins there in the
    // dump: the frame takes no time of the clock until its wait, after which the device mixes).
    static uint64_t Frame();
    // Sample frames the null device has mixed; between passes, all that the clock's time asks for,
    // so a sound started now begins here in the dump.
    static uint64_t FramesMixed();

protected:
    void SetUp() override;
    void TearDown() override;
    // Ends the game and reads the dump; it holds exactly the frames mixed (those mixed now, or
    // mixedFrames when the device is gone already), 44.1 kHz stereo 16-bit.
    wav_file::Sound EndAndReadDump(int64_t mixedFrames = -1);

    std::string DumpPath() const { return dumpDir_.native() + "/mix.wav"; }

    archive_fixture::TempDir dumpDir_;
};

}  // namespace media_game
