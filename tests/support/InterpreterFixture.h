#pragma once
// Test support for the scenario interpreter: the interpreter over fake screen services and a test
// install, a scenario compiled from text into the install's PXS source, frames driven one at a time
// with the keys the player presses, and the error boxes read back as UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/DIBSnrBaseScreen.h"
#include "support/FakeScreenServices.h"

namespace interp_fixture {

// A clock that moves on by step milliseconds every time it is read: commands seem slow.
class CreepingClock final : public platform::Clock {
public:
    explicit CreepingClock(uint32_t start, uint32_t step) : mNow(start), mStep(step) {}
    uint32_t NowMs() override
    {
        const uint32_t now = mNow;
        mNow += mStep;
        return now;
    }
    platform::LocalTime Local() override { return {}; }
    void SleepMs(uint32_t ms) override { mNow += ms; }

private:
    uint32_t mNow;
    uint32_t mStep;
};

class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles text into PXS/<name>.PXS.
    void Put(const std::string& name, const std::string& text) { fake_.install.WriteScenario(name, text); }
    // Makes the interpreter (below parent) and starts scenario "T" written from text.
    void Start(const std::string& text, CBaseGame* parent = nullptr);
    // One frame as the game runs it: the keys given are down in it (and up in the next), the
    // clock moves on by the frame tick, the input is polled, the interpreter moves and draws into
    // the back buffer, which presents.
    void Frame(std::initializer_list<uint8_t> keys = {});
    // Frames until variable `index` is `value`, at most limit; the frames it took, or -1.
    int FramesUntil(int32_t index, int32_t value, int limit = 200);

    int32_t Var(int32_t index) const { return fake_.game.valList[index]; }
    // The error boxes shown since the last call, as UTF-8.
    std::vector<std::string> TakeBoxes();
    // The command position of the reader.
    uint32_t Pos() const { return screen_->GetBuffer()->GetPos(); }

    fake_services::FakeScreenServices fake_;
    std::unique_ptr<CDIBSnrBaseScreen> screen_;

private:
    std::vector<uint8_t> mHeld;
};

}  // namespace interp_fixture
