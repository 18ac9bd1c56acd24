// The transition kinds that move whole pictures or pieces of them without blending: 5 Rotate,
// 7 Twist, 8 Bound and 9 Kacchin, computed in their draws from the progress; and the 3-D kinds
// 10 Glass and 14 RotDoor, whose steps move and project the pieces with a camera of their own and
// whose draws only blit what the step computed.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <variant>

#include "base/ExecLog.h"
#include "base/GameRandom.h"
#include "base/Matrix.h"
#include "base/Vector.h"
#include "graphics/DIBImage.h"
#include "graphics/Overlap.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kFourPi = 12.566371f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// A glass piece seen from behind: the old picture at half brightness.
constexpr uint32_t kBackColor = 0xFF808080u;

// Sine, cosine and arc tangent in double, rounded once to float: the correctly rounded float
// result, without the last-bit errors the C library's float versions may add.
float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }

// Float to integer, truncating toward zero. NaN gives 0 and values beyond the range saturate:
// scenario values (Bound's vector and count) can take a product there.
int64_t Trunc64(float v)
{
    // This test has to come first: each range comparison below is false for NaN, so NaN would
    // reach the cast, whose result is then undefined.
    if (std::isnan(v)) {
        return 0;
    }
    // As a float the limit rounds up to 2^63, one more than INT64_MAX, so the comparison must
    // include equality: 2^63 itself does not fit the cast.
    if (v >= 9223372036854775807.0f) {
        return INT64_MAX;
    }
    if (v <= -9223372036854775808.0f) {
        return INT64_MIN;
    }
    return static_cast<int64_t>(v);
}

// Goes through 64 bits so that a float outside the int32 range is clamped instead of cast
// directly, which would be undefined: 3e9 gives 2147483647.
int32_t Trunc(float v) { return static_cast<int32_t>(std::clamp<int64_t>(Trunc64(v), INT32_MIN, INT32_MAX)); }

// A corner coordinate: quads hold 16 bits, and a corner beyond them stays at the edge of the range
// rather than wrapping round to the other side.
int16_t Coord(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// A duration below 1 counts as 1, which keeps the division defined. The result is not clamped: it
// lies in 0..1 only while elapsed lies in 0..duration.
float Progress(int32_t elapsed, int32_t duration)
{
    return static_cast<float>(elapsed) / static_cast<float>(std::max(duration, 1));
}

// The whole picture into the target at (0, 0).
void CopyWhole(CDIBImage* picture, CDIBImage* target)
{
    // Without a picture the target is left as it is, so callers can pass mFrom or mTo unchecked.
    if (picture != nullptr) {
        picture->Copy(target, 0, 0, 0, 0, picture->GetWidth(), picture->GetHeight());
    }
}

// The source corners of a whole w x h picture.
void WholeSource(DIBVERTEX* q, int32_t w, int32_t h)
{
    // Corner order is top left, top right, bottom right, bottom left, the same as in the pos
    // arrays filled here. The far corners name the last pixel, not one past it: 800 x 600 ends at
    // (799, 599).
    q->tex[0] = {0, 0};
    q->tex[1] = {Coord(w - 1), 0};
    q->tex[2] = {Coord(w - 1), Coord(h - 1)};
    q->tex[3] = {0, Coord(h - 1)};
}

// Twice the signed area of the triangle o, a, b. With y growing downward, corners that run
// clockwise on the screen give a positive value: (0, 0), (10, 0), (10, 10) gives 100. The products
// need 64 bits, since two differences of 16-bit coordinates can reach 65535 each.
int64_t Cross(const DIBVERTEX::Corner& o, const DIBVERTEX::Corner& a, const DIBVERTEX::Corner& b)
{
    const int64_t ax = a.x - o.x;
    const int64_t ay = a.y - o.y;
    const int64_t bx = b.x - o.x;
    const int64_t by = b.y - o.y;
    return ax * by - ay * bx;
}

// One spin of a glass piece: (rand() mod 1000) / 1000 of a double turn either way.
float GlassSpin() { return static_cast<float>(GameRand() % 1000) * 0.001f * kFourPi - kTwoPi; }

}  // namespace

// ---- geometry ----

