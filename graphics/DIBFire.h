#pragma once
// The fire surface: an 800 x 150 image that renders a rising fire. A field of integer heat values,
// one per pixel, is stepped every kStep milliseconds (the bottom row seeded at random, the heat
// averaged upward and cooled), then turned into pixels through a palette that runs from black
// through red and yellow to white, with an alpha that grows with the heat; an optional tint makes
// every pixel opaque. Draw stretches the field without its margins onto a destination rectangle.
// The Fire transition is built on it; CDIBFireEx (DIBFireEx.h) is the same fire seeded around a
// centre column. Main thread only.
//
// Use: Initialize, SetMove(true, true); then every frame SetDrawParam, Move and Draw. Random
// numbers come from the global generator only (GameRand), column by column in every step; that
// order is part of the effect. An empty surface (never initialised, or initialised with a
// failure) does nothing in any operation.
#include <cstdint>
#include <memory>

#include "graphics/DIBImage.h"
#include "graphics/DIBVertex.h"

class CDIBFire : public CDIBImage {
public:
    // Milliseconds per step.
    static constexpr int32_t kStep = 10;
    // The heat field, one cell per pixel of the image; row 0 is the top.
    static constexpr int32_t kFieldWidth = 800;
    static constexpr int32_t kFieldHeight = 150;
    // The lowest heat of a seeded cell after Initialize.
    static constexpr int32_t kSeedBase = 10000;
    // Colours of the palette; heats at or above its last index are white.
    static constexpr int32_t kPaletteSize = 768;
    // The share of each side of the field left out of the drawn part, at each end.
    static constexpr float kMargin = 0.1f;
    static constexpr int32_t kMarginX = static_cast<int32_t>(kFieldWidth * kMargin);
    static constexpr int32_t kMarginY = static_cast<int32_t>(kFieldHeight * kMargin);
    static constexpr int32_t kDrawnWidth = kFieldWidth - static_cast<int32_t>(kFieldWidth * kMargin * 2);
    static constexpr int32_t kDrawnHeight = kFieldHeight - static_cast<int32_t>(kFieldHeight * kMargin * 2);

    CDIBFire();
    ~CDIBFire() override;

    // The image's release, then the heat field and the palette go; the surface is empty.
    void Release() override;

    // Releases, then makes the image, a cold field and the palette, with the defaults: seed base
    // kSeedBase, destination (0, 0, 800, 150), colour 0xFFFFFFFF, no tint, not moving. False,
    // with the surface empty, when the image or memory cannot be had.
    virtual bool Initialize();

    // Simulation and drawing run only while on; with reset the field turns cold and the image
    // is filled with 0.
    void SetMove(bool on, bool reset);
    // The destination rectangle, the modulation colour 0xAARRGGBB and the tint added to every
    // colour byte (all three 0: no tint).
    void SetDrawParam(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, int32_t addR, int32_t addG,
                      int32_t addB);
    // The lowest heat a seeded cell gets; a seed is this plus 0..999.
    void SetSeedBase(int32_t base) { mSeedBase = base; }
    int32_t GetSeedBase() const { return mSeedBase; }

    // While moving: the clock runs on by ms (negative counts as 0), every full kStep of it runs
    // one step, the rest carries over; then the field is converted into the image's pixels
    // (also when no step ran) and the quad is made from the draw parameters. While not moving
    // the clock is reset to 0.
    virtual void Move(int32_t ms);
    // While moving: blends the quad into the target (StretchBltBlend, not smoothed). Nothing
    // before the first quad has been made.
    virtual void Draw(CDIBImage* target);

    bool GetMove() const { return mMove; }
    int32_t GetClock() const { return mClock; }
    // The heat of a cell; 0 outside the field or while empty.
    int32_t GetHeat(int32_t row, int32_t column) const;
    // Palette colour 0x00RRGGBB; 0 outside 0 .. kPaletteSize - 1 or while empty.
    uint32_t GetPalette(int32_t index) const;
    // The quad of the last Move (or, for CDIBFireEx, the last Draw); all zero before.
    const DIBVERTEX& GetQuad() const { return mQuad; }

protected:
    // The seeding of the bottom row in one step: per column one test number, and one more for
    // the heat when the test lets the cell burn. Overridden by the centred seeding.
    virtual void SeedRow();
    // A seeded cell's heat: the seed base plus rand() mod 1000 (one draw).
    int32_t SeedHeat() const;
    int32_t* HeatRow(int32_t row) { return mHeat.get() + static_cast<size_t>(row) * kFieldWidth; }
    // The steps and the conversion of Move; false when nothing ran (not moving, or empty).
    bool Advance(int32_t ms);
    // The quad from the draw parameters: the field without its margins onto (x, y, w, h).
    void BuildQuad();

private:
    void Rise();
    void Convert();

    bool mMove = false;
    std::unique_ptr<int32_t[]> mHeat;      // kFieldWidth x kFieldHeight, row by row
    std::unique_ptr<uint32_t[]> mPalette;  // kPaletteSize colours 0x00RRGGBB
    int32_t mSeedBase = 0;
    DIBVERTEX mQuad = {};
    bool mQuadSet = false;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mW = 0;
    int32_t mH = 0;
    uint32_t mColor = 0;
    int32_t mAddR = 0;
    int32_t mAddG = 0;
    int32_t mAddB = 0;
    int32_t mClock = 0;
};
