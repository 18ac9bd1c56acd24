#include "graphics/DIBFireEx.h"

#include <algorithm>
#include <cstdlib>

#include "base/ExecLog.h"
#include "base/GameRandom.h"

namespace {

// The chance at the centre column, in percent.
constexpr int64_t kCentreChance = 40;

}  // namespace

CDIBFireEx::CDIBFireEx() { AddExecLog("CDIBFireEx::CDIBFireEx"); }

CDIBFireEx::~CDIBFireEx() { AddExecLog("CDIBFireEx::~CDIBFireEx"); }

bool CDIBFireEx::Initialize()
{
    AddExecLog("CDIBFireEx::Initialize");
    if (!CDIBFire::Initialize()) {
        return false;
    }
    mSeedCentre = kSeedCentre;
    mSeedSpread = kSeedSpread;
    return true;
}

int32_t CDIBFireEx::SeedChance(int32_t column) const
{
    const int64_t half = mSeedSpread / 2;
    const int64_t distance = std::llabs(int64_t{column} - mSeedCentre);
    if (mSeedSpread < 2) {
        // The rule divides by half the spread; without a width only the centre burns.
        return distance == 0 ? static_cast<int32_t>(kCentreChance) : static_cast<int32_t>(kCentreChance + 1);
    }
    const int64_t p = (half - distance) * kCentreChance / half;
    // Every chance below 0 fails the test alike, and every one above 40 skips it alike.
    return static_cast<int32_t>(std::clamp<int64_t>(p, -1, kCentreChance + 1));
}

void CDIBFireEx::SeedRow()
{
    int32_t* row = HeatRow(kFieldHeight - 1);
    for (int32_t j = 0; j < kFieldWidth; ++j) {
        const int32_t p = SeedChance(j);
        row[j] = p <= kCentreChance && GameRand() % 100 < p ? SeedHeat() : 0;
    }
}

void CDIBFireEx::Move(int32_t ms)
{
    AddExecLog("CDIBFireEx::Move");
    Advance(ms);
}

void CDIBFireEx::Draw(CDIBImage* target)
{
    AddExecLog("CDIBFireEx::Draw");
    if (!GetMove() || GetPixels() == nullptr) {
        return;
    }
    BuildQuad();
    CDIBFire::Draw(target);
}
