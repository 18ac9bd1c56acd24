// The layer camera: projection of quads, parallax rates, billboard, the timed path move, and its
// 168-byte save record.
//
// Expected corners come from a single-precision model of the projection (every step rounded to
// float), written apart from the engine in Python, and from the geometry itself (the target
// lands on the picture's centre; a billboarded quad stays a rectangle).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/DIBCamera.h"
#include "graphics/DIBVertex.h"

namespace {

// The frame tick a camera is moved by: one frame period.
constexpr int kTick = 30;

struct Pt {
    int x, y, z;
};

DIBVERTEX MakeQuad(Pt a, Pt b, Pt c, Pt d)
{
    DIBVERTEX q{};
    const Pt p[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        q.pos[i] = {static_cast<int16_t>(p[i].x), static_cast<int16_t>(p[i].y), static_cast<int16_t>(p[i].z)};
        q.tex[i] = {static_cast<int16_t>(11 * i + 1), static_cast<int16_t>(7 * i + 2)};
    }
    q.color = 0x80C0FFEEu;
    return q;
}

DIBVERTEX Point4(Pt p) { return MakeQuad(p, p, p, p); }

std::string Show(const DIBVERTEX& q)
{
    std::string s;
    for (const auto& c : q.pos) {
        s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z) + ")";
    }
    return s;
}

// A camera whose target and zoom were set by a finished one-point move: target (x - 400,
// y - 300, z), zoom value / 100.
void AimAt(CDIBCamera& cam, float x, float y, float z, float value)
{
    cam.ResetMove();
    cam.AddMove(x, y, z, value);
    cam.StartMove(0);
    cam.Move(kTick, false);
}

std::vector<uint8_t> SaveOf(const CDIBCamera& cam)
{
    std::vector<uint8_t> out(CDIBCamera::kSaveSize);
    EXPECT_EQ(cam.Save(out.data(), out.size()), out.data() + out.size());
    return out;
}

// Hand-built records: every field little-endian at its offset.
void PutU32(std::vector<uint8_t>& r, size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i) r[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutVec(std::vector<uint8_t>& r, size_t off, uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    PutU32(r, off, x);
    PutU32(r, off + 4, y);
    PutU32(r, off + 8, z);
    PutU32(r, off + 12, w);
}

// Float bit patterns, written out by hand.
constexpr uint32_t kF0 = 0x00000000;
constexpr uint32_t kF1 = 0x3F800000;      // 1
constexpr uint32_t kF0_75 = 0x3F400000;   // 0.75
constexpr uint32_t kF1_5 = 0x3FC00000;    // 1.5
constexpr uint32_t kFm1000 = 0xC47A0000;  // -1000
constexpr uint32_t kF200 = 0x43480000;    // 200
constexpr uint32_t kF400 = 0x43C80000;    // 400
constexpr uint32_t kF60 = 0x42700000;     // 60
constexpr uint32_t kFm200 = 0xC3480000;   // -200
constexpr uint32_t kFm40 = 0xC2200000;    // -40
constexpr uint32_t kFm0_25 = 0xBE800000;  // -0.25
constexpr uint32_t kF500 = 0x43FA0000;    // 500
constexpr uint32_t kFm250 = 0xC37A0000;   // -250
constexpr uint32_t kF250 = 0x437A0000;    // 250
constexpr uint32_t kF20 = 0x41A00000;     // 20
constexpr uint32_t kF300 = 0x43960000;    // 300
constexpr uint32_t kF100 = 0x42C80000;    // 100

// ---- projection ----

struct ProjectionCase {
    const char* name;
    float aimX, aimY, aimZ, zoomValue;  // the finished move that placed target and zoom
    bool billboard;
    float xyRate, wRate;
    DIBVERTEX in;
    std::vector<Pt> out;  // empty: the quad collapses
};

void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }

class CameraProjection : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(CameraProjection, ProjectsCorners)
{
    const ProjectionCase& c = GetParam();
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    AimAt(cam, c.aimX, c.aimY, c.aimZ, c.zoomValue);
    cam.SetDrawState(true, c.billboard, c.xyRate, c.wRate);
    DIBVERTEX q = c.in;
    cam.Transform(&q, 1);

