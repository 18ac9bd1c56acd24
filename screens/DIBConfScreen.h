#pragma once
// The yes/no question of the game: quit, back to the title, save, load, end of a scene replay. It
// shows the screen below with a message picture and two buttons, OK and Cancel, and hands the
// answer to the asker's Reaction (1 for OK, 0 for Cancel); the asker then changes or returns the
// screen. Its layout comes from the setup file "CONF" (group 1), read once by SetupStatic.
#include <cstdint>

#include "screens/DIBBaseScreen.h"

class CDIBSprite;

struct ConfScreenParam {
    int32_t mode = 0;             // 0 quit, 1 back to the title, 2 save, 3 load, 4 end of a scene replay
    CBaseGame* answer = nullptr;  // receives Reaction (kind, answer); not owned
    int32_t kind = 0;             // handed back unchanged as Reaction's first argument
};

class CDIBConfScreen : public CDIBBaseScreen {
public:
    static constexpr int32_t kOkId = 0;
    static constexpr int32_t kCancelId = 1;

    // parent: the screen whose picture forms the background.
    explicit CDIBConfScreen(CBaseGame* parent);
    ~CDIBConfScreen() override;

    using CDIBBaseScreen::Initialize;
    bool Initialize(const ConfScreenParam* param);
    void Release() override;
    void Move() override;

    // Reads "CONF" over the built-in defaults; always true.
    static bool SetupStatic();
    // Back to the built-in defaults (for tests that read several setup files).
    static void ResetStatic();
    // The message picture of a mode, as the setup gives it ("" outside 0..4).
    static const char* GetMessageName(int32_t mode);

private:
    ConfScreenParam mParam;
    CDIBSprite* mpMessage = nullptr;  // from the image cache
};
