#pragma once
// The frame clock as the layers below the application see it: the tick of the running frame and
// the reset of the lateness it carries. The main window implements it. Main thread.

// The frame loop runs a frame every 30 ms; a frame's tick is this period plus the lateness it
// carries.
inline constexpr int kFramePeriodMs = 30;

class IFrameClock {
public:
    virtual ~IFrameClock() = default;
    // Milliseconds the running frame stands for: the frame period plus the lateness it carries.
    virtual int GetFrameTick() const = 0;
    // Forgets the lateness so far, so that the next frame is not hurried to catch up (after a long
    // load, a screen that made its pictures).
    virtual void ResetLossTime() = 0;
};
