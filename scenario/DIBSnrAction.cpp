// The action object, its record and the kinds 2DRot and Scroll; the other kinds are in
// DIBSnrActionRaster.cpp, DIBSnrActionRain.cpp and DIBSnrActionFire.cpp.
#include "scenario/DIBSnrAction.h"

#include <cmath>
#include <cstring>

#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "base/Spline.h"
#include "graphics/DIBCamera.h"
#include "graphics/DIBFireEx.h"
#include "graphics/DIBImage.h"
#include "graphics/FloatToInt.h"
#include "scenario/DIBSnrAction_internal.h"
#include "scenario/VVramServices.h"

using snr_action::AddWrap;
using snr_action::kTwoPi;

// The size limit keeps width - 1 and height - 1 within the int16_t source coordinates that
// SetWholeSource writes. Draw applies this test before it hands the image to a kind.
bool snr_action::IsDrawable(const CDIBImage* image)
{
    AddExecLog("snr_action::IsDrawable");
    return image != nullptr && image->GetPixels() != nullptr && image->GetWidth() >= 1 && image->GetWidth() <= 32767 &&
           image->GetHeight() >= 1 && image->GetHeight() <= 32767;
}

// Vertices hold 16-bit coordinates, so a value outside -32768 to 32767 does not survive the
// narrowing.
void snr_action::SetCorner(DIBVERTEX& q, int i, int32_t x, int32_t y, int32_t z)
{
    q.pos[i].x = static_cast<int16_t>(x);
    q.pos[i].y = static_cast<int16_t>(y);
    q.pos[i].z = static_cast<int16_t>(z);
}

// Corners are inclusive and run clockwise from the top left: x = 10 with w = 100 gives a right
// edge of 109. SetWholeSource uses the same order, which pairs each corner with its part of the
// image.
void snr_action::SetRectCorners(DIBVERTEX& q, int32_t x, int32_t y, int32_t w, int32_t h, int32_t z)
{
    const int32_t right = AddWrap(x, AddWrap(w, -1));
    const int32_t bottom = AddWrap(y, AddWrap(h, -1));
    SetCorner(q, 0, x, y, z);
    SetCorner(q, 1, right, y, z);
    SetCorner(q, 2, right, bottom, z);
    SetCorner(q, 3, x, bottom, z);
}

// Needs an image that has passed IsDrawable, as the pointer is used unchecked. A 640-pixel width
// gives source columns 0 to 639.
void snr_action::SetWholeSource(DIBVERTEX& q, const CDIBImage* image)
{
    const int32_t iw = image->GetWidth();
    const int32_t ih = image->GetHeight();
    q.tex[0] = {0, 0};
    q.tex[1] = {static_cast<int16_t>(iw - 1), 0};
    q.tex[2] = {static_cast<int16_t>(iw - 1), static_cast<int16_t>(ih - 1)};
    q.tex[3] = {0, static_cast<int16_t>(ih - 1)};
}

// The services pointer is kept but not released by this class; it may be null, which FrameTick and
// ShowReadError allow for.
CDIBSnrAction::CDIBSnrAction(const VVramServices* services) : mServices(services)
{
    AddExecLog("CDIBSnrAction::CDIBSnrAction");
}

CDIBSnrAction::~CDIBSnrAction()
{
    AddExecLog("CDIBSnrAction::~CDIBSnrAction");
    Release();
}

bool CDIBSnrAction::Initialize()
{
    AddExecLog("CDIBSnrAction::Initialize");
    return true;
}

// Empties the action but leaves mParam alone, so the last block can still be read and saved.
// Calling it on an empty action just clears the fields again.
void CDIBSnrAction::Release()
{
    AddExecLog("CDIBSnrAction::Release");
    // The kind's own release has to run before mType is cleared below, because mType selects it.
    switch (mType) {
    case ActionParam::kRot2D:
        Release2DRot();
        break;
    case ActionParam::kScroll:
        ReleaseScroll();
        break;
    case ActionParam::kRaster:
        ReleaseRaster();
        break;
    case ActionParam::kRain:
        ReleaseRain();
        break;
    case ActionParam::kFire:
        ReleaseFire();
        break;
    default:
        break;
    }
    mActive = 0;
    mPlaying = 0;
    mType = 0;
    mUpdated = 0;
    mStarted = 0;
    mEnded = 0;
    mElapsed = 0;
    mTurns = 0;
    mQuad = DIBVERTEX{};
    mRaster.reset();
    mRain.reset();
    mFire.reset();
}

