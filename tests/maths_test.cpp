#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Matrix.h"
#include "base/Spline.h"
#include "base/Vector.h"

namespace {

constexpr float kPi = 3.14159265f;

void ExpectVectorNear(const CVector& v, float x, float y, float z, float w, float tol)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
    EXPECT_NEAR(v.w, w, tol);
}

// Rows 1..16, so every entry is distinct and a transposed product cannot pass.
CMatrix Counting()
{
    CMatrix m;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) m.m[i][j] = static_cast<float>(i * 4 + j + 1);
    }
    return m;
}

float Dot3(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

TEST(Vector, ConstructsAndMeasures)
{
    const CVector zero;
    ExpectVectorNear(zero, 0, 0, 0, 0, 0);
    // w takes no part in the length.
    EXPECT_FLOAT_EQ(CVector(3, 4, 12, 100).Length(), 13.0f);

    CVector v(3, 0, 4, 7);
    v.Normalize3();
    ExpectVectorNear(v, 0.6f, 0.0f, 0.8f, 0.0f, 1e-6f);
}

TEST(Vector, CrossScaleSubtractFollowTheirComponentRules)
{
    CVector out(9, 9, 9, 9);
    // The results' w is 0 whatever the operands' w.
    CVector& r = CVector(1, 0, 0, 5).Cross(out, CVector(0, 1, 0, 5));
    EXPECT_EQ(&r, &out);
    ExpectVectorNear(out, 0, 0, 1, 0, 0);
    CVector(2, 3, 4, 1).Cross(out, CVector(5, 6, 7, 1));
    ExpectVectorNear(out, 3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5, 0, 0);

    EXPECT_EQ(&CVector(1, -2, 3, 4).Scale(out, 2.5f), &out);
    ExpectVectorNear(out, 2.5f, -5.0f, 7.5f, 0.0f, 0);

    // Subtract keeps all four components.
    EXPECT_EQ(&CVector(10, 20, 30, 40).Subtract(out, CVector(1, 2, 3, 4)), &out);
    ExpectVectorNear(out, 9, 18, 27, 36, 0);
}

TEST(Vector, TransformIsARowVectorTimesTheMatrix)
{
    // x' = sum of v_i m[i][0] and so on; the multiplication must use the old components for all
    // four results. Values worked by hand: (1,2,3,4) x rows of 1..16.
    CVector v(1, 2, 3, 4);
    v.Transform(Counting());
    ExpectVectorNear(v, 90, 100, 110, 120, 0);
}

TEST(Matrix, MultipliesRowsOfTheLeftByTheRight)
{
    const CMatrix zero;
    for (const auto& row : zero.m) {
        for (float e : row) EXPECT_EQ(e, 0.0f);
    }

    const CMatrix a = Counting();
    CMatrix b;
    const float bv[4][4] = {{2, 0, -1, 3}, {1, 4, 0, -2}, {0, -3, 5, 1}, {7, 1, 2, 0}};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) b.m[i][j] = bv[i][j];
    }
    // a x b, computed independently with integer arithmetic in Python.
    const float expected[4][4] = {{32, 3, 22, 2}, {72, 11, 46, 10}, {112, 19, 70, 18}, {152, 27, 94, 26}};
    CMatrix ab;
    ab.MulMatrix(a, b);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_EQ(ab.m[i][j], expected[i][j]) << i << "," << j;
    }
}

TEST(Matrix, ProjectionOfTheCamera)
{
    CMatrix p = Counting();  // every entry the creator does not name must become 0
    p.CreateProjectionMat(1.5707964f, 1000.0f, 0.1f, 1.0f);
    EXPECT_NEAR(p.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(p.m[2][2], 1000.0 / 999.9, 1e-6);
    EXPECT_NEAR(p.m[3][2], -0.1 * 1000.0 / 999.9, 1e-7);
    EXPECT_EQ(p.m[2][3], 1.0f);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const bool named = (i == j && i < 3) || (i == 2 && j == 3) || (i == 3 && j == 2);
            if (!named) {
                EXPECT_EQ(p.m[i][j], 0.0f) << i << "," << j;
            }
        }
    }

    // y scale multiplies m11 only.
    p.CreateProjectionMat(1.5707964f, 1000.0f, 0.1f, 0.75f);
    EXPECT_NEAR(p.m[1][1], 0.75f, 1e-6f);
    EXPECT_NEAR(p.m[0][0], 1.0f, 1e-6f);
}

TEST(Matrix, DefaultViewIsATranslationAlongZ)
{
    CMatrix v = Counting();
    v.CreateViewMat(CVector(0, 0, -1000, 0), CVector(0, 0, 0, 0), CVector(0, 1, 0, 0));
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1000, 1}};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_EQ(v.m[i][j], expected[i][j]) << i << "," << j;
    }
}