    DIBVERTEX want = c.in;
    for (int i = 0; i < 4; ++i) {
        const Pt p = c.out.empty() ? Pt{0, 0, 0} : c.out[i];
        want.pos[i] = {static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), static_cast<int16_t>(p.z)};
    }
    EXPECT_EQ(Show(q), Show(want));
    // Only the destination corners change.
    EXPECT_EQ(std::memcmp(q.tex, c.in.tex, sizeof q.tex), 0);
    EXPECT_EQ(q.color, c.in.color);
}

const DIBVERTEX kFull = MakeQuad({10, 20, 0}, {789, 20, 0}, {789, 579, 0}, {10, 579, 0});
const DIBVERTEX kMid = MakeQuad({300, 200, 0}, {500, 200, 0}, {500, 400, 0}, {300, 400, 0});
const DIBVERTEX kRight = MakeQuad({500, 200, 0}, {700, 200, 0}, {700, 400, 0}, {500, 400, 0});

INSTANTIATE_TEST_SUITE_P(
    Camera, CameraProjection,
    ::testing::Values(
        // The default camera draws depth 0 unchanged; the depth becomes the scale, 1.
        ProjectionCase{"DefaultDepth0",
                       400,
                       300,
                       0,
                       0,
                       false,
                       1,
                       1,
                       kFull,
                       {{10, 20, 1}, {789, 20, 1}, {789, 579, 1}, {10, 579, 1}}},
        // Depth 1000 is twice as far: halfway towards the centre.
        ProjectionCase{"DefaultDepth1000",
                       400,
                       300,
                       0,
                       0,
                       false,
                       1,
                       1,
                       Point4({800, 600, 1000}),
                       {{600, 450, 2}, {600, 450, 2}, {600, 450, 2}, {600, 450, 2}}},
        // Zoom 50: the picture doubles about the centre.
        ProjectionCase{
            "Zoom50", 400, 300, 0, 50, false, 1, 1, kMid, {{200, 100, 0}, {600, 100, 0}, {600, 500, 0}, {200, 500, 0}}},
        ProjectionCase{"Zoom50Point",
                       400,
                       300,
                       0,
                       50,
                       false,
                       1,
                       1,
                       Point4({500, 350, 0}),
                       {{600, 400, 0}, {600, 400, 0}, {600, 400, 0}, {600, 400, 0}}},
        // A layer with zoom rate 0 ignores the zoom.
        ProjectionCase{"Zoom50RateZero",
                       400,
                       300,
                       0,
                       50,
                       false,
                       1,
                       0,
                       Point4({500, 350, 0}),
                       {{500, 350, 1}, {500, 350, 1}, {500, 350, 1}, {500, 350, 1}}},
        // Zoom 100 brings depth 0 onto the eye.
        ProjectionCase{"Zoom100Collapses", 400, 300, 0, 100, false, 1, 1, kMid, {}},
        // The target is drawn at the picture's centre; with pan rate 0 the layer stays nearly put.
        ProjectionCase{"PanTargetCentred",
                       500,
                       300,
                       0,
                       0,
                       false,
                       1,
                       1,
                       Point4({500, 300, 0}),
                       {{400, 300, 1}, {400, 300, 1}, {400, 300, 1}, {400, 300, 1}}},
        ProjectionCase{"PanRateZero",
                       500,
                       300,
                       0,
                       0,
                       false,
                       0,
                       1,
                       Point4({500, 300, 0}),
                       {{499, 300, 1}, {499, 300, 1}, {499, 300, 1}, {499, 300, 1}}},
        ProjectionCase{"PanHalfRateDiagonal",
                       450,
                       400,
                       0,
                       0,
                       false,
                       0.5f,
                       1,
                       Point4({450, 400, 0}),
                       {{425, 349, 1}, {425, 349, 1}, {425, 349, 1}, {425, 349, 1}}},
        // A panned camera sees the quad at a slant; billboarded, it faces the eye and stays a
        // rectangle.
        ProjectionCase{"PanSlanted",
                       700,
                       300,
                       0,
                       0,
                       false,
                       1,
                       1,
                       kRight,
                       {{206, 199, 0}, {400, 204, 1}, {400, 396, 1}, {206, 401, 0}}},
        ProjectionCase{"PanBillboard",
                       700,
                       300,
                       0,
                       0,
                       true,
                       1,
                       1,
                       kRight,
                       {{206, 199, 0}, {409, 199, 0}, {409, 401, 0}, {206, 401, 0}}},
        ProjectionCase{"PanZoomHalfRate",
                       700,
                       300,
                       0,
                       50,
                       false,
                       1,
                       0.5f,
                       kRight,
                       {{144, 166, 0}, {400, 176, 0}, {400, 424, 0}, {144, 434, 0}}},
        // Just in front of the near limit a corner is kept, at it the whole quad collapses,
        // including the corners already projected.
        ProjectionCase{"NearLimitKept",
                       400,
                       300,
                       0,
                       0,
                       false,
                       1,
                       1,
                       MakeQuad({400, 300, -899}, {10, 300, -899}, {400, 300, -899}, {400, 300, -899}),
                       {{400, 300, 0}, {-3464, 300, 0}, {400, 300, 0}, {400, 300, 0}}},
        ProjectionCase{"NearLimitCollapses",
                       400,
                       300,
                       0,
                       0,
                       false,
                       1,
                       1,
                       MakeQuad({10, 20, 0}, {789, 20, 0}, {789, 579, 0}, {400, 300, -900}),
                       {}},
        // Projected to x = 36075, beyond 16 bits.
        ProjectionCase{"OutOfRangeCollapses", 400, 300, 0, 0, false, 1, 1, Point4({4000, 300, -899}), {}}),
    [](const ::testing::TestParamInfo<ProjectionCase>& info) { return std::string(info.param.name); });

