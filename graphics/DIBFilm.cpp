#include "graphics/DIBFilm.h"

#include <climits>
#include <cmath>

#include "base/ExecLog.h"
#include "base/GameRandom.h"
#include "graphics/DIBSprite.h"
#include "graphics/FloatToInt.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
// Quads address pixels with 16-bit coordinates, so neither side of the strip may exceed this.
constexpr int64_t kMaxSide = 32767;

int16_t Coord(int64_t v) { return static_cast<int16_t>(v); }

// True when cells 0 .. count - 1 of the sprite exist and each is a rectangle of positive size
// inside the picture.
bool HasCells(const CDIBSprite* sprite, int32_t count)
{
    if (sprite == nullptr || sprite->GetPixels() == nullptr || sprite->GetSprtCount() < count) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const SprtInfo* c = sprite->GetSprtInfo(i);
        if (c->w < 1 || c->h < 1 || c->x < 0 || c->y < 0 || c->x + c->w > sprite->GetWidth() ||
            c->y + c->h > sprite->GetHeight()) {
            return false;
        }
    }
    return true;
}

}  // namespace

CDIBFilm::CDIBFilm() { AddExecLog("CDIBFilm::CDIBFilm"); }

CDIBFilm::~CDIBFilm()
{
    AddExecLog("CDIBFilm::~CDIBFilm");
    CDIBFilm::Release();
}

void CDIBFilm::Release()
{
    AddExecLog("CDIBFilm::Release");
    CDIBImage::Release();
    mMove = false;
    mScratch = nullptr;
    mOverlay = nullptr;
    mFrames = 0;
    mX = mY = mW = mH = 0;
    mColor = 0;
    mCurrent = -1;
    mQuad = {};
    mQuadEmpty = true;
}

bool CDIBFilm::Initialize(int32_t w, int32_t h, int32_t frames, CDIBSprite* overlay, CDIBSprite* scratch)
{
    AddExecLog("CDIBFilm::Initialize");
    Release();
    if (frames < 1 || w < 1 || h < 1) {
        return false;
    }
    const int64_t stripHeight = int64_t{h} * frames;
    if (w > kMaxSide || stripHeight > kMaxSide || !Create(w, static_cast<int32_t>(stripHeight))) {
        return false;
    }
    mFrames = frames;
    mOverlay = HasCells(overlay, 1) ? overlay : nullptr;
    mScratch = HasCells(scratch, kScratchCells) ? scratch : nullptr;
    return true;
}

bool CDIBFilm::MakeAnmCell(CDIBImage* source)
{
    AddExecLog("CDIBFilm::MakeAnmCell");
    if (mPixels == nullptr || mFrames < 1 || source == nullptr || source->GetPixels() == nullptr) {
        return false;
    }
    CDIBImage frame;
    CDIBImage noise;
    if (!frame.Create(mWidth, GetFrameHeight()) || !noise.Create(mWidth, GetFrameHeight())) {
        return false;
    }
    for (int32_t n = 0; n < mFrames; ++n) {
        RenderFrame(source, &frame, &noise);
        DIBVERTEX q;
        frame.SetVertex(&q, 0, n * GetFrameHeight(), 0, 0, mWidth, GetFrameHeight(), 0xFFFFFFFFu);
        frame.StretchBltCopy(this, &q, false);
    }
    FillAlpha(255);
    return true;
}

