// Arithmetic shared by sprites and their events. Positions, sizes and
// depths are floats that callers may push anywhere (a hidden sprite sits at
// x 60,000, games scale freely); converting them must saturate rather than
// wrap or hit undefined float-to-int conversions.
#pragma once
#include <cmath>
#include <cstdint>

namespace spritemath {

// Truncates towards zero; NaN gives 0, out-of-range values the nearest end.
inline int32_t SatInt(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

inline int32_t SatInt64(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// World times: a + b, stopping at 0xFFFFFFFF ("never") instead of wrapping.
inline uint32_t TimeAdd(uint32_t a, uint64_t b)
{
    uint64_t r = static_cast<uint64_t>(a) + b;
    return r > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(r);
}

inline uint32_t SatU32(double v)
{
    if (std::isnan(v) || v <= 0.0) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

} // namespace spritemath