// Without services the tick is 0, so the moves add no time and the picture stands still.
int32_t CDIBSnrAction::FrameTick() const
{
    AddExecLog("CDIBSnrAction::FrameTick");
    return mServices != nullptr ? mServices->FrameTick() : 0;
}

void CDIBSnrAction::ShowReadError(const char* name) const
{
    AddExecLog("CDIBSnrAction::ShowReadError");
    if (mServices != nullptr && mServices->errors != nullptr) mServices->errors->ErrorRead("CDIBSnrAction", name);
}

// Replaces whatever the action was doing. Release leaves mActive at 0, so a 2DRot or Scroll does
// not advance until Play is called. False does not always mean empty: a Rain that still has its
// mRain object returns false but keeps its type and state.
bool CDIBSnrAction::Setup(const ActionParam& param)
{
    AddExecLog("CDIBSnrAction::Setup");
    Release();
    mParam = param;
    mType = param.GetType();
    mStarted = 0;
    mEnded = 0;
    bool ok = false;
    switch (mType) {
    case ActionParam::kRot2D:
        ok = Setup2DRot();
        break;
    case ActionParam::kScroll:
        ok = SetupScroll();
        break;
    case ActionParam::kRaster:
        ok = SetupRaster();
        break;
    case ActionParam::kRain:
        ok = SetupRain();
        // A Rain whose drop image is missing stays a Rain without drops; one whose block
        // cannot make drops at all is no action.
        if (!ok && mRain != nullptr) return false;
        break;
    case ActionParam::kFire:
        ok = SetupFire();
        break;
    default:
        break;
    }
    // A kind that could not be made leaves no half state behind (and none that a save could not
    // bring back): the action is empty, its block kept.
    if (!ok) Release();
    return ok;
}

// Only raises the flags; the next Move reports the start through FirstSteps. The elapsed time is
// not reset, so playing again continues from where the action stood.
bool CDIBSnrAction::Play()
{
    AddExecLog("CDIBSnrAction::Play");
    mPlaying = 1;
    mActive = 1;
    mStarted = 0;
    return true;
}

// mActive is set rather than cleared so that one more Move gets through; FirstSteps then raises
// mEnded and switches the action off. The result is false on every call.
bool CDIBSnrAction::Stop()
{
    AddExecLog("CDIBSnrAction::Stop");
    mPlaying = 0;
    mActive = 1;
    mEnded = 0;
    return false;
}

// Advances the kind by one frame while mActive is set. The skip argument has no effect here.
void CDIBSnrAction::Move(bool skip)
{
    AddExecLog("CDIBSnrAction::Move");
    (void)skip;
    if (mActive == 0) return;
    switch (mType) {
    case ActionParam::kRot2D:
        Move2DRot();
        break;
    case ActionParam::kScroll:
        MoveScroll();
        break;
    case ActionParam::kRaster:
        MoveRaster();
        break;
    case ActionParam::kRain:
        MoveRain();
        break;
    case ActionParam::kFire:
        MoveFire();
        break;
    default:
        break;
    }
}

// Does not look at mActive or mPlaying, so an action that is set up but not yet played, or already
// stopped, is still passed to its kind for drawing.
void CDIBSnrAction::Draw(const ActionDrawInfo& info)
{
    AddExecLog("CDIBSnrAction::Draw");
    if (info.target == nullptr || !snr_action::IsDrawable(info.image)) return;
    switch (mType) {
    case ActionParam::kRot2D:
        Draw2DRot(info);
        break;
    case ActionParam::kScroll:
        DrawScroll(info);
        break;
    case ActionParam::kRaster:
        DrawRaster(info);
        break;
    case ActionParam::kRain:
        DrawRain(info);
        break;
    case ActionParam::kFire:
        DrawFire(info);
        break;
    default:
        break;
    }
}

// Called first by the 2DRot and Scroll moves. It clears mUpdated, which the move sets again only
// if time is advanced, and turns the Play or Stop request into mStarted or mEnded. After a Stop
// the calling move still completes this frame; mActive = 0 takes effect from the next one.
void CDIBSnrAction::FirstSteps()
{
    AddExecLog("CDIBSnrAction::FirstSteps");
    mUpdated = 0;
    if (mPlaying != 0) {
        mStarted = 1;
    } else {
        mEnded = 1;
        mActive = 0;
    }
}