void OverlapRotateEffect::Prepare(int32_t m)
{
    AddExecLog("OverlapRotateEffect::Prepare");
    // Modes other than 0 and 1 run as 0. The angles belong to a 4:3 rectangle: Quad takes only the
    // corner distance from the picture's size and the direction from here, so the quad keeps the
    // picture's proportions when those are 4:3.
    mode = (m == 0 || m == 1) ? m : 0;
    // atan2(-(y - 300), x - 400) of the screen corners, the lower two plus 2pi, as the
    // single-precision sums give them.
    angle[0] = 2.4980915f;
    angle[1] = 0.6435011f;
    angle[2] = 5.6396842f;
    angle[3] = 3.7850940f;
}

// The new picture grows from nothing to full size around the target's centre while making one
// turn, counter-clockwise in mode 0 and clockwise in mode 1. Each corner is rebuilt from its
// distance to the centre and its turned angle. Halfway through, 800 x 600 has m = 400, n = 300 and
// g = pi; corner 0 has distance 250 and lands near (600, 450), where the unturned quad has its
// bottom right corner.
DIBVERTEX OverlapRotateEffect::Quad(int32_t elapsed, int32_t duration, int32_t toW, int32_t toH, int32_t targetW,
                                    int32_t targetH) const
{
    AddExecLog("OverlapRotateEffect::Quad");
    // The integer divisions below need the same lower bound of 1 that Progress applies for itself.
    const int32_t d = std::max(duration, 1);
    const float t = Progress(elapsed, d);
    const int64_t m = int64_t{toW} * elapsed / d;
    const int64_t n = int64_t{toH} * elapsed / d;
    const float g = mode == 1 ? (1.0f - t) * kTwoPi : t * kTwoPi;
    const int64_t local[4][2] = {{0, 0}, {m, 0}, {m, n}, {0, n}};
    DIBVERTEX q = {};
    for (int i = 0; i < 4; ++i) {
        const float dx = static_cast<float>(local[i][0] - m / 2);
        const float dy = static_cast<float>(local[i][1] - n / 2);
        const float r = std::sqrt(dx * dx + dy * dy);
        float a = g + angle[i];
        // With elapsed in 0..duration both summands are at most one turn, so a single subtraction
        // brings the angle back into range.
        if (a > kTwoPi) {
            a -= kTwoPi;
        }
        // The turned offset is relative to the centre of the m x n picture; adding m / 2 and the
        // margin (targetW - m) / 2 moves it to target coordinates. The y line subtracts the sine
        // because angles count upward and rows downward.
        const int64_t x = Trunc(Cos(a) * r) + m / 2 + (targetW - m) / 2;
        const int64_t y = n / 2 - Trunc(Sin(a) * r) + (targetH - n) / 2;
        q.pos[i] = {Coord(x), Coord(y), 0};
    }
    WholeSource(&q, toW, toH);
    q.color = kWhite;
    return q;
}

// Bends the old picture's mesh for progress t: each point goes to polar form around the mesh
// centre, is turned by an amount that grows with its distance, and is pulled toward (400, 300) as
// s falls to 0. A point at half the corner radius has turned by 0.5 * 4pi * 0.5 = pi at t = 0.5.
// Modes other than 0 and 1 shrink without turning.
void OverlapTwistEffect::Grid(float t, Point (&points)[kPoints * kPoints]) const
{
    AddExecLog("OverlapTwistEffect::Grid");
    // The corner radius of the grid, sqrt(1250): the corners turn twice by the end.
    constexpr float kRadius = 35.355339f;
    const float s = 1.0f - t;
    const bool twist = mode == 0 || mode == 1;
    for (int32_t i = 0; i < kPoints; ++i) {
        for (int32_t j = 0; j < kPoints; ++j) {
            const float px = static_cast<float>(j) - 25.5f;
            const float py = static_cast<float>(i) - 25.5f;
            const float len = std::sqrt(px * px + py * py);
            float a = Atan2(py, px);
            if (a < 0.0f) {
                a += kTwoPi;
            }
            if (twist) {
                a = a + len / kRadius * kFourPi * t;
            }
            Point& p = points[i * kPoints + j];
            p.x = Coord(Trunc(len * Cos(a) * 15.98f * s + 400.0f));
            p.y = Coord(Trunc(Sin(a) * len * 11.98f * s + 300.0f));
            // The source point ignores t and stays on the regular grid, which is what makes the
            // picture follow the bent mesh. The steps are sized so that 50 of them span the
            // screen: 50 * 15.98 = 799 and 50 * 11.98 = 599.
            p.u = Coord(Trunc(static_cast<float>(j) * 15.98f));
            p.v = Coord(Trunc(static_cast<float>(i) * 11.98f));
        }
    }
}

