#pragma once
// The parameters of the command at the reader's cursor, found in one walk over its record: how many
// there are, where each starts, and whether the last one runs past the end of the record. The
// interpreter walks each command once before its handler runs, so the handlers reach parameter n
// without stepping over the ones before it again. Main thread only.
#include <cstdint>

#include "scenario/SnrBuffer.h"

class CSnrParamList {
public:
    // Parameters whose starts are kept; a command with more (ONJP's labels) steps on from the last
    // kept one. The longest fixed forms (CAMMOVE with 16 points and its spare parameters) fit.
    static constexpr int kHeld = 72;

    // Walks the command at the cursor of buffer, which must stay on that command while the list is
    // used.
    void Walk(const CSnrBuffer& buffer);

    int Count() const { return mCount; }
    // The number (from 1) of a parameter whose body runs past the end of the command, 0 when every
    // parameter is whole. Only the last parameter can be cut off.
    int Bad() const { return mBad; }
    // Parameter number (from 1); nullptr outside 1..Count.
    const SnrParam* Get(const CSnrBuffer& buffer, int number) const
    {
        if (number < 1 || number > mCount) return nullptr;
        return number <= kHeld ? mAt[number - 1] : StepTo(buffer, number);
    }
    // One past the last byte of parameter number (its successor's start or the record's end).
    const uint8_t* EndOf(const CSnrBuffer& buffer, int number) const
    {
        return number >= mCount ? mEnd : Get(buffer, number + 1);
    }

    // False when the value parameter (an integer variable or an expression) from param to end reads
    // an integer variable outside the table; the reader would read it as 0.
    static bool VariablesInRange(const SnrParam* param, const uint8_t* end);

private:
    // Parameter number beyond the kept ones, stepped to from the last kept one.
    const SnrParam* StepTo(const CSnrBuffer& buffer, int number) const;

    const SnrParam* mAt[kHeld] = {};
    const uint8_t* mEnd = nullptr;
    int mCount = 0;
    int mBad = 0;
};
