#pragma once
// Pictures the screen targets draw with, written into the fuzz install once: the confirmation
// screen's message pictures, a parts sheet and its hit map under the names the built-in setup
// gives (CONF0n_B, CONF_P, CONF_C.BMP), and the parts sheet again as "PARTS".
#include <cstdint>
#include <functional>
#include <string>

namespace fuzz {

// A hit map as the input reads it: an 8-bit bitmap of the picture's size with a 256-entry palette,
// coloursUsed in its header, bottom row first (height > 0) or top row first (height < 0); the
// region of each pixel from region (x, y), y counted from the top.
std::string HitMapBitmap(int32_t height, uint32_t coloursUsed, const std::function<uint8_t(int, int)>& region);

// Writes them unless already written; the image cache reads them by name.
void PutPictures();

// Parts cells: kPartsCells cells of kCellW x kCellH side by side.
inline constexpr int kPartsCells = 24;
inline constexpr int kCellW = 12;
inline constexpr int kCellH = 8;

}  // namespace fuzz
