#pragma once
// The quad record of every stretched, rotated or projected blit: four destination corners and the
// four source pixels that land on them. All coordinates are inclusive pixel positions. Files that
// keep a quad (save records) write it field by field, never as a block.
#include <cstdint>

struct DIBVERTEX {
    // Destination corner. Edges are walked 0->1, 1->2, 2->3, 3->0 (top-left, top-right,
    // bottom-right, bottom-left). z is the shade of the shadowed blend (0 full colour, 255 black)
    // and the projected depth for the camera; every other operation ignores it.
    struct Corner {
        int16_t x;
        int16_t y;
        int16_t z;
    };
    // Source pixel that maps onto the corner of the same index.
    struct Source {
        int16_t u;
        int16_t v;
    };

    Corner pos[4];
    Source tex[4];
    uint32_t color;  // 0xAARRGGBB modulation; 0xFFFFFFFF means none
};
