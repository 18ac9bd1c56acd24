// The transition kinds 6 LensFlare (a cross-fade with a white flash and a row of lens flares
// sweeping in from an upper corner), 15 Blur (the old picture moves away leaving a fading trail
// while the new one fades in) and 13 Film (the old picture becomes a flickering sepia film that
// collapses away over the new one).
//
// Floating-point values are single precision throughout, with the effects' float constants,
// and every conversion to an integer truncates toward zero.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "base/ExecLog.h"
#include "base/Vector.h"
#include "graphics/DIBFilm.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBSprite.h"
#include "graphics/FloatToInt.h"
#include "graphics/Overlap.h"
#include "platform/Geometry.h"

namespace {

// The pictures of the transitions; the effects' geometry is laid out for this size.
constexpr int32_t kPictureW = platform::kPictureWidth;
constexpr int32_t kPictureH = platform::kPictureHeight;

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// Lens flare: the flash picture (cell 0) and one cell per flare.
constexpr int32_t kFlareCount = 11;
constexpr int32_t kFlareSheetCells = kFlareCount + 1;
// How far along the ray each flare sits, before the spread.
constexpr int32_t kFlareDistance[kFlareCount] = {0, 14, 25, 77, 125, 196, 231, 240, 246, 291, 297};

// Film: the sepia tint of the film, its frames.
constexpr uint32_t kSepia = 0x00FFAB50u;
constexpr int32_t kFilmFrames = 5;

// A quad coordinate; every position the effects compute fits 16 bits.
int16_t Coord(int64_t v) { return static_cast<int16_t>(v); }

// elapsed * scale / duration, in 64 bits so that long durations cannot wrap.
int64_t Progress(int32_t elapsed, int64_t scale, int32_t duration) { return int64_t{elapsed} * scale / duration; }

// The colour rgb (0x00RRGGBB) with the alpha byte a, clamped to 0..255.
uint32_t WithAlpha(uint32_t rgb, int64_t a)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(a, 0, 255)) << 24 | rgb;
}

constexpr uint32_t kWhite = 0x00FFFFFFu;

bool HasPixels(const CDIBImage* image) { return image != nullptr && image->GetPixels() != nullptr; }

inline uint32_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFFu; }

inline const uint32_t* Row(const CDIBImage* img, int32_t y)
{
    return img->GetPixels() + static_cast<size_t>(y) * static_cast<size_t>(img->GetWidth());
}

inline uint32_t* Row(CDIBImage* img, int32_t y)
{
    return img->GetPixels() + static_cast<size_t>(y) * static_cast<size_t>(img->GetWidth());
}

