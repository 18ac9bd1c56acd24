/*
 * Implements a slider whose value between mMin and mMax is shown by a thumb on a bar and changed
 * by mouse, arrow keys or code. UpdateVertex turns the value into the thumb's place, and
 * CalcScrollPos turns a cursor position back into a value, so the two must use the same track and
 * margins. Input handlers change the value or state, and the quads follow when UpdateRGN next
 * recalculates them; Draw then paints and clears mUpdate. mMin may be larger than mMax, which
 * reverses the direction. mState selects the pictures: mFrames[mState] for the bar and
 * mFrames[mState + kStates] for the thumb.
 */
#include "screens/DIBScrollCtrl.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/ExecLog.h"
#include "base/Input.h"
#include "base/LittleEndian.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"

namespace {

// Values, margins and positions come from setup data unchecked, and the value is not clamped
// into the range until it is set again: the geometry works in 64 bits and doubles, and turns a
// double into an integer only inside a range where the conversion is defined.
constexpr double kCoordLimit = 1.0e15;

// Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. The tests are written as
// negations so that a NaN, which fails every comparison, is caught by the first one and never
// reaches the cast.
int64_t Trunc(double v)
{
    if (!(v > -kCoordLimit)) return static_cast<int64_t>(-kCoordLimit);
    if (!(v < kCoordLimit)) return static_cast<int64_t>(kCoordLimit);
    return static_cast<int64_t>(v);
}

// Values outside 32 bits stop at the nearest limit instead of wrapping: 3000000000 becomes
// 2147483647.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

CDIBScrollCtrl::CDIBScrollCtrl(CBaseGame* owner) : CDIBBaseCtrl(owner) {}

CDIBScrollCtrl::~CDIBScrollCtrl() = default;

bool CDIBScrollCtrl::Initialize(const DIBCTRLINFO* info)
{
    AddExecLog("CDIBScrollCtrl::Initialize");
    if (!CDIBBaseCtrl::Initialize(info)) return false;
    mType = DIBCTRL_SCROLL;
    const DIBCTRLINFO::ScrollPart& s = info->scroll;
    std::copy(std::begin(s.frames), std::end(s.frames), mFrames);
    mValue = s.value;
    mOrientation = s.orientation;
    mMin = s.minimum;
    mMax = s.maximum;
    mStartMargin = s.startMargin;
    mEndMargin = s.endMargin;
    // The cells come from setup files: each must be a picture of the sprite.
    if (!CheckCells(mFrames, kFrames, "CDIBScrollCtrl")) return false;
    mState = RestState();
    mUpdate = 1;
    UpdateVertex();
    return true;
}

uint8_t* CDIBScrollCtrl::Save(uint8_t* dst, size_t capacity)
{
    AddExecLog("CDIBScrollCtrl::Save");
    if (capacity < kSaveBytes) return nullptr;
    // The base record comes first, then the slider's fields as 32-bit integers. Load reads them in
    // this same order, so a change here needs the same change there.
    CLittleEndianWriter out(CDIBBaseCtrl::Save(dst, capacity), kSaveBytes - kBaseSaveBytes);
    for (int32_t frame : mFrames) out.I32(frame);
    for (int32_t v : {mState, mValue, mOrientation, mMin, mMax, mStartMargin, mEndMargin}) out.I32(v);
    return out.End();
}

const uint8_t* CDIBScrollCtrl::Load(const uint8_t* src, size_t length)
{
    AddExecLog("CDIBScrollCtrl::Load");
    if (src == nullptr || length < kSaveBytes) return nullptr;
    // The slider's own fields are checked before anything is taken over.
    CLittleEndianReader in(src + kBaseSaveBytes, kSaveBytes - kBaseSaveBytes);
    int32_t frames[kFrames];
    for (int32_t& frame : frames) frame = in.I32();
    const int32_t state = in.I32();
    int32_t values[6];
    for (int32_t& v : values) v = in.I32();
    // The state is tested first because it indexes mFrames. With a bad state the base Load is not
    // run at all, and if the base refuses the data the slider's own fields are still as they were.
    if (state < 0 || state >= kStates || !CDIBBaseCtrl::Load(src, length)) return nullptr;
    std::copy(std::begin(frames), std::end(frames), mFrames);
    mState = state;
    int32_t* fields[] = {&mValue, &mOrientation, &mMin, &mMax, &mStartMargin, &mEndMargin};
    for (int i = 0; i < 6; ++i) *fields[i] = values[i];
    UpdateVertex();
    return in.End();
}

bool CDIBScrollCtrl::IsHit()
{
    AddExecLog("CDIBScrollCtrl::IsHit");
    // The bar alone counts as the hit area; a part of the thumb that sticks out beyond it does
    // not.
    return IsHitQuad(mBar);
}

void CDIBScrollCtrl::UpdateVertex()
{
    AddExecLog("CDIBScrollCtrl::UpdateVertex");
    if (!mParts) return;
    mParts->SetVertex(&mBar, mFrames[mState], mPos.x, mPos.y, mColor);
    const SprtInfo* bar = mParts->GetSprtInfo(mFrames[mState]);
    const SprtInfo* thumb = mParts->GetSprtInfo(mFrames[mState + kStates]);
    if (!bar || !thumb) return;

    // 0 at the minimum and 1 at the maximum, whichever is the larger.
    const double f = mMin == mMax ? 0.0 : (static_cast<double>(mValue) - mMin) / (static_cast<double>(mMax) - mMin);
    // The fraction is worked out in doubles, so a wide range cannot overflow. A reversed range
    // needs no special case: from 100 to 0, the value 75 gives -25 / -100 = 0.25. An empty range
    // gives 0, which puts the thumb at the start.
    int64_t tx = 0;
    int64_t ty = 0;
    if (mOrientation == HORIZONTAL) {
        // With a bar 200 wide, margins of 10 and a fraction of 0.25, the track is 180 and the
        // thumb's centre lies 10 + 45 = 55 from the bar's left. A thumb 20 wide therefore starts
        // at 45. Across the axis it is centred on the bar.
        const int64_t track = int64_t{bar->w} - mStartMargin - mEndMargin;
        tx = int64_t{mPos.x} + mStartMargin + Trunc(static_cast<double>(track) * f) - thumb->w / 2;
        ty = int64_t{mPos.y} + (bar->h - thumb->h) / 2;
    } else if (mOrientation == VERTICAL) {
        const int64_t track = int64_t{bar->h} - mStartMargin - mEndMargin;
        ty = int64_t{mPos.y} + mStartMargin + Trunc(static_cast<double>(track) * f) - thumb->h / 2;
        tx = int64_t{mPos.x} + (bar->w - thumb->w) / 2;
    } else {
        return;
    }
    mParts->SetVertex(&mThumb, mFrames[mState + kStates], Clamp32(tx), Clamp32(ty), mColor);
}

// The reverse of UpdateVertex: on that same bar with the range 0 to 100, a cursor 55 from the left
// is 45 into the track of 180, a quarter, which gives 25. An orientation that is neither of the
// two gives 0.
int32_t CDIBScrollCtrl::CalcScrollPos(int32_t px, int32_t py)
{
    AddExecLog("CDIBScrollCtrl::CalcScrollPos");
    const SprtInfo* bar = mParts ? mParts->GetSprtInfo(mFrames[mState]) : nullptr;
    const int64_t barW = bar ? bar->w : 0;
    const int64_t barH = bar ? bar->h : 0;
    int64_t d = 0;
    int64_t track = 0;
    if (mOrientation == HORIZONTAL) {
        d = int64_t{px} - mPos.x - mStartMargin;
        track = barW - mEndMargin - mStartMargin;
    } else if (mOrientation == VERTICAL) {
        d = int64_t{py} - mPos.y - mStartMargin;
        track = barH - mEndMargin - mStartMargin;
    } else {
        return 0;
    }
    double r = track == 0 ? 0.0 : static_cast<double>(d) / static_cast<double>(track);
    // A cursor before or beyond the track gives the value of the nearer end, which is what lets a
    // drag go on outside the bar.
    r = std::clamp(r, 0.0, 1.0);
    return Clamp32(int64_t{mMin} + Trunc(r * (static_cast<double>(mMax) - mMin)));
}

int32_t CDIBScrollCtrl::GetScrollPos()
{
    AddExecLog("CDIBScrollCtrl::GetScrollPos");
    return mValue;
}

bool CDIBScrollCtrl::SetScrollPos(int32_t value)
{
    AddExecLog("CDIBScrollCtrl::SetScrollPos");
    // std::clamp needs its lower bound first, and mMin may be the larger, so the bounds are sorted
    // here.
    mValue = std::clamp(value, std::min(mMin, mMax), std::max(mMin, mMax));
    mUpdate = 1;
    // A value set by code marks the slider as clicked too, just as a key step does.
    mClicked = 1;
    return true;
}

void CDIBScrollCtrl::SetEnable(bool enable)
{
    AddExecLog("CDIBScrollCtrl::SetEnable");
    // Without a change nothing is done, so a repeated call does not reset a pressed slider to its
    // focus or rest state.
    if ((mEnable != 0) == enable) return;
    CDIBBaseCtrl::SetEnable(enable);
    mState = mForcus ? FocusState() : RestState();
}

void CDIBScrollCtrl::UpdateRGN(CDIBImage* image)
{
    AddExecLog("CDIBScrollCtrl::UpdateRGN");
    if (image && !mUpdate) return;
    // The old place is marked before UpdateVertex moves the quads and the new place after it;
    // otherwise a moved thumb would leave its old picture behind. A hidden slider marks just its
    // old place. A null image skips the mUpdate test above.
    AddDirty(image, mBar);
    AddDirty(image, mThumb);
    if (!mShow) return;
    UpdateVertex();
    AddDirty(image, mBar);
    AddDirty(image, mThumb);
}

void CDIBScrollCtrl::Draw(CDIBImage* target, bool force)
{
    AddExecLog("CDIBScrollCtrl::Draw");
    if (mUpdate || force) Blt(target);
    // Cleared after painting, so UpdateRGN has to run before Draw in a frame to still see the
    // change.
    mUpdate = 0;
}

void CDIBScrollCtrl::Blt(CDIBImage* target)
{
    AddExecLog("CDIBScrollCtrl::Blt");
    if (!mShow || !mParts || !target) return;
    // The bar goes first, as the thumb lies on top of it.
    mParts->StretchBltBlend(target, &mBar, false);
    mParts->StretchBltBlend(target, &mThumb, false);
}

bool CDIBScrollCtrl::GetDrawRect(platform::Rect* rect)
{
    AddExecLog("CDIBScrollCtrl::GetDrawRect");
    if (!mParts) return false;
    const platform::Rect bar = QuadBox(mBar);
    const platform::Rect thumb = QuadBox(mThumb);
    *rect = platform::Rect{std::min(bar.left, thumb.left), std::min(bar.top, thumb.top),
                           std::max(bar.right, thumb.right), std::max(bar.bottom, thumb.bottom)};
    return true;
}

bool CDIBScrollCtrl::OnGetForcus()
{
    AddExecLog("CDIBScrollCtrl::OnGetForcus");
    // The base decides whether focus is taken; if it refuses, the state stays as it was. The other
    // focus and key handlers follow the same pattern.
    if (!CDIBBaseCtrl::OnGetForcus()) return false;
    mState = FocusState();
    return true;
}

bool CDIBScrollCtrl::OnKillForcus()
{
    AddExecLog("CDIBScrollCtrl::OnKillForcus");
    if (!CDIBBaseCtrl::OnKillForcus()) return false;
    mState = RestState();
    return true;
}

void CDIBScrollCtrl::OnLockInput()
{
    AddExecLog("CDIBScrollCtrl::OnLockInput");
    OnKillForcus();
}

bool CDIBScrollCtrl::OnChangeInputType()
{
    AddExecLog("CDIBScrollCtrl::OnChangeInputType");
    if (!CDIBBaseCtrl::OnChangeInputType()) return false;
    mState = RestState();
    return true;
}

bool CDIBScrollCtrl::OnKeyEnterDown()
{
    AddExecLog("CDIBScrollCtrl::OnKeyEnterDown");
    if (!CDIBBaseCtrl::OnKeyEnterDown()) return false;
    // State 2 is the pressed look, used for a held mouse button too; releasing the key goes to
    // state 1.
    mState = 2;
    return true;
}

bool CDIBScrollCtrl::OnKeyEnterUp()
{
    AddExecLog("CDIBScrollCtrl::OnKeyEnterUp");
    if (!CDIBBaseCtrl::OnKeyEnterUp()) return false;
    mState = 1;
    return true;
}

void CDIBScrollCtrl::StepToward(bool towardMax)
{
    AddExecLog("CDIBScrollCtrl::StepToward");
    const int64_t end = towardMax ? mMax : mMin;
    // Moving toward the end that is the larger, the value grows.
    const bool up = towardMax ? mMin < mMax : !(mMin < mMax);
    // The step is made in 64 bits, so a value at the 32-bit limit cannot overflow. In a range of 0
    // to 10, 10 steps to 11 and is put back to 10; in a range of 100 to 0, a step from 30 toward
    // the maximum gives 29. mClicked is set even if the value stayed at its end.
    int64_t v = int64_t{mValue} + (up ? 1 : -1);
    if (up ? v > end : v < end) v = end;
    mValue = static_cast<int32_t>(v);
    mUpdate = 1;
    mClicked = 1;
}

bool CDIBScrollCtrl::OnKeyUpBtn()
{
    AddExecLog("CDIBScrollCtrl::OnKeyUpBtn");
    // Arrow keys across the slider's axis go to the base; those along it move the value and need
    // the focus. Up and left step toward mMin, down and right toward mMax.
    if (mOrientation != VERTICAL) return CDIBBaseCtrl::OnKeyUpBtn();
    if (!mForcus) return false;
    StepToward(false);
    return true;
}

bool CDIBScrollCtrl::OnKeyDownBtn()
{
    AddExecLog("CDIBScrollCtrl::OnKeyDownBtn");
    if (mOrientation != VERTICAL) return CDIBBaseCtrl::OnKeyDownBtn();
    if (!mForcus) return false;
    StepToward(true);
    return true;
}

bool CDIBScrollCtrl::OnKeyLeftBtn()
{
    AddExecLog("CDIBScrollCtrl::OnKeyLeftBtn");
    if (mOrientation != HORIZONTAL) return CDIBBaseCtrl::OnKeyLeftBtn();
    if (!mForcus) return false;
    StepToward(false);
    return true;
}

bool CDIBScrollCtrl::OnKeyRightBtn()
{
    AddExecLog("CDIBScrollCtrl::OnKeyRightBtn");
    if (mOrientation != HORIZONTAL) return CDIBBaseCtrl::OnKeyRightBtn();
    if (!mForcus) return false;
    StepToward(true);
    return true;
}

bool CDIBScrollCtrl::OnMouseLBtnDown()
{
    AddExecLog("CDIBScrollCtrl::OnMouseLBtnDown");
    if (!CDIBBaseCtrl::OnMouseLBtnDown()) return false;
    mState = 2;
    // The value jumps to the pressed point at once, without waiting for a drag.
    if (CInput* input = Input()) mValue = CalcScrollPos(input->GetMouseX(), input->GetMouseY());
    return true;
}

bool CDIBScrollCtrl::OnMouseMove()
{
    AddExecLog("CDIBScrollCtrl::OnMouseMove");
    const bool acted = CDIBBaseCtrl::OnMouseMove();
    CInput* input = Input();
    // A drag counts while the parent's input is locked and the left button is held.
    if (input && mpParent->IsLockInput() && LButtonDown()) {
        // The cursor may leave the slider: the value follows it along the axis, within the range.
        const int32_t value = CalcScrollPos(input->GetMouseX(), input->GetMouseY());
        // A click is reported just when the value changes, so small movements within one step stay
        // silent.
        if (value != mValue) {
            mValue = value;
            mClicked = 1;
        }
        // Off the bar the slider shows state 0 although the drag goes on. That can change the
        // picture without changing the value, so mUpdate is set on each move.
        mState = IsHit() ? 2 : 0;
        mUpdate = 1;
    }
    return acted;
}
