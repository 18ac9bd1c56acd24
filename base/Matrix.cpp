/*
 * Fills matrices for the row vectors that CVector::Transform multiplies. Each Create method sets
 * all sixteen entries, so an object can be refilled without a reset. MulMatrix then chains the
 * results, and its left factor acts first on a vector.
 */
#include "base/Matrix.h"

#include <cassert>
#include <cmath>

#include "base/ExecLog.h"

// Everything here is computed in float (tanf, sinf, cosf, single-precision products), each step
// rounded to float; an entry's last bit is not something a caller may rely on.

namespace {

void Clear(float (&m)[4][4])
{
    for (auto& row : m) {
        for (float& e : row) e = 0.0f;
    }
}

}  // namespace

CMatrix::CMatrix()
{
    AddExecLog("CMatrix::CMatrix");
    Clear(m);
}

CMatrix::~CMatrix() { AddExecLog("CMatrix::~CMatrix"); }

void CMatrix::MulMatrix(const CMatrix& a, const CMatrix& b)
{
    AddExecLog("CMatrix::MulMatrix");
    // Entries are stored while a and b are still being read, so a factor that is also the target
    // would feed finished entries into later sums.
    assert(this != &a && this != &b);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
}

void CMatrix::CreateProjectionMat(float fov, float farZ, float nearZ, float yScale)
{
    AddExecLog("CMatrix::CreateProjectionMat");
    Clear(m);
    m[0][0] = 1.0f / std::tan(fov * 0.5f);
    m[1][1] = m[0][0] * yScale;
    // With near 1 and far 5, m22 is 1.25 and m32 is -1.25: z = 1 gives 0, and z = 5 gives 5, which
    // is 1 after division by w = z.
    m[2][2] = farZ / (farZ - nearZ);
    m[2][3] = 1.0f;
    m[3][2] = -nearZ * m[2][2];
}

void CMatrix::CreateViewMat(const CVector& eye, const CVector& at, const CVector& up)
{
    AddExecLog("CMatrix::CreateViewMat");
    CVector zAxis;
    at.Subtract(zAxis, eye);
    zAxis.Normalize3();
    CVector xAxis;
    // up must not be parallel to the viewing direction, or this product is zero and has no unit
    // length. Swapping the operands would mirror the view.
    up.Cross(xAxis, zAxis);
    xAxis.Normalize3();
    CVector yAxis;
    zAxis.Cross(yAxis, xAxis);
    yAxis.Normalize3();

    m[0][0] = xAxis.x;
    m[0][1] = yAxis.x;
    m[0][2] = zAxis.x;
    m[0][3] = 0.0f;
    m[1][0] = xAxis.y;
    m[1][1] = yAxis.y;
    m[1][2] = zAxis.y;
    m[1][3] = 0.0f;
    m[2][0] = xAxis.z;
    m[2][1] = yAxis.z;
    m[2][2] = zAxis.z;
    m[2][3] = 0.0f;
    // This row moves the eye to the origin: with the eye at (0, 0, -5) looking at (0, 0, 0), m32
    // is 5.
    m[3][0] = -(xAxis.x * eye.x + xAxis.y * eye.y + xAxis.z * eye.z);
    m[3][1] = -(yAxis.x * eye.x + yAxis.y * eye.y + yAxis.z * eye.z);
    m[3][2] = -(zAxis.x * eye.x + zAxis.y * eye.y + zAxis.z * eye.z);
    m[3][3] = 1.0f;
}

void CMatrix::CreateRotX(float angle)
{
    AddExecLog("CMatrix::CreateRotX");
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Clear(m);
    m[0][0] = 1.0f;
    m[1][1] = c;
    // At a quarter turn (angle in radians) the point (0, 1, 0) becomes (0, 0, -1).
    m[1][2] = -s;
    m[2][1] = s;
    m[2][2] = c;
    m[3][3] = 1.0f;
}

void CMatrix::CreateRotY(float angle)
{
    AddExecLog("CMatrix::CreateRotY");
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Clear(m);
    m[0][0] = c;
    // A quarter turn takes (1, 0, 0) to (0, 0, 1).
    m[0][2] = s;
    m[1][1] = 1.0f;
    m[2][0] = -s;
    m[2][2] = c;
    m[3][3] = 1.0f;
}

void CMatrix::CreateRotZ(float angle)
{
    AddExecLog("CMatrix::CreateRotZ");
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Clear(m);
    m[0][0] = c;
    // A quarter turn takes (1, 0, 0) to (0, -1, 0).
    m[0][1] = -s;
    m[1][0] = s;
    m[1][1] = c;
    m[2][2] = 1.0f;
    m[3][3] = 1.0f;
}
