#pragma once
// A streamed player's fade: in from silence or out to silence over a number of milliseconds,
// advanced by the frame tick. The player scales its volume setting by it and stops its buffer
// when a fade out has run its course. Main thread only.
#include <cstdint>

class CVolumeFade {
public:
    static constexpr int kNone = 0;
    static constexpr int kIn = 1;
    static constexpr int kOut = 2;

    // Starts a fade of the given kind over ms from its beginning; no fade when ms is 0.
    void Start(int mode, uint32_t ms);
    // No fade, and nothing left of one.
    void Clear();
    // Leaves the fade where it stands but runs it no more.
    void End() { mMode = kNone; }
    // The next Advance finds the fade at its target.
    void Skip() { mElapsed = mDuration; }

    // The index base stands at now: rising from 0 to base fading in, falling to 0 fading out.
    int64_t Scale(int64_t base) const;
    // One frame of ms: a fade that had reached its target ends (its kind is returned, kNone while
    // it runs on), else the elapsed time moves on, never past the duration.
    int Advance(uint32_t ms);

    // kNone, kIn or kOut.
    int Mode() const { return mMode; }

private:
    int mMode = kNone;
    uint32_t mDuration = 0;
    uint32_t mElapsed = 0;
};
