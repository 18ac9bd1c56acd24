#pragma once
// The text comparisons of the scenario's branch commands. Texts are Shift-JIS.
#include <cstdint>

// The two texts have the same length in bytes and the same bytes, ASCII letters in either case.
// The trail byte of a double-byte character is compared as it is, so that a character whose trail
// byte lies in 'A'..'Z' never equals another one (CMPSTR).
bool SnrTextEqual(const char* a, const char* b);

// The comparison operators of IF by their codes.
enum SnrCompareOp : int32_t {
    SNRCMP_EQ = 0,
    SNRCMP_NE = 1,
    SNRCMP_LT = 2,
    SNRCMP_GT = 3,
    SNRCMP_LE = 4,
    SNRCMP_GE = 5,
};

// The code of an operator written as text ("=", "==", "＝", "!=", "<>", "≠", "<", "＜", ">", "＞",
// "<=", "≦", ">=", "≧"), or -1 for any other text.
int32_t SnrCompareOpOf(const char* text);

// left op right, signed; false for an op outside 0..5.
bool SnrCompareHolds(int32_t left, int32_t op, int32_t right);
