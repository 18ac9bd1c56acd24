#pragma once
// The confirmation screen's pictures in a test install: the five message pictures (flat, half
// transparent white), the buttons' parts sheet (eleven 100 x 40 cells whose pixels are their x) and
// the hit map of its two buttons at their default places; and a screen that asks its questions.
#include <cstdint>
#include <utility>
#include <vector>

#include "screens/DIBBaseScreen.h"
#include "support/GameInstall.h"

namespace conf_fixture {

// The default places of the OK and Cancel buttons and the size of a button cell.
constexpr int kOkX = 240, kOkY = 280, kCancelX = 420, kCancelY = 280, kW = 100, kH = 40;

void PutConfPictures(const GameInstall& install);

// A screen in one flat colour that records each answer (kind, answer) given to it and returns to
// the screen below it with a 90 ms fade.
class AskingScreen : public CDIBBaseScreen {
public:
    explicit AskingScreen(ScreenServices& services) : CDIBBaseScreen(services, nullptr) {}
    void CopyImage(CDIBImage* target) override;
    void Draw(CDIBImage* target) override;
    int32_t Reaction(int32_t kind, int32_t answer) override;
    std::vector<std::pair<int32_t, int32_t>> answers;
};

}  // namespace conf_fixture
