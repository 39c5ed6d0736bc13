// Rounding to the nearest whole number, the same on every system.
#pragma once

#include <bit>
#include <cstdint>

namespace TextFilters {

// The whole number nearest to x, halves away from zero, with the sign of x (so -0.3 gives -0).
// MinGW-w64's round and lround take 0.49999999999999994, the largest double below a half, to 1;
// this splits off the fraction exactly and compares it with a half, as glibc's round does, so that
// the library rounds alike on every system. Infinities and NaN come back as they are.
constexpr double NearestWhole(double x) {
    const double magnitude = x < 0 ? -x : x;
    if (!(magnitude < 0x1p52)) return x;  // whole already, or not finite
    // The whole part fits in 52 bits, and magnitude - whole is exact: both lie in one binade, or
    // the whole part is 0.
    const auto whole = static_cast<double>(static_cast<std::int64_t>(magnitude));
    const double rounded = magnitude - whole >= 0.5 ? whole + 1 : whole;
    return std::bit_cast<std::int64_t>(x) < 0 ? -rounded : rounded;
}

}  // namespace TextFilters
