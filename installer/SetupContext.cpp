/*
 * Passes a release on to the instance lock, if one is set.
 */
#include "installer/SetupContext.h"

#include "base/ExecLog.h"
#include "platform/SingleInstance.h"

void SetupContext::ReleaseInstance()
{
    AddExecLog("SetupContext::ReleaseInstance");
    if (instance != nullptr) instance->Release();
}
