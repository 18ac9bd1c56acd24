#pragma once
// The request with which a layer (or the compositor, for its screen action) asks a layer action to
// draw the layer's image into a page. Nothing is owned.
#include <cstdint>

class CDIBCamera;
class CDIBImage;

struct ActionDrawInfo {
    CDIBImage* target = nullptr;  // the page being drawn
    int32_t x = 0;                // the layer's position and depth
    int32_t y = 0;
    int32_t z = 0;
    CDIBImage* image = nullptr;  // the layer's image
    int32_t width = 0;           // the layer's drawn size
    int32_t height = 0;
    uint32_t colour = 0xFFFFFFFFu;  // 0xAARRGGBB; 0xFFFFFFFF = none
    uint8_t blend = 0;              // 1: alpha-blend the image
    uint8_t anti = 0;               // 1: smooth the blend
    CDIBCamera* camera = nullptr;   // the page's camera, or none
};