TEST(Camera, TransformOffOrEmptyChangesNothing)
{
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    DIBVERTEX q[2] = {kFull, Point4({800, 600, 1000})};
    cam.SetDrawState(false, false, 1.0f, 1.0f);
    cam.Transform(q, 2);
    EXPECT_EQ(Show(q[0]), Show(kFull));
    EXPECT_EQ(Show(q[1]), Show(Point4({800, 600, 1000})));
    cam.SetDrawState(true, false, 1.0f, 1.0f);
    cam.Transform(q, 0);
    EXPECT_EQ(Show(q[0]), Show(kFull));
    // A fresh camera is off until it is initialised.
    CDIBCamera fresh;
    EXPECT_FALSE(fresh.IsOn());
    fresh.Transform(q, 2);
    EXPECT_EQ(Show(q[0]), Show(kFull));
}

TEST(Camera, TransformProjectsEveryQuadOfTheArray)
{
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    DIBVERTEX q[3] = {Point4({800, 600, 1000}), kMid, Point4({800, 600, 1000})};
    q[1].pos[2].z = -950;  // the middle quad collapses, its neighbours do not
    cam.Transform(q, 3);
    EXPECT_EQ(Show(q[0]), "(600,450,2)(600,450,2)(600,450,2)(600,450,2)");
    EXPECT_EQ(Show(q[1]), "(0,0,0)(0,0,0)(0,0,0)(0,0,0)");
    EXPECT_EQ(Show(q[2]), "(600,450,2)(600,450,2)(600,450,2)(600,450,2)");
}

// A view whose target is the eye itself has no direction: every quad collapses, and no NaN
// reaches an integer conversion (the sanitizer build checks the casts).
TEST(Camera, DegenerateViewCollapsesQuads)
{
    std::vector<uint8_t> r(CDIBCamera::kSaveSize, 0);
    r[0] = 1;
    PutVec(r, 10, kF0, kF0, kFm1000, kF0);  // eye
    PutVec(r, 26, kF0, kF0, kFm1000, kF0);  // target on the eye
    PutVec(r, 42, kF0, kF1, kF0, kF0);
    PutU32(r, 2, kF1);
    PutU32(r, 6, kF1);
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    ASSERT_NE(cam.Load(r.data(), r.size()), nullptr);
    DIBVERTEX q = kFull;
    cam.Transform(&q, 1);
    EXPECT_EQ(Show(q), "(0,0,0)(0,0,0)(0,0,0)(0,0,0)");
    q = kFull;
    cam.SetDrawState(true, true, 1.0f, 1.0f);
    cam.Transform(&q, 1);
    EXPECT_EQ(Show(q), "(0,0,0)(0,0,0)(0,0,0)(0,0,0)");
}

