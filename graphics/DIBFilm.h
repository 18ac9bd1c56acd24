#pragma once
// The old-film surface. From a source picture CDIBFilm renders, once, a strip of frames stacked
// vertically (frame n in rows n * fh ... n * fh + fh - 1), each with a jittered double exposure,
// white noise, a random scratch and an overlay; then, tick by tick, it picks one of them at random
// and blends it, tinted by the draw colour, onto a destination rectangle. The Film transition is
// built on it, and the layer actions use it as well. Main thread only.
//
// Use: Initialize, MakeAnmCell (before the first Move), SetDrawParam, SetMove(true); then Move
// and Draw every frame. Random numbers come from the global generator only (GameRand), in the
// order MakeAnmCell and Move document; that order is part of the effect.
#include <cstdint>

#include "graphics/DIBImage.h"
#include "graphics/DIBVertex.h"

class CDIBSprite;

class CDIBFilm : public CDIBImage {
public:
    // The scratch sprite draws one of its first kScratchCells cells, the overlay its cell 0.
    static constexpr int32_t kScratchCells = 3;

    CDIBFilm();
    ~CDIBFilm() override;

    // The image's release; the film also forgets its sprites (they belong to the caller), its
    // frame count and its quad, and stops moving.
    void Release() override;

    // Releases, then makes the strip of `frames` frames of w x h pixels and keeps the two sprites
    // (not owned; null for none). A sprite is kept only when the cells the film draws from it
    // exist with a positive size inside its picture; otherwise the film goes on without it, as
    // without a sprite. False, with the film empty, for frames below 1, for a strip whose sides
    // do not fit the 16-bit coordinates of quads (above 32767), or when the image cannot be made.
    virtual bool Initialize(int32_t w, int32_t h, int32_t frames, CDIBSprite* overlay, CDIBSprite* scratch);

    // Renders every frame of the strip from `source`, stretched to the frame size, and leaves
    // every alpha byte at 255. Per frame it draws from GameRand: the jitter angle; the number m
    // of noise passes (0..4); m times one number per pixel of the frame, row by row; and, with a
    // scratch sprite, the cell, two numbers it does not use, the width test, then x when the
    // scratch is narrower or wider than the frame and y when it is shorter or taller.
    // False, with the strip unchanged and nothing drawn, on an empty film or source or when the
    // two work images of one frame cannot be made.
    bool MakeAnmCell(CDIBImage* source);

    // Frames are picked and drawn only while moving.
    void SetMove(bool on);
    // The destination rectangle (x, y, w, h) and the modulation colour 0xAARRGGBB that the next
    // Move puts into the quad.
    void SetDrawParam(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color);

    // While moving (and not empty): picks frame GameRand() mod frames and makes the quad that
    // stretches it onto the destination rectangle with the draw colour. `ms` plays no part: every
    // call is a new frame.
    void Move(int32_t ms);
    // While moving: blends the quad of the last Move into the target (StretchBltBlend, not
    // smoothed). Nothing before the first Move and nothing for an empty destination rectangle
    // (w or h below 1).
    void Draw(CDIBImage* target);

    bool GetMove() const { return mMove; }
    // 0 while the film is empty.
    int32_t GetFrames() const { return mFrames; }
    int32_t GetFrameHeight() const { return mFrames > 0 ? mHeight / mFrames : 0; }
    // The sprites Initialize kept; null for none.
    const CDIBSprite* GetOverlay() const { return mOverlay; }
    const CDIBSprite* GetScratch() const { return mScratch; }
    // The frame the last Move picked, -1 before the first.
    int32_t GetCurrentFrame() const { return mCurrent; }
    // The quad of the last Move (all zero before the first).
    const DIBVERTEX& GetQuad() const { return mQuad; }

private:
    // One frame of the strip rendered into f, with n as the noise scratch; both are W x fh.
    void RenderFrame(CDIBImage* source, CDIBImage* f, CDIBImage* n);

    bool mMove = false;
    CDIBSprite* mScratch = nullptr;
    CDIBSprite* mOverlay = nullptr;
    int32_t mFrames = 0;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mW = 0;
    int32_t mH = 0;
    uint32_t mColor = 0;
    int32_t mCurrent = -1;
    DIBVERTEX mQuad = {};
    bool mQuadEmpty = true;  // the rectangle of the last Move had no width or height
};