// Shuttles between the origin and (dx, dy), count times out and back over t = 0..1. The distance
// travelled is split into whole legs of length len and a rest, and odd legs are measured from the
// far end. For (30, 40), count 1 and t = 0.625: len is 50, travelled 62.5, one leg done, rest
// 12.5, turned into 37.5, so the offset is (22.5, 30).
void OverlapBoundEffect::Offset(float t, float* ox, float* oy) const
{
    AddExecLog("OverlapBoundEffect::Offset");
    *ox = 0.0f;
    *oy = 0.0f;
    const float vx = static_cast<float>(dx);
    const float vy = static_cast<float>(dy);
    const float len = std::sqrt(vx * vx + vy * vy);
    // A zero vector has no direction and would divide by zero below; the offsets stay at the zeros
    // set above.
    if (!(len > 0.0f)) {
        return;
    }
    const float travelled = static_cast<float>(count) * len * 2.0f * t;
    // The 64-bit conversion saturates, so a huge count still gives a defined leg number, whose
    // parity is all that decides the direction.
    const int64_t legs = Trunc64(travelled / len);
    float rest = travelled - static_cast<float>(legs) * len;
    if (legs % 2 != 0) {
        rest = len - rest;  // on the way back
    }
    float x = vx / len * rest;
    float y = vy / len * rest;
    // Modes from 10 up swing less and less: the factor falls from 1 at the start to 0.5 at the
    // end.
    if (mode >= 10) {
        const float damp = 1.0f - 0.5f * t;
        x = x * damp;
        y = y * damp;
    }
    *ox = x;
    *oy = y;
}

// How far a half of the picture, h pixels deep, has come in from its edge. It closes evenly until
// t = 0.3 and then springs back twice. For h = 400 it is about 200 at t = 0.15, about 325 at the
// top of the first bounce (t = 0.475, k = 0.75) and about 375 at the top of the second (t = 0.825,
// k = 0.25).
int32_t OverlapKacchinEffect::Travel(float t, int32_t h)
{
    AddExecLog("OverlapKacchinEffect::Travel");
    // These defaults serve the two phases: while closing, k = 0 removes the bounce term, and while
    // bouncing, p = 1 keeps the half at its full travel.
    float p = 1.0f;
    float k = 0.0f;
    float angle = 0.0f;
    if (t < 0.3f) {
        p = t * 3.3333333f;  // closing
    } else {
        // Two half-waves of a bounce of 100 pixels that dies down to nothing.
        k = 1.0f - (t - 0.3f) * 1.4285715f;
        angle = (1.0f - k) * kTwoPi;
        // Folding the second half of the turn back onto 0..pi keeps the sine from going negative,
        // so both bounces open the gap and neither pushes the halves past each other.
        if (angle > kPi) {
            angle -= kPi;
        }
    }
    const float s = Sin(angle);
    return Trunc(static_cast<float>(h) * p - s * k * 100.0f);
}

