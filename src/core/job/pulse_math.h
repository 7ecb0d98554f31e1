#pragma once

#include <cstdint>

#include "core/model/curve.h"

namespace quorlax {

// The angle constants of the motion planning, kept at the precision the machine's firmware
// tables were tuned with.
inline constexpr double kPi = 3.14159265359;
inline constexpr double kTwoPi = 6.28318530718;

// Whether trunc(v) is a 32-bit integer (false for NaN and the infinities).
inline bool FitsInt32(double v) {
    return v > -2147483649.0 && v < 2147483648.0;
}

// Truncates toward zero. A value that does not fit (or NaN) gives INT32_MIN, the integer
// indefinite of the processor's own conversion, instead of undefined behaviour.
inline int32_t TruncToInt32(double v) {
    if (!FitsInt32(v)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

// Pulse arithmetic wraps at 32 bits like the machine's registers (WrapAdd comes with the
// model's coordinates).
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline uint32_t AbsU(int32_t v) {
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}
inline uint32_t MaxAbs(int32_t dx, int32_t dy) {
    const uint32_t ax = AbsU(dx);
    const uint32_t ay = AbsU(dy);
    return ax > ay ? ax : ay;
}

}  // namespace quorlax