TEST(Matrix, ViewLooksFromTheEyeAtTheTarget)
{
    // A general look-at: the rotation is orthonormal and left-handed, the eye goes to the origin,
    // the target onto +z at its distance, and the up vector stays in the upper half of y.
    const CVector eye(100, -50, -800, 1), at(10, 20, 30, 1), up(0, 1, 0, 0);
    CMatrix v;
    v.CreateViewMat(eye, at, up);

    const CVector cx(v.m[0][0], v.m[1][0], v.m[2][0], 0);
    const CVector cy(v.m[0][1], v.m[1][1], v.m[2][1], 0);
    const CVector cz(v.m[0][2], v.m[1][2], v.m[2][2], 0);
    EXPECT_NEAR(Dot3(cx, cx), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot3(cy, cy), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot3(cz, cz), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot3(cx, cy), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot3(cx, cz), 0.0f, 1e-5f);
    EXPECT_NEAR(Dot3(cy, cz), 0.0f, 1e-5f);
    CVector handed;
    cx.Cross(handed, cy);  // x cross y = z
    ExpectVectorNear(handed, cz.x, cz.y, cz.z, 0, 1e-5f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v.m[i][3], 0.0f);
    EXPECT_EQ(v.m[3][3], 1.0f);

    CVector e(eye.x, eye.y, eye.z, 1);
    e.Transform(v);
    ExpectVectorNear(e, 0, 0, 0, 1, 1e-3f);

    const float distance = std::sqrt(90.0f * 90.0f + 70.0f * 70.0f + 830.0f * 830.0f);
    CVector t(at.x, at.y, at.z, 1);
    t.Transform(v);
    ExpectVectorNear(t, 0, 0, distance, 1, 1e-3f);

    CVector u(up.x, up.y, up.z, 0);
    u.Transform(v);
    EXPECT_GT(u.y, 0.9f);
    EXPECT_NEAR(u.x, 0.0f, 1e-5f);
}

