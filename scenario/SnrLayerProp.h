#pragma once
// The properties of one layer of the compositor: which image it shows and where and how it is
// drawn into its page. The layer's setters write them; the compositor, its debugger report and
// the layer's save record read them. A layer made new has every property 0; Initialize and
// SetDefaultProp give the defaults noted below.
#include <cstdint>

#include "graphics/ImageRef.h"

struct SnrLayerProp {
    // 1: changed, or animating, since the compositor last looked. Default 0.
    uint8_t dirty = 0;
    // The layer's image and its reference from the image cache; a movie image is an image too.
    CImageRef image;
    // The page position of the image's top-left corner, and the depth carried into the quad for
    // the camera. Default 0, 0, 0.
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    // The drawn size in pixels; 0 means the image's own width (height). Default 0, 0.
    int32_t baseWidth = 0;
    int32_t baseHeight = 0;
    // The modulation colour 0xAARRGGBB of the drawn quad; 0xFFFFFFFF (the default) is none.
    uint32_t color = 0;
    // 1 (the default): alpha-blended; 0: opaque.
    uint8_t blend = 0;
    // 1: smoothed sampling, for blended drawing only. Default 0.
    uint8_t anti = 0;
    // 0 (the default): no action; else the number 1..256 of the compositor's action that draws the
    // layer.
    int32_t action = 0;
    // The settings handed to the page's camera before each draw: on (default 1), billboard
    // (default 0), the pan and zoom rates (default 1.0 each).
    uint8_t camera = 0;
    uint8_t billboard = 0;
    float xyRate = 0.0f;
    float wRate = 0.0f;
};
