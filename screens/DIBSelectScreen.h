#pragma once
// The selection screen: a graphical choice over the scenario screen's picture. Each button comes
// from a SelItemInfo record of the game state that the scenario defined beforehand; its control id
// is the record's hit number, and the answer is the id of the decided button among 0 to count - 1.
// The answer, or -1 for Escape or a right click, is written into the scenario's result variable
// before the screen returns to the scenario screen with a 300 ms cross-fade.
#include <cstdint>
#include <memory>

#include "graphics/ImageRef.h"
#include "screens/DIBBaseScreen.h"
#include "screens/ScreenFactory.h"
#include "screens/SelectScreenParam.h"

class CDIBSelectScreen : public CDIBBaseScreen {
public:
    static constexpr int32_t kReturnFadeMs = 300;

    // parent: the scenario screen, whose picture lies under the buttons.
    CDIBSelectScreen(ScreenServices& services, CBaseGame* parent);
    ~CDIBSelectScreen() override;

    // Makes the buttons and the picture. False after its error box when the base step fails, or
    // when the block is out of range (a count outside 1..16, an item outside 0..255, a result
    // variable outside 0..1999: nothing is read or written through them then), a button cannot
    // be made or the background cannot be read.
    using CDIBBaseScreen::Initialize;
    bool Initialize(const SelectScreenParam* param);
    void Release() override;
    void Move() override;

    // The screen factory's maker of the selection kind: the parameter block must be a
    // SelectScreenParam.
    static std::unique_ptr<CDIBBaseScreen> Make(ScreenServices& services, CBaseGame* parent, const ScreenParam& param);

    const SelectScreenParam& GetParam() const { return mParam; }

private:
    // Stores value into the result variable and returns to the scenario screen.
    void OnClose(int32_t value);

    SelectScreenParam mParam;
    CSpriteRef mBackground;  // null without one
};