// Blending is decided first, whatever the colour. Without it, an all-ones colour takes the copy
// route and other colours the fast route. info.anti matters only when blending, as the other two
// calls pass false.
void CDIBSnrAction::LayerBlit(const ActionDrawInfo& info, const DIBVERTEX& quad)
{
    AddExecLog("CDIBSnrAction::LayerBlit");
    if (info.blend != 0) {
        info.image->StretchBltBlend(info.target, &quad, info.anti != 0);
    } else if (quad.color == 0xFFFFFFFFu) {
        info.image->StretchBltCopy(info.target, &quad, false);
    } else {
        info.image->StretchBltFast(info.target, &quad, false);
    }
}

// Builds the unturned rectangle, with the camera applied last to the finished corners. A caller
// that applies the camera itself must pass a null one, as Draw2DRot does.
DIBVERTEX CDIBSnrAction::LayerQuad(const ActionDrawInfo& info)
{
    AddExecLog("CDIBSnrAction::LayerQuad");
    DIBVERTEX q = {};
    snr_action::SetRectCorners(q, info.x, info.y, info.width, info.height, info.z);
    snr_action::SetWholeSource(q, info.image);
    q.color = info.colour;
    if (info.camera != nullptr) info.camera->Transform(&q, 1);
    return q;
}

// The record

size_t CDIBSnrAction::SaveSize() const
{
    AddExecLog("CDIBSnrAction::SaveSize");
    switch (mType) {
    case ActionParam::kRot2D:
        return kSaveSize + kRot2DTailSize;
    case ActionParam::kScroll:
        return kSaveSize + kScrollTailSize;
    case ActionParam::kRaster:
        return kSaveSize + kRasterTailSize;
    case ActionParam::kRain:
        return kSaveSize + kRainTailSize;
    default:
        return kSaveSize;
    }
}

// The common part is 9 bytes of flags and type plus the 208-byte block, 217 in total, followed by
// the kind's tail. ReadRecord depends on this exact order. Write errors are collected by the
// writer and reported once at the end.
bool CDIBSnrAction::Save(CLittleEndianWriter& out) const
{
    AddExecLog("CDIBSnrAction::Save");
    out.U8(mActive);
    out.U8(mPlaying);
    out.I32(mType);
    out.U8(mUpdated);
    out.U8(mStarted);
    out.U8(mEnded);
    // The block is held in its stored form already.
    out.Bytes(mParam.bytes, ActionParam::kSize);
    switch (mType) {
    case ActionParam::kRot2D:
        Save2DRot(out);
        break;
    case ActionParam::kScroll:
        SaveScroll(out);
        break;
    case ActionParam::kRaster:
        SaveRaster(out);
        break;
    case ActionParam::kRain:
        SaveRain(out);
        break;
    case ActionParam::kFire:
        SaveFire(out);
        break;
    default:
        break;
    }
    return !out.Failed();
}

// Decodes and checks a record without touching the action. *out is written only on success, and
// out may be null when the caller just wants to check or step over a record. A bad count does not
// stop the reading, so the record's tail is still consumed; for an unknown type the tail's length
// is not known and only the common part is read.
bool CDIBSnrAction::ReadRecord(CLittleEndianReader& in, Record* out)
{
    AddExecLog("CDIBSnrAction::ReadRecord");
    Record r;
    bool valid = true;
    r.active = in.U8();
    r.playing = in.U8();
    r.type = in.I32();
    r.updated = in.U8();
    r.started = in.U8();
    r.ended = in.U8();
    in.Bytes(r.param.bytes, ActionParam::kSize);
    switch (r.type) {
    case ActionParam::kNone:
    case ActionParam::kFire:
        break;
    case ActionParam::kRot2D:
        r.elapsed = in.I32();
        r.turns = in.I32();
        break;
    case ActionParam::kScroll: {
        r.elapsed = in.I32();
        // SetupScroll has already cut the count to 16 in the block, so a saved Scroll passes; a
        // count of 0 or 17 is refused here.
        const int32_t count = r.param.GetI32(ActionParam::kScrollCount);
        if (count < 1 || count > ActionParam::kMaxScrollPoints) valid = false;
        break;
    }
    case ActionParam::kRaster:
        r.phase = in.I32();
        r.elapsedIn = in.I32();
        r.elapsedOut = in.I32();
        break;
    case ActionParam::kRain: {
        r.reserved = in.I32();
        in.Bytes(r.dropName, sizeof r.dropName);
        // The count has to lie within the drop limit, the fall time must be positive, and both
        // name fields need a NUL inside their bounds before they can be used as strings.
        const int32_t count = r.param.GetI32(ActionParam::kRainCount);
        if (count < 1 || count > kMaxRainDrops || r.param.GetI32(ActionParam::kRainFallTime) <= 0 ||
            !r.param.HasRainSpriteEnd() || std::memchr(r.dropName, 0, sizeof r.dropName) == nullptr) {
            valid = false;
        }
        break;
    }
    default:
        valid = false;
        break;
    }
    if (in.Failed() || !valid) return false;
    if (out != nullptr) *out = r;
    return true;
}

