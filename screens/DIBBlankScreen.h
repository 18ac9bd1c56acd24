#pragma once
// An empty black screen. It is the first screen while the game has no title screen of its own, so
// that the window runs its frames and asks before it closes.
#include "screens/DIBBaseScreen.h"

class CDIBBlankScreen : public CDIBBaseScreen {
public:
    explicit CDIBBlankScreen(ScreenServices& services) : CDIBBaseScreen(services, nullptr) {}
    // The base step, then the black picture.
    bool Initialize() override;
};
