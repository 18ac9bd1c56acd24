// Error boxes of the main window.
#include "base/ExecLog.h"
#include "base/SystemTexts.h"
#include "frame/MainWindow.h"
#include "platform/Services.h"

void CMainWindow::ShowError(const char* text)
{
    AddExecLog("CMainWindow::ShowError");
    bool leftFullScreen = false;
    if (mFullScreen) {
        ChangeActivate(false);
        leftFullScreen = true;
    }
    platform::Get().dialogs->MessageBox(text, kGameTitle, platform::BoxIcon::Error, platform::BoxButtons::Ok);
    // Shown again, the window is activated and returns to full screen.
    if (leftFullScreen && mWnd) mWnd->Raise();
}
