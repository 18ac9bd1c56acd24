/*
 * Compares Shift-JIS texts, finds an operator's code by running that comparison over a table of
 * spellings, and applies such a code to two integers. An unknown spelling becomes -1, for which
 * SnrCompareHolds is false, so it never holds. Texts must be non-null and end in a zero byte.
 */
#include "interpreter/SnrCompare.h"

#include "base/ExecLog.h"
#include "platform/Encoding.h"

namespace {

uint8_t FoldAscii(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 'a') : c; }

struct OperatorText {
    const char* text;
    int32_t op;
};

// The full-width forms in Shift-JIS: "＝" 81 81, "≠" 81 82, "＜" 81 83, "＞" 81 84, "≦" 81 85,
// "≧" 81 86.
constexpr OperatorText kOperators[] = {
    {"=", SNRCMP_EQ},  {"==", SNRCMP_EQ},       {"\x81\x81", SNRCMP_EQ}, {"!=", SNRCMP_NE},
    {"<>", SNRCMP_NE}, {"\x81\x82", SNRCMP_NE}, {"<", SNRCMP_LT},        {"\x81\x83", SNRCMP_LT},
    {">", SNRCMP_GT},  {"\x81\x84", SNRCMP_GT}, {"<=", SNRCMP_LE},       {"\x81\x85", SNRCMP_LE},
    {">=", SNRCMP_GE}, {"\x81\x86", SNRCMP_GE},
};

}  // namespace

bool SnrTextEqual(const char* a, const char* b)
{
    AddExecLog("SnrTextEqual");
    const auto* p = reinterpret_cast<const uint8_t*>(a);
    const auto* q = reinterpret_cast<const uint8_t*>(b);
    while (*p != 0 && *q != 0) {
        // Folding a trail byte would make 83 41 and 83 61 equal, although they are different
        // characters.
        if (platform::IsSjisLeadByte(*p)) {
            // A lead byte equals only itself; its trail byte is compared unfolded.
            if (*p != *q) return false;
            ++p, ++q;
            // A text can end right after a lead byte; going on would step past its terminator.
            if (*p == 0 || *q == 0) break;
            if (*p != *q) return false;
        } else if (FoldAscii(*p) != FoldAscii(*q)) {
            return false;
        }
        ++p, ++q;
    }
    // Both must have ended: "ab" against "abc" stops with q on 'c' and is unequal.
    return *p == 0 && *q == 0;
}

int32_t SnrCompareOpOf(const char* text)
{
    AddExecLog("SnrCompareOpOf");
    for (const OperatorText& entry : kOperators) {
        // Whole texts are compared, so "<=" is never taken for "<" and the table's order is free.
        if (SnrTextEqual(text, entry.text)) return entry.op;
    }
    return -1;
}

bool SnrCompareHolds(int32_t left, int32_t op, int32_t right)
{
    AddExecLog("SnrCompareHolds");
    switch (op) {
    case SNRCMP_EQ:
        return left == right;
    case SNRCMP_NE:
        return left != right;
    case SNRCMP_LT:
        return left < right;
    case SNRCMP_GT:
        return left > right;
    case SNRCMP_LE:
        return left <= right;
    case SNRCMP_GE:
        return left >= right;
    default:
        return false;
    }
}
