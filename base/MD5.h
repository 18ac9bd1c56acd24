#pragma once
// MD5 (RFC 1321) of a zero-terminated text, given as 32 lowercase hexadecimal characters. The
// scenario reader forms its key stream from it and the save files their check text. The text's
// bytes are digested as they are (Shift-JIS stays Shift-JIS). Main thread only.
#include <cstdint>

class CMD5 {
public:
    CMD5();
    virtual ~CMD5();
    CMD5(const CMD5&) = delete;
    CMD5& operator=(const CMD5&) = delete;

    // Digests text up to, not including, its terminator and keeps the result. Always true.
    bool setPlainText(const char* text);
    // The digest of the last setPlainText as "%02x" of its 16 bytes, or nullptr before the first.
    // The text stays valid until the next setPlainText or the object's end.
    const char* getMD5Digest() const;

private:
    bool mValid;
    const char* mText;  // the caller's text, only while setPlainText runs
    uint8_t mDigest[16];
    char mHex[33];
};