// The colour bytes (a * (255 - k) + b * k) / 255, alpha 255, k in 0..255. Blue and red travel
// together in the two 16-bit lanes of one word: each lane's sum is at most 255 * 255, and
// (x + 1 + (x >> 8)) >> 8 is x / 255 exactly for every x up to 65534, without a carry between
// the lanes.
inline uint32_t Mix255(uint32_t a, uint32_t b, uint32_t k)
{
    const uint32_t inv = 255u - k;
    const uint32_t br = (a & 0x00FF00FFu) * inv + (b & 0x00FF00FFu) * k;
    const uint32_t g = Ch(a, 8) * inv + Ch(b, 8) * k;
    const uint32_t brq = ((br + 0x00010001u + ((br >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    const uint32_t gq = (g + 1u + (g >> 8)) >> 8;
    return 0xFF000000u | brq | gq << 8;
}

// The cell is a rectangle of positive size inside the sprite's picture.
bool CellInside(const CDIBSprite& sprite, const SprtInfo& c)
{
    return c.w > 0 && c.h > 0 && c.x >= 0 && c.y >= 0 && c.x + c.w <= sprite.GetWidth() &&
           c.y + c.h <= sprite.GetHeight();
}

// The image as a lens-flare sheet, or null when the effect cannot draw from it: it needs its
// twelve cells, each flare's rectangle inside the picture, and the flash picture, read at columns
// x0 .. x0 + 799 (x0 the x of cell 0) and rows 0 .. 599 whatever cell 0's other fields say.
CDIBSprite* FlareSheet(CDIBImage* image)
{
    auto* sheet = dynamic_cast<CDIBSprite*>(image);
    if (sheet == nullptr || sheet->GetPixels() == nullptr || sheet->GetSprtCount() < kFlareSheetCells) {
        return nullptr;
    }
    const SprtInfo& flash = *sheet->GetSprtInfo(0);
    if (flash.x < 0 || flash.x + kPictureW > sheet->GetWidth() || sheet->GetHeight() < kPictureH) {
        return nullptr;
    }
    for (int32_t i = 1; i < kFlareSheetCells; ++i) {
        if (!CellInside(*sheet, *sheet->GetSprtInfo(i))) {
            return nullptr;
        }
    }
    return sheet;
}

}  // namespace

// ---- 6 LensFlare ----

void CDIBOverlap::InitLensFlare(CDIBImage* from, CDIBImage* to, int32_t duration, const char* sprite, int32_t start,
                                int32_t end, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitLensFlare");
    Start(from, to, kOverlapLensFlare, duration);
    LensFlareEffect& e = mEffect.emplace<LensFlareEffect>();
    // A sheet that cannot be read or drawn from is kept until the end all the same (it is given
    // back with the others), and the transition is a plain cross-fade.
    e.sprite = TakeImage(sprite);
    e.sheet = FlareSheet(e.sprite.Get());
    e.start = start;
    e.end = end;
    e.mode = mode;
}

void CDIBOverlap::DrawLensFlare(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawLensFlare");
    const LensFlareEffect* e = std::get_if<LensFlareEffect>(&mEffect);
    if (e == nullptr) {
        return;
    }
    CDIBSprite* sheet = e->sheet;

    // The flare phase, 0 outside [start, end]. A phase of no length (end = start) stays 0.
    float f = 0.0f;
    if (sheet != nullptr && e->start <= mElapsed && mElapsed <= e->end && e->end > e->start) {
        f = static_cast<float>(int64_t{mElapsed} - e->start) / static_cast<float>(int64_t{e->end} - e->start);
    }
    const uint32_t k = static_cast<uint32_t>(Progress(mElapsed, 255, mDuration));

    // The flash rises to 255 at f = 0.45 and falls back to 0 at 0.6.
    const bool flashOn = 0.3f < f && f < 0.6f;
    uint32_t flash = 0;
    if (flashOn) {
        const float d = (f - 0.3f) * 3.3333333f;
        flash = static_cast<uint32_t>(
            std::clamp(d < 0.5f ? TruncToInt32(d * 510.0f) : TruncToInt32(255.0f - (d - 0.5f) * 510.0f), 0, 255));
    }

    // Background: the cross-fade of the two pictures, in the flash with the flash picture over
    // it. Both are the plain arithmetic on every processor.
    if (HasPixels(mFrom) && HasPixels(mTo)) {
        const int32_t w = std::min({target->GetWidth(), mFrom->GetWidth(), mTo->GetWidth()});
        const int32_t h = std::min({target->GetHeight(), mFrom->GetHeight(), mTo->GetHeight()});
        const int32_t x0 = flashOn ? sheet->GetSprtInfo(0)->x : 0;
        // The sheet covers a picture of 800 x 600 from x0 on; a larger target gets no flash
        // beyond it.
        const int32_t flashW = flashOn ? std::min(w, sheet->GetWidth() - x0) : 0;
        const int32_t flashH = flashOn ? std::min(h, sheet->GetHeight()) : 0;
        for (int32_t y = 0; y < h; ++y) {
            uint32_t* d = Row(target, y);
            const uint32_t* a = Row(mFrom, y);
            const uint32_t* b = Row(mTo, y);
            int32_t x = 0;
            if (y < flashH) {
                const uint32_t* s = Row(sheet, y) + x0;
                for (; x < flashW; ++x) {
                    const uint32_t strength = (Ch(s[x], 24) + flash) >> 1;
                    d[x] = Mix255(Mix255(a[x], b[x], k), s[x], strength);
                }
            }
            for (; x < w; ++x) {
                d[x] = Mix255(a[x], b[x], k);
            }
        }
    }

    if (!(f > 0.0f)) {
        return;
    }
    // The ray from the top-left corner, right and down at 1.8 to 46.8 degrees below the
    // horizontal; mirrored in mode 1, from the top-right corner.
    const float g = f * 0.7853982f + 0.03141593f;
    const float angle = e->mode == 1 ? g + kPi : kTwoPi - g;
    CVector u(std::cos(angle) * 800.0f, -std::sin(angle) * 800.0f, 0.0f, 0.0f);
    u.Normalize3();
    // The flares fade out over the last fifth of the phase.
    const uint32_t color = f > 0.8f ? WithAlpha(kWhite, TruncToInt32((1.0f - (f - 0.8f) * 5.0f) * 255.0f))
                                    : 0xFFFFFFFFu;
    for (int32_t i = 0; i < kFlareCount; ++i) {
        const float spread = (static_cast<float>(i) * 0.01f + 1.5f) * f + 0.5f;
        const float along = static_cast<float>(kFlareDistance[i]) * spread;
        float px = u.x * along + u.x * 200.0f;
        const float py = u.y * along + u.y * 200.0f;
        if (e->mode == 1) {
            px += 800.0f;
        }
        const float grow = (static_cast<float>(i) * 0.03f + 0.5f) * f + 1.0f;
        const SprtInfo& cell = *sheet->GetSprtInfo(i + 1);
        const int64_t hw = TruncToInt32(static_cast<float>(cell.w) * grow * 0.5f);
        const int64_t hh = TruncToInt32(static_cast<float>(cell.h) * grow * 0.5f);
        const int64_t cx = TruncToInt32(px);
        const int64_t cy = TruncToInt32(py);
        DIBVERTEX q;
        sheet->SetVertex(&q, i + 1, 0, 0, color);
        q.pos[0] = {Coord(cx - hw), Coord(cy - hh), 0};
        q.pos[1] = {Coord(cx + hw), Coord(cy - hh), 0};
        q.pos[2] = {Coord(cx + hw), Coord(cy + hh), 0};
        q.pos[3] = {Coord(cx - hw), Coord(cy + hh), 0};
        sheet->StretchBltAddBlend(target, &q);
    }
}

void CDIBOverlap::ReleaseLensFlare()
{
    AddExecLog("CDIBOverlap::ReleaseLensFlare");
    if (auto* e = std::get_if<LensFlareEffect>(&mEffect)) {
        e->sheet = nullptr;
        e->sprite.Reset();
    }
}

// ---- 15 Blur ----

void CDIBOverlap::InitBlur(CDIBImage* from, CDIBImage* to, int32_t duration, int32_t mode)
{
    AddExecLog("CDIBOverlap::InitBlur");
    Start(from, to, kOverlapBlur, duration);
    BlurEffect& e = mEffect.emplace<BlurEffect>();
    e.mode = mode;
    e.current = 0;
    if (!HasPixels(from) || !HasPixels(to)) {
        return;  // nothing to blur: the kind runs as Blt
    }
    // The pictures are made opaque in place, so that every blend below sees full texels.
    from->FillAlpha(255);
    to->FillAlpha(255);
    for (std::unique_ptr<CDIBImage>& work : e.work) {
        work = std::make_unique<CDIBImage>();
        if (!work->Create(kPictureW, kPictureH)) {
            e.work[0].reset();
            e.work[1].reset();
            return;
        }
        work->FillFull(0);
        from->Copy(work.get(), 0, 0, 0, 0, from->GetWidth(), from->GetHeight());
    }
}

void CDIBOverlap::MoveBlur(int32_t)
{
    AddExecLog("CDIBOverlap::MoveBlur");
    BlurEffect* e = std::get_if<BlurEffect>(&mEffect);
    if (e == nullptr || !e->work[0] || !e->work[1]) {
        return;
    }
    CDIBImage* a = e->work[e->current].get();
    CDIBImage* b = e->work[1 - e->current].get();
    DIBVERTEX q;

    // The accumulation so far at half strength: the trail halves with every step.
    a->SetVertex(&q, 0, 0, 0, 0, a->GetWidth(), a->GetHeight(), 0x80FFFFFFu);
    a->StretchBltBlend(b, &q, false);
    b->FillAlpha(255);

    // The old picture where it has moved to, fading from half strength to nothing. A grow or
    // shrink of at least a second doubles it or shrinks it to nothing; a shorter one less.
    const int32_t pw = mFrom->GetWidth();
    const int32_t ph = mFrom->GetHeight();
    const float reach = std::min(static_cast<float>(mDuration) * 0.001f, 1.0f);
    const int64_t gw = Progress(mElapsed, TruncToInt32(reach * static_cast<float>(pw)), mDuration);
    const int64_t gh = Progress(mElapsed, TruncToInt32(reach * static_cast<float>(ph)), mDuration);
    const int64_t sx = Progress(mElapsed, pw, mDuration);
    const int64_t sy = Progress(mElapsed, ph, mDuration);
    int64_t w = pw + gw;
    int64_t h = ph + gh;
    int64_t x = 0;
    int64_t y = 0;
    switch (e->mode) {
    case 0:
        w = std::max<int64_t>(pw - gw, 0);
        h = std::max<int64_t>(ph - gh, 0);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        w = pw;
        h = ph;
        break;
    default:
        break;
    }
    const int64_t cx = (kPictureW - w) / 2;
    const int64_t cy = (kPictureH - h) / 2;
    switch (e->mode) {
    case 0:
    case 1:
        x = cx;
        y = cy;
        break;
    case 2:
        x = -sx;
        break;
    case 3:
        x = sx;
        break;
    case 4:
        y = -sy;
        break;
    case 5:
        y = sy;
        break;
    case 10:
        x = cx - sx;
        y = cy;
        break;
    case 11:
        x = cx + sx;
        y = cy;
        break;
    case 12:
        x = cx;
        y = cy - sy;
        break;
    default:  // grow while moving down
        x = cx;
        y = cy + sy;
        break;
    }
    // A picture shrunk to nothing draws nothing (its quad would run backwards over two pixels).
    if (w >= 1 && h >= 1) {
        mFrom->SetStretchVertex(&q, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                                static_cast<int32_t>(h), WithAlpha(kWhite, 128 - Progress(mElapsed, 128, mDuration)));
        mFrom->StretchBltBlend(b, &q, false);
    }
    b->FillAlpha(255);

    mTo->SetVertex(&e->quad, 0, 0, 0, 0, mTo->GetWidth(), mTo->GetHeight(),
                   WithAlpha(kWhite, Progress(mElapsed, 255, mDuration)));
    e->quadSet = true;
    e->current = 1 - e->current;
}

void CDIBOverlap::DrawBlur(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawBlur");
    BlurEffect* e = std::get_if<BlurEffect>(&mEffect);
    if (e == nullptr || !e->work[0] || !e->work[1]) {
        DrawBlt(target);
        return;
    }
    e->work[e->current]->Copy(target, 0, 0, 0, 0, kPictureW, kPictureH);
    // Before the first step only the old picture shows.
    if (e->quadSet) {
        mTo->StretchBltBlend(target, &e->quad, false);
    }
}

void CDIBOverlap::ReleaseBlur()
{
    AddExecLog("CDIBOverlap::ReleaseBlur");
    if (auto* e = std::get_if<BlurEffect>(&mEffect)) {
        e->work[0].reset();
        e->work[1].reset();
    }
}

// ---- 13 Film ----

void CDIBOverlap::InitFilm(CDIBImage* from, CDIBImage* to, const char* overlay, const char* scratch, int32_t fadeIn,
                           int32_t hold, int32_t fadeOut)
{
    AddExecLog("CDIBOverlap::InitFilm");
    // The three times summed in 64 bits: the sum of scenario values must not wrap.
    const int64_t duration = int64_t{fadeIn} + hold + fadeOut;
    Start(from, to, kOverlapFilm, static_cast<int32_t>(std::clamp<int64_t>(duration, 1, INT32_MAX)));
    FilmEffect& e = mEffect.emplace<FilmEffect>();
    // Empty names leave the film without that sprite.
    if (overlay != nullptr && overlay[0] != '\0') {
        e.overlay = TakeImage(overlay);
    }
    if (scratch != nullptr && scratch[0] != '\0') {
        e.scratch = TakeImage(scratch);
    }
    e.fadeIn = fadeIn;
    e.hold = hold;
    e.fadeOut = fadeOut;

    auto film = std::make_unique<CDIBFilm>();
    if (!film->Initialize(kPictureW, kPictureH, kFilmFrames, dynamic_cast<CDIBSprite*>(e.overlay.Get()),
                          dynamic_cast<CDIBSprite*>(e.scratch.Get())) ||
        !film->MakeAnmCell(from)) {
        return;  // no film: the kind runs as Blt
    }
    film->SetDrawParam(0, 0, kPictureW, kPictureH, kSepia);
    film->SetMove(true);
    e.film = std::move(film);
    e.showOld = true;
    e.showNew = false;
}

void CDIBOverlap::MoveFilm(int32_t ms)
{
    AddExecLog("CDIBOverlap::MoveFilm");
    FilmEffect* e = std::get_if<FilmEffect>(&mEffect);
    if (e == nullptr || !e->film) {
        return;
    }
    const int64_t elapsed = mElapsed;
    if (elapsed < e->fadeIn) {
        // Fade-in: the film appears over the old picture.
        const int32_t a = TruncToInt32(static_cast<float>(elapsed) / static_cast<float>(e->fadeIn) * 255.0f);
        e->film->SetDrawParam(0, 0, kPictureW, kPictureH, WithAlpha(kSepia, a));
        e->showOld = true;
        e->showNew = false;
    } else if (elapsed >= int64_t{e->fadeIn} + e->hold) {
        // Fade-out: the film narrows to 40 % and back while its height collapses to nothing and
        // it fades to half, over the new picture. Without a fade-out time it is at its end.
        float x = 1.0f;
        if (e->fadeOut > 0) {
            x = std::min(static_cast<float>(elapsed - e->fadeIn - e->hold) / static_cast<float>(e->fadeOut), 1.0f);
        }
        const int32_t fw = TruncToInt32((1.0f - std::sin(x * kPi) * 0.6f) * 800.0f);
        const int32_t fh = TruncToInt32((1.0f - std::sin(x * kPi / 2.0f)) * 600.0f);
        const int32_t a = TruncToInt32(255.0f - x * 128.0f);
        e->film->SetDrawParam((kPictureW - fw) / 2, (kPictureH - fh) / 2, fw, fh, WithAlpha(kSepia, a));
        e->showOld = false;
        e->showNew = true;
    } else {
        // Hold: the film alone, over whatever the target holds.
        e->showOld = false;
        e->showNew = false;
    }
    e->film->Move(ms);
}

void CDIBOverlap::DrawFilm(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawFilm");
    const FilmEffect* e = std::get_if<FilmEffect>(&mEffect);
    if (e == nullptr || !e->film) {
        DrawBlt(target);
        return;
    }
    if (e->showOld && mFrom != nullptr) {
        mFrom->Copy(target, 0, 0, 0, 0, mFrom->GetWidth(), mFrom->GetHeight());
    }
    if (e->showNew && mTo != nullptr) {
        mTo->Copy(target, 0, 0, 0, 0, mTo->GetWidth(), mTo->GetHeight());
    }
    e->film->Draw(target);
}

void CDIBOverlap::ReleaseFilm()
{
    AddExecLog("CDIBOverlap::ReleaseFilm");
    if (auto* e = std::get_if<FilmEffect>(&mEffect)) {
        // The film draws from the sprites, so it goes first.
        e->film.reset();
        e->overlay.Reset();
        e->scratch.Reset();
    }
}
