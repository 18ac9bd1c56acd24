#include "screens/DIBBlankScreen.h"

#include "base/ExecLog.h"
#include "base/FrameClock.h"
#include "graphics/DIBImage.h"
#include "screens/ScreenServices.h"

bool CDIBBlankScreen::Initialize()
{
    AddExecLog("CDIBBlankScreen::Initialize");
    if (!CDIBBaseScreen::Initialize()) return false;
    // Both pictures start zero-filled: black and fully transparent; the window shows the colour.
    CopyImage(mpDrawImage.get());
    Services().clock->ResetLossTime();
    return true;
}
