#pragma once
// A picture of the game: a CDIBImage that also carries the name it was read under (the image cache's
// key) and a table of cells, rectangles of the picture drawn on their own (button states, the frames
// of a sheet, the characters of the picture-glyph sheet "FONT"). Sprites are read from PXF members
// of a data source (see PxfReader.h for the container), or made in memory with Create and
// InitSprtInfo and named with MakeUniqueName before they are given to the image cache.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/DIBImage.h"

class CFileJoin;

// One cell: a rectangle of the sprite's picture and an offset that the users of picture sheets
// apply; ox and oy are 0 when the cells came with 4 words each.
struct SprtInfo {
    int16_t x;
    int16_t y;
    int16_t w;
    int16_t h;
    int16_t ox;
    int16_t oy;
};

class CDIBSprite : public CDIBImage {
public:
    CDIBSprite();
    ~CDIBSprite() override;

    // Frees the cell table only; the surface goes with the destructor (or a later Create).
    void Release() override;
    // CDIBImage::Create, then a table of one cell covering the picture (4 words). Sides above
    // 32767 are refused as well (cells and quads address pixels with 16-bit coordinates), and so
    // are pictures of more than CPxfReader::kMaxPictureBytes.
    bool Create(int32_t width, int32_t height) override;

    using CDIBImage::SetStretchVertex;
    using CDIBImage::SetVertex;

    // "CDIBSprite"; the movie image answers "CDIBMovie", and the scenario tells the two apart by it.
    virtual const char* GetClassName() const;

    // Loads the PXF member `name` of `join` into this sprite, which must be empty: the name field
    // first (cut to 255 bytes), then surface, pixels and cells. Every failure is recorded in the
    // trace ring and answered with false; the sprite may then hold a surface, and its owner
    // deletes it.
    bool Read(CFileJoin* join, const char* name);
    // The parsing half of Read, for PXF bytes already in memory (the installer's resources, the
    // data tool). On failure *failure (when given) is the Shift-JIS text the trace recorded.
    bool ReadMemory(const void* data, size_t size, const char** failure = nullptr);

    // Replaces the cell table by `count` zeroed cells for the caller to fill.
    // False, with no table left, for words of 3 or less, a count outside 0..32767 or no memory.
    bool InitSprtInfo(int32_t count, int32_t words);

    // The quad of cell `cell` unscaled at (x, y), and stretched onto (x, y, w, h). A cell index
    // outside the table gives a quad that no drawing operation draws anything of.
    DIBVERTEX* SetVertex(DIBVERTEX* out, int32_t cell, int32_t x, int32_t y, uint32_t color);
    DIBVERTEX* SetStretchVertex(DIBVERTEX* out, int32_t cell, int32_t x, int32_t y, int32_t w, int32_t h,
                                uint32_t color);

    // Names the sprite "PL%08x" with a number that no other live sprite has; the same sprite keeps
    // its number when asked again.
    void MakeUniqueName();

    const char* GetName() const { return m_name; }
    int32_t GetSprtCount() const { return m_cellCount; }
    int32_t GetSprtWords() const { return m_cellWords; }
    // The cell of that index, nullptr outside the table.
    SprtInfo* GetSprtInfo(int32_t index)
    {
        return index >= 0 && index < m_cellCount ? &m_cells[static_cast<size_t>(index)] : nullptr;
    }
    const SprtInfo* GetSprtInfo(int32_t index) const
    {
        return index >= 0 && index < m_cellCount ? &m_cells[static_cast<size_t>(index)] : nullptr;
    }

    static constexpr size_t kNameSize = 256;  // the name field, NUL included

protected:
    // Copies at most kNameSize - 1 bytes of name into the name field (derived images name
    // themselves in their own Read).
    void SetName(const char* name);

private:
    void FreeCells();

    char m_name[kNameSize] = {};
    std::unique_ptr<SprtInfo[]> m_cells;
    int16_t m_cellCount = 0;
    int16_t m_cellWords = 0;
    uint32_t m_uniqueId = 0;  // 0 until MakeUniqueName first runs
};
