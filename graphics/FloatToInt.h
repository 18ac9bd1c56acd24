#pragma once
// Float to integer for the effects' geometry, truncating toward zero as a C cast does. Values the
// effects compute stay far inside the range; NaN gives 0 and anything beyond the 32-bit range
// saturates, so no scenario value reaches an undefined conversion.
#include <cmath>
#include <cstdint>

inline int32_t TruncToInt32(float v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

inline int32_t TruncToInt32(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}
