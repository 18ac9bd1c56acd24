#pragma once
// The confirmation screen's pictures in a test install: the five message pictures (flat, half
// transparent white), the buttons' parts sheet (eleven 100 x 40 cells whose pixels are their x) and
// the hit map of its two buttons at their default places.
#include "support/GameInstall.h"

namespace conf_fixture {

// The default places of the OK and Cancel buttons and the size of a button cell.
constexpr int kOkX = 240, kOkY = 280, kCancelX = 420, kCancelY = 280, kW = 100, kH = 40;

void PutConfPictures(const GameInstall& install);

}  // namespace conf_fixture
