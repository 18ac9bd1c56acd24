/*
 * Two regions record what changed, and one index swaps their roles: the Add methods grow
 * mMarks[mCurrent] while the other slot keeps the frame before. NextFrame flips the index and
 * empties the slot it lands on. BuildRgnData and Present each join both slots afresh, so neither
 * needs the other to have run, but a frame's marks must be in before either is called.
 */
#include "graphics/ScreenSurface.h"

#include <algorithm>

#include "base/ExecLog.h"
#include "platform/Window.h"

namespace {
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

CScreenSurface::CScreenSurface() {}

CScreenSurface::~CScreenSurface() { Release(); }

bool CScreenSurface::Initialize(platform::Window* window)
{
    AddExecLog("CScreenSurface::Initialize");
    // Drops the earlier image, window and marks first, so a failed second call leaves the surface
    // empty.
    Release();
    mpImage = std::make_unique<CDIBImage>();
    if (!mpImage->Create(platform::kPictureWidth, platform::kPictureHeight) || !mpImage->CreateRGN()) {
        Release();
        return false;
    }
    mMarks[0].Clear();
    mMarks[1].Clear();
    mCurrent = 0;
    mWindow = window;
    return true;
}

void CScreenSurface::Release()
{
    AddExecLog("CScreenSurface::Release");
    mpImage.reset();
    mWindow = nullptr;
    mMarks[0].Clear();
    mMarks[1].Clear();
    mRgnData = platform::RegionData{};
    mHasRgnData = false;
}

void CScreenSurface::AddRect(platform::Rect* rect)
{
    AddExecLog("CScreenSurface::AddRect");
    if (!rect) return;
    // Edges are inclusive here; the +1 below makes right and bottom exclusive for the region, so
    // 10 to 19 becomes 10 to 20, ten columns. A rectangle wholly off the right, 900 to 950, clamps
    // to 799 and still marks column 799.
    rect->left = Clamp(rect->left, 0, 799);
    rect->right = Clamp(rect->right, 0, 799);
    rect->top = Clamp(rect->top, 0, 599);
    rect->bottom = Clamp(rect->bottom, 0, 599);
    mMarks[mCurrent].UnionRect(platform::Rect{rect->left, rect->top, rect->right + 1, rect->bottom + 1});
}

void CScreenSurface::AddQuad(const DIBVERTEX* quad)
{
    AddExecLog("CScreenSurface::AddQuad");
    if (!quad) return;
    int32_t minX = quad->pos[0].x, maxX = minX, minY = quad->pos[0].y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min<int32_t>(minX, quad->pos[i].x);
        maxX = std::max<int32_t>(maxX, quad->pos[i].x);
        minY = std::min<int32_t>(minY, quad->pos[i].y);
        maxY = std::max<int32_t>(maxY, quad->pos[i].y);
    }
    // Corners from x = -20 to 810 give the columns 0 to 800, the right edge exclusive.
    platform::Rect r{Clamp(minX, 0, 799), Clamp(minY, 0, 599), Clamp(maxX, 0, 799) + 1, Clamp(maxY, 0, 599) + 1};
    mMarks[mCurrent].UnionRect(r);
}

void CScreenSurface::AddAll()
{
    AddExecLog("CScreenSurface::AddAll");
    mMarks[mCurrent].UnionRect(platform::kPictureRect);
}

void CScreenSurface::NextFrame(int)
{
    AddExecLog("CScreenSurface::NextFrame");
    // The slot reached holds the frame before last, so clearing it keeps the marks just made.
    mCurrent ^= 1;
    mMarks[mCurrent].Clear();
}

void CScreenSurface::BuildRgnData()
{
    AddExecLog("CScreenSurface::BuildRgnData");
    platform::Region both = mMarks[mCurrent];
    both.Union(mMarks[mCurrent ^ 1]);
    mRgnData.bounds = both.Bounds();
    mRgnData.rects = both.Rects();
    // These edges are exclusive, so the limits are 800 and 600, not 799 and 599. The bounds were
    // taken before this clamp.
    for (platform::Rect& r : mRgnData.rects) {
        r.left = Clamp(r.left, 0, platform::kPictureWidth);
        r.right = Clamp(r.right, 0, platform::kPictureWidth);
        r.top = Clamp(r.top, 0, platform::kPictureHeight);
        r.bottom = Clamp(r.bottom, 0, platform::kPictureHeight);
    }
    mHasRgnData = true;
}

void CScreenSurface::Present()
{
    AddExecLog("CScreenSurface::Present");
    if (!mpImage || !mpImage->GetPixels()) return;
    if (!mWindow) return;
    platform::Region clip = mMarks[mCurrent];
    clip.Union(mMarks[mCurrent ^ 1]);
    // This works on the back buffer itself, not on a copy.
    if (mAlphaFlip) mpImage->FillAlpha(0);
    mWindow->Present(mpImage->GetPixels(), platform::kPictureWidth, platform::kPictureHeight, clip.Rects());
}
