#pragma once
// The centred fire: CDIBFire whose bottom row is seeded around a centre column, most often at the
// centre and never from half the spread away on, and whose quad is made by Draw from the draw
// parameters of that moment. The layer actions' Fire burns one. Main thread only.
//
// Use: Initialize, then the seed base, centre and spread as wanted, SetMove(true, true); then
// every frame Move, SetDrawParam and Draw.
#include <cstdint>

#include "graphics/DIBFire.h"

class CDIBFireEx : public CDIBFire {
public:
    // The seed centre and spread after Initialize: the whole field's width around its middle.
    static constexpr int32_t kSeedCentre = kFieldWidth / 2;
    static constexpr int32_t kSeedSpread = kFieldWidth;

    CDIBFireEx();
    ~CDIBFireEx() override;

    // CDIBFire's, and the seed centre and spread become kSeedCentre and kSeedSpread.
    bool Initialize() override;

    // The column where seeds are likeliest, and the width around it in which they can fall.
    void SetSeedCentre(int32_t column) { mSeedCentre = column; }
    void SetSeedSpread(int32_t columns) { mSeedSpread = columns; }
    int32_t GetSeedCentre() const { return mSeedCentre; }
    int32_t GetSeedSpread() const { return mSeedSpread; }

    // CDIBFire's steps and conversion; the quad is left to Draw.
    void Move(int32_t ms) override;
    // While moving: makes the quad from the current draw parameters, then draws as CDIBFire.
    void Draw(CDIBImage* target) override;

    // The chance in percent with which column j is seeded: 40 at the centre, falling linearly
    // to 0 at half the spread away. Below 1 the column is never seeded but still draws its test
    // number; above 40 (only a negative spread gives it) it is skipped without a draw. A spread
    // below 2 has no width: the centre column gets 40 and every other one is skipped.
    int32_t SeedChance(int32_t column) const;

protected:
    void SeedRow() override;

private:
    int32_t mSeedCentre = kSeedCentre;
    int32_t mSeedSpread = kSeedSpread;
};
