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
    CDIBOverlap::Release();
}

CImageRef CDIBOverlap::TakeImage(const char* name)
{
    AddExecLog("CDIBOverlap::TakeImage");
    return CImageRef::Read(mCache, name);
}

CImageRef CDIBOverlap::TakePictureSizedImage(const char* name)
{
    AddExecLog("CDIBOverlap::TakePictureSizedImage");
    CImageRef image = TakeImage(name);
    // Each target pixel reads the image at its own place, so the image must cover both pictures
    // (the target is as large as they are).
    if (image) {
        const int32_t w = std::max(mFrom ? mFrom->GetWidth() : 0, mTo ? mTo->GetWidth() : 0);
        const int32_t h = std::max(mFrom ? mFrom->GetHeight() : 0, mTo ? mTo->GetHeight() : 0);
        if (image->GetWidth() < w || image->GetHeight() < h) {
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
        Release();
    }
    mFrom = from;
    mTo = to;
    mType = type;
    mElapsed = 0;
    mSkip = false;
    // Progress divides by the duration.
    mDuration = std::max(duration, 1);
    mActive = true;
}

void CDIBOverlap::InitEffect(CDIBImage* from, CDIBImage* to, const OverlapParam& param)
{
    AddExecLog("CDIBOverlap::InitEffect");
    switch (param.type) {
    case kOverlapBlt:
        InitBlt(from, to, param.timed.duration);
        break;
    case kOverlapFade:
        InitFade(from, to, param.timed.duration);
        break;
    case kOverlapAlpha:
        InitAlpha(from, to, param.alpha.duration, param.alpha.mode, param.alpha.rule, param.alpha.vague);
        break;
    case kOverlapWipe:
        InitWipe(from, to, param.wipe.duration, param.wipe.mode, param.wipe.mask);
        break;
    case kOverlapRotate:
        InitRotate(from, to, param.moded.duration, param.moded.mode);
        break;
    case kOverlapLensFlare:
        InitLensFlare(from, to, param.lensFlare.duration, param.lensFlare.sprite, param.lensFlare.start,
                      param.lensFlare.end, param.lensFlare.mode);
        break;
    case kOverlapTwist:
        InitTwist(from, to, param.moded.duration, param.moded.mode);
        break;
    case kOverlapBound:
        InitBound(from, to, param.bound.duration, param.bound.mode, param.bound.count, param.bound.dx, param.bound.dy);
        break;
    case kOverlapKacchin:
        InitKacchin(from, to, param.moded.duration, param.moded.mode);
        break;
    case kOverlapGlass:
        InitGlass(from, to, param.moded.duration, param.moded.mode);
        break;
    case kOverlapFire:
        InitFire(from, to, param.timed.duration);
        break;
    case kOverlapWater:
        InitWater(from, to, param.timed.duration);
        break;
    case kOverlapFilm:
        InitFilm(from, to, param.film.overlay, param.film.scratch, param.film.fadeIn, param.film.hold,
                 param.film.fadeOut);
        break;
    case kOverlapRotDoor:
        InitRotDoor(from, to, param.moded.duration, param.moded.mode);
        break;
    case kOverlapBlur:
        InitBlur(from, to, param.moded.duration, param.moded.mode);
        break;
    default:
        break;
    }
}

// ---- timing ----

void CDIBOverlap::Move(int32_t ms)
{
    AddExecLog("CDIBOverlap::Move");
    if (!mActive) {
        return;
    }
    if (mElapsed >= mDuration) {
        // The end state was drawn after the previous Move.
        Release();
        mActive = false;
        return;
    }
    const int64_t next = int64_t{mElapsed} + std::max(ms, 0);
    mElapsed = static_cast<int32_t>(std::min<int64_t>(next, mDuration));
    if (mSkip) {
        mElapsed = mDuration;
    }
    switch (mType) {
    case kOverlapGlass:
        MoveGlass(ms);
        break;
    case kOverlapFire:
        MoveFire(ms);
        break;
    case kOverlapWater:
        MoveWater(ms);
        break;
    case kOverlapFilm:
        MoveFilm(ms);
        break;
    case kOverlapRotDoor:
        MoveRotDoor(ms);
        break;
    case kOverlapBlur:
        MoveBlur(ms);
        break;
    default:
        break;
    }
}

// ---- drawing ----

void CDIBOverlap::Draw(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::Draw");
    if (!mActive || target == nullptr || target->GetPixels() == nullptr) {
        return;
    }
    switch (mType) {
    case kOverlapBlt:
        DrawBlt(target);
        break;
    case kOverlapFade:
        DrawFade(target);
        break;
    case kOverlapAlpha:
        DrawAlpha(target);
        break;
    case kOverlapWipe:
        DrawWipe(target);
        break;
    case kOverlapRotate:
        DrawRotate(target);
        break;
    case kOverlapLensFlare:
        DrawLensFlare(target);
        break;
    case kOverlapTwist:
        DrawTwist(target);
        break;
    case kOverlapBound:
        DrawBound(target);
        break;
    case kOverlapKacchin:
        DrawKacchin(target);
        break;
    case kOverlapGlass:
        DrawGlass(target);
        break;
    case kOverlapFire:
        DrawFire(target);
        break;
    case kOverlapWater:
        DrawWater(target);
        break;
    case kOverlapFilm:
        DrawFilm(target);
        break;
    case kOverlapRotDoor:
        DrawRotDoor(target);
        break;
    case kOverlapBlur:
        DrawBlur(target);
        break;
    default:
        break;
    }
}

// ---- release ----

void CDIBOverlap::Release()
{
    AddExecLog("CDIBOverlap::Release");
    switch (mType) {
    case kOverlapBlt:
        ReleaseBlt();
        break;
    case kOverlapFade:
        ReleaseFade();
        break;
    case kOverlapAlpha:
        ReleaseAlpha();
        break;
    case kOverlapWipe:
        ReleaseWipe();
        break;
    case kOverlapRotate:
        ReleaseRotate();
        break;
    case kOverlapLensFlare:
        ReleaseLensFlare();
        break;
    case kOverlapTwist:
        ReleaseTwist();
        break;
    case kOverlapBound:
        ReleaseBound();
        break;
    case kOverlapKacchin:
        ReleaseKacchin();
        break;
    case kOverlapGlass:
        ReleaseGlass();
        break;
    case kOverlapFire:
        ReleaseFire();
        break;
    case kOverlapWater:
        ReleaseWater();
        break;
    case kOverlapFilm:
        ReleaseFilm();
        break;
    case kOverlapRotDoor:
        ReleaseRotDoor();
        break;
    case kOverlapBlur:
        ReleaseBlur();
        break;
    default:
        break;
    }
    mType = 0;
    // Work images held by unique_ptr go with the state.
    mEffect.emplace<std::monostate>();
}
