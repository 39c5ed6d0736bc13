// Roots, powers, logarithms and angles. A result that overflows stays a number until it is shown.
#include <cmath>

#include "calculation/kernels/function_kernel.h"
#include "calculation/whole_numbers.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

using enum ErrorCode;

// Ten digits, which documents have come to rely on.
constexpr double kPi = 3.141592654;

// The one-number functions let NaN through: it fails each range test below, so the library call
// returns it and it is not turned into an error.
Result Abs(double x) { return std::abs(x); }
// Zero and NaN fail both comparisons and come back as x itself.
Result Sign(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : x; }
Result Pi(const Call& /*call*/) { return kPi; }
Result Exp(double x) { return std::exp(x); }
// Uses the same ten-digit pi that PI() returns, so DEGREES(PI()) comes to 180 up to rounding.
Result Degrees(double x) { return x * (180 / kPi); }
Result Radians(double x) { return x * kPi / 180; }
Result Sin(double x) { return std::sin(x); }
Result Cos(double x) { return std::cos(x); }
Result Tan(double x) { return std::tan(x); }
Result ATan(double x) { return std::atan(x); }
Result SinH(double x) { return std::sinh(x); }
Result CosH(double x) { return std::cosh(x); }
Result TanH(double x) { return std::tanh(x); }
Result ASinH(double x) { return std::asinh(x); }

// The error is wrapped in Result so that both branches of the conditional have a common type.
Result Sqrt(double x) { return x < 0 ? Result(InvalidNumber) : std::sqrt(x); }
Result SqrtPi(double x) { return Sqrt(x * kPi); }
Result Ln(double x) { return x <= 0 ? Result(InvalidNumber) : std::log(x); }
Result Log10(double x) { return x <= 0 ? Result(InvalidNumber) : std::log10(x); }
Result ASin(double x) { return std::abs(x) > 1 ? Result(InvalidNumber) : std::asin(x); }
Result ACos(double x) { return std::abs(x) > 1 ? Result(InvalidNumber) : std::acos(x); }
Result ACosH(double x) { return x < 1 ? Result(InvalidNumber) : std::acosh(x); }
// Exactly 1 and -1 pass the test and give an infinity, which stays a number here.
Result ATanH(double x) { return std::abs(x) > 1 ? Result(InvalidNumber) : std::atanh(x); }

// The arguments come as x, then y, the reverse of std::atan2. The origin has no angle, and
// std::atan2 would give 0 for it, so it is caught first.
Result ATan2(double x, double y) {
    if (x == 0 && y == 0) return DivisionByZero;
    return std::atan2(y, x);
}

// A base that is left out is 10. LOG(8, 2) is ln 8 / ln 2, which is 3 up to rounding.
Result Log(double x, std::optional<double> givenBase) {
    const double base = givenBase.value_or(10);
    if (x <= 0 || base <= 0) return InvalidNumber;
    return std::log(x) / std::log(base);
}

Result Power(double x, double y) {
    if (x == 0 && y <= 0) return DivisionByZero;
    // A negative x takes only a whole exponent of magnitude below 2^31: (-2)^3 goes on to PowerOf,
    // (-8)^0.5 is InvalidNumber. The test is negated so that a NaN exponent is refused too.
    if (x < 0 && !(std::abs(y) < 0x1p31 && IsWholeNumber(y))) return InvalidNumber;
    return PowerOf(x, y);
}

// Numeric converts the arguments before the function runs; Pi takes the call itself and needs no
// wrapper. Under Strict, SQRTPI refuses TRUE, which SQRT takes as 1.
constexpr FunctionKernel kKernels[] = {
    {u"ABS", Numeric<Abs>},
    {u"ACOS", Numeric<ACos>},
    {u"ACOSH", Numeric<ACosH>},
    {u"ASIN", Numeric<ASin>},
    {u"ASINH", Numeric<ASinH>},
    {u"ATAN", Numeric<ATan>},
    {u"ATAN2", Numeric<ATan2>},
    {u"ATANH", Numeric<ATanH>},
    {u"COS", Numeric<Cos>},
    {u"COSH", Numeric<CosH>},
    {u"DEGREES", Numeric<Degrees>},
    {u"EXP", Numeric<Exp>},
    {u"LN", Numeric<Ln>},
    {u"LOG", Numeric<Log>},
    {u"LOG10", Numeric<Log10>},
    {u"PI", Pi},
    {u"POWER", Numeric<Power>},
    {u"RADIANS", Numeric<Radians>},
    {u"SIGN", Numeric<Sign>},
    {u"SIN", Numeric<Sin>},
    {u"SINH", Numeric<SinH>},
    {u"SQRT", Numeric<Sqrt>},
    {u"SQRTPI", Numeric<SqrtPi, NumberRule::Strict>},
    {u"TAN", Numeric<Tan>},
    {u"TANH", Numeric<TanH>},
};

}  // namespace

KernelFamily ElementaryKernels() { return kKernels; }

}  // namespace TextFilters::ExcelFormulas::Calculation