// ---- path and move ----

TEST(Camera, InitializeSetsDefaults)
{
    CDIBCamera cam;
    EXPECT_TRUE(cam.Initialize());
    EXPECT_TRUE(cam.IsOn());
    EXPECT_FALSE(cam.IsBillboard());
    EXPECT_EQ(cam.GetXYRate(), 1.0f);
    EXPECT_EQ(cam.GetWRate(), 1.0f);
    EXPECT_EQ(cam.GetEye().z, -1000.0f);
    EXPECT_EQ(cam.GetUp().y, 1.0f);
    EXPECT_EQ(cam.GetAt().x, 0.0f);
    EXPECT_EQ(cam.GetZoom(), 0.0f);
    EXPECT_FALSE(cam.IsMoving());
    EXPECT_FALSE(cam.IsChanged());
    EXPECT_EQ(cam.GetCount(), 0);
}

TEST(Camera, PathKeepsSixteenPointsAndResets)
{
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    for (int i = 0; i < 20; ++i) cam.AddMove(float(i), float(2 * i), float(3 * i), float(i + 1));
    EXPECT_EQ(cam.GetCount(), 16);
    EXPECT_EQ(cam.GetPathPoint(15).y, 30.0f);
    EXPECT_EQ(cam.GetPathValue(15), 160.0f);  // the value x 10

    // Reset clears the points but keeps their count.
    cam.Reset();
    EXPECT_EQ(cam.GetCount(), 16);
    EXPECT_EQ(cam.GetPathPoint(15).y, 0.0f);
    EXPECT_EQ(cam.GetPathValue(15), 0.0f);

    cam.AddMove(1, 2, 3, 4);  // no room
    EXPECT_EQ(cam.GetPathValue(0), 0.0f);
    cam.ResetMove();
    EXPECT_EQ(cam.GetCount(), 0);
    cam.AddMove(1, 2, 3, 4);
    EXPECT_EQ(cam.GetCount(), 1);
    EXPECT_EQ(cam.GetPathPoint(0).z, 3.0f);
    EXPECT_EQ(cam.GetPathValue(0), 40.0f);
}

TEST(Camera, MoveRunsOnTheFrameTickAndReportsChanges)
{
    const int tick = kTick;
    const uint32_t duration = 3 * tick + tick / 2;
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    cam.AddMove(400, 300, 0, 0);
    cam.AddMove(500, 300, 0, 0);
    cam.Move(kTick, false);
    EXPECT_FALSE(cam.IsChanged());  // nothing runs before StartMove
    cam.StartMove(duration);
    EXPECT_TRUE(cam.IsMoving());
    EXPECT_EQ(cam.GetElapsed(), 0u);

    for (int frame = 1; frame <= 3; ++frame) {
        cam.Move(kTick, false);
        EXPECT_EQ(cam.GetElapsed(), uint32_t(frame * tick));
        EXPECT_TRUE(cam.IsMoving());
        EXPECT_TRUE(cam.IsChanged());
        // A straight line from x 0 to x 100.
        EXPECT_NEAR(cam.GetAt().x, 100.0f * float(frame * tick) / float(duration), 1e-3f);
    }
    cam.Move(kTick, false);  // reaches the end: the last step still reports a change
    EXPECT_EQ(cam.GetElapsed(), duration);
    EXPECT_FALSE(cam.IsMoving());
    EXPECT_TRUE(cam.IsChanged());
    EXPECT_EQ(cam.GetAt().x, 100.0f);
    cam.Move(kTick, false);
    EXPECT_FALSE(cam.IsChanged());
    EXPECT_EQ(cam.GetAt().x, 100.0f);
}

TEST(Camera, ZeroDurationEndsAtOnce)
{
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    cam.AddMove(400, 300, 0, 0);
    cam.StartMove(0);
    cam.Move(kTick, false);
    EXPECT_FALSE(cam.IsMoving());
    EXPECT_TRUE(cam.IsChanged());
    EXPECT_EQ(cam.GetAt().x, 0.0f);
    EXPECT_EQ(cam.GetAt().y, 0.0f);
    EXPECT_EQ(cam.GetAt().z, 0.0f);
    EXPECT_EQ(cam.GetZoom(), 0.0f);
    cam.Move(kTick, false);
    EXPECT_FALSE(cam.IsChanged());
}

