#pragma once
// Test support for controls: a main window started headless over a test install (so
// the image cache, the input, the back buffer and the error boxes are the real ones), parts sheets
// written as PXF members, hit maps written as bitmaps, scripted input one frame at a time on the
// driven clock, and a probe that records the system sounds the controls play.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/DIBSprite.h"
#include "screens/DIBBaseScreen.h"
#include "screens/DIBCtrlInfo.h"
#include "support/GameInstall.h"

namespace ctrl_fixture {

// What the player holds during one frame, and where the pointer is.
struct Held {
    bool enter = false;
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool tab = false;
    bool lbutton = false;
    int x = 0;
    int y = 0;
};

// A screen to hang controls on, driven by the test in the screen manager's order.
class PanelScreen : public CDIBBaseScreen {
public:
    PanelScreen() : CDIBBaseScreen(nullptr) {}
    // Called after the base Move, where a real screen polls IsClicked and acts.
    std::function<void(PanelScreen&)> afterMove;
    void Move() override
    {
        CDIBBaseScreen::Move();
        if (afterMove) afterMove(*this);
    }
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A PXF member of the PXF source: a width x height sheet whose pixel (x, y) is pixel(x, y).
    void PutSheet(const std::string& name, int width, int height, const std::vector<SprtInfo>& cells,
                  const std::function<uint32_t(int, int)>& pixel);
    // An 800x600 8-bit bitmap member of the DATA source whose region at (x, y) is region(x, y).
    void PutHitMap(const std::string& name, const std::function<uint8_t(int, int)>& region);

    // One frame with these keys and pointer: the input is polled, then the screen moves, applies
    // the focus request and updates. requestAfterMove gets the focus request between Move and
    // UpdateForcus.
    void Frame(PanelScreen& screen, const Held& held, int32_t* requestAfterMove = nullptr);
    // Only polls the input (for hit tests).
    void Poll(const Held& held);

    // The system sounds played since the last call, and the error boxes shown.
    std::vector<int> TakeSounds();
    std::vector<std::string> TakeBoxes();

    // A record from a template with the parts sheet, id, position and jump row 0.
    static DIBCTRLINFO Record(const DIBCTRLINFO& base, const char* parts, int32_t id, int32_t x, int32_t y);

    GameInstall install_;

private:
    size_t boxesSeen_ = 0;
};

}  // namespace ctrl_fixture
