#pragma once
// CSetupIni: the reader of the installer's settings file, one per reading, on the stack. Every read
// starts from the variable's current value, which stays when the key is missing or cannot be
// scanned, so the values a program starts with are the defaults of its settings. Values are
// private-profile values of at most 255 bytes (platform/Profile.h). The reads do nothing unless the
// reader is open.
#include <cstdint>
#include <string>

class CSetupIni {
public:
    // False when no file of that engine path exists; else remembers the path and opens the reader.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return mOpen; }

    // "%d": optional spaces, an optional sign, decimal digits; what follows the digits is ignored. A
    // value without digits, or one outside 32 bits, leaves the variable as it was.
    void ReadInt(const char* section, const char* key, int32_t& value) const;
    void ReadString(const char* section, const char* key, std::string& value) const;
    // As ReadInt; any number other than 0 stores 1.
    void ReadBool(const char* section, const char* key, uint8_t& value) const;
    // "%d,%d": the first number, a comma right after it, the second number. As with the system's
    // scanner, x is kept when only the first number can be read.
    void ReadPoint(const char* section, const char* key, int32_t& x, int32_t& y) const;

    // The scanner behind the reads: the number at text (after spaces), and the offset after it.
    static bool ScanInt(const std::string& text, size_t& offset, int32_t& out);

private:
    std::string Get(const char* section, const char* key, const std::string& def) const;

    std::string mPath;
    bool mOpen = false;
};
