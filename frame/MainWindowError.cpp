// Error boxes of the main window.
#include <cstdarg>
#include <cstdio>

#include "base/ExecLog.h"
#include "base/SystemTexts.h"
#include "frame/MainWindow.h"
#include "platform/Services.h"

void CMainWindow::ErrorMsg(const char* format, ...)
{
    AddExecLog("CMainWindow::ErrorMsg");
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);  // longer text is cut at 1023 bytes
    va_end(args);

    bool leftFullScreen = false;
    if (mFullScreen) {
        ChangeActivate(false);
        leftFullScreen = true;
    }
    platform::Get().dialogs->MessageBox(text, kGameTitle, platform::BoxIcon::Error, platform::BoxButtons::Ok);
    // Shown again, the window is activated and returns to full screen.
    if (leftFullScreen && mWnd) mWnd->Raise();
}

void CMainWindow::ErrorRead(const char* object, const char* file)
{
    AddExecLog("CMainWindow::ErrorRead");
    ErrorMsg(kErrorReadFormat, object ? object : "", file ? file : "");
}

void CMainWindow::ErrorMemory(const char* object, const char* name)
{
    AddExecLog("CMainWindow::ErrorMemory");
    ErrorMsg(kErrorMemoryFormat, object ? object : "", name ? name : "");
}

void CMainWindow::ErrorETC(const char* object, const char* name)
{
    AddExecLog("CMainWindow::ErrorETC");
    ErrorMsg(kErrorEtcFormat, object ? object : "", name ? name : "");
}