// Builds the rest state that Step works from: the grid of cell corners, and for each piece its
// size, flight direction, spins and source cell. It is all or nothing: if either allocation fails,
// both pointers are null, which Step and DrawGlass test for.
bool OverlapGlassEffect::Prepare(int32_t m)
{
    AddExecLog("OverlapGlassEffect::Prepare");
    mode = m;
    // The nothrow form reports a failed allocation as null, so the check below can handle it
    // without an exception.
    grid.reset(new (std::nothrow) GridPoint[kPoints * kPoints]);
    pieces.reset(new (std::nothrow) Piece[kPieces * kPieces]);
    if (!grid || !pieces) {
        grid.reset();
        pieces.reset();
        return false;
    }
    for (int32_t i = 0; i < kPoints; ++i) {
        for (int32_t j = 0; j < kPoints; ++j) {
            // 799 / 9 and 599 / 9 as floats.
            grid[i * kPoints + j] = {Trunc(static_cast<float>(j) * 88.77778f),
                                     Trunc(static_cast<float>(i) * 66.55556f)};
        }
    }
    for (int32_t i = 0; i < kPieces; ++i) {
        for (int32_t j = 0; j < kPieces; ++j) {
            Piece& p = pieces[i * kPieces + j];
            const GridPoint& tl = grid[i * kPoints + j];
            // Reads one grid row and column past the piece's own, so the grid needs at least one
            // more point per axis than there are pieces.
            const GridPoint& br = grid[(i + 1) * kPoints + j + 1];
            // Neighbouring pieces share their grid line, and the + 1 counts both ends. Truncated
            // grid points make the sizes differ slightly: columns at 0, 88 and 177 give widths of
            // 89 and 90.
            p.width = br.x - tl.x + 1;
            p.height = br.y - tl.y + 1;
            p.position = CVector(static_cast<float>(tl.x), static_cast<float>(tl.y), 0.0f, 0.0f);
            const float cx = static_cast<float>(tl.x) + static_cast<float>(p.width) * 0.5f;
            const float cy = static_cast<float>(tl.y) + static_cast<float>(p.height) * 0.5f;
            CVector d(0.0f, 0.0f, 0.0f, 0.0f);
            switch (mode) {
            case 0:
                // No piece's centre is (320, 240), so the first normalisation has a direction.
                d = CVector(cx - 320.0f, cy - 240.0f, 0.0f, 0.0f);
                // The sideways part is brought to length 1 before z is set, so the slope is the
                // same for each piece however far out it lies: after the second normalisation
                // about 0.196 sideways and -0.98 in z, toward the camera side that Step sets up.
                d.Normalize3();
                d.z = -5.0f;
                d.Normalize3();
                break;
            // Modes 1 and 2 send the pieces up and down the screen, 3 and 4 to the left and right.
            // The small cross term fans them out from the middle: a centre at x = 44.5 gets (44.5
            // - 320) * 0.001 = -0.2755. The z part of 0.1 lets them recede a little.
            case 1:
                d = CVector((cx - 320.0f) * 0.001f, -1.0f, 0.1f, 0.0f);
                d.Normalize3();
                break;
            case 2:
                d = CVector((cx - 320.0f) * 0.001f, 1.0f, 0.1f, 0.0f);
                d.Normalize3();
                break;
            case 3:
                d = CVector(-1.0f, (cy - 240.0f) * 0.001f, 0.1f, 0.0f);
                d.Normalize3();
                break;
            case 4:
                d = CVector(1.0f, (cy - 240.0f) * 0.001f, 0.1f, 0.0f);
                d.Normalize3();
                break;
            default:
                break;  // the pieces only spin in place
            }
            p.direction = d;
            // Each spin draws one number from GameRand, so the order of these three lines and of
            // the loops decides which piece gets which value.
            p.spinZ = GlassSpin();
            p.spinX = GlassSpin();
            p.spinY = GlassSpin();
            const DIBVERTEX::Source cell[4] = {{Coord(tl.x), Coord(tl.y)},
                                               {Coord(br.x), Coord(tl.y)},
                                               {Coord(br.x), Coord(br.y)},
                                               {Coord(tl.x), Coord(br.y)}};
            // The screen corners start equal to the source corners, so a draw before the first
            // step shows the old picture unbroken.
            for (int k = 0; k < 4; ++k) {
                p.quad.tex[k] = cell[k];
                p.quad.pos[k] = {cell[k].u, cell[k].v, 0};
            }
            p.quad.color = kWhite;
        }
    }
    return true;
}

