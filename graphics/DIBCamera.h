#pragma once
// The 3-D camera of a layer page. The eye looks from 1000 units in front of the 800 x 600 picture
// plane at a target point; Transform projects layer quads through it just before they are drawn,
// so a layer at depth 0 under the default camera is drawn unchanged, nearer layers larger and
// farther ones smaller. A move carries the target (and a zoom) along a spline through up to 16
// points over a given time, one step per frame from the compositor.
//
// Coordinates in the view are relative to the picture's centre: a quad corner (x, y, z) is the
// point (x - 400, y - 300, z). Path points are kept as given, in screen coordinates.
//
// The layer being drawn writes its per-draw settings (on, billboard, the pan and zoom rates) with
// SetDrawState before each Transform. Main thread only.
#include <cstddef>
#include <cstdint>

#include "base/Vector.h"

struct DIBVERTEX;

class CDIBCamera {
public:
    static constexpr int kMaxPathPoints = 16;
    // The save record: packed, little-endian; see Save.
    static constexpr size_t kSaveSize = 168;

    CDIBCamera();  // every field 0; on stays 0 until Initialize
    virtual ~CDIBCamera();

    // Reset; always true.
    bool Initialize();
    // The defaults: on, no billboard, both rates 1, eye (0, 0, -1000), target (0, 0, 0), up
    // (0, 1, 0), zoom 0, no move, changed 0; the path points' x, y, z and the path values are
    // cleared. The number of path points keeps its value.
    void Reset();
    // Clears the path points' x, y, z and values and empties the path.
    void ResetMove();
    // Appends the path point (x, y, z) (screen coordinates and depth) with value, a zoom in
    // hundredths (50 = 0.5). Points beyond the 16th are ignored.
    void AddMove(float x, float y, float z, float value);
    // Starts the move over the path: duration ms from now.
    void StartMove(uint32_t duration);
    // One frame: advances a running move by tick ms, the frame tick (to its end with skip) and puts the
    // target and zoom where the path is at that time. IsChanged then tells whether it advanced.
    // A path position from which the eye cannot look (the eye itself, or straight along up) leaves
    // the target where it was.
    void Move(int32_t tick, bool skip);
    // Projects n quads in place (destination corners only; sources and colour stay). Does nothing
    // while off. A quad that cannot be shown (a corner at or behind the near limit, or projected
    // outside the 16-bit range) collapses to (0, 0, 0) at all four corners.
    void Transform(DIBVERTEX* quads, int n) const;

    // Writes the 168-byte record: on, billboard (u8 each), xyRate, wRate, eye, target, up (x, y,
    // z, w each), zoom (f32), changed, moving (u8), duration, elapsed (u32), the 16 path values,
    // path points 0 and 1 (x, y, z, w). The count of points is not written. Returns the end of the
    // record, or nullptr (nothing written) when capacity is below 168.
    uint8_t* Save(uint8_t* destination, size_t capacity) const;
    // Reads a record written by Save; the count of points and points 2 to 15 keep their values.
    // Returns the end of the record, or nullptr, leaving the camera unchanged, when fewer than 168
    // bytes are given, a flag byte is neither 0 nor 1 or a number is not finite.
    const uint8_t* Load(const uint8_t* source, size_t length);

    // The settings of the layer about to be drawn: whether it is projected, whether it is turned
    // to face the camera, and the scales of the pan and of the zoom for it.
    void SetDrawState(bool on, bool billboard, float xyRate, float wRate);

    bool IsOn() const { return mOn != 0; }
    bool IsBillboard() const { return mBillboard != 0; }
    float GetXYRate() const { return mXYRate; }
    float GetWRate() const { return mWRate; }
    const CVector& GetEye() const { return mEye; }
    const CVector& GetAt() const { return mAt; }
    const CVector& GetUp() const { return mUp; }
    float GetZoom() const { return mZoom; }
    // True when the last Move advanced a move (its final step included).
    bool IsChanged() const { return mChanged != 0; }
    bool IsMoving() const { return mMoving != 0; }
    uint32_t GetDuration() const { return mDuration; }
    uint32_t GetElapsed() const { return mElapsed; }
    int32_t GetCount() const { return mCount; }
    // Point i (0..15) as given to AddMove, and its value (the zoom in hundredths x 10).
    const CVector& GetPathPoint(int i) const;
    float GetPathValue(int i) const;

private:
    uint8_t mOn;
    uint8_t mBillboard;
    float mXYRate;
    float mWRate;
    CVector mEye;
    CVector mAt;
    CVector mUp;
    float mZoom;  // 0 = none; 1 brings the picture plane onto the eye
    uint8_t mChanged;
    uint8_t mMoving;
    uint32_t mDuration;  // ms
    uint32_t mElapsed;   // ms
    int32_t mCount;
    float mPathValue[kMaxPathPoints];    // AddMove's value x 10
    CVector mPathPoint[kMaxPathPoints];  // w is never set by AddMove
};
