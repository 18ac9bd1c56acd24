#include "base/Spline.h"

#include <cassert>
#include <cmath>

#include "base/ExecLog.h"

// Computed in float throughout; the x87 build kept the elimination's intermediates in 80-bit
// registers, so a curve's last bits could differ from ours, not its shape.

CSpline::CSpline() : mCount(0), mSeg{} { AddExecLog("CSpline::CSpline"); }

CSpline::~CSpline() { AddExecLog("CSpline::~CSpline"); }

void CSpline::Add(float x, float y, float z)
{
    AddExecLog("CSpline::Add");
    // The count stops with the points: counting ignored points would make Setup and GetValue
    // read past the records.
    if (mCount >= kMaxPoints) return;
    mSeg[0][mCount].a = x;
    mSeg[1][mCount].a = y;
    mSeg[2][mCount].a = z;
    ++mCount;
}

void CSpline::Setup()
{
    AddExecLog("CSpline::Setup");
    const int n = mCount;
    if (n <= 0) return;  // nothing to fit; there is no last record to clear

    for (int k = 0; k < kChannels; ++k) {
        Segment* s = mSeg[k];
        // Natural end conditions, then the tridiagonal system c(i-1) + 4 c(i) + c(i+1) = r(i)
        // for the inner points, solved forward and back.
        s[0].c = 0.0f;
        s[n - 1].c = 0.0f;
        float f[kMaxPoints];
        f[0] = 0.0f;
        for (int i = 1; i <= n - 2; ++i) {
            const float r = 3.0f * (s[i - 1].a - 2.0f * s[i].a + s[i + 1].a);
            f[i] = 1.0f / (4.0f - f[i - 1]);
            s[i].c = (r - s[i - 1].c) * f[i];
        }
        for (int i = n - 2; i >= 1; --i) s[i].c = s[i].c - f[i] * s[i + 1].c;
        for (int i = 0; i <= n - 2; ++i) {
            s[i].d = (s[i + 1].c - s[i].c) * 0.33333334f;
            s[i].b = (s[i + 1].a - s[i].a) - s[i].c - s[i].d;
        }
        s[n - 1].b = 0.0f;
        s[n - 1].d = 0.0f;
    }
}

float CSpline::GetValue(int channel, float t) const
{
    AddExecLog("CSpline::GetValue");
    assert(channel >= 0 && channel < kChannels);
    const int n = mCount;
    if (n <= 0) return 0.0f;  // no points: no record to read
    const Segment* s = mSeg[channel];
    if (t >= 1.0f || n == 1) return s[n - 1].a;

    // The segment index is chosen in float so that a far negative (or NaN) t never reaches an
    // out-of-range integer conversion.
    const float pos = t * static_cast<float>(n - 1);
    const float whole = std::floor(pos);
    int i;
    if (!(whole >= 0.0f)) {
        i = 0;
    } else if (whole >= static_cast<float>(n - 1)) {
        i = n - 2;
    } else {
        i = static_cast<int>(whole);
    }
    const float u = pos - static_cast<float>(i);
    const Segment& g = s[i];
    return g.a + u * (g.b + u * (g.c + u * g.d));
}