// Moves, tumbles and projects each piece for progress t. Positions are derived afresh from the
// grid, the direction and the spins, not from the previous step, so steps may be skipped or
// repeated without drift. The results go to the quads, which DrawGlass only reads.
void OverlapGlassEffect::Step(float t)
{
    AddExecLog("OverlapGlassEffect::Step");
    if (!grid || !pieces) {
        return;
    }
    // At t = 1/3 the sine is already 0.5, so half the flight and half the spin are done in a third
    // of the time.
    const float e = Sin(t * kHalfPi);  // fast start, slow end
    CMatrix view;
    view.CreateViewMat(CVector(0.0f, 0.0f, -1000.0f, 0.0f), CVector(0.0f, 0.0f, 0.0f, 0.0f),
                       CVector(0.0f, 1.0f, 0.0f, 0.0f));
    CMatrix projection;
    projection.CreateProjectionMat(kHalfPi, 1000.0f, 0.0001f, 1.0f);
    CMatrix vp;
    vp.MulMatrix(view, projection);
    for (int32_t i = 0; i < kPieces; ++i) {
        for (int32_t j = 0; j < kPieces; ++j) {
            Piece& p = pieces[i * kPieces + j];
            const GridPoint& g = grid[i * kPoints + j];
            const CVector& d = p.direction;
            p.position = CVector(static_cast<float>(g.x) + d.x * 800.0f * e, static_cast<float>(g.y) + d.y * 800.0f * e,
                                 0.0f + d.z * 800.0f * e, 0.0f);
            const int64_t x0 = Trunc(p.position.x);
            const int64_t y0 = Trunc(p.position.y);
            const int64_t z = Trunc(p.position.z);
            const int64_t corners[4][2] = {
                {x0, y0}, {x0 + p.width, y0}, {x0 + p.width, y0 + p.height}, {x0, y0 + p.height}};

            CMatrix rz;
            rz.CreateRotZ(e * p.spinZ);
            CMatrix rx;
            rx.CreateRotX(e * p.spinX);
            CMatrix ry;
            ry.CreateRotY(e * p.spinY);
            // Rotations do not commute: multiplying Z, X and Y in another order would make the
            // pieces tumble differently.
            CMatrix zx;
            zx.MulMatrix(rz, rx);
            CMatrix r;
            r.MulMatrix(zx, ry);
            const float cx = static_cast<float>(x0) + static_cast<float>(p.width) * 0.5f;
            const float cy = static_cast<float>(y0) + static_cast<float>(p.height) * 0.5f;

            for (int k = 0; k < 4; ++k) {
                // The corners are taken relative to the piece's centre so that it spins in place.
                // Only after the turn are the centre's position, measured from the screen centre
                // (400, 300), and its depth added; doing that first would swing the piece around
                // the camera axis.
                CVector v(static_cast<float>(corners[k][0]) - cx, static_cast<float>(corners[k][1]) - cy, 0.0f, 1.0f);
                v.Transform(r);
                v.x += cx - 400.0f;
                v.y += cy - 300.0f;
                v.z += static_cast<float>(z);
                v.w = 1.0f;
                v.Transform(vp);
                // A corner with zero depth cannot be divided by it; it is put at the screen centre
                // instead.
                if (v.z == 0.0f) {
                    p.quad.pos[k] = {400, 300, 0};
                    continue;
                }
                // The perspective divide, scaled to the camera distance of 1000: a transformed z
                // of 1000 leaves the offset from the centre as it is, and 500 doubles it. The
                // extra 0.5 makes the truncation round to the nearest pixel for positive
                // coordinates.
                const float u = v.z * 0.001f;
                p.quad.pos[k] = {Coord(Trunc(v.x / u + 400.5f)), Coord(Trunc(v.y / u + 300.5f)), Coord(Trunc(u))};
            }
            const DIBVERTEX::Corner* c = p.quad.pos;
            // Seen from the front the corners run clockwise and both triangles of the quad have a
            // positive area. A negative one in either means the piece shows its back; an area of
            // zero, edge on, counts as front.
            const bool back = Cross(c[0], c[1], c[2]) < 0 || Cross(c[0], c[2], c[3]) < 0;
            p.quad.color = back ? kBackColor : kWhite;
        }
    }
}

