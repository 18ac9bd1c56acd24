#pragma once
// One item of a message as the message window collects it before the message starts: a text piece
// or a control code (MesCharInfo.h). The window keeps a list of them and hands it to the layout.
#include <cstddef>
#include <cstdint>

struct MesOutItem {
    static constexpr size_t kTextSize = 512;  // at most 511 text bytes and the terminator

    uint8_t isText;  // 1: text holds a piece; 0: code holds a control code
    int32_t code;
    char text[kTextSize];  // NUL-terminated Shift-JIS
};
