#pragma once
// Pictures the screen targets draw with, written into the fuzz install once: the confirmation
// screen's message pictures, a parts sheet and its hit map under the names the built-in setup
// gives (CONF0n_B, CONF_P, CONF_C.BMP), and the parts sheet again as "PARTS".
namespace fuzz {

// Writes them unless already written; the image cache reads them by name.
void PutPictures();

// Parts cells: kPartsCells cells of kCellW x kCellH side by side.
inline constexpr int kPartsCells = 24;
inline constexpr int kCellW = 12;
inline constexpr int kCellH = 8;

}  // namespace fuzz