// Turns a screen-sized door by half a turn over the duration and stores the projected quad, the
// side on show and a shade per corner. The old picture turns from flat to edge on; then the new
// one goes from edge on to flat, ending with g = 2pi, a full turn, so it lands upright.
void OverlapRotDoorEffect::Step(int32_t elapsed, int32_t duration, int32_t fromW, int32_t fromH, int32_t toW,
                                int32_t toH)
{
    AddExecLog("OverlapRotDoorEffect::Step");
    const float theta = static_cast<float>(elapsed) * kPi / static_cast<float>(std::max(duration, 1));
    side = theta < kHalfPi ? 0 : 1;

    CMatrix view;
    view.CreateViewMat(CVector(0.0f, 0.0f, -2500.0f, 0.0f), CVector(0.0f, 0.0f, 0.0f, 0.0f),
                       CVector(0.0f, 1.0f, 0.0f, 0.0f));
    CMatrix projection;
    projection.CreateProjectionMat(kHalfPi, 2500.0f, 0.1f, 1.0f);
    CMatrix vp;
    vp.MulMatrix(view, projection);

    // Past the half-turn a further half-turn shows the new picture's front, unmirrored.
    const float g = theta <= kHalfPi ? theta : theta + kPi;
    CMatrix rot;
    // Mode 1 turns about the horizontal axis, mode 2 within the screen plane, and other modes
    // about the vertical axis, like a revolving door.
    if (mode == 1) {
        rot.CreateRotX(g);
    } else if (mode == 2) {
        rot.CreateRotZ(g);
    } else {
        rot.CreateRotY(g);
    }

    // The door is 800 x 600 whatever the pictures measure; the source corners set at the end
    // stretch the picture shown over it.
    const float corners[4][2] = {{0.0f, 0.0f}, {799.0f, 0.0f}, {799.0f, 599.0f}, {0.0f, 599.0f}};
    for (int k = 0; k < 4; ++k) {
        CVector v(corners[k][0] - 400.0f, corners[k][1] - 300.0f, 0.0f, 1.0f);
        v.Transform(rot);
        v.w = 1.0f;
        v.Transform(vp);
        float x = v.x;
        float y = v.y;
        float z = v.z;
        if (v.z != 0.0f) {
            const float a = v.z * 0.0004f;
            // The factor 0.0004 is 1 / 2500, the camera distance. Corners must have a transformed
            // z above about 250 to be projected; nearer ones, or ones behind the camera, would
            // give huge or mirrored coordinates and are sent to (0, 0) unshaded.
            if (a > 0.1f) {
                x = 400.0f + v.x / a;
                y = 300.0f + v.y / a;
                z = v.z - 2500.0f;
            } else {
                x = 0.0f;
                y = 0.0f;
                z = 0.0f;
            }
        }
        // The third field of the corner carries a shade here, not a depth. It grows with the
        // distance beyond the screen plane, 200 giving 102, and corners nearer than the plane
        // clamp to 0.
        const int32_t shade = std::clamp(Trunc(static_cast<float>(Trunc(z)) * 0.51f), 0, 255);
        quad.pos[k] = {Coord(Trunc(x)), Coord(Trunc(y)), static_cast<int16_t>(shade)};
    }
    // The source size must come from the same picture that DrawRotDoor selects by side.
    if (side == 0) {
        WholeSource(&quad, fromW, fromH);
    } else {
        WholeSource(&quad, toW, toH);
    }
    quad.color = kWhite;
}

// ---- 5 Rotate ----

void CDIBOverlap::InitRotate(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitRotate");
    Start(from, to, kOverlapRotate, duration);
    mEffect.emplace<RotateEffect>().Prepare(mode);
}

void CDIBOverlap::DrawRotate(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawRotate");
    // If mEffect holds another kind's data, get_if gives null and the new picture is shown at
    // once; the other draws of this group fall back the same way.
    const RotateEffect* e = std::get_if<RotateEffect>(&mEffect);
    if (e == nullptr) {
        DrawBlt(target);
        return;
    }
    // Repainting the old picture in each frame also wipes out the quad of the frame before.
    CopyWhole(mFrom, target);
    if (mTo == nullptr) {
        return;
    }
    const DIBVERTEX q = e->Quad(mElapsed, mDuration, mTo->GetWidth(), mTo->GetHeight(), target->GetWidth(),
                                target->GetHeight());
    mTo->StretchBltCopy(target, &q, false);
}

void CDIBOverlap::ReleaseRotate() { AddExecLog("CDIBOverlap::ReleaseRotate"); }

// ---- 7 Twist ----

void CDIBOverlap::InitTwist(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitTwist");
    Start(from, to, kOverlapTwist, duration);
    mEffect.emplace<TwistEffect>().mode = mode;
}

void CDIBOverlap::DrawTwist(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawTwist");
    const TwistEffect* e = std::get_if<TwistEffect>(&mEffect);
    if (e == nullptr) {
        DrawBlt(target);
        return;
    }
    CopyWhole(mTo, target);
    // At the end the mesh has shrunk to a point, so the new picture alone is the final image.
    if (mElapsed == mDuration || mFrom == nullptr) {
        return;
    }
    constexpr int32_t n = TwistEffect::kPoints;
    TwistEffect::Point points[n * n];
    e->Grid(Progress(mElapsed, mDuration), points);
    for (int32_t i = 0; i + 1 < n; ++i) {
        for (int32_t j = 0; j + 1 < n; ++j) {
            // Adjacent cells use the same mesh points for their common edge, so the mesh stays
            // joined however far it is bent. Where it folds over itself, later cells cover earlier
            // ones.
            const TwistEffect::Point* corner[4] = {&points[i * n + j], &points[i * n + j + 1],
                                                   &points[(i + 1) * n + j + 1], &points[(i + 1) * n + j]};
            DIBVERTEX q;
            for (int k = 0; k < 4; ++k) {
                q.pos[k] = {corner[k]->x, corner[k]->y, 0};
                q.tex[k] = {corner[k]->u, corner[k]->v};
            }
            q.color = kWhite;
            mFrom->StretchBltCopy(target, &q, false);
        }
    }
}

