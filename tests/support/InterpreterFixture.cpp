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
    mScreen.reset();
}

void InterpreterTest::Start(const std::string& text, CBaseGame* parent)
{
    Put("T", text);
    mScreen = std::make_unique<CDIBSnrBaseScreen>(mFake.services, parent);
    ASSERT_TRUE(mScreen->Initialize(nullptr));
    ASSERT_TRUE(mScreen->StartFile("T"));
}

void InterpreterTest::Frame(std::initializer_list<uint8_t> keys)
{
    platform::ScriptedInput& input = GameInstall::Input();
    for (uint8_t key : mHeld) input.SetKey(key, false);
    mHeld.assign(keys.begin(), keys.end());
    for (uint8_t key : mHeld) input.SetKey(key, true);
    GameInstall::Clock().Advance(static_cast<uint32_t>(mFake.clock.tick));
    mFake.input.Poll();
    mFake.backBuffer.NextFrame(mFake.clock.tick);
    mScreen->Move();
    mFake.backBuffer.BuildRgnData();
    mScreen->Draw(mFake.backBuffer.GetImage());
    mFake.backBuffer.Present();
}

int InterpreterTest::FramesUntil(int32_t index, int32_t value, int limit)
{
    for (int frames = 1; frames <= limit; ++frames) {
        Frame();
        if (Var(index) == value) return frames;
    }
    return -1;
}

std::vector<std::string> InterpreterTest::TakeBoxes()
{
    std::vector<std::string> out;
    for (const std::string& text : mFake.errors.texts) out.push_back(platform::SjisToUtf8Lossy(text));
    mFake.errors.texts.clear();
    return out;
}

}  // namespace interp_fixture
