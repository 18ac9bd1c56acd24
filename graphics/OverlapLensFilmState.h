#pragma once
// What the transition engine keeps while the lens-flare and blur kinds and the old-film kind run.
#include <cstdint>
#include <memory>
#include <vector>

class CDIBImage;

struct OverlapLensFlareEffect {
    CDIBImage* sprite = nullptr;
    int32_t start = 0;
    int32_t end = 0;
    int32_t mode = 0;
};

struct OverlapBlurEffect {
    int32_t mode = 0;
};

struct OverlapFilmEffect {
    CDIBImage* overlay = nullptr;
    CDIBImage* scratch = nullptr;
    int32_t fadeIn = 0;
    int32_t hold = 0;
    int32_t fadeOut = 0;
};
