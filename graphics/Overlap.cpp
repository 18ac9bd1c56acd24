// The transition engine: starting a kind, the timing, the dispatch by kind and the release.
// The kinds' own drawing lives beside it (OverlapBasic.cpp for Blt, Fade, Alpha and Wipe).
#include "graphics/Overlap.h"

#include <algorithm>

#include "base/ErrorReport.h"
#include "base/ExecLog.h"
#include "graphics/DIBImage.h"
#include "graphics/SpriteCache.h"

CDIBOverlap::CDIBOverlap(CSpriteCache* cache, IErrorReport* errors) : mCache(cache), mErrors(errors)
{
    AddExecLog("CDIBOverlap::CDIBOverlap");
}

CDIBOverlap::~CDIBOverlap()
{
    AddExecLog("CDIBOverlap::~CDIBOverlap");
    // Qualified because Release is virtual: by now a derived part is already destroyed, so this
    // class's own version is the one that runs.
    CDIBOverlap::Release();
}

CImageRef CDIBOverlap::TakeImage(const char* name)
{
    AddExecLog("CDIBOverlap::TakeImage");
    return CImageRef::Read(mCache, name);
}

// Compares against mFrom and mTo, so a kind's start must have run Start before it calls this.
CImageRef CDIBOverlap::TakePictureSizedImage(const char* name)
{
    AddExecLog("CDIBOverlap::TakePictureSizedImage");
    CImageRef image = TakeImage(name);
    // Each target pixel reads the image at its own place, so the image must cover both pictures
    // (the target is as large as they are).
    if (image) {
        // A null picture counts as 0, and each side is judged apart: for pictures of 800 x 600 and
        // 640 x 700 the image needs at least 800 x 700.
        const int32_t w = std::max(mFrom ? mFrom->GetWidth() : 0, mTo ? mTo->GetWidth() : 0);
        const int32_t h = std::max(mFrom ? mFrom->GetHeight() : 0, mTo ? mTo->GetHeight() : 0);
        if (image->GetWidth() < w || image->GetHeight() < h) {
            // Puts the reference back and leaves the handle empty, so a too small image takes the
            // same error path below as an unreadable one.
            image.Reset();
        }
    }
    if (!image && mErrors != nullptr) mErrors->ErrorRead("CDIBOverlap", name != nullptr ? name : "");
    return image;
}

// ---- start ----

void CDIBOverlap::Start(CDIBImage* from, CDIBImage* to, int32_t type, int32_t duration)
{
    AddExecLog("CDIBOverlap::Start");
    // A kind still held (an owner that did not wait for the end) gives its images back first.
    if (mType != 0 || HasEffect()) {
        // Has to precede the assignments below, since Release sets mType to 0 and would wipe the
        // new type.
        Release();
    }
    mFrom = from;
    mTo = to;
    mType = type;
    mElapsed = 0;
    // A skip left over from the previous transition would make the first Move jump to the end.
    mSkip = false;
    // Progress divides by the duration.
    mDuration = std::max(duration, 1);
    mActive = true;
}

void CDIBOverlap::InitEffect(CDIBImage* from, CDIBImage* to, const OverlapParam& param)
{
    AddExecLog("CDIBOverlap::InitEffect");
    // The type indexes kKinds directly, so this check keeps it inside the table. A refused type
    // leaves a running transition untouched.
    if (param.type < kOverlapBlt || param.type > kOverlapBlur) return;
    kKinds[param.type].init(*this, from, to, param);
}

// ---- timing ----

void CDIBOverlap::Move(int32_t ms)
{
    AddExecLog("CDIBOverlap::Move");
    if (!mActive) {
        return;
    }
    // With a duration of 100 and ticks of 40, elapsed reads 40, 80, 100 over three Moves; the
    // fourth one ends the transition here.
    if (mElapsed >= mDuration) {
        // The end state was drawn after the previous Move.
        Release();
        mActive = false;
        return;
    }
    // Summed in 64 bits so that a huge tick cannot overflow before the cap: 80 + 40 gives 120,
    // stored as 100. A negative tick adds nothing, so time never runs backwards.
    const int64_t next = int64_t{mElapsed} + std::max(ms, 0);
    mElapsed = static_cast<int32_t>(std::min<int64_t>(next, mDuration));
    if (mSkip) {
        mElapsed = mDuration;
    }
    // The row is chosen by the state held, not by mType. The step sees the new mElapsed but
    // receives ms as passed in, neither capped nor raised to 0.
    if (const auto move = kKinds[mEffect.index()].move) (this->*move)(ms);
}

// ---- drawing ----

void CDIBOverlap::Draw(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::Draw");
    if (!mActive || target == nullptr || target->GetPixels() == nullptr) {
        return;
    }
    // While no kind holds state the index is 0, whose row has no draw function, and the target
    // stays as it was.
    if (const auto draw = kKinds[mEffect.index()].draw) (this->*draw)(target);
}

