// Rounding at a number of digits, to whole numbers, and to the multiples of a step.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <iterator>

#include "calculation/kernels/function_kernel.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

using enum ErrorCode;

// 10^digits, correctly rounded. MinGW-w64's pow is not: its 10^-2 lies a unit in the last place
// above 0.01, which made ROUND(1234.5678,-2) 1199.9999999999998 on Windows.
double DigitScale(double digits) {
    const double exponent = std::trunc(digits);
    if (!(std::abs(exponent) < 400)) return std::pow(10.0, exponent);  // 0, infinity or NaN
    char text[8] = {'1', 'e'};
    char* const end = std::to_chars(text + 2, std::end(text), static_cast<int>(exponent)).ptr;
    double scale = exponent < 0 ? 0 : HUGE_VAL;  // kept where the text is out of range
    std::from_chars(text, end, scale);
    return scale;
}

// Representation noise leaves a scaled value a few units in its last place off the whole number
// that it stands for: 0.1 * 3 * 10 is 3.0000000000000004. After a sum of a hundred amounts it is
// still within 4 epsilon of the value. A value farther off keeps its fraction, so the digits of
// 123456789012345.6 are all kept.
double WithoutNoise(double scaled) {
    const double whole = std::round(scaled);
    return std::abs(scaled - whole) <= 4 * DBL_EPSILON * std::abs(scaled) ? whole : scaled;
}

double AwayFromZero(double x) { return x < 0 ? std::floor(x) : std::ceil(x); }

bool SignsDiffer(double x, double step) { return (x < 0 && step >= 0) || (x >= 0 && step < 0); }

Result Round(double x, double digits) {
    const double scale = DigitScale(digits);
    return std::round(x * scale) / scale;
}

// Where the scaled value overflows, x has no digit at that place to take away. Below
// -308 digits the scale would be 0; -309 gives what any fewer would: rounding up overflows, and
// rounding down gives 0.
double AtDigits(double x, double digits, double (*toWhole)(double)) {
    const double scale = DigitScale(std::max(digits, -309.0));
    const double scaled = x * scale;
    if (std::isinf(scale) || std::isinf(scaled)) return x;
    return toWhole(WithoutNoise(scaled)) / scale;
}

Result RoundUp(double x, double digits) { return AtDigits(x, digits, AwayFromZero); }

Result RoundDown(double x, double digits) {
    return AtDigits(x, digits, [](double scaled) { return std::trunc(scaled); });
}

Result Trunc(double x, std::optional<double> digits) { return RoundDown(x, digits.value_or(0)); }

Result Int(double x) { return std::floor(x); }

double AwayToParity(double x, bool odd) {
    const double whole = AwayFromZero(x);
    if ((std::fmod(whole, 2) != 0) == odd) return whole;
    return x < 0 ? whole - 1 : whole + 1;
}

Result Even(double x) { return AwayToParity(x, /*odd=*/false); }
Result Odd(double x) { return AwayToParity(x, /*odd=*/true); }

Result Ceiling(double x, double step) {
    if (SignsDiffer(x, step)) return InvalidNumber;
    return std::ceil(x / step) * step;
}

Result Floor(double x, double step) {
    if (SignsDiffer(x, step)) return InvalidNumber;
    return std::floor(x / step) * step;
}

Result MRound(double x, double step) {
    if (SignsDiffer(x, step)) return InvalidNumber;
    if (step == 0) return 0.0;
    const double rest = std::fmod(std::abs(x), step);
    if (rest == 0) return x;
    const double half = std::abs(step * 0.5);
    if (rest >= half || half - rest < 1e-16) return x + step - std::copysign(rest, step);
    return std::copysign(std::abs(x) - rest, step);
}

Result EcmaCeiling(double x, double step) {
    if (x > 0 && step < 0) return InvalidNumber;
    return x == 0 || step == 0 ? 0.0 : std::ceil(x / step) * step;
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
