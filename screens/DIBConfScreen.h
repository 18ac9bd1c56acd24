#pragma once
// The yes/no question of the game: quit, back to the title, save, load, end of a scene replay. It
// shows the screen below with a message picture and two buttons, OK and Cancel, and hands the
// answer to the asker's Reaction (1 for OK, 0 for Cancel); the asker then changes or returns the
// screen. Its layout is the game's confirmation setup, read from the setup file "CONF" (group 1)
// once at start-up by SetupStatic.
#include <cstdint>

#include "graphics/ImageRef.h"
#include "screens/ConfScreenParam.h"
#include "screens/DIBBaseScreen.h"

class CDIBSprite;
class CFileJoin;
struct ConfScreenSetup;

class CDIBConfScreen : public CDIBBaseScreen {
public:
    // The ids of the two buttons.
    enum : int32_t { kOkId = 0, kCancelId = 1 };

    // parent: the screen whose picture forms the background.
    CDIBConfScreen(ScreenServices& services, CBaseGame* parent);
    ~CDIBConfScreen() override;

    using CDIBBaseScreen::Initialize;
    bool Initialize(const ConfScreenParam* param);
    void Release() override;
    void Move() override;

    // Reads "CONF" of the scenario source over the values setup holds; always true (without the
    // file every value stays).
    static bool SetupStatic(ConfScreenSetup& setup, CFileJoin* scenarios);

private:
    ConfScreenParam mParam;
    CSpriteRef mMessage;  // from the image cache
};