TEST(Matrix, RotationsTurnRowVectorsTheirOwnWay)
{
    struct Case {
        const char* name;
        void (CMatrix::*create)(float);
        float in[4];
        float out[4];
    };
    // At +90 degrees, worked from the entries: the transposes of the usual left-handed
    // row-vector rotations, so each turns the opposite way.
    const Case cases[] = {
        {"RotX", &CMatrix::CreateRotX, {0, 1, 0, 1}, {0, 0, -1, 1}},
        {"RotX", &CMatrix::CreateRotX, {0, 0, 1, 1}, {0, 1, 0, 1}},
        {"RotY", &CMatrix::CreateRotY, {1, 0, 0, 1}, {0, 0, 1, 1}},
        {"RotY", &CMatrix::CreateRotY, {0, 0, 1, 1}, {-1, 0, 0, 1}},
        {"RotZ", &CMatrix::CreateRotZ, {1, 0, 0, 1}, {0, -1, 0, 1}},
        {"RotZ", &CMatrix::CreateRotZ, {0, 1, 0, 1}, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMatrix m = Counting();  // the creators clear whatever was there
        (m.*c.create)(kPi / 2);
        CVector v(c.in[0], c.in[1], c.in[2], c.in[3]);
        v.Transform(m);
        ExpectVectorNear(v, c.out[0], c.out[1], c.out[2], c.out[3], 1e-6f);
        EXPECT_EQ(m.m[3][3], 1.0f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(m.m[3][k], 0.0f);
            EXPECT_EQ(m.m[k][3], 0.0f);
        }
    }
}

TEST(Spline, ShortSplinesThroughTwoAndThreePoints)
{
    CSpline three;
    three.Add(0, 100, -7);
    three.Add(10, 50, -7);
    three.Add(20, 0, -7);
    three.Setup();
    EXPECT_FLOAT_EQ(three.GetValue(0, 0.5f), 10.0f);
    EXPECT_FLOAT_EQ(three.GetValue(1, 0.5f), 50.0f);
    EXPECT_FLOAT_EQ(three.GetValue(2, 0.3f), -7.0f);

    CSpline two;
    two.Add(0, 4, 1);
    two.Add(10, -4, 1);
    two.Setup();
    EXPECT_FLOAT_EQ(two.GetValue(0, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(two.GetValue(1, 0.75f), -2.0f);
    // A straight line extends as one below t = 0.
    EXPECT_FLOAT_EQ(two.GetValue(0, -0.5f), -5.0f);

    // At and beyond the end: the last point exactly.
    for (float t : {1.0f, 2.0f, std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(three.GetValue(0, t), 20.0f);
        EXPECT_EQ(two.GetValue(1, t), -4.0f);
    }
}

TEST(Spline, MatchesANaturalCubicThroughFivePoints)
{
    // Expected values from an exact rational solve (Python fractions) of the natural spline in its
    // second-derivative form: M(i-1) + 4 M(i) + M(i+1) = 6 (a(i-1) - 2 a(i) + a(i+1)), M at both
    // ends 0, each segment evaluated in Hermite form and, below t = 0, the first segment extended.
    const float points[3][5] = {{0, 10, -5, 30, 12}, {100, 90, 95, 80, 85}, {-3, -3, 7, 7, -3}};
    const float ts[] = {-0.125f, 0.0f, 0.125f, 0.3f, 0.375f, 0.5f, 0.625f, 0.8125f, 0.99f, 1.0f};
    const float expected[3][10] = {
        {-9.205357f, 0.0f, 9.205357f, 6.417143f, -0.741071f, -5.0f, 11.883929f, 31.476562f, 13.447406f, 12.0f},
        {107.176339f, 100.0f, 92.823661f, 90.905714f, 93.404018f, 95.0f, 87.935268f, 78.935547f, 84.518309f, 85.0f},
        {-1.794643f, -3.0f, -4.205357f, -1.377143f, 1.866071f, 7.0f, 8.741071f, 5.085938f, -2.528686f, -3.0f},
    };
    CSpline s;
    for (int i = 0; i < 5; ++i) s.Add(points[0][i], points[1][i], points[2][i]);
    s.Setup();
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 10; ++j) {
            EXPECT_NEAR(s.GetValue(k, ts[j]), expected[k][j], 2e-4f) << "channel " << k << " t " << ts[j];
        }
    }
}

TEST(Spline, SetupAgainAfterMorePointsRefits)
{
    // A two-point line, then a third point: the second Setup must fit the new last segment too
    // (values from the exact rational solve described above).
    CSpline s;
    s.Add(0, 0, 0);
    s.Add(10, 10, 10);
    s.Setup();
    s.Add(-5, 30, 12);
    s.Setup();
    EXPECT_NEAR(s.GetValue(0, 0.25f), 7.34375f, 1e-5f);
    EXPECT_NEAR(s.GetValue(0, 0.75f), 4.84375f, 1e-5f);
    EXPECT_NEAR(s.GetValue(1, 0.75f), 19.0625f, 1e-5f);
    EXPECT_EQ(s.GetValue(2, 1.0f), 12.0f);
}

TEST(Spline, FewPointsNeverReadBeforeTheFirstRecord)
{
    // No points: nothing to read, the value is 0.
    CSpline none;
    none.Setup();
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f}) EXPECT_EQ(none.GetValue(1, t), 0.0f);

    // One point: its value everywhere, in every channel, before and after Setup's cubics.
    CSpline one;
    one.Add(7, -3, 250);
    one.Setup();
    for (float t : {-2.0f, -0.5f, 0.0f, 0.25f, 0.999f, 1.0f, 3.0f}) {
        EXPECT_EQ(one.GetValue(0, t), 7.0f) << t;
        EXPECT_EQ(one.GetValue(1, t), -3.0f) << t;
        EXPECT_EQ(one.GetValue(2, t), 250.0f) << t;
    }
}

TEST(Spline, PointsBeyondTheHundredthAreIgnored)
{
    CSpline s;
    for (int i = 0; i < CSpline::kMaxPoints; ++i) {
        s.Add(static_cast<float>(i), static_cast<float>(2 * i), 5.0f);
    }
    for (int i = 0; i < 50; ++i) s.Add(-1000.0f, -1000.0f, -1000.0f);
    s.Setup();
    // Evenly spaced points on a line: the spline is that line and ends at the 100th point.
    EXPECT_EQ(s.GetValue(0, 1.0f), 99.0f);
    EXPECT_EQ(s.GetValue(1, 1.0f), 198.0f);
    EXPECT_NEAR(s.GetValue(0, 0.5f), 49.5f, 1e-3f);
    EXPECT_NEAR(s.GetValue(1, 0.999f), 0.999f * 198.0f, 1e-2f);
    EXPECT_NEAR(s.GetValue(2, 0.7f), 5.0f, 1e-5f);
}

TEST(Spline, FarNegativeTimesExtendTheFirstSegment)
{
    // t far below 0 must not turn into an out-of-range segment index.
    CSpline s;
    s.Add(0, 0, 0);
    s.Add(10, 10, 10);
    s.Add(20, 20, 20);
    s.Setup();
    EXPECT_FLOAT_EQ(s.GetValue(0, -1.0e30f), -2.0e31f);
}