void CDIBOverlap::ReleaseTwist() { AddExecLog("CDIBOverlap::ReleaseTwist"); }

// ---- 8 Bound ----

void CDIBOverlap::InitBound(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode, int32_t count, int32_t dx,
                            int32_t dy)
{
    AddExecLog("CDIBOverlap::InitBound");
    Start(from, to, kOverlapBound, duration);
    BoundEffect& e = mEffect.emplace<BoundEffect>();
    e.mode = mode;
    e.count = count;
    e.dx = dx;
    e.dy = dy;
}

void CDIBOverlap::DrawBound(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawBound");
    // The target is neither cleared nor given the old picture: what the moved picture leaves
    // uncovered keeps the previous frame.
    const BoundEffect* e = std::get_if<BoundEffect>(&mEffect);
    if (e == nullptr) {
        DrawBlt(target);
        return;
    }
    if (mTo == nullptr) {
        return;
    }
    float fx = 0.0f;
    float fy = 0.0f;
    e->Offset(Progress(mElapsed, mDuration), &fx, &fy);
    const int32_t w = mTo->GetWidth();
    const int32_t h = mTo->GetHeight();
    DIBVERTEX q;
    // The modes from 10 up share the drawing of 0 and 1; the damping that sets them apart has
    // already been applied in Offset.
    switch (e->mode) {
    case 0:
    case 10:
        mTo->SetVertex(&q, Trunc(fx), Trunc(fy), 0, 0, w, h, kWhite);
        break;
    case 1:
    case 11: {
        // Stretched symmetrically: half the offset off each side.
        const int64_t ox = Trunc(fx);
        const int64_t oy = Trunc(fy);
        const int64_t hx = Trunc(-0.5f * fx);
        const int64_t hy = Trunc(-0.5f * fy);
        q.pos[0] = {Coord(hx), Coord(hy), 0};
        q.pos[1] = {Coord(ox + hx + w), Coord(hy), 0};
        q.pos[2] = {Coord(ox + hx + w), Coord(oy + hy + h), 0};
        q.pos[3] = {Coord(hx), Coord(oy + hy + h), 0};
        WholeSource(&q, w, h);
        q.color = kWhite;
        break;
    }
    // Unknown modes draw nothing, so the target keeps its previous content.
    default:
        return;
    }
    mTo->StretchBltCopy(target, &q, false);
}

void CDIBOverlap::ReleaseBound() { AddExecLog("CDIBOverlap::ReleaseBound"); }

// ---- 9 Kacchin ----

void CDIBOverlap::InitKacchin(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitKacchin");
    Start(from, to, kOverlapKacchin, duration);
    mEffect.emplace<KacchinEffect>().mode = mode;
}

void CDIBOverlap::DrawKacchin(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawKacchin");
    const KacchinEffect* e = std::get_if<KacchinEffect>(&mEffect);
    if (e == nullptr) {
        DrawBlt(target);
        return;
    }
    CopyWhole(mFrom, target);
    // The final frame copies the new picture whole, independent of the mode and of how the halves
    // were rounded.
    if (mElapsed >= mDuration) {
        CopyWhole(mTo, target);
        return;
    }
    if (mTo == nullptr) {
        return;
    }
    const float t = Progress(mElapsed, mDuration);
    const int32_t w = mTo->GetWidth();
    const int32_t h = mTo->GetHeight();
    DIBVERTEX q;
    if (e->mode == 1) {
        // The left half starts just outside the left edge and the right half just outside the
        // right one. With an 800-pixel picture and target and o = 325 they stand at x = -75 and x
        // = 475, leaving a gap of 150 pixels through which the old picture shows. For an odd width
        // the last column belongs to neither half and appears only with the final copy.
        const int32_t hw = w / 2;
        const int32_t o = KacchinEffect::Travel(t, hw);
        mTo->SetVertex(&q, o - hw, 0, 0, 0, hw, h, kWhite);
        mTo->Copy(target, &q);
        mTo->SetVertex(&q, target->GetWidth() - o, 0, hw, 0, hw, h, kWhite);
        mTo->Copy(target, &q);
    } else if (e->mode == 0) {
        // The same movement from above and below. Other modes show the old picture until the end.
        const int32_t hh = h / 2;
        const int32_t o = KacchinEffect::Travel(t, hh);
        mTo->SetVertex(&q, 0, o - hh, 0, 0, w, hh, kWhite);
        mTo->Copy(target, &q);
        mTo->SetVertex(&q, 0, target->GetHeight() - o, 0, hh, w, hh, kWhite);
        mTo->Copy(target, &q);
    }
}

