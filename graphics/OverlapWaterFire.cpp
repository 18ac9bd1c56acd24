// The transition kinds 11 Fire (a fire over the whole screen burns the old picture, grows hotter
// to white, then the new picture fades in over it) and 12 Water (the old picture ripples under
// random drops while the new one fades in over it).
//
// Progress is elapsed / duration in single precision, with the effects' float constants, and
// every conversion to an integer truncates toward zero. A kind whose surface cannot be made runs
// as Blt for its duration and draws no random numbers.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <variant>

#include "base/ExecLog.h"
#include "base/GameRandom.h"
#include "graphics/DIBFire.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBWater.h"
#include "graphics/FloatToInt.h"
#include "graphics/Overlap.h"
#include "platform/Geometry.h"

namespace {

// The pictures of the transitions; both effects are laid out for this size.
constexpr int32_t kPictureW = platform::kPictureWidth;
constexpr int32_t kPictureH = platform::kPictureHeight;

constexpr uint32_t kWhite = 0x00FFFFFFu;

// Water: the chance of a drop in each step, in percent, and its strength.
constexpr int32_t kDropChance = 50;
constexpr int32_t kDropStrength = 500;
// Water: the new picture fades in from this share of the duration on, at this rate.
constexpr float kWaterFadeStart = 0.4f;
constexpr float kWaterFadeRate = 1.6666666f;

// Fire: what the tint and the fire's alpha and seed base run through as the fire heats up.
constexpr float kFireAlphaBase = 128.0f;
constexpr float kFireAlphaRange = 127.0f;
constexpr float kFireSeedBase = 5000.0f;
constexpr float kFireSeedRange = 10000.0f;

// The colour rgb (0x00RRGGBB) with the alpha byte a, held within 0..255.
uint32_t WithAlpha(uint32_t rgb, int32_t a) { return static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24 | rgb; }

float Progress(int32_t elapsed, int32_t duration) { return static_cast<float>(elapsed) / static_cast<float>(duration); }

void CopyPicture(CDIBImage* picture, CDIBImage* target)
{
    if (picture != nullptr) {
        picture->Copy(target, 0, 0, 0, 0, picture->GetWidth(), picture->GetHeight());
    }
}

}  // namespace

// ---- 11 Fire ----

void CDIBOverlap::InitFire(CDIBImage* from, CDIBImage* to, int32_t duration)
{
    AddExecLog("CDIBOverlap::InitFire");
    Start(from, to, kOverlapFire, duration);
    FireEffect& e = mEffect.emplace<FireEffect>();
    auto fire = std::make_unique<CDIBFire>();
    if (fire->Initialize()) {
        fire->SetMove(true, true);
        e.fire = std::move(fire);
    }
    e.paletteIndex = 0;
    e.threshold = 0.9f;
}

void CDIBOverlap::MoveFire(int32_t ms)
{
    AddExecLog("CDIBOverlap::MoveFire");
    FireEffect* e = std::get_if<FireEffect>(&mEffect);
    if (e == nullptr || !e->fire) {
        return;
    }
    const float x = Progress(mElapsed, mDuration);
    if (x >= e->threshold) {
        const int32_t a = TruncToInt32((x - e->threshold) / (1.0f - e->threshold) * 255.0f);
        e->fire->SetVertex(&e->quad, 0, 0, 0, 0, kPictureW, kPictureH, WithAlpha(kWhite, a));
        e->quadSet = true;
    }
    // How hot the fire is, 0 to 1: the tint runs through the palette to white, the fire grows
    // opaque and its seeds hotter.
    const float heat = std::min(x / e->threshold, 1.0f);
    e->paletteIndex = TruncToInt32(heat * static_cast<float>(CDIBFire::kPaletteSize - 1));
    const uint32_t tint = e->fire->GetPalette(e->paletteIndex);
    const int32_t r = static_cast<int32_t>((tint >> 16) & 0xFFu);
    const int32_t g = static_cast<int32_t>((tint >> 8) & 0xFFu);
    // Blue follows the entry's green, not its blue: the tint runs from red through pink to white.
    e->fire->SetDrawParam(0, 0, kPictureW, kPictureH,
                          WithAlpha(kWhite, TruncToInt32(heat * kFireAlphaRange + kFireAlphaBase)), r, g, g);
    e->fire->SetSeedBase(TruncToInt32(heat * kFireSeedRange + kFireSeedBase));
    e->fire->Move(ms);
}

void CDIBOverlap::DrawFire(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawFire");
    FireEffect* e = std::get_if<FireEffect>(&mEffect);
    const float x = Progress(mElapsed, mDuration);
    if (e == nullptr || !e->fire || x >= 1.0f) {
        DrawBlt(target);
        return;
    }
    if (x < e->threshold) {
        CopyPicture(mFrom, target);
        e->fire->Draw(target);
        return;
    }
    e->fire->Draw(target);
    if (e->quadSet && mTo != nullptr) {
        mTo->StretchBltBlend(target, &e->quad, false);
    }
}

void CDIBOverlap::ReleaseFire()
{
    AddExecLog("CDIBOverlap::ReleaseFire");
    if (FireEffect* e = std::get_if<FireEffect>(&mEffect)) {
        e->fire.reset();
    }
}

// ---- 12 Water ----

void CDIBOverlap::InitWater(CDIBImage* from, CDIBImage* to, int32_t duration)
{
    AddExecLog("CDIBOverlap::InitWater");
    Start(from, to, kOverlapWater, duration);
    WaterEffect& e = mEffect.emplace<WaterEffect>();
    auto water = std::make_unique<CDIBWater>();
    if (water->Initialize(kPictureW, kPictureH)) {
        water->SetMove(true, true);
        CopyPicture(mFrom, water.get());
        e.water = std::move(water);
    }
}

void CDIBOverlap::MoveWater(int32_t ms)
{
    AddExecLog("CDIBOverlap::MoveWater");
    WaterEffect* e = std::get_if<WaterEffect>(&mEffect);
    if (e == nullptr || !e->water) {
        return;
    }
    if (GameRand() % 100 < kDropChance) {
        // y is drawn before x.
        const int32_t y = GameRand() % kPictureH;
        const int32_t x = GameRand() % kPictureW;
        e->water->Drop(x, y, 1, 1, kDropStrength);
    }
    e->water->SetDrawParam(0, 0, kPictureW, kPictureH, 0xFFFFFFFFu);
    e->water->Move(ms);
    const float t = Progress(mElapsed, mDuration);
    if (t >= kWaterFadeStart) {
        const int32_t a = TruncToInt32((t - kWaterFadeStart) * kWaterFadeRate * 255.0f);
        e->water->SetVertex(&e->quad, 0, 0, 0, 0, kPictureW, kPictureH, WithAlpha(kWhite, a));
        e->quadSet = true;
    } else {
        e->quad = {};
        e->quadSet = false;
    }
}

void CDIBOverlap::DrawWater(CDIBImage* target)
{
    AddExecLog("CDIBOverlap::DrawWater");
    WaterEffect* e = std::get_if<WaterEffect>(&mEffect);
    if (e == nullptr || !e->water || Progress(mElapsed, mDuration) >= 1.0f) {
        DrawBlt(target);
        return;
    }
    e->water->Draw(target);
    if (e->quadSet && mTo != nullptr) {
        mTo->StretchBltBlend(target, &e->quad, false);
    }
}

void CDIBOverlap::ReleaseWater()
{
    AddExecLog("CDIBOverlap::ReleaseWater");
    if (WaterEffect* e = std::get_if<WaterEffect>(&mEffect)) {
        e->water.reset();
    }
}
