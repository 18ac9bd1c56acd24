/*
 * Simulates heat in a grid of integers, renders it into the image's pixels and blends those,
 * stretched, onto a target. Initialize has to succeed first and SetMove has to switch the fire on.
 * From then on Move calls Advance, which runs SeedRow and Rise once per full step of time and
 * Convert once at the end; BuildQuad then turns the stored draw parameters into the quad that Draw
 * uses. The heat field carries the state from step to step, while the pixels are rebuilt from it
 * by each conversion. SeedRow, Rise and Convert do not test for an empty surface themselves but
 * rely on the check in Advance.
 */
#include "graphics/DIBFire.h"

#include <algorithm>
#include <climits>
#include <new>

#include "base/ExecLog.h"
#include "base/GameRandom.h"

namespace {

constexpr size_t kCells = static_cast<size_t>(CDIBFire::kFieldWidth) * CDIBFire::kFieldHeight;

// Seeded cells live in the bottom row.
constexpr int32_t kSeedRow = CDIBFire::kFieldHeight - 1;
// A seeded cell burns with this chance in percent.
constexpr int32_t kSeedChance = 40;
// What a cell loses on each row it rises.
constexpr int32_t kCooling = 7;

// A seed base near INT32_MAX plus up to 999 does not fit 32 bits; the sum stops at the limit
// instead of wrapping to a negative heat.
int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int16_t Coord(int64_t v) { return static_cast<int16_t>(v); }

}  // namespace

CDIBFire::CDIBFire() { AddExecLog("CDIBFire::CDIBFire"); }

CDIBFire::~CDIBFire()
{
    AddExecLog("CDIBFire::~CDIBFire");
    CDIBFire::Release();
}

void CDIBFire::Release()
{
    AddExecLog("CDIBFire::Release");
    CDIBImage::Release();
    mHeat.reset();
    mPalette.reset();
    mMove = false;
    mQuad = {};
    mQuadSet = false;
    mClock = 0;
}

bool CDIBFire::Initialize()
{
    AddExecLog("CDIBFire::Initialize");
    Release();
    if (!Create(kFieldWidth, kFieldHeight)) {
        return false;
    }
    // The trailing () zeroes the heat, so the fire starts cold; the palette needs no clearing
    // because the loop below writes all 768 entries. A failed allocation gives null rather than an
    // exception, and then the image is released as well.
    mHeat.reset(new (std::nothrow) int32_t[kCells]());
    mPalette.reset(new (std::nothrow) uint32_t[kPaletteSize]);
    if (!mHeat || !mPalette) {
        Release();
        return false;
    }
    // Black through red (0..255), then yellow (256..511), then white (512..767).
    for (uint32_t i = 0; i < 256; ++i) {
        mPalette[i] = i << 16;
        mPalette[256 + i] = 0x00FF0000u | i << 8;
        mPalette[512 + i] = 0x00FFFF00u | i;
    }
    mSeedBase = kSeedBase;
    mX = 0;
    mY = 0;
    mW = kFieldWidth;
    mH = kFieldHeight;
    mColor = 0xFFFFFFFFu;
    mAddR = mAddG = mAddB = 0;
    return true;
}

void CDIBFire::SetMove(bool on, bool reset)
{
    AddExecLog("CDIBFire::SetMove");
    mMove = on;
    if (reset && mHeat) {
        std::fill_n(mHeat.get(), kCells, 0);
        FillFull(0);
    }
}

void CDIBFire::SetDrawParam(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, int32_t addR, int32_t addG,
                            int32_t addB)
{
    AddExecLog("CDIBFire::SetDrawParam");
    mX = x;
    mY = y;
    mW = w;
    mH = h;
    mColor = color;
    mAddR = addR;
    mAddG = addG;
    mAddB = addB;
}

int32_t CDIBFire::GetHeat(int32_t row, int32_t column) const
{
    if (!mHeat || row < 0 || row >= kFieldHeight || column < 0 || column >= kFieldWidth) {
        return 0;
    }
    return mHeat[static_cast<size_t>(row) * kFieldWidth + column];
}

uint32_t CDIBFire::GetPalette(int32_t index) const
{
    if (!mPalette || index < 0 || index >= kPaletteSize) {
        return 0;
    }
    return mPalette[index];
}

int32_t CDIBFire::SeedHeat() const { return Saturate(int64_t{mSeedBase} + GameRand() % 1000); }

void CDIBFire::SeedRow()
{
    int32_t* row = HeatRow(kSeedRow);
    for (int32_t j = 0; j < kFieldWidth; ++j) {
        // Columns 0 and 799 are seeded although Rise never reads them in this row; their draws
        // still advance the random sequence, so skipping them would change every later column and
        // step.
        row[j] = GameRand() % 100 < kSeedChance ? SeedHeat() : 0;
    }
}