void CDIBOverlap::ReleaseKacchin() { AddExecLog("CDIBOverlap::ReleaseKacchin"); }

// ---- 10 Glass ----

void CDIBOverlap::InitGlass(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitGlass");
    Start(from, to, kOverlapGlass, duration);
    // Without its pieces the kind runs as Blt.
    mEffect.emplace<GlassEffect>().Prepare(mode);
}

void CDIBOverlap::MoveGlass(int32_t)
{
    AddExecLog("CDIBOverlap::MoveGlass");
    if (GlassEffect* e = std::get_if<GlassEffect>(&mEffect)) {
        // The argument is ignored: progress comes from mElapsed, which must be up to date before
        // this call. DrawGlass then shows whatever the latest step left in the quads.
        e->Step(Progress(mElapsed, mDuration));
    }
}

void CDIBOverlap::DrawGlass(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawGlass");
    const GlassEffect* e = std::get_if<GlassEffect>(&mEffect);
    if (e == nullptr || !e->pieces) {
        DrawBlt(target);
        return;
    }
    CopyWhole(mTo, target);
    if (mFrom == nullptr) {
        return;
    }
    // The pieces are drawn in storage order, not sorted by depth, so where they overlap the later
    // one is on top.
    for (int32_t i = 0; i < GlassEffect::kPieces * GlassEffect::kPieces; ++i) {
        mFrom->StretchBltFast(target, &e->pieces[i].quad, false);
    }
}

// The grid and the pieces are not freed here; they stay with mEffect until it is given another
// value or destroyed.
void CDIBOverlap::ReleaseGlass() { AddExecLog("CDIBOverlap::ReleaseGlass"); }

// ---- 14 RotDoor ----

void CDIBOverlap::InitRotDoor(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitRotDoor");
    Start(from, to, kOverlapRotDoor, duration);
    mEffect.emplace<RotDoorEffect>().mode = mode;
    // The door is drawn with the alpha blend, so both pictures are made opaque, in place.
    if (from != nullptr) {
        from->FillAlpha(255);
    }
    if (to != nullptr) {
        to->FillAlpha(255);
    }
}

void CDIBOverlap::MoveRotDoor(int32_t)
{
    AddExecLog("CDIBOverlap::MoveRotDoor");
    if (RotDoorEffect* e = std::get_if<RotDoorEffect>(&mEffect)) {
        // A missing picture counts as 0 x 0; DrawRotDoor skips the blit for it.
        e->Step(mElapsed, mDuration, mFrom ? mFrom->GetWidth() : 0, mFrom ? mFrom->GetHeight() : 0,
                mTo ? mTo->GetWidth() : 0, mTo ? mTo->GetHeight() : 0);
    }
}

void CDIBOverlap::DrawRotDoor(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawRotDoor");
    const RotDoorEffect* e = std::get_if<RotDoorEffect>(&mEffect);
    if (e == nullptr) {
        DrawBlt(target);
        return;
    }
    // Before the first advance no step has made the quad.
    if (mElapsed < 1) {
        return;
    }
    // The turned door leaves parts of the screen uncovered, and without this fill they would keep
    // the previous frame.
    target->FillFull(0);
    // The step set side and the quad's source corners together, so picking by side keeps the
    // picture and its corners matched.
    CDIBImage* shown = e->side == 0 ? mFrom : mTo;
    if (shown != nullptr) {
        shown->StretchBltBlendShadow(target, &e->quad, false);
    }
}

void CDIBOverlap::ReleaseRotDoor() { AddExecLog("CDIBOverlap::ReleaseRotDoor"); }