// Nothing is applied until the whole record has been accepted, so a refused record leaves the
// current action as it was.
bool CDIBSnrAction::Load(CLittleEndianReader& in)
{
    AddExecLog("CDIBSnrAction::Load");
    Record r;
    if (!ReadRecord(in, &r)) return false;
    ApplyRecord(r);
    return true;
}

// Expects a record that ReadRecord has accepted, as the counts are not checked again here. The
// block and type go in before the kind's loader runs, since the loader works from them.
void CDIBSnrAction::ApplyRecord(const Record& record)
{
    AddExecLog("CDIBSnrAction::ApplyRecord");
    Release();
    mParam = record.param;
    mType = record.type;
    bool ok = true;
    switch (mType) {
    case ActionParam::kRot2D:
        Load2DRot(record);
        break;
    case ActionParam::kScroll:
        LoadScroll(record);
        break;
    case ActionParam::kRaster:
        ok = LoadRaster(record);
        break;
    case ActionParam::kRain:
        LoadRain(record);
        break;
    case ActionParam::kFire:
        ok = LoadFire(record);
        break;
    default:
        break;
    }
    if (!ok) {
        // No memory for the kind: it is gone, as a failed set-up leaves it.
        Release();
        return;
    }
    // The flags come last: Release has cleared them above, and a kind that fails to load returns
    // before this point with them still 0.
    mActive = record.active;
    mPlaying = record.playing;
    mUpdated = record.updated;
    mStarted = record.started;
    mEnded = record.ended;
}

// 2DRot

bool CDIBSnrAction::Setup2DRot()
{
    AddExecLog("CDIBSnrAction::Setup2DRot");
    mElapsed = 0;
    mTurns = 0;
    mQuad = DIBVERTEX{};
    return true;
}

// This kind owns nothing to free; Release resets the shared fields it uses.
void CDIBSnrAction::Release2DRot() { AddExecLog("CDIBSnrAction::Release2DRot"); }

void CDIBSnrAction::Save2DRot(CLittleEndianWriter& out) const
{
    AddExecLog("CDIBSnrAction::Save2DRot");
    out.I32(mElapsed);
    out.I32(mTurns);
}

void CDIBSnrAction::Load2DRot(const Record& record)
{
    AddExecLog("CDIBSnrAction::Load2DRot");
    Setup2DRot();
    mElapsed = record.elapsed;
    mTurns = record.turns;
}

// Adds the frame's time and counts completed turns. With a period of 1000, 950 ms elapsed and a
// tick of 100, the sum 1050 leaves 50 ms and one more turn. One call counts at most one turn; a
// larger surplus stays in mElapsed for the next call.
void CDIBSnrAction::Move2DRot()
{
    AddExecLog("CDIBSnrAction::Move2DRot");
    FirstSteps();
    const int32_t period = mParam.GetI32(ActionParam::kRotPeriod);
    const int32_t loops = mParam.GetI32(ActionParam::kRotLoops);
    // Once the turns are made the action stays put, and mUpdated remains 0 from FirstSteps.
    if (loops > 0 && mTurns >= loops) return;
    // Without a period the image never turns, and nothing advances.
    if (period <= 0) return;
    mElapsed = AddWrap(mElapsed, FrameTick());
    if (mElapsed >= period) {
        mElapsed -= period;
        mTurns = AddWrap(mTurns, 1);
        // Drops the surplus after the last turn, so that the image comes to rest at its starting
        // angle and not slightly past it.
        if (loops > 0 && mTurns >= loops) mElapsed = 0;
    }
    mUpdated = 1;
}

