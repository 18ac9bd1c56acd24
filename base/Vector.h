#pragma once
// A 4-component row vector of single-precision floats, transformed by CMatrix from the left
// (v := v x M). Laid out as x, y, z, w with nothing else, so it can sit inside save records'
// owners and arrays of points. Main thread only.

class CMatrix;

class CVector {
public:
    float x;
    float y;
    float z;
    float w;

    CVector();  // (0, 0, 0, 0)
    CVector(float x, float y, float z, float w);
    ~CVector();
    CVector(const CVector&) = default;
    CVector& operator=(const CVector&) = default;

    // sqrt(x^2 + y^2 + z^2); w plays no part.
    float Length() const;
    // w := 0, then x, y, z scaled to unit length. A zero vector divides by zero; callers never
    // pass one.
    void Normalize3();
    // out = this x v (3-D cross product), out.w = 0. Returns out.
    CVector& Cross(CVector& out, const CVector& v) const;
    // out = (x s, y s, z s, 0). Returns out.
    CVector& Scale(CVector& out, float s) const;
    // out = this - v over all four components. Returns out.
    CVector& Subtract(CVector& out, const CVector& v) const;
    // this := this x m, all four components.
    void Transform(const CMatrix& m);
};

static_assert(sizeof(CVector) == 16, "CVector is four floats and nothing else");
