#pragma once
// What the transition engine keeps while the lens-flare and blur kinds and the old-film kind run.
#include <cstdint>
#include <memory>

#include "graphics/DIBFilm.h"
#include "graphics/DIBImage.h"
#include "graphics/DIBVertex.h"
#include "graphics/ImageRef.h"

class CDIBSprite;

struct OverlapLensFlareEffect {
    CImageRef sprite;  // taken from the image cache and given back at the end; empty: unreadable
    // The sprite when it is a sheet the effect can draw from (twelve cells, the flash picture and
    // eleven flares inside it); null: the transition is a plain cross-fade.
    CDIBSprite* sheet = nullptr;
    int32_t start = 0;
    int32_t end = 0;
    int32_t mode = 0;  // 1: the flares come from the top-right corner; any other: from the top-left
};

struct OverlapBlurEffect {
    int32_t mode = 0;
    // The accumulation and the previous one, swapped by every step; null when they could not be
    // made, and the kind then runs as Blt.
    std::unique_ptr<CDIBImage> work[2];
    int32_t current = 0;
    // The new picture at the strength of the last step; drawn only once a step has set it.
    DIBVERTEX quad = {};
    bool quadSet = false;
};

struct OverlapFilmEffect {
    // Taken from the image cache (empty for an empty or unreadable name) and given back at the
    // end; the film draws them only when they have the cells it needs.
    CImageRef overlay;
    CImageRef scratch;
    // null when it could not be made or rendered; the kind then runs as Blt.
    std::unique_ptr<CDIBFilm> film;
    int32_t fadeIn = 0;
    int32_t hold = 0;
    int32_t fadeOut = 0;
    bool showOld = true;   // the old picture is beneath the film (during the fade-in)
    bool showNew = false;  // the new picture is beneath it (during the fade-out)
};