void CDIBFilm::RenderFrame(CDIBImage* source, CDIBImage* f, CDIBImage* n)
{
    AddExecLog("CDIBFilm::RenderFrame");
    const int32_t w = mWidth;
    const int32_t fh = GetFrameHeight();
    DIBVERTEX q;

    source->SetStretchVertex(&q, 0, 0, w, fh, 0xFFFFFFFFu);
    source->StretchBltCopy(f, &q, false);

    // A quarter-strength second exposure up to 5 pixels sideways and 10 up or down.
    const float theta = static_cast<float>(GameRand() % 1000) * 0.001f * kTwoPi;
    source->SetStretchVertex(&q, TruncToInt32(std::cos(theta) * 5.0f), TruncToInt32(std::sin(theta) * 10.0f), w, fh,
                             0x40FFFFFFu);
    source->StretchBltBlend(f, &q, false);

    const int32_t passes = GameRand() % 5;
    for (int32_t p = 0; p < passes; ++p) {
        n->FillFull(0);
        uint32_t* px = n->GetPixels();
        const int64_t count = int64_t{w} * fh;
        for (int64_t i = 0; i < count; ++i) {
            if (GameRand() % 100 < 5) {
                px[i] = 0xFFFFFFFFu;
            }
        }
        n->SetStretchVertex(&q, 0, 0, w, fh, 0x20FFFFFFu);
        n->StretchBltBlend(f, &q, false);
    }

    if (mScratch != nullptr) {
        const int32_t k = GameRand() % kScratchCells;
        GameRand();  // two numbers the effect draws and never uses
        GameRand();
        const SprtInfo& cell = *mScratch->GetSprtInfo(k);
        // The scratch runs the frame's full height; one in five is also widened by as much.
        // Initialize kept only scratches whose cells have a positive height.
        const float r = static_cast<float>(fh) / static_cast<float>(cell.h);
        int32_t sw = cell.w;
        if (GameRand() % 100 < 20) {
            sw = TruncToInt32(static_cast<float>(cell.w) * r);
        }
        const int32_t sh = TruncToInt32(r * static_cast<float>(cell.h));
        // The remainder keeps the sign of the dividend, so a scratch wider than the frame still
        // lands at 0 .. sw - w - 1.
        const int32_t x = sw != w ? GameRand() % (w - sw) : 0;
        const int32_t y = sh != fh ? GameRand() % (fh - sh) : 0;
        mScratch->SetStretchVertex(&q, k, x, y, sw, sh, 0xFFFFFFFFu);
        mScratch->StretchBltBlend(f, &q, false);
    }

    if (mOverlay != nullptr) {
        // Black modulated by the overlay's alpha: the overlay darkens the frame where it is opaque.
        mOverlay->SetStretchVertex(&q, 0, 0, 0, w, fh, 0xFF000000u);
        mOverlay->StretchBltBlend(f, &q, false);
    }
}

void CDIBFilm::SetMove(bool on)
{
    AddExecLog("CDIBFilm::SetMove");
    mMove = on;
}

void CDIBFilm::SetDrawParam(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color)
{
    AddExecLog("CDIBFilm::SetDrawParam");
    mX = x;
    mY = y;
    mW = w;
    mH = h;
    mColor = color;
}

void CDIBFilm::Move(int32_t)
{
    AddExecLog("CDIBFilm::Move");
    if (!mMove || mPixels == nullptr || mFrames < 1) {
        return;
    }
    const int32_t n = GameRand() % mFrames;
    const int64_t fh = GetFrameHeight();
    const int64_t top = n * fh;
    const int64_t right = int64_t{mX} + mW - 1;
    const int64_t bottom = int64_t{mY} + mH - 1;
    mQuad.pos[0] = {Coord(mX), Coord(mY), 0};
    mQuad.pos[1] = {Coord(right), Coord(mY), 0};
    mQuad.pos[2] = {Coord(right), Coord(bottom), 0};
    mQuad.pos[3] = {Coord(mX), Coord(bottom), 0};
    mQuad.tex[0] = {0, Coord(top)};
    mQuad.tex[1] = {Coord(mWidth - 1), Coord(top)};
    mQuad.tex[2] = {Coord(mWidth - 1), Coord(top + fh - 1)};
    mQuad.tex[3] = {0, Coord(top + fh - 1)};
    mQuad.color = mColor;
    mQuadEmpty = mW < 1 || mH < 1;
    mCurrent = n;
}

void CDIBFilm::Draw(CDIBImage* target)
{
    AddExecLog("CDIBFilm::Draw");
    if (!mMove || mCurrent < 0 || target == nullptr) {
        return;
    }
    // A rectangle of no width or height (a film collapsed to nothing) draws nothing; its quad
    // would run backwards over two rows or columns.
    if (mQuadEmpty) {
        return;
    }
    StretchBltBlend(target, &mQuad, false);
}
