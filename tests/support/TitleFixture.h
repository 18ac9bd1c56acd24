#pragma once
// The title screen's pictures in a test install: three small flat pictures (first logo, second
// logo, menu picture) in colours of their own, the parts sheet with the game's name in cell 0 and
// 40 x 12 button cells 1 to 35, and, when asked, the hit map of the seven buttons at their default
// places.
#include <cstdint>
#include <string>

namespace title_fixture {

constexpr uint32_t kLogo1Colour = 0xFF102030u;
constexpr uint32_t kLogo2Colour = 0xFF405060u;
constexpr uint32_t kMenuColour = 0xFF708090u;
constexpr int kPictureSide = 8;           // the three pictures are this square
constexpr int kNameW = 100, kNameH = 40;  // cell 0
constexpr int kButtonW = 40, kButtonH = 12;

// The default place of button id (0..6).
struct Place {
    int x, y;
};
Place ButtonPlace(int id);

// Into the install folder of that native path (its PXF and DATA folders).
void PutTitle(const std::string& installFolder, bool withHitMap);

}  // namespace title_fixture
