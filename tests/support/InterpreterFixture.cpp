/*
 * Runs a scenario text through the interpreter one frame at a time. Start compiles the text and
 * creates the screen, which Frame and FramesUntil then use, so it must come first. Each frame
 * passes from keys and clock through the input poll to the move, the drawing and the present.
 */
#include "support/InterpreterFixture.h"

#include "graphics/ScreenSurface.h"
#include "platform/Encoding.h"
#include "platform/headless/scripted_input.h"
#include "scenario/SnrBuffer.h"

namespace interp_fixture {

void InterpreterTest::SetUp()
{
    GameInstall::Clock().Advance(600);  // past the dead time after the input started
}

void InterpreterTest::TearDown()
{
    // The interpreter gives its images back before the game state and the cache go.
    screen_.reset();
}

void InterpreterTest::Start(const std::string& text, CBaseGame* parent)
{
    Put("T", text);
    screen_ = std::make_unique<CDIBSnrBaseScreen>(fake_.services, parent);
    ASSERT_TRUE(screen_->Initialize(nullptr));
    ASSERT_TRUE(screen_->StartFile("T"));
}

void InterpreterTest::Frame(std::initializer_list<uint8_t> keys)
{
    platform::ScriptedInput& input = GameInstall::Input();
    // Old keys are released before new ones are pressed, so a key in both lists is down again by
    // the time of the poll.
    for (uint8_t key : mHeld) input.SetKey(key, false);
    mHeld.assign(keys.begin(), keys.end());
    for (uint8_t key : mHeld) input.SetKey(key, true);
    GameInstall::Clock().Advance(static_cast<uint32_t>(fake_.clock.tick));
    fake_.input.Poll();
    fake_.backBuffer.NextFrame(fake_.clock.tick);
    screen_->Move();
    fake_.backBuffer.BuildRgnData();
    screen_->Draw(fake_.backBuffer.GetImage());
    fake_.backBuffer.Present();
}

int InterpreterTest::FramesUntil(int32_t index, int32_t value, int limit)
{
    for (int frames = 1; frames <= limit; ++frames) {
        // The frame runs before the test, so a variable that already has the value still gives 1,
        // and a limit of 0 gives -1.
        Frame();
        if (Var(index) == value) return frames;
    }
    return -1;
}

std::vector<std::string> InterpreterTest::TakeBoxes()
{
    std::vector<std::string> out;
    for (const std::string& text : fake_.errors.texts) out.push_back(platform::SjisToUtf8Lossy(text));
    fake_.errors.texts.clear();
    return out;
}

}  // namespace interp_fixture