TEST(Camera, SkipJumpsToTheEnd)
{
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    cam.AddMove(400, 300, 0, 0);
    cam.AddMove(650, 100, 300, 40);
    cam.StartMove(100000);
    cam.Move(kTick, false);
    EXPECT_TRUE(cam.IsMoving());
    cam.Move(kTick, true);
    EXPECT_FALSE(cam.IsMoving());
    EXPECT_TRUE(cam.IsChanged());
    EXPECT_EQ(cam.GetElapsed(), 100000u);
    EXPECT_EQ(cam.GetAt().x, 250.0f);
    EXPECT_EQ(cam.GetAt().y, -200.0f);
    EXPECT_EQ(cam.GetAt().z, 300.0f);
    EXPECT_FLOAT_EQ(cam.GetZoom(), 0.4f);
}

TEST(Camera, MoveFollowsTheSplineOfPointsAndValues)
{
    const int tick = kTick;
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    // Through x 0, 10, 20 (relative to the centre), zooms 0.2, 0.8, 0.3.
    cam.AddMove(400, 300, 0, 20);
    cam.AddMove(410, 250, 100, 80);
    cam.AddMove(420, 300, 0, 30);
    cam.StartMove(2 * tick);
    cam.Move(kTick, false);  // t = 0.5: the middle point
    EXPECT_FLOAT_EQ(cam.GetAt().x, 10.0f);
    EXPECT_FLOAT_EQ(cam.GetAt().y, -50.0f);
    EXPECT_FLOAT_EQ(cam.GetAt().z, 100.0f);
    EXPECT_FLOAT_EQ(cam.GetZoom(), 0.8f);

    // Two points are a straight line: a quarter of the way after a quarter of the time.
    cam.ResetMove();
    cam.AddMove(400, 300, 0, 0);
    cam.AddMove(410, 300, 0, 100);
    cam.StartMove(4 * tick);
    cam.Move(kTick, false);
    EXPECT_FLOAT_EQ(cam.GetAt().x, 2.5f);
    EXPECT_FLOAT_EQ(cam.GetZoom(), 0.25f);
}

TEST(Camera, MoveWithoutPointsKeepsTarget)
{
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    AimAt(cam, 500, 200, 10, 30);
    cam.ResetMove();
    cam.StartMove(0);
    cam.Move(kTick, false);
    EXPECT_TRUE(cam.IsChanged());
    EXPECT_EQ(cam.GetAt().x, 100.0f);
    EXPECT_EQ(cam.GetAt().y, -100.0f);
    EXPECT_FLOAT_EQ(cam.GetZoom(), 0.3f);
}

// A path point on the eye, or straight above or below it, gives no view: the target stays where
// it was while the zoom follows the path.
TEST(Camera, PathThroughTheEyeKeepsTarget)
{
    struct Case {
        float x, y, z;
    };
    for (const Case c : {Case{400, 300, -1000}, Case{400, -200, -1000}, Case{400, 900, -1000}}) {
        CDIBCamera cam;
        ASSERT_TRUE(cam.Initialize());
        AimAt(cam, 450, 320, 0, 0);
        AimAt(cam, c.x, c.y, c.z, 50);
        EXPECT_TRUE(cam.IsChanged());
        EXPECT_EQ(cam.GetAt().x, 50.0f) << c.y;
        EXPECT_EQ(cam.GetAt().y, 20.0f) << c.y;
        EXPECT_EQ(cam.GetAt().z, 0.0f) << c.y;
        EXPECT_FLOAT_EQ(cam.GetZoom(), 0.5f);
        DIBVERTEX q = Point4({450, 320, 0});
        cam.Transform(&q, 1);
        EXPECT_NE(Show(q), "(0,0,0)(0,0,0)(0,0,0)(0,0,0)");
    }
}

// ---- save record ----

