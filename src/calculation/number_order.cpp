#include "calculation/number_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "text/decimal_digits.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

// The decimal that a magnitude stands for lies at most this many units in the last place from it:
// it reads back as the magnitude, or it is the 15 digits shown, which are noise away.
constexpr std::uint64_t kNoiseUnits = 4;

std::strong_ordering CompareDecimals(const DecimalDigits& a, const DecimalDigits& b) {
    if (a.count() == 0 || b.count() == 0) return (a.count() != 0) <=> (b.count() != 0);
    if (a.exponent() != b.exponent()) return a.exponent() <=> b.exponent();
    const std::ptrdiff_t last = std::min(a.LastPosition(), b.LastPosition());
    for (std::ptrdiff_t position = a.exponent(); position >= last; --position) {
        if (a.DigitAt(position) != b.DigitAt(position)) {
            return a.DigitAt(position) <=> b.DigitAt(position);
        }
    }
    return std::strong_ordering::equal;
}

}  // namespace

// Magnitudes that lie more than twice the noise apart have decimals in the same order as
// themselves, as rounding a decimal to a double keeps the order; only nearer ones need theirs.
std::partial_ordering CompareNumbers(double a, double b) {
    const bool negative = a < 0;
    if (a == b || negative != (b < 0) || !std::isfinite(a) || !std::isfinite(b)) return a <=> b;
    const double x = std::abs(a);
    const double y = std::abs(b);
    const auto bitsOfX = std::bit_cast<std::uint64_t>(x);
    const auto bitsOfY = std::bit_cast<std::uint64_t>(y);
    if ((bitsOfX > bitsOfY ? bitsOfX - bitsOfY : bitsOfY - bitsOfX) > 2 * kNoiseUnits) {
        return a <=> b;
    }
    const DecimalDigits decimalOfX = DecimalDigits::StandsFor(x);
    const DecimalDigits decimalOfY = DecimalDigits::StandsFor(y);
    return negative ? CompareDecimals(decimalOfY, decimalOfX)
                    : CompareDecimals(decimalOfX, decimalOfY);
}

}  // namespace TextFilters::ExcelFormulas::Calculation
