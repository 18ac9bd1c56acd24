#pragma once
// The screens' setups of one game: each screen's layout, built-in defaults over which the screen's
// SetupStatic reads its setup file at start-up, before the first screen is made. Screens read
// their own through the screen services.
#include "screens/ConfScreenSetup.h"
#include "screens/MesWndSetup.h"
#include "screens/OmakeScreenSetup.h"
#include "screens/OptionScreenSetup.h"
#include "screens/SaveLoadScreenSetup.h"
#include "screens/TitleScreenSetup.h"

struct ScreenSetups {
    ConfScreenSetup conf;
    MesWndSetup mesWnd;
    TitleScreenSetup title;
    OptionScreenSetup option;
    SaveLoadScreenSetup saveLoad;
    OmakeScreenSetup omake;
};
