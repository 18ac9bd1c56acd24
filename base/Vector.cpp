/*
 * Arithmetic on four-component row vectors, which CMatrix uses to build its view axes. Cross,
 * Scale and Subtract write to out and return it, so calls can be chained, while Normalize3 and
 * Transform change the vector itself.
 */
#include "base/Vector.h"

#include <cmath>

#include "base/ExecLog.h"
#include "base/Matrix.h"

// Everything here is computed in float, each sum and square root rounded to float as it is made;
// nothing that uses a vector depends on the last bit.

CVector::CVector() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) { AddExecLog("CVector::CVector"); }

CVector::CVector(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) { AddExecLog("CVector::CVector"); }

CVector::~CVector() { AddExecLog("CVector::~CVector"); }

float CVector::Length() const
{
    AddExecLog("CVector::Length");
    return std::sqrt(x * x + y * y + z * z);
}

void CVector::Normalize3()
{
    AddExecLog("CVector::Normalize3");
    w = 0.0f;
    // One reciprocal scales all three components: (3, 0, 4) has length 5 and becomes (0.6, 0,
    // 0.8).
    const float inv = 1.0f / std::sqrt(x * x + y * y + z * z);
    x *= inv;
    y *= inv;
    z *= inv;
}

CVector& CVector::Cross(CVector& out, const CVector& v) const
{
    AddExecLog("CVector::Cross");
    // out may be this or v.
    const float cx = y * v.z - z * v.y;
    const float cy = z * v.x - x * v.z;
    const float cz = x * v.y - y * v.x;
    out.x = cx;
    out.y = cy;
    out.z = cz;
    out.w = 0.0f;
    return out;
}

CVector& CVector::Scale(CVector& out, float s) const
{
    AddExecLog("CVector::Scale");
    // Each component depends only on its own counterpart, so out may be this vector.
    out.x = x * s;
    out.y = y * s;
    out.z = z * s;
    out.w = 0.0f;
    return out;
}

CVector& CVector::Subtract(CVector& out, const CVector& v) const
{
    AddExecLog("CVector::Subtract");
    out.x = x - v.x;
    out.y = y - v.y;
    out.z = z - v.z;
    // Two points with equal w give a direction with w = 0, which Transform does not translate.
    out.w = w - v.w;
    return out;
}

void CVector::Transform(const CMatrix& m)
{
    AddExecLog("CVector::Transform");
    // Each result needs all four old components, so they are saved before x is overwritten.
    const float ox = x, oy = y, oz = z, ow = w;
    // Row 3 is weighted by w: 1 adds the translation, 0 leaves it out. The result is not divided
    // by the new w.
    x = ox * m.m[0][0] + oy * m.m[1][0] + oz * m.m[2][0] + ow * m.m[3][0];
    y = ox * m.m[0][1] + oy * m.m[1][1] + oz * m.m[2][1] + ow * m.m[3][1];
    z = ox * m.m[0][2] + oy * m.m[1][2] + oz * m.m[2][2] + ow * m.m[3][2];
    w = ox * m.m[0][3] + oy * m.m[1][3] + oz * m.m[2][3] + ow * m.m[3][3];
}