void CDIBFire::Rise()
{
    // Cell (r - 1, j) becomes the mean of (r, j - 1), (r, j), (r, j + 1) and (r + 1, j), cooled.
    // Rows go downward, so a row is overwritten only once no later row reads it; the bottom two
    // rows and the edge columns are never written.
    for (int32_t r = 1; r <= kFieldHeight - 2; ++r) {
        const int32_t* below = HeatRow(r + 1);
        const int32_t* here = HeatRow(r);
        int32_t* above = HeatRow(r - 1);
        for (int32_t j = 1; j <= kFieldWidth - 2; ++j) {
            // Four heats can exceed 32 bits, hence the 64-bit sum. Row 148 stays cold, so row 147
            // gets only a quarter of the seed below it: 10400 / 4 - 7 = 2593. A mean of 7 or less
            // becomes 0, so no risen cell is negative.
            const int64_t v = (int64_t{below[j]} + here[j - 1] + here[j + 1] + here[j]) / 4;
            above[j] = v < kCooling + 1 ? 0 : static_cast<int32_t>(v - kCooling);
        }
    }
}

void CDIBFire::Convert()
{
    const bool tint = mAddR != 0 || mAddG != 0 || mAddB != 0;
    const auto add = [](uint32_t c, int32_t t) {
        return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{c} + t, 0, 255));
    };
    for (size_t i = 0; i < kCells; ++i) {
        const int32_t h = mHeat[i];
        uint32_t pixel = 0;
        // Only a negative seed base makes a heat below 0; such a cell is cold.
        if (h > 0) {
            const int32_t c = std::min(h, kPaletteSize - 1);
            // Heat 383 gives alpha 383 * 128 / 767 = 63 and palette colour 0x00FF7F00, together
            // 0x3FFF7F00. Alpha ends at 128, so even the hottest pixel is only about half opaque.
            pixel = static_cast<uint32_t>(c * 128 / (kPaletteSize - 1)) << 24 | mPalette[c];
        }
        // Cold cells are tinted too: with mAddR 40 and the others 0, a pixel of 0 becomes
        // 0xFF280000.
        if (tint) {
            pixel = 0xFF000000u | add((pixel >> 16) & 0xFFu, mAddR) << 16 | add((pixel >> 8) & 0xFFu, mAddG) << 8 |
                    add(pixel & 0xFFu, mAddB);
        }
        mPixels[i] = pixel;
    }
}

bool CDIBFire::Advance(int32_t ms)
{
    if (!mMove) {
        mClock = 0;
        return false;
    }
    if (!mHeat || mPixels == nullptr) {
        return false;
    }
    // With 7 ms left over and ms = 25 the clock reads 32: three steps run and 2 ms stay. The
    // remainder is below kStep, so it fits 32 bits again.
    const int64_t clock = int64_t{mClock} + std::max(ms, 0);
    const int64_t steps = clock / kStep;
    mClock = static_cast<int32_t>(clock % kStep);
    for (int64_t n = 0; n < steps; ++n) {
        SeedRow();
        Rise();
    }
    Convert();
    return true;
}

void CDIBFire::BuildQuad()
{
    const int64_t x0 = mX;
    const int64_t y0 = mY;
    const int64_t x1 = int64_t{mX} + mW;
    const int64_t y1 = int64_t{mY} + mH;
    mQuad.pos[0] = {Coord(x0), Coord(y0), 0};
    mQuad.pos[1] = {Coord(x1), Coord(y0), 0};
    mQuad.pos[2] = {Coord(x1), Coord(y1), 0};
    mQuad.pos[3] = {Coord(x0), Coord(y1), 0};
    // The drawn part runs from u 80 to 720 and from v 15 to 135, which keeps the raw seeds in row
    // 149 and the cold row 148 beneath them out of sight.
    const int16_t u0 = kMarginX;
    const int16_t v0 = kMarginY;
    const int16_t u1 = kMarginX + kDrawnWidth;
    const int16_t v1 = kMarginY + kDrawnHeight;
    mQuad.tex[0] = {u0, v0};
    mQuad.tex[1] = {u1, v0};
    mQuad.tex[2] = {u1, v1};
    mQuad.tex[3] = {u0, v1};
    mQuad.color = mColor;
    mQuadSet = true;
}

void CDIBFire::Move(int32_t ms)
{
    AddExecLog("CDIBFire::Move");
    // When nothing ran, the previous quad stays as it was, even if SetDrawParam has been called
    // since.
    if (Advance(ms)) {
        BuildQuad();
    }
}

void CDIBFire::Draw(CDIBImage* target)
{
    AddExecLog("CDIBFire::Draw");
    if (!mMove || !mQuadSet || mPixels == nullptr || target == nullptr) {
        return;
    }
    StretchBltBlend(target, &mQuad, false);
}
