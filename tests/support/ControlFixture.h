#pragma once
// Test support for controls: screen services of fakes over a test install (so the image cache,
// the input and the back buffer are the real ones and the error boxes and system sounds are
// recorded), parts sheets written as PXF members, hit maps written as bitmaps, and scripted input
// one frame at a time on the driven clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/DIBSprite.h"
#include "screens/DIBBaseScreen.h"
#include "screens/DIBCtrlInfo.h"
#include "support/FakeScreenServices.h"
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
    explicit PanelScreen(ScreenServices& services) : CDIBBaseScreen(services, nullptr) {}
    // Called after the base Move, where a real screen polls IsClicked and acts.
    std::function<void(PanelScreen&)> afterMove;
    void Move() override
    {
        CDIBBaseScreen::Move();
        if (afterMove) afterMove(*this);
    }
};

// A still screen under the one a test opens: it draws and copies one colour, kColour.
class BelowScreen : public CDIBBaseScreen {
public:
    static constexpr uint32_t kColour = 0xFF204060u;
    explicit BelowScreen(ScreenServices& services) : CDIBBaseScreen(services, nullptr) {}
    void Move() override {}
    void Update() override {}
    void Draw(CDIBImage* target) override { target->FillFull(kColour); }
    void CopyImage(CDIBImage* target) override { target->FillFull(kColour); }
};

// A PXF member of the install's PXF source: a width x height sheet whose pixel (x, y) is pixel(x, y).
void PutSheet(const GameInstall& install, const std::string& name, int width, int height,
              const std::vector<SprtInfo>& cells, const std::function<uint32_t(int, int)>& pixel);
// An 800x600 8-bit bitmap member of the install's DATA source whose region at (x, y) is region(x, y).
void PutHitMap(const GameInstall& install, const std::string& name, const std::function<uint8_t(int, int)>& region);
// The same under a whole file name, for screens whose setup names the hit map with its extension
// ("OPTION_C.BMP").
void PutHitMapFile(const GameInstall& install, const std::string& fileName,
                   const std::function<uint8_t(int, int)>& region);
// Sets the scripted keys and pointer the next poll reads.
void Hold(const Held& held);

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;

    void PutSheet(const std::string& name, int width, int height, const std::vector<SprtInfo>& cells,
                  const std::function<uint32_t(int, int)>& pixel)
    {
        ctrl_fixture::PutSheet(mInstall, name, width, height, cells, pixel);
    }
    void PutHitMap(const std::string& name, const std::function<uint8_t(int, int)>& region)
    {
        ctrl_fixture::PutHitMap(mInstall, name, region);
    }

    // One frame with these keys and pointer: the input is polled, then the screen moves, applies
    // the focus request and updates. requestAfterMove gets the focus request between Move and
    // UpdateForcus.
    void Frame(PanelScreen& screen, const Held& held, int32_t* requestAfterMove = nullptr);
    // Only polls the input (for hit tests).
    void Poll(const Held& held);

    // The system sounds played since the last call, and the error boxes shown.
    std::vector<int> TakeSounds();
    std::vector<std::string> TakeBoxes();

public:
    // A record from a template with the parts sheet, id, position and jump row 0.
    static DIBCTRLINFO Record(const DIBCTRLINFO& base, const char* parts, int32_t id, int32_t x, int32_t y);

protected:
    fake_services::FakeScreenServices mFake;
    const GameInstall& mInstall = mFake.install;
    ScreenServices& mServices = mFake.services;
};

// A main window started headless over a test install, for the tests that run screens in the
// game's own frame loop. Prepare writes what the game needs before it starts.
class InGameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void Prepare() {}

    GameInstall mInstall;
};

}  // namespace ctrl_fixture
