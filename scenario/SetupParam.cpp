// The setup lookup of CSnrBuffer, declared with the reader and described in SetupParam.h.
#include "scenario/SetupParam.h"

#include <cstdarg>
#include <cstring>

#include "base/ExecLog.h"
#include "platform/Encoding.h"
#include "scenario/SnrBuffer.h"
#include "scenario/SnrOpcodes.h"

namespace {

// Copies a text into an 'S' destination, cut at whole characters.
void StoreText(char* destination, const char* text)
{
    // The limit is 255 bytes plus the zero. With 254 bytes used, a double-byte character would
    // need 256, so the text ends at 254. A lead byte with nothing after it counts as one byte.
    const size_t length = std::strlen(text);
    size_t used = 0;
    while (used < length) {
        const size_t n = platform::IsSjisLeadByte(static_cast<uint8_t>(text[used])) && used + 1 < length ? 2 : 1;
        if (used + n > kSetupTextSize - 1) break;
        used += n;
    }
    std::memcpy(destination, text, used);
    destination[used] = '\0';
}

}  // namespace

// The search begins with the command under the cursor itself, not the one after it. Data are
// checked and stored letter by letter, without a first pass over the record; parameters beyond the
// last letter are ignored.
bool CSnrBuffer::GetSetupParam(int32_t group, int32_t key, const char* signature, ...)
{
    AddExecLog("CSnrBuffer::GetSetupParam");
    for (; !IsFinish(); NextCommand()) {
        if (GetCmdID() != SNR_SETUP || GetNumParam() < 2) continue;
        // A damaged group or key would read as 0 and could match a search for group 0 or key 0, so
        // such a record is passed over.
        const int bad = GetBadParam();
        if (bad == 1 || bad == 2) continue;
        const SnrParam* groupParam = GetParam();
        const SnrParam* keyParam = NextParam(groupParam);
        if (IsStringParam(groupParam) || IsStringParam(keyParam)) continue;
        if (GetValueParam(groupParam) == group && GetValueParam(keyParam) == key) break;
    }
    if (IsFinish()) return false;

    const int count = GetNumParam();
    const int bad = GetBadParam();
    const SnrParam* param = NextParam(GetParam());
    int number = 2;  // of the parameter before `param`, from 1
    va_list destinations;
    va_start(destinations, signature);
    bool ok = true;
    for (const char* letter = signature ? signature : ""; ok && *letter; ++letter) {
        param = NextParam(param);
        ++number;
        // With "NS" and a record of 3 parameters, the N takes parameter 3 and is stored; the S
        // then needs parameter 4 and the lookup fails.
        if (number > count || number == bad) {
            ok = false;
            break;
        }
        switch (*letter) {
        case 'B':
        case 'b': {
            // The argument is taken even when it is null, so later letters stay in step with their
            // destinations; a null one is checked but not stored.
            uint8_t* destination = va_arg(destinations, uint8_t*);
            if (IsStringParam(param)) {
                ok = false;
            } else if (destination) {
                *destination = GetValueParam(param) != 0 ? 1 : 0;
            }
            break;
        }
        case 'N':
        case 'n': {
            int32_t* destination = va_arg(destinations, int32_t*);
            if (IsStringParam(param)) {
                ok = false;
            } else if (destination) {
                *destination = GetValueParam(param);
            }
            break;
        }
        case 'S':
        case 's': {
            char* destination = va_arg(destinations, char*);
            if (!IsStringParam(param)) {
                ok = false;
            } else if (destination) {
                // GetStringParam returns the reader's one buffer, which the next 'S' overwrites,
                // hence the copy.
                StoreText(destination, GetStringParam(param));
            }
            break;
        }
        default:
            ok = false;
            break;
        }
    }
    va_end(destinations);
    return ok;
}
