#include "graphics/DIBSprite.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/ExecLog.h"
#include "base/FileJoin.h"
#include "graphics/PxfReader.h"

namespace {

// The numbers of MakeUniqueName. The Win32 build used the object's address, which is unique among
// live objects there; addresses no longer fit the eight digits, so each sprite draws a number of
// its own once. Main thread only, like every image.
uint32_t gLastUniqueId = 0;

// A corner brought into the 16-bit range of a quad (see CDIBImage::SetVertex).
int16_t Corner(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// A quad that every drawing operation leaves alone: all four corners at the far top-left, outside
// every clip rectangle, and a 1 x 1 source at (0, 0).
DIBVERTEX* NothingQuad(DIBVERTEX* out, uint32_t color)
{
    for (int i = 0; i < 4; ++i) {
        out->pos[i] = {INT16_MIN, INT16_MIN, 0};
        out->tex[i] = {0, 0};
    }
    out->color = color;
    return out;
}

}  // namespace

CDIBSprite::CDIBSprite() = default;

CDIBSprite::~CDIBSprite()
{
    AddExecLog("CDIBSprite::~CDIBSprite");
    FreeCells();
}

void CDIBSprite::FreeCells()
{
    m_cells.reset();
    m_cellCount = 0;
    m_cellWords = 0;
}

void CDIBSprite::Release()
{
    AddExecLog("CDIBSprite::Release");
    FreeCells();
}

bool CDIBSprite::Create(int32_t width, int32_t height)
{
    AddExecLog("CDIBSprite::Create");
    if (width > CPxfReader::kMaxSide || height > CPxfReader::kMaxSide) return false;
    if (int64_t{width} * height * 4 > CPxfReader::kMaxPictureBytes) return false;
    if (!CDIBImage::Create(width, height)) return false;
    if (!InitSprtInfo(1, 4)) return false;
    m_cells[0] = {0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0};
    return true;
}

const char* CDIBSprite::GetClassName() const
{
    AddExecLog("CDIBSprite::GetClassName");
    return "CDIBSprite";
}

void CDIBSprite::SetName(const char* name)
{
    AddExecLog("CDIBSprite::SetName");
    const size_t n = name != nullptr ? strnlen(name, kNameSize - 1) : 0;
    std::memcpy(m_name, name != nullptr ? name : "", n);
    std::memset(m_name + n, 0, kNameSize - n);
}

bool CDIBSprite::Read(CFileJoin* join, const char* name)
{
    AddExecLog("CDIBSprite::Read");
    SetName(name);
    if (join == nullptr || name == nullptr || !join->Open(name)) {
        AddExecLog(kPxfOpenError);
        return false;
    }
    const uint32_t size = join->GetSize();
    // One more byte than asked so that an empty member still gets a buffer.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1]);
    if (!buffer) {
        AddExecLog(kPxfMemoryError);
        join->Close();
        return false;
    }
    // A short read (an I/O error) leaves a short buffer, which the parser refuses like a short file.
    const uint32_t got = join->Read(buffer.get(), size);
    join->Close();
    return ReadMemory(buffer.get(), got);
}

bool CDIBSprite::ReadMemory(const void* data, size_t size, const char** failure)
{
    AddExecLog("CDIBSprite::ReadMemory");
    const char* text = nullptr;
    CPxfReader reader(data, size);
    std::unique_ptr<SprtInfo[]> cells;
    int16_t count = 0;
    int16_t words = 0;
    if (!reader.ReadHeader()) {
        text = reader.GetError();
    } else if (!reader.CheckPayload()) {
        text = reader.GetError();
    } else if (!Create(reader.GetWidth(), reader.GetHeight())) {
        text = kPxfCreateError;
    } else if (!reader.Decode(GetPixels())) {
        text = reader.GetError();
    } else if (!reader.ReadCells(cells, count, words)) {
        text = reader.GetError();
    }
    if (failure != nullptr) *failure = text;
    if (text != nullptr) {
        AddExecLog(text);
        return false;
    }
    m_cells = std::move(cells);
    m_cellCount = count;
    m_cellWords = words;
    return true;
}

bool CDIBSprite::InitSprtInfo(int32_t count, int32_t words)
{
    AddExecLog("CDIBSprite::InitSprtInfo");
    FreeCells();
    if (words <= 3 || words > INT16_MAX || count < 0 || count > INT16_MAX) return false;
    m_cells.reset(new (std::nothrow) SprtInfo[static_cast<size_t>(count)]());
    if (!m_cells) return false;
    m_cellCount = static_cast<int16_t>(count);
    m_cellWords = static_cast<int16_t>(words);
    return true;
}

DIBVERTEX* CDIBSprite::SetVertex(DIBVERTEX* out, int32_t cell, int32_t x, int32_t y, uint32_t color)
{
    AddExecLog("CDIBSprite::SetVertex");
    if (out == nullptr) return out;
    const SprtInfo* c = GetSprtInfo(cell);
    if (c == nullptr) return NothingQuad(out, color);
    return CDIBImage::SetVertex(out, x, y, c->x, c->y, c->w, c->h, color);
}

DIBVERTEX* CDIBSprite::SetStretchVertex(DIBVERTEX* out, int32_t cell, int32_t x, int32_t y, int32_t w, int32_t h,
                                        uint32_t color)
{
    AddExecLog("CDIBSprite::SetStretchVertex");
    if (out == nullptr) return out;
    const SprtInfo* c = GetSprtInfo(cell);
    if (c == nullptr) return NothingQuad(out, color);
    const int16_t x0 = Corner(x);
    const int16_t y0 = Corner(y);
    const int16_t x1 = Corner(int64_t{x} + w - 1);
    const int16_t y1 = Corner(int64_t{y} + h - 1);
    const int16_t u1 = Corner(int64_t{c->x} + c->w - 1);
    const int16_t v1 = Corner(int64_t{c->y} + c->h - 1);
    out->pos[0] = {x0, y0, 0};
    out->pos[1] = {x1, y0, 0};
    out->pos[2] = {x1, y1, 0};
    out->pos[3] = {x0, y1, 0};
    out->tex[0] = {c->x, c->y};
    out->tex[1] = {u1, c->y};
    out->tex[2] = {u1, v1};
    out->tex[3] = {c->x, v1};
    out->color = color;
    return out;
}

void CDIBSprite::MakeUniqueName()
{
    AddExecLog("CDIBSprite::MakeUniqueName");
    if (m_uniqueId == 0) m_uniqueId = ++gLastUniqueId;
    char name[16];
    std::snprintf(name, sizeof name, "PL%08x", m_uniqueId);
    SetName(name);
}
