#include "graphics/DIBCamera.h"

#include <cassert>
#include <cmath>
#include <initializer_list>

#include "base/ExecLog.h"
#include "base/LittleEndian.h"
#include "base/Matrix.h"
#include "base/Spline.h"
#include "graphics/DIBVertex.h"

// All arithmetic is single precision, each step rounded to float (the projection's quotient g, its
// reciprocal, the screen position and the time fraction elapsed / duration too). Only a corner
// within a rounding error of a half pixel depends on the last bit, and then by one pixel.

namespace {

constexpr float kFieldOfView = 1.5707964f;  // pi / 2
constexpr float kFar = 1000.0f;
constexpr float kNear = 0.1f;
// The picture plane lies this far in front of the eye; a view depth of this much is scale 1.
constexpr float kPictureDistance = 1000.0f;
constexpr float kCentreX = 400.0f;
constexpr float kCentreY = 300.0f;

// Whether CreateViewMat can look from eye at (x, y, z) with this up vector: the two differ and
// the direction between them is not along up (its cross product with up, which becomes the view's
// x axis, is not zero). Follows the look-at's own float steps, so a direction it accepts
// normalises to finite axes there as well.
bool IsUsableView(const CVector& eye, float x, float y, float z, const CVector& up)
{
    const float dx = x - eye.x;
    const float dy = y - eye.y;
    const float dz = z - eye.z;
    const float dd = dx * dx + dy * dy + dz * dz;
    if (!(dd > 0.0f) || !std::isfinite(dd)) return false;
    const float inv = 1.0f / std::sqrt(dd);
    const float zx = dx * inv;
    const float zy = dy * inv;
    const float zz = dz * inv;
    const float cx = up.y * zz - up.z * zy;
    const float cy = up.z * zx - up.x * zz;
    const float cz = up.x * zy - up.y * zx;
    const float cc = cx * cx + cy * cy + cz * cz;
    return cc > 0.0f && std::isfinite(cc);
}

// True when f truncates toward zero to a 16-bit integer; false for NaN.
bool FitsInt16(float f) { return f > -32769.0f && f < 32768.0f; }

// The screen corner of a point v already in clip space (v x M). False when it cannot be shown:
// at or behind the near limit (g <= 0.1, which includes v.z = 0), NaN, or outside 16 bits.
bool ProjectCorner(const CVector& v, DIBVERTEX::Corner& out)
{
    const float g = v.z / kPictureDistance;
    if (!(g > 0.1f)) return false;
    const float inv = 1.0f / g;
    // + 0.5 makes the truncation toward zero a rounding for the picture's positive positions.
    const float x = v.x * inv + 400.5f;
    const float y = v.y * inv + 300.5f;
    if (!FitsInt16(x) || !FitsInt16(y) || !FitsInt16(g)) return false;
    out.x = static_cast<int16_t>(static_cast<int32_t>(x));
    out.y = static_cast<int16_t>(static_cast<int32_t>(y));
    out.z = static_cast<int16_t>(static_cast<int32_t>(g));
    return true;
}

void PutVector(CLittleEndianWriter& out, const CVector& v)
{
    for (float f : {v.x, v.y, v.z, v.w}) out.F32(f);
}

// Reads x, y, z, w; false when one is not finite.
bool GetVector(CLittleEndianReader& in, CVector& v)
{
    v.x = in.F32();
    v.y = in.F32();
    v.z = in.F32();
    v.w = in.F32();
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// The record, in this order: u8 on, u8 billboard, f32 xy rate, f32 w rate, the eye, the point
// looked at and the up vector (4 x f32 each), f32 zoom, u8 changed, u8 moving, u32 duration,
// u32 elapsed, the 16 path values (f32), then the first two path points (4 x f32 each); 168 bytes.
// Only the first two path points have room in the record.
constexpr int kSavedPoints = 2;
static_assert(2 + 4 * 2 + 16 * 3 + 4 + 2 + 4 * 2 + 4 * CDIBCamera::kMaxPathPoints + 16 * kSavedPoints ==
              CDIBCamera::kSaveSize);

}  // namespace

CDIBCamera::CDIBCamera()
    : mOn(0),
      mBillboard(0),
      mXYRate(0.0f),
      mWRate(0.0f),
      mZoom(0.0f),
      mChanged(0),
      mMoving(0),
      mDuration(0),
      mElapsed(0),
      mCount(0),
      mPathValue{}
{
    AddExecLog("CDIBCamera::CDIBCamera");
}

CDIBCamera::~CDIBCamera() { AddExecLog("CDIBCamera::~CDIBCamera"); }

bool CDIBCamera::Initialize()
{
    AddExecLog("CDIBCamera::Initialize");
    Reset();
    return true;
}

void CDIBCamera::Reset()
{
    AddExecLog("CDIBCamera::Reset");
    mOn = 1;
    mBillboard = 0;
    mXYRate = 1.0f;
    mWRate = 1.0f;
    mEye.x = 0.0f;
    mEye.y = 0.0f;
    mEye.z = -kPictureDistance;
    mEye.w = 0.0f;
    mAt.x = 0.0f;
    mAt.y = 0.0f;
    mAt.z = 0.0f;
    mAt.w = 0.0f;
    mUp.x = 0.0f;
    mUp.y = 1.0f;
    mUp.z = 0.0f;
    mUp.w = 0.0f;
    mZoom = 0.0f;
    mChanged = 0;
    mMoving = 0;
    mDuration = 0;
    mElapsed = 0;
    for (int i = 0; i < kMaxPathPoints; ++i) {
        mPathPoint[i].x = 0.0f;
        mPathPoint[i].y = 0.0f;
        mPathPoint[i].z = 0.0f;
        mPathValue[i] = 0.0f;
    }
}

void CDIBCamera::ResetMove()
{
    AddExecLog("CDIBCamera::ResetMove");
    for (int i = 0; i < kMaxPathPoints; ++i) {
        mPathPoint[i].x = 0.0f;
        mPathPoint[i].y = 0.0f;
        mPathPoint[i].z = 0.0f;
        mPathValue[i] = 0.0f;
    }
    mCount = 0;
}

void CDIBCamera::AddMove(float x, float y, float z, float value)
{
    AddExecLog("CDIBCamera::AddMove");
    if (mCount < 0 || mCount >= kMaxPathPoints) return;
    CVector& p = mPathPoint[mCount];
    p.x = x;
    p.y = y;
    p.z = z;
    mPathValue[mCount] = value * 10.0f;
    ++mCount;
}

void CDIBCamera::StartMove(uint32_t duration)
{
    AddExecLog("CDIBCamera::StartMove");
    mDuration = duration;
    mElapsed = 0;
    mMoving = 1;
}

void CDIBCamera::Move(int32_t tick, bool skip)
{
    AddExecLog("CDIBCamera::Move");
    if (!mMoving) {
        mChanged = 0;
        return;
    }
    if (skip) mElapsed = mDuration;
    // Wraps at 32 bits as the timer always has.
    if (mElapsed < mDuration) mElapsed += static_cast<uint32_t>(tick);
    if (mElapsed >= mDuration) {
        mElapsed = mDuration;
        mMoving = 0;
    }
    mChanged = 1;

    const float t = mDuration == 0 ? 1.0f : static_cast<float>(mElapsed) / static_cast<float>(mDuration);
    const int n = mCount < kMaxPathPoints ? mCount : kMaxPathPoints;
    if (n <= 0) return;

    CSpline path;
    CSpline values;  // channel 0 only
    for (int i = 0; i < n; ++i) {
        const CVector& p = mPathPoint[i];
        path.Add(p.x - kCentreX, p.y - kCentreY, p.z);
        values.Add(mPathValue[i], 0.0f, 0.0f);
    }
    if (n == 1) {
        const CVector& p = mPathPoint[0];
        path.Add(p.x - kCentreX, p.y - kCentreY, p.z);
        values.Add(mPathValue[0], 0.0f, 0.0f);
    }
    path.Setup();
    values.Setup();

    const float x = path.GetValue(0, t);
    const float y = path.GetValue(1, t);
    const float z = path.GetValue(2, t);
    if (IsUsableView(mEye, x, y, z, mUp)) {
        mAt.x = x;
        mAt.y = y;
        mAt.z = z;
    }
    mZoom = values.GetValue(0, t) * 0.001f;
}

void CDIBCamera::Transform(DIBVERTEX* quads, int n) const
{
    AddExecLog("CDIBCamera::Transform");
    if (!mOn || n <= 0) return;
    assert(quads != nullptr);

    CMatrix view;
    view.CreateViewMat(mEye, mAt, mUp);
    CMatrix projection;
    projection.CreateProjectionMat(kFieldOfView, kFar, kNear, 1.0f);
    CMatrix m;
    m.MulMatrix(view, projection);
    // The layer's parallax: its pan follows the target by xyRate, its zoom by wRate.
    m.m[3][0] *= mXYRate;
    m.m[3][1] *= mXYRate;
    m.m[3][2] *= 1.0f - mZoom * mWRate;

    // With billboard the corners are turned by the inverse of the view's rotation about corner 0,
    // so that the view turns them back to face the eye.
    CMatrix board;
    if (mBillboard) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) board.m[r][c] = view.m[c][r];
        }
        board.m[3][3] = 1.0f;
    }

    CVector v;  // one vector for every corner: constructing one each would trace each time
    for (int q = 0; q < n; ++q) {
        DIBVERTEX& quad = quads[q];
        const float x0 = quad.pos[0].x;
        const float y0 = quad.pos[0].y;
        const float z0 = quad.pos[0].z;
        for (int j = 0; j < 4; ++j) {
            DIBVERTEX::Corner& corner = quad.pos[j];
            const float xj = corner.x;
            const float yj = corner.y;
            const float zj = corner.z;
            if (mBillboard) {
                v.x = xj - x0;
                v.y = yj - y0;
                v.z = zj - z0;
                v.w = 1.0f;
                v.Transform(board);
                v.x += x0 - kCentreX;
                v.y += y0 - kCentreY;
                v.z += z0;
            } else {
                v.x = xj - kCentreX;
                v.y = yj - kCentreY;
                v.z = zj;
                v.w = 1.0f;
            }
            v.Transform(m);
            if (!ProjectCorner(v, corner)) {
                for (DIBVERTEX::Corner& c : quad.pos) c = DIBVERTEX::Corner{0, 0, 0};
                break;
            }
        }
    }
}