// Works out the angle from mElapsed, turns the rectangle about its own centre and then applies the
// camera once, whichever branch built the quad.
void CDIBSnrAction::Draw2DRot(const ActionDrawInfo& info)
{
    AddExecLog("CDIBSnrAction::Draw2DRot");
    const double w = info.width;
    const double h = info.height;
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    const int32_t period = mParam.GetI32(ActionParam::kRotPeriod);
    double theta = 0.0;
    if (period > 0) {
        const double f = static_cast<double>(mElapsed) / period;
        // theta is measured counter-clockwise, so a clockwise turn counts down from a full circle:
        // a quarter of the period gives three quarters of a circle, which looks like a quarter
        // turn clockwise.
        theta = mParam.GetI32(ActionParam::kRotDirection) == 1 ? (1.0 - f) * kTwoPi : f * kTwoPi;
    }
    DIBVERTEX& q = mQuad;
    q = DIBVERTEX{};
    // Reached with no period, or at elapsed 0 when the direction is not 1; the plain rectangle
    // then needs no trigonometry.
    if (theta == 0.0) {
        // The camera is passed as null because it is applied after both branches; passing it here
        // would transform the quad twice.
        q = LayerQuad(ActionDrawInfo{info.target, info.x, info.y, info.z, info.image, info.width, info.height,
                                     info.colour, info.blend, info.anti, nullptr});
    } else {
        // The corners of the rectangle, each turned about the centre by theta from its own angle.
        const double corners[4][2] = {{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}};
        for (int i = 0; i < 4; ++i) {
            const double dx = corners[i][0] - cx;
            const double dy = corners[i][1] - cy;
            // Screen y grows downwards, so dy is negated to get a counter-clockwise angle. For a
            // 200 by 100 image the top-left corner has dx = -100 and dy = -50, which gives about
            // 153 degrees and r of about 112. A quarter turn brings it to about 243 degrees, so it
            // lands near (50, 150) relative to the layer, below the image's middle.
            double phi = std::atan2(-dy, dx);
            if (phi < 0.0) phi += kTwoPi;
            const double r = std::sqrt(dx * dx + dy * dy);
            double a = theta + phi;
            if (a > kTwoPi) a -= kTwoPi;
            // The corner is made an integer relative to the rectangle before the layer position is
            // added, so the rounding does not depend on where the layer stands.
            const int32_t x = AddWrap(TruncToInt32(cx + r * std::cos(a)), info.x);
            const int32_t y = AddWrap(TruncToInt32(cy - r * std::sin(a)), info.y);
            snr_action::SetCorner(q, i, x, y, info.z);
        }
        snr_action::SetWholeSource(q, info.image);
        q.color = info.colour;
    }
    if (info.camera != nullptr) info.camera->Transform(&q, 1);
    LayerBlit(info, q);
}

// Scroll

bool CDIBSnrAction::SetupScroll()
{
    AddExecLog("CDIBSnrAction::SetupScroll");
    const int32_t count = mParam.GetI32(ActionParam::kScrollCount);
    if (count < 1) return false;
    // The block has room for 16 points; a longer path is its first 16.
    if (count > ActionParam::kMaxScrollPoints) mParam.SetI32(ActionParam::kScrollCount, ActionParam::kMaxScrollPoints);
    mElapsed = 0;
    mQuad = DIBVERTEX{};
    return true;
}

void CDIBSnrAction::ReleaseScroll() { AddExecLog("CDIBSnrAction::ReleaseScroll"); }

void CDIBSnrAction::SaveScroll(CLittleEndianWriter& out) const
{
    AddExecLog("CDIBSnrAction::SaveScroll");
    // The time is the only state to store: the points are in the block, and DrawScroll computes
    // the position afresh from both.
    out.I32(mElapsed);
}

void CDIBSnrAction::LoadScroll(const Record& record)
{
    AddExecLog("CDIBSnrAction::LoadScroll");
    mElapsed = record.elapsed;
    mQuad = DIBVERTEX{};
}

// With a duration of 2000, 1950 ms elapsed and a tick of 100, a looping path restarts at 50 ms,
// while a single pass is held at exactly 2000.
void CDIBSnrAction::MoveScroll()
{
    AddExecLog("CDIBSnrAction::MoveScroll");
    FirstSteps();
    const int32_t duration = mParam.GetI32(ActionParam::kScrollDuration);
    const bool loop = mParam.GetU8(ActionParam::kScrollLoop) != 0;
    // Without a duration the layer stands at the last point, and nothing advances.
    if (duration <= 0) return;
    // A finished single pass returns here, leaving mUpdated at 0. A looping path does not stop by
    // itself.
    if (!loop && mElapsed >= duration) return;
    mElapsed = AddWrap(mElapsed, FrameTick());
    if (mElapsed >= duration) {
        mElapsed -= duration;
        if (!loop) mElapsed = duration;
    }
    mUpdated = 1;
}

