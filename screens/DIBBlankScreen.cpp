#include "screens/DIBBlankScreen.h"

#include "base/ExecLog.h"
#include "frame/MainWindow.h"
#include "graphics/DIBImage.h"

bool CDIBBlankScreen::Initialize()
{
    AddExecLog("CDIBBlankScreen::Initialize");
    if (!CDIBBaseScreen::Initialize()) return false;
    // Both pictures start zero-filled: black and fully transparent; the window shows the colour.
    CopyImage(mpDrawImage);
    if (CMainWindow* w = GetMainWindow()) w->ResetLossTime();
    return true;
}