// ---- release ----

void CDIBOverlap::Release()
{
    AddExecLog("CDIBOverlap::Release");
    // Runs while mEffect still holds the kind's state, which the emplace below destroys. A
    // repeated Release finds index 0 and calls nothing.
    if (const auto release = kKinds[mEffect.index()].release) (this->*release)();
    mType = 0;
    // Work images held by unique_ptr go with the state.
    mEffect.emplace<std::monostate>();
}

// ---- the kinds ----

const CDIBOverlap::KindOps CDIBOverlap::kKinds[] = {
    {nullptr, nullptr, nullptr, nullptr},  // 0: no kind
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         // Each row holds init, draw, move and release. Row order must match both OverlapType and
         // the alternatives of Effect, because InitEffect indexes by type while Move, Draw and
         // Release index by mEffect.index().
         o.InitBlt(from, to, p.timed.duration);
     },
     &CDIBOverlap::DrawBlt, nullptr, &CDIBOverlap::ReleaseBlt},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         o.InitFade(from, to, p.timed.duration);
     },
     &CDIBOverlap::DrawFade, nullptr, &CDIBOverlap::ReleaseFade},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         // The rule name is passed as a pointer into the caller's description, so it is valid only
         // as long as that description lives.
         o.InitAlpha(from, to, p.alpha.duration, p.alpha.mode, p.alpha.rule, p.alpha.vague);
     },
     &CDIBOverlap::DrawAlpha, nullptr, &CDIBOverlap::ReleaseAlpha},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         o.InitWipe(from, to, p.wipe.duration, p.wipe.mode, p.wipe.mask);
     },
     &CDIBOverlap::DrawWipe, nullptr, &CDIBOverlap::ReleaseWipe},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         o.InitRotate(from, to, p.moded.duration, p.moded.mode);
     },
     &CDIBOverlap::DrawRotate, nullptr, &CDIBOverlap::ReleaseRotate},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         o.InitLensFlare(from, to, p.lensFlare.duration, p.lensFlare.sprite, p.lensFlare.start, p.lensFlare.end,
                         p.lensFlare.mode);
     },
     &CDIBOverlap::DrawLensFlare, nullptr, &CDIBOverlap::ReleaseLensFlare},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         o.InitTwist(from, to, p.moded.duration, p.moded.mode);
     },
     &CDIBOverlap::DrawTwist, nullptr, &CDIBOverlap::ReleaseTwist},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         o.InitBound(from, to, p.bound.duration, p.bound.mode, p.bound.count, p.bound.dx, p.bound.dy);
     },
     &CDIBOverlap::DrawBound, nullptr, &CDIBOverlap::ReleaseBound},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         o.InitKacchin(from, to, p.moded.duration, p.moded.mode);
     },
     &CDIBOverlap::DrawKacchin, nullptr, &CDIBOverlap::ReleaseKacchin},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         // First row with a move function; for the kinds above, Move does no more than advance
         // mElapsed.
         o.InitGlass(from, to, p.moded.duration, p.moded.mode);
     },
     &CDIBOverlap::DrawGlass, &CDIBOverlap::MoveGlass, &CDIBOverlap::ReleaseGlass},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         o.InitFire(from, to, p.timed.duration);
     },
     &CDIBOverlap::DrawFire, &CDIBOverlap::MoveFire, &CDIBOverlap::ReleaseFire},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         o.InitWater(from, to, p.timed.duration);
     },
     &CDIBOverlap::DrawWater, &CDIBOverlap::MoveWater, &CDIBOverlap::ReleaseWater},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         // Film's fields begin with the overlay name, so p.timed.duration would read its
         // characters as a number; the three phase times are passed instead.
         o.InitFilm(from, to, p.film.overlay, p.film.scratch, p.film.fadeIn, p.film.hold, p.film.fadeOut);
     },
     &CDIBOverlap::DrawFilm, &CDIBOverlap::MoveFilm, &CDIBOverlap::ReleaseFilm},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         o.InitRotDoor(from, to, p.moded.duration, p.moded.mode);
     },
     &CDIBOverlap::DrawRotDoor, &CDIBOverlap::MoveRotDoor, &CDIBOverlap::ReleaseRotDoor},
    {[](CDIBOverlap& o, CDIBImage* from, CDIBImage* to, const OverlapParam& p) {
         // Last row, matching the upper bound kOverlapBlur in InitEffect. Another kind needs an
         // enum value, an Effect alternative and a row at the same position, and that bound
         // raised.
         o.InitBlur(from, to, p.moded.duration, p.moded.mode);
     },
     &CDIBOverlap::DrawBlur, &CDIBOverlap::MoveBlur, &CDIBOverlap::ReleaseBlur},
};
