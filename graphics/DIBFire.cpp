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
    m_heat.reset();
    m_palette.reset();
    m_move = false;
    m_quad = {};
    m_quadSet = false;
    m_clock = 0;
}

bool CDIBFire::Initialize()
{
    AddExecLog("CDIBFire::Initialize");
    Release();
    if (!Create(kFieldWidth, kFieldHeight)) {
        return false;
    }
    m_heat.reset(new (std::nothrow) int32_t[kCells]());
    m_palette.reset(new (std::nothrow) uint32_t[kPaletteSize]);
    if (!m_heat || !m_palette) {
        Release();
        return false;
    }
    // Black through red (0..255), then yellow (256..511), then white (512..767).
    for (uint32_t i = 0; i < 256; ++i) {
        m_palette[i] = i << 16;
        m_palette[256 + i] = 0x00FF0000u | i << 8;
        m_palette[512 + i] = 0x00FFFF00u | i;
    }
    m_seedBase = kSeedBase;
    m_x = 0;
    m_y = 0;
    m_w = kFieldWidth;
    m_h = kFieldHeight;
    m_color = 0xFFFFFFFFu;
    m_addR = m_addG = m_addB = 0;
    return true;
}

void CDIBFire::SetMove(bool on, bool reset)
{
    AddExecLog("CDIBFire::SetMove");
    m_move = on;
    if (reset && m_heat) {
        std::fill_n(m_heat.get(), kCells, 0);
        FillFull(0);
    }
}

void CDIBFire::SetDrawParam(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, int32_t addR, int32_t addG,
                            int32_t addB)
{
    AddExecLog("CDIBFire::SetDrawParam");
    m_x = x;
    m_y = y;
    m_w = w;
    m_h = h;
    m_color = color;
    m_addR = addR;
    m_addG = addG;
    m_addB = addB;
}

int32_t CDIBFire::GetHeat(int32_t row, int32_t column) const
{
    if (!m_heat || row < 0 || row >= kFieldHeight || column < 0 || column >= kFieldWidth) {
        return 0;
    }
    return m_heat[static_cast<size_t>(row) * kFieldWidth + column];
}

uint32_t CDIBFire::GetPalette(int32_t index) const
{
    if (!m_palette || index < 0 || index >= kPaletteSize) {
        return 0;
    }
    return m_palette[index];
}

int32_t CDIBFire::SeedHeat() const { return Saturate(int64_t{m_seedBase} + GameRand() % 1000); }

void CDIBFire::SeedRow()
{
    int32_t* row = HeatRow(kSeedRow);
    for (int32_t j = 0; j < kFieldWidth; ++j) {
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
            const int64_t v = (int64_t{below[j]} + here[j - 1] + here[j + 1] + here[j]) / 4;
            above[j] = v < kCooling + 1 ? 0 : static_cast<int32_t>(v - kCooling);
        }
    }
}

void CDIBFire::Convert()
{
    const bool tint = m_addR != 0 || m_addG != 0 || m_addB != 0;
    const auto add = [](uint32_t c, int32_t t) {
        return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{c} + t, 0, 255));
    };
    for (size_t i = 0; i < kCells; ++i) {
        const int32_t h = m_heat[i];
        uint32_t pixel = 0;
        // Only a negative seed base makes a heat below 0; such a cell is cold.
        if (h > 0) {
            const int32_t c = std::min(h, kPaletteSize - 1);
            pixel = static_cast<uint32_t>(c * 128 / (kPaletteSize - 1)) << 24 | m_palette[c];
        }
        if (tint) {
            pixel = 0xFF000000u | add((pixel >> 16) & 0xFFu, m_addR) << 16 | add((pixel >> 8) & 0xFFu, m_addG) << 8 |
                    add(pixel & 0xFFu, m_addB);
        }
        m_pixels[i] = pixel;
    }
}

bool CDIBFire::Advance(int32_t ms)
{
    if (!m_move) {
        m_clock = 0;
        return false;
    }
    if (!m_heat || m_pixels == nullptr) {
        return false;
    }
    const int64_t clock = int64_t{m_clock} + std::max(ms, 0);
    const int64_t steps = clock / kStep;
    m_clock = static_cast<int32_t>(clock % kStep);
    for (int64_t n = 0; n < steps; ++n) {
        SeedRow();
        Rise();
    }
    Convert();
    return true;
}

void CDIBFire::BuildQuad()
{
    const int64_t x0 = m_x;
    const int64_t y0 = m_y;
    const int64_t x1 = int64_t{m_x} + m_w;
    const int64_t y1 = int64_t{m_y} + m_h;
    m_quad.pos[0] = {Coord(x0), Coord(y0), 0};
    m_quad.pos[1] = {Coord(x1), Coord(y0), 0};
    m_quad.pos[2] = {Coord(x1), Coord(y1), 0};
    m_quad.pos[3] = {Coord(x0), Coord(y1), 0};
    const int16_t u0 = kMarginX;
    const int16_t v0 = kMarginY;
    const int16_t u1 = kMarginX + kDrawnWidth;
    const int16_t v1 = kMarginY + kDrawnHeight;
    m_quad.tex[0] = {u0, v0};
    m_quad.tex[1] = {u1, v0};
    m_quad.tex[2] = {u1, v1};
    m_quad.tex[3] = {u0, v1};
    m_quad.color = m_color;
    m_quadSet = true;
}

void CDIBFire::Move(int32_t ms)
{
    AddExecLog("CDIBFire::Move");
    if (Advance(ms)) {
        BuildQuad();
    }
}

void CDIBFire::Draw(CDIBImage* target)
{
    AddExecLog("CDIBFire::Draw");
    if (!m_move || !m_quadSet || m_pixels == nullptr || target == nullptr) {
        return;
    }
    StretchBltBlend(target, &m_quad, false);
}
