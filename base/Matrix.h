#pragma once
// A 4 x 4 single-precision matrix, row-major (m[row][column]), applied to row vectors from the
// right: p' = p x M. The view and projection are left-handed (z grows away from the eye).
// Main thread only.
#include "base/Vector.h"

class CMatrix {
public:
    float m[4][4];

    CMatrix();  // all 16 entries 0
    ~CMatrix();
    CMatrix(const CMatrix&) = default;
    CMatrix& operator=(const CMatrix&) = default;

    // this := a x b. this must be neither a nor b.
    void MulMatrix(const CMatrix& a, const CMatrix& b);
    // Perspective: m00 = 1 / tan(fov / 2), m11 = m00 yScale, m22 = far / (far - near), m23 = 1,
    // m32 = -near m22, the rest 0. far = near divides by zero; callers never pass it.
    void CreateProjectionMat(float fov, float farZ, float nearZ, float yScale);
    // Left-handed look-at from eye towards at; eye and at must differ.
    void CreateViewMat(const CVector& eye, const CVector& at, const CVector& up);
    // Rotations about the axes. They are the transposes of the usual left-handed row-vector
    // rotations, so a positive angle turns points the other way round.
    void CreateRotX(float angle);
    void CreateRotY(float angle);
    void CreateRotZ(float angle);
};

static_assert(sizeof(CMatrix) == 64, "CMatrix is sixteen floats and nothing else");
