#pragma once
// The water surface: an image that draws its own picture as if seen through rippling water. An
// integer height field on a coarse grid (kGridSize cells along the longer side) is stepped every
// kStep milliseconds by a damped wave rule, drops add height to it, and every grid cell is drawn
// as a quad whose corners are pushed by the slopes of the heights. The Water transition is built
// on it. Main thread only.
//
// Use: Initialize, put the picture into the image's own pixels, SetMove(true, ...); then every
// frame Drop as wanted, SetDrawParam, Move and Draw. An empty surface (never initialised, or
// initialised with a failure) does nothing in any operation.
//
// Heights are addressed by (row, column) of the visible grid, gx x gy cells; the arrays hold a
// margin of gy / 2 rows above and gx / 2 columns left of it (and as many or one more below and to
// the right) that only drops change.
#include <cstdint>
#include <memory>

#include "graphics/DIBImage.h"
#include "graphics/DIBVertex.h"

class CDIBWater : public CDIBImage {
public:
    // Milliseconds per step of the wave rule.
    static constexpr int32_t kStep = 33;
    // Grid cells along the longer side of the picture.
    static constexpr int32_t kGridSize = 50;
    // A step keeps new - new / kDamping of each new height.
    static constexpr int32_t kDamping = 30;
    // The largest target Draw serves: its mask has one byte per target pixel.
    static constexpr int32_t kMaskPixels = 1048576;

    // A point of the grid: where it lands (x, y) and where it reads (u, v).
    struct Point {
        int32_t x;
        int32_t y;
        int32_t u;
        int32_t v;
    };

    CDIBWater();
    ~CDIBWater() override;

    // The image's release, then the grid's arrays and the mask go; the surface is empty.
    void Release() override;

    // Releases, then makes a width x height image (zero pixels) with its grid: kGridSize cells
    // along the longer side and the shorter side in proportion, both generations of heights 0,
    // the points' sources spread evenly over the picture and the quads zero but for their
    // sources. Stops moving. False, with the surface empty, when the image cannot be made, when a
    // side exceeds the 16-bit coordinates of quads (32767), when the shorter side gives fewer
    // than two grid cells, or when memory for the arrays cannot be had.
    virtual bool Initialize(int32_t width, int32_t height);

    // Simulation and drawing run only while on; with clear both generations become flat.
    void SetMove(bool on, bool clear);
    // The rectangle the picture is drawn to and the modulation colour 0xAARRGGBB, used by the
    // next Move.
    void SetDrawParam(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color);

    // Adds strength to the current height of the cells under the w x h rectangle centred on
    // (x, y), given in picture pixels: w x h cells from the cell of (x - w / 2, y - h / 2). Cells
    // outside the arrays are ignored.
    void Drop(int32_t x, int32_t y, int32_t w, int32_t h, int32_t strength);

    // While moving: the clock runs on by ms (negative counts as 0) and every full kStep of it
    // runs one step of the wave rule, the rest carrying over; then the quads are rebuilt from the
    // current heights (also when no step ran). While not moving the clock is reset to 0.
    void Move(int32_t ms);

    // While moving: every quad, row by row, through BltWater, each target pixel blended at most
    // once. Nothing for a target of more than kMaskPixels pixels.
    void Draw(CDIBImage* target);

    // One quad of the picture into the target with its colour. A quad that is the picture's
    // rectangle moved unscaled is blended as a rectangle (right and bottom source edges
    // exclusive). Any other is filled half-open, its right column and bottom row left to the
    // quads beside and below, reading the picture at the nearest pixel inside it; a pixel is
    // blended only where the texel's alpha is not 0 and the pixel was not blended since the last
    // Draw began.
    void BltWater(CDIBImage* target, const DIBVERTEX* quad);

    bool GetMove() const { return mMove; }
    int32_t GetClock() const { return mClock; }
    // The grid in cells; 0 x 0 while empty.
    int32_t GetGridWidth() const { return mGx; }
    int32_t GetGridHeight() const { return mGy; }
    // The height of the current (or, with previous, the older) generation at a cell of the
    // visible grid; rows and columns of the margin count from -gy / 2 and -gx / 2. 0 for a cell
    // outside the arrays.
    int32_t GetCell(int32_t row, int32_t column, bool previous = false) const;
    // Point (row, column) of the grid, and the quad of the cell (row, column); null outside the
    // grid or while empty.
    const Point* GetPoint(int32_t row, int32_t column) const;
    const DIBVERTEX* GetQuad(int32_t row, int32_t column) const;

private:
    // Index into a height array for a cell of the visible grid, or -1 outside the arrays.
    int64_t CellIndex(int64_t row, int64_t column) const;
    // One step of the wave rule over the visible grid; the generations then swap.
    void Step();
    // The points' destinations from the current heights, then the quads' corners from them.
    void Displace();
    // The non-rectangle form of BltWater.
    void BltWaterQuad(CDIBImage* target, const DIBVERTEX& quad);

    bool mMove = false;
    // Both generations, (2 gx) x (2 gy) cells each, row by row; mCurrent picks the current one.
    std::unique_ptr<int32_t[]> mHeights[2];
    int32_t mCurrent = 0;
    std::unique_ptr<Point[]> mPoints;     // gx x gy, row by row
    std::unique_ptr<DIBVERTEX[]> mQuads;  // (gx - 1) x (gy - 1), row by row
    int32_t mGx = 0;
    int32_t mGy = 0;
    int32_t mDrawX = 0;
    int32_t mDrawY = 0;
    int32_t mDrawW = 0;
    int32_t mDrawH = 0;
    uint32_t mColor = 0;
    // One byte per target pixel, non-zero where the current Draw has blended.
    std::unique_ptr<uint8_t[]> mMask;
    int32_t mClock = 0;
};