// The record of a camera after a finished two-point move with billboard and rates set.
TEST(Camera, SaveWritesTheRecordLayout)
{
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    cam.SetDrawState(true, true, 0.75f, 1.5f);
    cam.AddMove(500, 250, 20, 50);
    cam.AddMove(300, 100, -40, 40);
    cam.AddMove(200, 500, 60, -25);  // the end of the move, not in the record
    cam.StartMove(90);
    cam.Move(kTick, false);
    cam.Move(kTick, true);

    std::vector<uint8_t> want(168, 0);
    want[0] = 1;                                 // on
    want[1] = 1;                                 // billboard
    PutU32(want, 2, kF0_75);                     // xyRate
    PutU32(want, 6, kF1_5);                      // wRate
    PutVec(want, 10, kF0, kF0, kFm1000, kF0);    // eye
    PutVec(want, 26, kFm200, kF200, kF60, kF0);  // target: the last point from the centre
    PutVec(want, 42, kF0, kF1, kF0, kF0);        // up
    PutU32(want, 58, kFm0_25);                   // zoom -25 hundredths
    want[62] = 1;                                // changed
    want[63] = 0;                                // moving
    PutU32(want, 64, 90);                        // duration
    PutU32(want, 68, 90);                        // elapsed
    PutU32(want, 72, kF500);                     // values x 10
    PutU32(want, 76, kF400);
    PutU32(want, 80, kFm250);
    PutVec(want, 136, kF500, kF250, kF20, kF0);   // point 0
    PutVec(want, 152, kF300, kF100, kFm40, kF0);  // point 1

    std::vector<uint8_t> got(200, 0xAB);
    EXPECT_EQ(cam.Save(got.data(), got.size()), got.data() + 168);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 168), want);
    EXPECT_EQ(got[168], 0xAB);  // nothing past the record
}

// A hand-built record with a distinct value in every field.
std::vector<uint8_t> SampleRecord()
{
    std::vector<uint8_t> r(168, 0);
    r[0] = 1;
    r[1] = 0;
    PutU32(r, 2, 0x3F000000);                                    // 0.5
    PutU32(r, 6, 0x40000000);                                    // 2
    PutVec(r, 10, 0x41200000, 0x41A00000, kFm1000, 0x3F800000);  // 10, 20, -1000, 1
    PutVec(r, 26, 0x42C80000, 0xC2480000, 0x41F00000, 0);        // 100, -50, 30, 0
    PutVec(r, 42, 0, 0x3F800000, 0, 0);
    PutU32(r, 58, 0x3E800000);  // 0.25
    r[62] = 1;
    r[63] = 1;
    PutU32(r, 64, 0x00012345);
    PutU32(r, 68, 0x00000678);
    for (int i = 0; i < 16; ++i) PutU32(r, 72 + 4 * i, 0x41000000 + (uint32_t(i) << 20));
    PutVec(r, 136, kF500, kF250, kF20, 0x3F800000);
    PutVec(r, 152, kF300, kF100, kFm40, 0xBF800000);
    return r;
}

TEST(Camera, LoadReadsEveryFieldAndKeepsThePointCount)
{
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    for (int i = 0; i < 5; ++i) cam.AddMove(float(10 * i), float(20 * i), float(30 * i), float(i));
    const std::vector<uint8_t> r = SampleRecord();
    ASSERT_EQ(cam.Load(r.data(), r.size()), r.data() + 168);

    EXPECT_TRUE(cam.IsOn());
    EXPECT_FALSE(cam.IsBillboard());
    EXPECT_EQ(cam.GetXYRate(), 0.5f);
    EXPECT_EQ(cam.GetWRate(), 2.0f);
    EXPECT_EQ(cam.GetEye().x, 10.0f);
    EXPECT_EQ(cam.GetEye().y, 20.0f);
    EXPECT_EQ(cam.GetEye().w, 1.0f);
    EXPECT_EQ(cam.GetAt().x, 100.0f);
    EXPECT_EQ(cam.GetAt().y, -50.0f);
    EXPECT_EQ(cam.GetAt().z, 30.0f);
    EXPECT_EQ(cam.GetZoom(), 0.25f);
    EXPECT_TRUE(cam.IsChanged());
    EXPECT_TRUE(cam.IsMoving());
    EXPECT_EQ(cam.GetDuration(), 0x12345u);
    EXPECT_EQ(cam.GetElapsed(), 0x678u);
    EXPECT_EQ(cam.GetPathValue(0), 8.0f);
    EXPECT_EQ(cam.GetPathValue(1), 9.0f);  // 0x41100000
    EXPECT_EQ(cam.GetPathPoint(0).x, 500.0f);
    EXPECT_EQ(cam.GetPathPoint(1).z, -40.0f);
    EXPECT_EQ(cam.GetPathPoint(1).w, -1.0f);
    // Not in the record: the count and points 2 to 15.
    EXPECT_EQ(cam.GetCount(), 5);
    EXPECT_EQ(cam.GetPathPoint(2).x, 20.0f);
    EXPECT_EQ(cam.GetPathPoint(4).z, 120.0f);

    // Written back byte for byte.
    EXPECT_EQ(SaveOf(cam), r);
}

