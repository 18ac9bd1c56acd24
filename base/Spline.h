#pragma once
// A natural cubic spline through up to 100 points in three channels, with unit spacing between
// the points; GetValue reads it over t in [0, 1] from the first point to the last. The camera
// builds two on the stack every frame of a move, so it holds its points inline and never
// allocates. Main thread only.

class CSpline {
public:
    static constexpr int kMaxPoints = 100;
    static constexpr int kChannels = 3;

    CSpline();  // no points, every record 0
    virtual ~CSpline();

    // Appends the point (x, y, z) to channels 0, 1 and 2. Points beyond the 100th are ignored.
    void Add(float x, float y, float z);
    // Computes the segment cubics of every channel from the points added so far.
    void Setup();
    // The value of channel (0..2) at t, after Setup: the last point for t >= 1, the first
    // segment's cubic extended for t < 0, the point itself with a single point, 0 with none.
    float GetValue(int channel, float t) const;

private:
    // Segment i runs from point i (a) to point i + 1: a + b u + c u^2 + d u^3 for u in [0, 1].
    struct Segment {
        float a;
        float b;
        float c;
        float d;
    };

    int mCount;
    Segment mSeg[kChannels][kMaxPoints];
};
