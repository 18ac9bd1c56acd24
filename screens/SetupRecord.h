#pragma once
// One record of a screen's setup file: the first record of key in group, read from the file's
// start whatever record the cursor is on, so that a screen's records may come in any order.
#include <cstdint>

#include "base/ExecLog.h"
#include "scenario/SnrBuffer.h"

// out are the pointers the signature asks for; false when no record of key fits it.
template <class... Out>
bool ReadSetupRecord(CSnrBuffer& file, int32_t group, int32_t key, const char* signature, Out*... out)
{
    AddExecLog("ReadSetupRecord");
    file.SeekBegin(0);
    return file.GetSetupParam(group, key, signature, out...);
}
