#pragma once
// What the layers need of a movie image: a sprite whose pixels are the current frame of a movie
// (the movie player in media/ implements it; the image cache's movie-image factory makes one for
// every movie name). Layers advance it once a frame and save and restore its rate and pause.
//
// Once per frame: every layer showing the movie calls Move, but only the first call after
// ResetMove does anything; the layer compositor calls ResetMove for every movie on its layers
// after they have moved, so a movie on two layers advances once per frame. Main thread only.
#include <cstdint>

#include "graphics/DIBSprite.h"

class CMovieImage : public CDIBSprite {
public:
    ~CMovieImage() override;

    // "CDIBMovie": the scenario's movie commands tell movie images by it.
    const char* GetClassName() const override;

    // The per-frame step by ms, the frame tick; only the first call after ResetMove does anything.
    virtual void Move(int32_t ms) = 0;
    // Allows the next Move.
    virtual void ResetMove() = 0;
    // Movie milliseconds per clock millisecond; false, with the rate kept, when refused.
    virtual bool SetRate(float rate) = 0;
    // The last rate set; 0 until a SetRate succeeds.
    virtual float GetRate() const = 0;
    // Nested pause: pausing twice takes two resumes.
    virtual void SetPause(bool pause) = 0;
    // Plays from the start, then loops more times (negative: without end); the scenario's
    // MOVIELOOP.
    virtual void Play(int32_t loops) = 0;
    virtual bool IsPause() const = 0;
};
