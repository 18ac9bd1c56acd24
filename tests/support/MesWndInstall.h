#pragma once
// The message window's pictures written into an install folder, for tests that run the game's
// scenario screen: the window sheet (a plain background, so that text shows against it, and the
// cells of the buttons and the wait icon), the name plates, the hit map of the buttons at their
// default places, and a parts sheet and hit map for in-window choices ("SEL_P", "SEL_C.BMP": up to
// three buttons of 60 x 30 at (100, 100 + 50 i)).
#include <cstdint>
#include <string>

namespace meswnd_install {

// The background of the window sheet, and the place of the text area on the screen while the
// window is open (the default setup's window place and text area).
inline constexpr uint32_t kBackground = 0xFF102040u;
inline constexpr int kTextLeft = 15 + 8, kTextTop = 469 + 8, kTextRight = 15 + 645, kTextBottom = 469 + 116;

void PutMesWnd(const std::string& installFolder);

}  // namespace meswnd_install
