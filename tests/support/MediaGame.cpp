/*
 * Steps the game's message loop by hand and ties frame numbers to positions in the dumped mix.
 * Pass is the unit that Frames and Frame repeat until the window's frame counter moves.
 * FramesMixed reads the null device, so it needs the window alive. EndAndReadDump comes last in a
 * test, since it releases the app.
 */
#include "support/MediaGame.h"

#include <gtest/gtest.h>

#include "frame/App.h"
#include "frame/MainWindow.h"
#include "frame/SoundDump.h"
#include "platform/Services.h"
#include "platform/headless/null_audio_device.h"

namespace media_game {

void MediaGameTest::SetUp()
{
    SetSoundDumpPath(DumpPath());
    // The install's first scenario, which waits for ever, in the title's place: these tests change
    // the screens themselves.
    SetStartScenario("START");
    ctrl_fixture::InGameTest::SetUp();
    // A fatal failure in the base's SetUp returns from that function alone, so without this test
    // the window would be used although start-up had failed.
    if (HasFatalFailure()) return;
    ASSERT_NE(GetMainWindow()->GetDSound(), nullptr);
    // FramesMixed casts the device statically to NullAudioDevice; this name check is what
    // justifies the cast.
    ASSERT_EQ(GetMainWindow()->GetDSound()->GetDevice()->Name(), "null");
}

void MediaGameTest::TearDown()
{
    ctrl_fixture::InGameTest::TearDown();
    SetSoundDumpPath("");
    SetStartScenario("");
}

bool MediaGameTest::Pass()
{
    platform::Message m;
    if (platform::Get().events->Peek(m)) {
        if (m.id == platform::msg::Quit) return false;
        if (GetMainWindow()) GetMainWindow()->SendMsg(m.id, m.wParam, m.lParam);
    }
    if (GetMainWindow()) GetMainWindow()->OnIdle();
    return true;
}

void MediaGameTest::Frames(int n)
{
    ASSERT_NE(GetMainWindow(), nullptr);
    const uint32_t until = GetMainWindow()->GetFramesRun() + static_cast<uint32_t>(n);
    for (int passes = 0; GetMainWindow()->GetFramesRun() < until; ++passes) {
        // A pass need not run a frame, so passes are capped: n = 3 allows 400.
        ASSERT_LT(passes, 100 * n + 100) << "the frames do not run";
        ASSERT_TRUE(Pass());
    }
}

uint64_t MediaGameTest::Frame()
{
    const uint32_t frames = GetMainWindow()->GetFramesRun();
    for (int passes = 0; passes < 100; ++passes) {
        // Read anew before each pass, so the result belongs to the pass that ran the frame.
        const uint64_t mixed = FramesMixed();
        if (!Pass()) break;
        if (GetMainWindow()->GetFramesRun() != frames) return mixed;
    }
    ADD_FAILURE() << "no frame ran";
    return 0;
}

uint64_t MediaGameTest::FramesMixed()
{
    auto* device = static_cast<platform::NullAudioDevice*>(GetMainWindow()->GetDSound()->GetDevice());
    return device->FramesMixed();
}

wav_file::Sound MediaGameTest::EndAndReadDump(int64_t mixedFrames)
{
    // Must be read before ReleaseApp, while the device can still be asked.
    const uint64_t mixed = mixedFrames >= 0 ? static_cast<uint64_t>(mixedFrames) : FramesMixed();
    ReleaseApp();
    wav_file::Sound sound = wav_file::Read(DumpPath());
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.sampleWidth, 2);
    EXPECT_EQ(sound.rate, 44100);
    EXPECT_EQ(sound.frames, mixed);
    EXPECT_EQ(sound.samples.size(), 2 * sound.frames);
    return sound;
}

}  // namespace media_game
