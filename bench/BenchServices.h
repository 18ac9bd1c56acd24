#pragma once
// Stand-ins for the screen services the main window provides, for the benchmarks that run the
// interpreter, the layers and the message window: error boxes counted, not shown; the frame clock
// at one frame; the effects on.
#include "base/ErrorReport.h"
#include "base/FrameClock.h"
#include "screens/GameOptions.h"

namespace bench {

class CountingErrors : public IErrorReport {
public:
    void ShowError(const char*) override { ++shown; }
    int shown = 0;
};

class FixedTick : public IFrameClock {
public:
    int GetFrameTick() const override { return 30; }
    void ResetLossTime() override {}
};

class NoOptions : public IGameOptions {
public:
    bool GetNoneEffect() const override { return false; }
};

}  // namespace bench