// Derives the layer's position from the elapsed share of the duration, along either a spline or
// straight segments. The path replaces the layer's own place: info.x, info.y and info.z are not
// used.
void CDIBSnrAction::DrawScroll(const ActionDrawInfo& info)
{
    AddExecLog("CDIBSnrAction::DrawScroll");
    int32_t count = mParam.GetI32(ActionParam::kScrollCount);
    if (count < 1) return;
    // The length array below has 16 entries, so the count is bounded here as well, whatever the
    // block says.
    if (count > ActionParam::kMaxScrollPoints) count = ActionParam::kMaxScrollPoints;
    const int32_t duration = mParam.GetI32(ActionParam::kScrollDuration);
    // Without a duration t is 1, which on a straight path selects the last point.
    const float t = duration > 0 ? static_cast<float>(mElapsed) / static_cast<float>(duration) : 1.0f;

    // The first point is the starting value and stays the answer when the path has only one.
    double px = mParam.GetScrollX(0);
    double py = mParam.GetScrollY(0);
    double pz = mParam.GetScrollZ(0);
    if (count > 1 && mParam.GetU8(ActionParam::kScrollSpline) != 0) {
        // The spline is rebuilt from the block on each draw; the points have to be added before
        // Setup, and the three values are then read at the same t.
        CSpline spline;
        for (int i = 0; i < count; ++i) {
            spline.Add(static_cast<float>(mParam.GetScrollX(i)), static_cast<float>(mParam.GetScrollY(i)),
                       static_cast<float>(mParam.GetScrollZ(i)));
        }
        spline.Setup();
        px = spline.GetValue(0, t);
        py = spline.GetValue(1, t);
        pz = spline.GetValue(2, t);
    } else if (count > 1) {
        // length[i] is the distance from point i to point i + 1. Time is shared out by distance
        // over the whole path, which gives an even speed however the points are spaced.
        double length[ActionParam::kMaxScrollPoints] = {};
        double total = 0.0;
        for (int i = 0; i + 1 < count; ++i) {
            // The first operand is widened to double so that the difference of two far-apart i32
            // values cannot overflow.
            const double dx = static_cast<double>(mParam.GetScrollX(i + 1)) - mParam.GetScrollX(i);
            const double dy = static_cast<double>(mParam.GetScrollY(i + 1)) - mParam.GetScrollY(i);
            const double dz = static_cast<double>(mParam.GetScrollZ(i + 1)) - mParam.GetScrollZ(i);
            length[i] = std::sqrt(dx * dx + dy * dy + dz * dz);
            total += length[i];
        }
        // For points (0,0), (30,0) and (30,10) the total is 40. At t = 0.5, s is 20 and falls in
        // the first segment, at x = 20; at t = 0.875, s is 35, which is 5 into the second, at y =
        // 5.
        const double s = static_cast<double>(t) * total;
        double acc = 0.0;
        bool found = false;
        for (int j = 0; j + 1 < count; ++j) {
            acc += length[j];
            // The strict comparison passes over a segment of length 0, since acc does not grow
            // there, and leaves s equal to the total for the fallback below.
            if (s < acc) {
                // Only a time before the start (a damaged record) can choose a segment of length 0.
                const double d = length[j] > 0.0 ? s - (acc - length[j]) : 0.0;
                const double len = length[j] > 0.0 ? length[j] : 1.0;
                const double x0 = mParam.GetScrollX(j);
                const double y0 = mParam.GetScrollY(j);
                const double z0 = mParam.GetScrollZ(j);
                px = x0 + (mParam.GetScrollX(j + 1) - x0) / len * d;
                py = y0 + (mParam.GetScrollY(j + 1) - y0) / len * d;
                pz = z0 + (mParam.GetScrollZ(j + 1) - z0) / len * d;
                found = true;
                break;
            }
        }
        // Reached when s is not below the total length: at the end of the path, or when its points
        // coincide.
        if (!found) {
            px = mParam.GetScrollX(count - 1);
            py = mParam.GetScrollY(count - 1);
            pz = mParam.GetScrollZ(count - 1);
        }
    }
    const int32_t x = TruncToInt32(px);
    const int32_t y = TruncToInt32(py);
    const int32_t z = TruncToInt32(pz);
    // Here the camera goes into LayerQuad, which applies it, so no further transform may follow
    // before the blit.
    mQuad = LayerQuad(ActionDrawInfo{info.target, x, y, z, info.image, info.width, info.height, info.colour, info.blend,
                                     info.anti, info.camera});
    LayerBlit(info, mQuad);
}
