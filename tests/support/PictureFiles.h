#pragma once
// The picture files tests put into an install: parts sheets as PXF members of the PXF source and
// hit maps as the 8-bit bitmaps the screens read from the DATA source.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/DIBSprite.h"

namespace picture_files {

// folder/PXF/name.PXF: a width x height sheet cut into cells whose pixel (x, y) is pixel(x, y).
void PutSheet(const std::string& folder, const std::string& name, int width, int height,
              const std::vector<SprtInfo>& cells, const std::function<uint32_t(int, int)>& pixel);
// An 800x600 8-bit bitmap (stored bottom row first, palette zeroed) whose region at (x, y),
// counted from the top, is region(x, y).
std::string HitMapBitmap(const std::function<uint8_t(int, int)>& region);

}  // namespace picture_files
