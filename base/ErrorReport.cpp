/*
 * Formats the error texts and hands them to the implementer's ShowError; the three fixed-format
 * methods all go through ErrorMsg.
 */
#include "base/ErrorReport.h"

#include <cstdarg>
#include <cstdio>

#include "base/ExecLog.h"
#include "base/SystemTexts.h"

void IErrorReport::ErrorMsg(const char* format, ...)
{
    AddExecLog("IErrorReport::ErrorMsg");
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);  // longer text is cut at 1023 bytes
    va_end(args);
    // The text lives on this stack frame, so an implementer that needs it after ShowError returns
    // must copy it.
    ShowError(text);
}

void IErrorReport::ErrorRead(const char* object, const char* file)
{
    AddExecLog("IErrorReport::ErrorRead");
    ErrorMsg(kErrorReadFormat, object ? object : "", file ? file : "");
}

void IErrorReport::ErrorMemory(const char* object, const char* name)
{
    AddExecLog("IErrorReport::ErrorMemory");
    ErrorMsg(kErrorMemoryFormat, object ? object : "", name ? name : "");
}

void IErrorReport::ErrorETC(const char* object, const char* name)
{
    AddExecLog("IErrorReport::ErrorETC");
    ErrorMsg(kErrorEtcFormat, object ? object : "", name ? name : "");
}
