#pragma once
// Small registry reader used by start-up to find the install folder.
#include "platform/Registry.h"

class CRegCtrl {
public:
    explicit CRegCtrl(platform::RegistryRoot root);

    // Reads a string value into out (256 bytes, always terminated): at most 255 bytes of text, a
    // longer value cut there (never inside a double-byte character). out is empty on failure.
    // True when the key and a string value exist.
    bool GetString(const char* subKey, const char* valueName, char out[256]) const;

private:
    platform::RegistryRoot mRoot;
};
