#pragma once
// The set-up block of a layer action: 208 bytes whose meaning depends on the kind in its first
// field. The block is kept in its stored form (little-endian fields at fixed offsets), so that it
// goes into a save record and comes back byte for byte whatever kind it was made for; the
// accessors read and write one field at a time. A new block is all zero. Bytes that no field of
// the kind names stay 0.
//
// | kind         | offset | field                                                            |
// |--------------|--------|------------------------------------------------------------------|
// | all          | 0      | i32 type: 1 2DRot, 2 Scroll, 3 Raster, 4 Rain, 5 Fire            |
// | 2DRot (1)    | 4      | i32 period, ms per turn                                          |
// |              | 8      | i32 loops, turns to make; 0 or less: without end                 |
// |              | 12     | i32 direction: 0 counter-clockwise on screen, 1 clockwise        |
// | Scroll (2)   | 4      | i32 duration, ms from the first point to the last                |
// |              | 8, 9   | u8 loop (start again), u8 spline (a cubic through the points)    |
// |              | 12     | i32 count of points, 1 to 16                                     |
// |              | 16..   | i32 x[16], y[16] (at 80), z[16] (at 144)                         |
// | Raster (3)   | 4, 8   | i32 fadeIn, fadeOut in ms                                        |
// |              | 12     | i32 period, ms per wave (doubled in place by the set-up)         |
// |              | 16, 20 | i32 amplitude in pixels, mode: 0 rows, 1 columns, 2 both         |
// | Rain (4)     | 4, 8   | i32 fallTime of a drop in ms, count of drops                     |
// |              | 12, 16 | i32 sway in pixels, wind: 0 none, > 0 to the right, < 0 left     |
// |              | 20     | char[188] the drop image's name, NUL-terminated                  |
// | Fire (5)     | 4..12  | i32 seed base, seed centre, seed spread of the fire              |
// |              | 16     | i32 front: not 0, the fire over the image; 0, under it           |
#include <cstddef>
#include <cstdint>
#include <string>

struct ActionParam {
    static constexpr size_t kSize = 208;
    static constexpr int32_t kMaxScrollPoints = 16;

    enum Type : int32_t {
        kNone = 0,
        kRot2D = 1,
        kScroll = 2,
        kRaster = 3,
        kRain = 4,
        kFire = 5,
    };

    enum Offset : size_t {
        kType = 0,
        kRotPeriod = 4,
        kRotLoops = 8,
        kRotDirection = 12,
        kScrollDuration = 4,
        kScrollLoop = 8,
        kScrollSpline = 9,
        kScrollCount = 12,
        kScrollX = 16,
        kScrollY = 80,
        kScrollZ = 144,
        kRasterFadeIn = 4,
        kRasterFadeOut = 8,
        kRasterPeriod = 12,
        kRasterAmplitude = 16,
        kRasterMode = 20,
        kRainFallTime = 4,
        kRainCount = 8,
        kRainSway = 12,
        kRainWind = 16,
        kRainSprite = 20,
        kFireSeedBase = 4,
        kFireSeedCentre = 8,
        kFireSeedSpread = 12,
        kFireFront = 16,
    };
    static constexpr size_t kRainSpriteSize = 188;

    int32_t GetI32(size_t offset) const;
    void SetI32(size_t offset, int32_t value);
    uint8_t GetU8(size_t offset) const { return offset < kSize ? bytes[offset] : 0; }
    void SetU8(size_t offset, uint8_t value)
    {
        if (offset < kSize) bytes[offset] = value;
    }

    int32_t GetType() const { return GetI32(kType); }
    void SetType(int32_t type) { SetI32(kType, type); }

    // Scroll point i (0..15), each coordinate its own field.
    int32_t GetScrollX(int i) const { return GetI32(kScrollX + 4 * static_cast<size_t>(i)); }
    int32_t GetScrollY(int i) const { return GetI32(kScrollY + 4 * static_cast<size_t>(i)); }
    int32_t GetScrollZ(int i) const { return GetI32(kScrollZ + 4 * static_cast<size_t>(i)); }
    void SetScrollPoint(int i, int32_t x, int32_t y, int32_t z);

    // The drop image's name; false when the field holds no terminating NUL.
    bool HasRainSpriteEnd() const;
    std::string GetRainSprite() const;
    // Copies at most 187 bytes of name and zero-fills the rest of the field.
    void SetRainSprite(const char* name);

    uint8_t bytes[kSize] = {};
};
