#include "calculation/whole_numbers.h"

#include <cmath>

#include "text/decimal_digits.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

double RoundedDouble(double x, WholeRounding rounding) {
    switch (rounding) {
        case WholeRounding::TowardZero: return std::trunc(x);
        case WholeRounding::Down: return std::floor(x);
        case WholeRounding::Up: return std::ceil(x);
        case WholeRounding::AwayFromZero: break;
    }
    return x < 0 ? std::floor(x) : std::ceil(x);
}

}  // namespace

// A decimal that is not whole has the same whole numbers around it as x: it either reads back as
// x, or is the 15 digits that x shows, and no whole number lies between x and either of them.
// From 2^52 up every double is whole, and its digits read back as itself.
double ToWholeNumber(double x, WholeRounding rounding) {
    const double magnitude = std::abs(x);
    if (!(magnitude < 0x1p52) || magnitude == std::trunc(magnitude)) return x;
    const DecimalDigits decimal = DecimalDigits::StandsFor(magnitude);
    if (decimal.Decimals() > 0) return RoundedDouble(x, rounding);
    return std::copysign(decimal.ToDouble(), x);
}

double PowerOf(double base, double exponent) {
    const bool whole = base < 0 && IsWholeNumber(exponent);
    return std::pow(base, whole ? ToWholeNumber(exponent, WholeRounding::TowardZero) : exponent);
}

}  // namespace TextFilters::ExcelFormulas::Calculation
