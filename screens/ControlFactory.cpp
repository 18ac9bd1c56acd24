#include "screens/ControlFactory.h"

#include "frame/ExecLog.h"
#include "screens/DIBBaseCtrl.h"

CDIBBaseCtrl* CControlFactory::Create(CBaseGame* owner, int32_t type, const DIBCTRLINFO* info)
{
    AddExecLog("CControlFactory::Create");
    (void)owner;
    (void)info;
    // The button, check box, slider and image classes (DIBCTRL_BUTTON, DIBCTRL_CHECK,
    // DIBCTRL_SCROLL, DIBCTRL_IMAGE) each get a case here: new (std::nothrow) for owner, then the
    // class's own Initialize with info when info is given, deleting the control when it fails.
    // Until a class is built in, its type makes no control.
    switch (type) {
    default:
        return nullptr;
    }
}
