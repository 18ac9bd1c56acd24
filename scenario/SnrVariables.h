#pragma once
// The scenario's variables as the reader and the interpreter reach them. The game state holds them
// (2000 integer variables: 0-999 belong to one game, 1000-1999 are global; 256 string variables of
// at most 63 bytes) and implements this; tests give a table of their own. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string_view>

class CSnrVariables {
public:
    static constexpr int32_t kIntCount = 2000;
    static constexpr int32_t kStrCount = 256;
    static constexpr size_t kStrSize = 64;  // with the terminator

    virtual ~CSnrVariables() = default;

    // Integer variable `index`; 0 for an index outside 0..kIntCount-1.
    virtual int32_t GetIntVar(int32_t index) const = 0;
    // Stores integer variable `index`; false (nothing stored) for an index outside the table.
    virtual bool SetIntVar(int32_t index, int32_t value) = 0;
    // The text of string variable `index` without its terminator (Shift-JIS, at most kStrSize - 1
    // bytes); empty for an index outside 0..kStrCount-1. Valid until the variable changes.
    virtual std::string_view GetStrVar(int32_t index) const = 0;
};