uint8_t* CDIBCamera::Save(uint8_t* destination, size_t capacity) const
{
    AddExecLog("CDIBCamera::Save");
    if (destination == nullptr || capacity < kSaveSize) return nullptr;
    CLittleEndianWriter out(destination, kSaveSize);
    out.U8(mOn);
    out.U8(mBillboard);
    out.F32(mXYRate);
    out.F32(mWRate);
    PutVector(out, mEye);
    PutVector(out, mAt);
    PutVector(out, mUp);
    out.F32(mZoom);
    out.U8(mChanged);
    out.U8(mMoving);
    out.U32(mDuration);
    out.U32(mElapsed);
    for (float value : mPathValue) out.F32(value);
    for (int i = 0; i < kSavedPoints; ++i) PutVector(out, mPathPoint[i]);
    return out.End();
}

const uint8_t* CDIBCamera::Load(const uint8_t* source, size_t length)
{
    AddExecLog("CDIBCamera::Load");
    if (source == nullptr || length < kSaveSize) return nullptr;
    CLittleEndianReader in(source, kSaveSize);
    // Save writes every flag as 0 or 1 and only finite numbers; anything else is a damaged record.
    const uint8_t on = in.U8();
    const uint8_t billboard = in.U8();
    const float xyRate = in.F32();
    const float wRate = in.F32();
    CVector eye;
    CVector at;
    CVector up;
    bool finite = GetVector(in, eye);
    finite = GetVector(in, at) && finite;
    finite = GetVector(in, up) && finite;
    const float zoom = in.F32();
    const uint8_t changed = in.U8();
    const uint8_t moving = in.U8();
    const uint32_t duration = in.U32();
    const uint32_t elapsed = in.U32();
    float values[kMaxPathPoints];
    for (float& value : values) {
        value = in.F32();
        finite = finite && std::isfinite(value);
    }
    CVector points[kSavedPoints];
    for (CVector& point : points) finite = GetVector(in, point) && finite;
    finite = finite && std::isfinite(xyRate) && std::isfinite(wRate) && std::isfinite(zoom);
    if (!finite || on > 1 || billboard > 1 || changed > 1 || moving > 1 || in.Failed()) return nullptr;

    mOn = on;
    mBillboard = billboard;
    mXYRate = xyRate;
    mWRate = wRate;
    mEye = eye;
    mAt = at;
    mUp = up;
    mZoom = zoom;
    mChanged = changed;
    mMoving = moving;
    mDuration = duration;
    mElapsed = elapsed;
    for (int i = 0; i < kMaxPathPoints; ++i) mPathValue[i] = values[i];
    for (int i = 0; i < kSavedPoints; ++i) mPathPoint[i] = points[i];
    return in.End();
}

void CDIBCamera::SetDrawState(bool on, bool billboard, float xyRate, float wRate)
{
    AddExecLog("CDIBCamera::SetDrawState");
    mOn = on ? 1 : 0;
    mBillboard = billboard ? 1 : 0;
    mXYRate = xyRate;
    mWRate = wRate;
}

const CVector& CDIBCamera::GetPathPoint(int i) const
{
    assert(i >= 0 && i < kMaxPathPoints);
    return mPathPoint[i];
}

float CDIBCamera::GetPathValue(int i) const
{
    assert(i >= 0 && i < kMaxPathPoints);
    return mPathValue[i];
}
