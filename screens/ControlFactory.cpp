/*
 * Turns a control type number into a constructed, optionally initialised control whose ownership
 * passes to the caller, with null as the one answer for every kind of failure.
 */
#include "screens/ControlFactory.h"

#include <new>

#include "base/ExecLog.h"
#include "screens/DIBBaseCtrl.h"
#include "screens/DIBButtonCtrl.h"
#include "screens/DIBCheckCtrl.h"
#include "screens/DIBImageCtrl.h"
#include "screens/DIBScrollCtrl.h"

std::unique_ptr<CDIBBaseCtrl> CControlFactory::Create(CBaseGame* owner, int32_t type, const DIBCTRLINFO* info)
{
    AddExecLog("CControlFactory::Create");
    std::unique_ptr<CDIBBaseCtrl> ctrl;
    switch (type) {
    case DIBCTRL_BUTTON:
        ctrl.reset(new (std::nothrow) CDIBButtonCtrl(owner));
        break;
    case DIBCTRL_CHECK:
        ctrl.reset(new (std::nothrow) CDIBCheckCtrl(owner));
        break;
    case DIBCTRL_SCROLL:
        ctrl.reset(new (std::nothrow) CDIBScrollCtrl(owner));
        break;
    case DIBCTRL_IMAGE:
        ctrl.reset(new (std::nothrow) CDIBImageCtrl(owner));
        break;
    default:
        return nullptr;
    }
    // The nothrow new above yields null when memory runs out, so this one test serves all four
    // classes before Initialize is called.
    if (!ctrl) return nullptr;
    // Without a record the control is linked uninitialised.
    if (info && !ctrl->Initialize(info)) return nullptr;
    return ctrl;
}
