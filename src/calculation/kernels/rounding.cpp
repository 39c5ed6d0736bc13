// Rounding at a number of digits, to whole numbers, and to the multiples of a step.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "calculation/kernels/decimal_quotient.h"
#include "calculation/kernels/function_kernel.h"
#include "calculation/whole_numbers.h"
#include "text/decimal_digits.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

using enum ErrorCode;
using StepRounding = DecimalQuotient::Rounding;

// The places to round at, made whole toward zero. No double has a digit 400 places from the point
// on either side, so every count beyond gives what 400 gives.
int DecimalPlaces(double digits) {
    return static_cast<int>(
        std::clamp(ToWholeNumber(digits, WholeRounding::TowardZero), -400.0, 400.0));
}

bool SignsDiffer(double x, double step) { return (x < 0 && step >= 0) || (x >= 0 && step < 0); }

// x stands for a decimal, which is rounded as such; only the result becomes a double again, so no
// scale can bring its own error into it. The decimal keeps the digits that x was typed with: all
// of them when there are no more decimals than are kept, else the 15 that a cell shows when x is
// only noise away from them. Farther off, the digits beyond the 15th are its own, as in
// 123456789012345.6.
double AtDigits(double x, double digits, DecimalDigits::Rounding rounding) {
    if (std::isnan(digits)) return digits;
    if (!std::isfinite(x)) return x;
    const int places = DecimalPlaces(digits);
    const double magnitude = std::abs(x);
    if (magnitude == std::trunc(magnitude) && places >= 0) return x;
    const DecimalDigits own = DecimalDigits::Shortest(magnitude);
    if (own.Decimals() <= places) return x;
    DecimalDigits decimal = DecimalDigits::StandsFor(magnitude, own);
    decimal.RoundAt(decimal.exponent() + 1 + places, rounding);
    return std::copysign(decimal.ToDouble(), x);
}

Result Round(double x, double digits) {
    return AtDigits(x, digits, DecimalDigits::Rounding::HalfAwayFromZero);
}

Result RoundUp(double x, double digits) {
    return AtDigits(x, digits, DecimalDigits::Rounding::AwayFromZero);
}

Result RoundDown(double x, double digits) {
    return AtDigits(x, digits, DecimalDigits::Rounding::TowardZero);
}

Result Trunc(double x, std::optional<double> digits) { return RoundDown(x, digits.value_or(0)); }

Result Int(double x) { return ToWholeNumber(x, WholeRounding::Down); }

double AwayToParity(double x, bool odd) {
    const double whole = ToWholeNumber(x, WholeRounding::AwayFromZero);
    if ((std::fmod(whole, 2) != 0) == odd) return whole;
    return x < 0 ? whole - 1 : whole + 1;
}

Result Even(double x) { return AwayToParity(x, /*odd=*/false); }
Result Odd(double x) { return AwayToParity(x, /*odd=*/true); }

Result Ceiling(double x, double step) {
    if (SignsDiffer(x, step)) return InvalidNumber;
    if (const auto quotient = DecimalQuotient::Of(x, step)) {
        return quotient->Multiple(StepRounding::Ceiling);
    }
    return std::ceil(x / step) * step;
}

Result Floor(double x, double step) {
    if (SignsDiffer(x, step)) return InvalidNumber;
    if (const auto quotient = DecimalQuotient::Of(x, step)) {
        return quotient->Multiple(StepRounding::Floor);
    }
    return std::floor(x / step) * step;
}

Result MRound(double x, double step) {
    if (SignsDiffer(x, step)) return InvalidNumber;
    if (step == 0) return 0.0;
    if (const auto quotient = DecimalQuotient::Of(x, step)) {
        return quotient->Multiple(StepRounding::HalfAwayFromZero);
    }
    const double rest = std::fmod(std::abs(x), step);
    if (rest == 0) return x;
    const double half = std::abs(step * 0.5);
    if (rest >= half || half - rest < 1e-16) return x + step - std::copysign(rest, step);
    return std::copysign(std::abs(x) - rest, step);
}

Result EcmaCeiling(double x, double step) {
    if (x > 0 && step < 0) return InvalidNumber;
    if (x == 0 || step == 0) return 0.0;
    if (const auto quotient = DecimalQuotient::Of(x, step)) {
        return quotient->Multiple(StepRounding::Ceiling);
    }
    return std::ceil(x / step) * step;
}

Result IsoCeiling(double x, std::optional<double> step) {
    return EcmaCeiling(x, std::abs(step.value_or(1)));
}

constexpr FunctionKernel kKernels[] = {
    {u"CEILING", Numeric<Ceiling>},
    {u"ECMA.CEILING", Numeric<EcmaCeiling>},
    {u"EVEN", Numeric<Even>},
    {u"FLOOR", Numeric<Floor>},
    {u"INT", Numeric<Int>},
    {u"ISO.CEILING", Numeric<IsoCeiling>},
    {u"MROUND", Numeric<MRound, NumberRule::Strict>},
    {u"ODD", Numeric<Odd>},
    {u"ROUND", Numeric<Round>},
    {u"ROUNDDOWN", Numeric<RoundDown>},
    {u"ROUNDUP", Numeric<RoundUp>},
    {u"TRUNC", Numeric<Trunc>},
};

}  // namespace

KernelFamily RoundingKernels() { return kKernels; }

}  // namespace TextFilters::ExcelFormulas::Calculation
