/*
 * Reads typed values out of a private-profile file. Open only checks that the file exists and
 * keeps its path; each read then asks the profile functions for the text, with the variable's
 * current value as the default, and the numeric reads pass that text through ScanInt. Since a
 * failed scan stores nothing, callers set their defaults before reading.
 */
#include "installer/SetupIni.h"

#include "base/ExecLog.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

bool CSetupIni::Open(const std::string& path)
{
    AddExecLog("CSetupIni::Open");
    // A folder of that name is refused too. A failed Open leaves the reader as it was, so one that
    // was already open stays on its former file.
    if (platform::StatPath(path) != platform::EntryKind::File) return false;
    mPath = path;
    mOpen = true;
    return true;
}

void CSetupIni::Close()
{
    AddExecLog("CSetupIni::Close");
    mPath.clear();
    mOpen = false;
}

std::string CSetupIni::Get(const char* section, const char* key, const std::string& def) const
{
    return platform::ProfileGetString(section, key, def, mPath);
}

bool CSetupIni::ScanInt(const std::string& text, size_t& offset, int32_t& out)
{
    // Works on a copy of the offset, so that offset and out change only when a number has been
    // read.
    size_t i = offset;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    size_t digits = i;
    int64_t v = 0;
    bool overflow = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i] - '0');
        // Holding v at 2147483648 keeps a long run of digits from overflowing the 64 bits. That
        // value itself is let through, because with a minus sign it is INT32_MIN; without one the
        // range check below refuses it.
        if (v > int64_t{INT32_MAX} + 1) overflow = true, v = int64_t{INT32_MAX} + 1;
        ++i;
    }
    if (i == digits) return false;
    if (negative) v = -v;
    // Out of range is no number: the reader keeps the value it had (the system's scanner gives
    // nothing defined there).
    if (overflow || v > INT32_MAX || v < INT32_MIN) return false;
    out = static_cast<int32_t>(v);
    offset = i;
    return true;
}

void CSetupIni::ReadInt(const char* section, const char* key, int32_t& value) const
{
    AddExecLog("CSetupIni::ReadInt");
    if (!mOpen) return;
    const std::string text = Get(section, key, std::to_string(value));
    size_t offset = 0;
    int32_t v = 0;
    if (ScanInt(text, offset, v)) value = v;
}

void CSetupIni::ReadString(const char* section, const char* key, std::string& value) const
{
    AddExecLog("CSetupIni::ReadString");
    if (!mOpen) return;
    value = Get(section, key, value);
}

void CSetupIni::ReadBool(const char* section, const char* key, uint8_t& value) const
{
    AddExecLog("CSetupIni::ReadBool");
    if (!mOpen) return;
    // The current value is reduced to 0 or 1 first, so a variable holding 5 comes out as 1 even
    // when the key is missing.
    int32_t v = value != 0 ? 1 : 0;
    ReadInt(section, key, v);
    value = v != 0 ? 1 : 0;
}

void CSetupIni::ReadPoint(const char* section, const char* key, int32_t& x, int32_t& y) const
{
    AddExecLog("CSetupIni::ReadPoint");
    if (!mOpen) return;
    const std::string text = Get(section, key, std::to_string(x) + "," + std::to_string(y));
    size_t offset = 0;
    int32_t a = 0;
    if (!ScanInt(text, offset, a)) return;
    // Stored before the comma is looked for: "12,abc" sets x to 12 and keeps y, and so does "12
    // ,34", where a space follows the number. "12, 34" sets both, as the scanner skips leading
    // spaces.
    x = a;
    if (offset >= text.size() || text[offset] != ',') return;
    ++offset;
    int32_t b = 0;
    if (ScanInt(text, offset, b)) y = b;
}