// A loaded running move keeps its timer; a camera without points keeps its target meanwhile.
TEST(Camera, LoadedMoveWithoutPointsRunsItsTimerOnly)
{
    const int tick = kTick;
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    std::vector<uint8_t> r = SampleRecord();
    PutVec(r, 10, kF0, kF0, kFm1000, kF0);
    PutU32(r, 64, 10 * tick);
    PutU32(r, 68, 2 * tick);
    ASSERT_NE(cam.Load(r.data(), r.size()), nullptr);
    cam.Move(kTick, false);
    EXPECT_TRUE(cam.IsMoving());
    EXPECT_TRUE(cam.IsChanged());
    EXPECT_EQ(cam.GetElapsed(), uint32_t(3 * tick));
    EXPECT_EQ(cam.GetAt().x, 100.0f);
    EXPECT_EQ(cam.GetAt().y, -50.0f);
    EXPECT_EQ(cam.GetZoom(), 0.25f);
    cam.Move(kTick, true);
    EXPECT_FALSE(cam.IsMoving());
    EXPECT_EQ(cam.GetAt().x, 100.0f);
}

TEST(Camera, ShortRecordRefused)
{
    CDIBCamera cam;
    ASSERT_TRUE(cam.Initialize());
    const std::vector<uint8_t> before = SaveOf(cam);
    const std::vector<uint8_t> r = SampleRecord();
    EXPECT_EQ(cam.Load(r.data(), 167), nullptr);
    EXPECT_EQ(cam.Load(nullptr, 168), nullptr);
    EXPECT_EQ(SaveOf(cam), before);

    std::vector<uint8_t> out(167, 0xCD);
    EXPECT_EQ(cam.Save(out.data(), out.size()), nullptr);
    EXPECT_EQ(out, std::vector<uint8_t>(167, 0xCD));
}

TEST(Camera, DamagedRecordRefused)
{
    const uint32_t kNaN = 0x7FC00000;
    const uint32_t kInf = 0x7F800000;
    struct Damage {
        const char* what;
        size_t offset;
        uint32_t value;
        bool byte;
    };
    const Damage cases[] = {
        {"on 2", 0, 2, true},
        {"billboard 0xFF", 1, 0xFF, true},
        {"changed 2", 62, 2, true},
        {"moving 0x80", 63, 0x80, true},
        {"xyRate NaN", 2, kNaN, false},
        {"wRate -inf", 6, kInf | 0x80000000u, false},
        {"eye y NaN", 14, kNaN, false},
        {"target x inf", 26, kInf, false},
        {"up w NaN", 54, kNaN, false},
        {"zoom inf", 58, kInf, false},
        {"last value NaN", 132, kNaN, false},
        {"point 1 w inf", 164, kInf, false},
    };
    for (const Damage& d : cases) {
        CDIBCamera cam;
        ASSERT_TRUE(cam.Initialize());
        cam.AddMove(450, 350, 0, 10);
        const std::vector<uint8_t> before = SaveOf(cam);
        std::vector<uint8_t> r = SampleRecord();
        if (d.byte) {
            r[d.offset] = static_cast<uint8_t>(d.value);
        } else {
            PutU32(r, d.offset, d.value);
        }
        EXPECT_EQ(cam.Load(r.data(), r.size()), nullptr) << d.what;
        EXPECT_EQ(SaveOf(cam), before) << d.what;
        EXPECT_EQ(cam.GetCount(), 1) << d.what;
    }
}

}  // namespace
