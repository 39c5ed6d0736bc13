// Integer arithmetic and combinatorics.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "calculation/kernels/decimal_quotient.h"
#include "calculation/kernels/function_kernel.h"
#include "calculation/whole_numbers.h"
#include "text/nearest_whole.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

using enum ErrorCode;

// Up to here a double holds every whole number.
constexpr std::uint64_t kMaxExact = std::uint64_t{1} << 53;

double DoubleFactorial(double n) {
    if (std::isnan(n)) return n;
    double product = 1;
    for (n = ToWholeNumber(n, WholeRounding::TowardZero); n > 0 && std::isfinite(product); n -= 2)
        product *= n;
    return product;
}

double Factorial(double n) {
    if (std::isnan(n)) return n;
    n = ToWholeNumber(n, WholeRounding::TowardZero);
    double product = 1;
    for (int k = 2; k <= n && std::isfinite(product); ++k) product *= k;
    return product;
}

Result Fact(double x) { return x < 0 ? Result(InvalidNumber) : Factorial(x); }
Result FactDouble(double x) { return x < 0 ? Result(InvalidNumber) : DoubleFactorial(x); }

Result Mod(double n, double d) {
    if (d == 0) return DivisionByZero;
    if (const auto quotient = DecimalQuotient::Of(n, d)) return quotient->Remainder();
    return n - d * std::floor(n / d);
}

Result Quotient(double n, double d) {
    if (d == 0) return DivisionByZero;
    if (const auto quotient = DecimalQuotient::Of(n, d)) {
        return quotient->Truncated();
    }
    return std::trunc(n / d);
}

// Ranges and arrays are not spread out here.
std::optional<ErrorCode> ReadWholeNumbers(const Call& call, std::vector<std::uint64_t>& numbers) {
    for (const Result& argument : call.arguments) {
        const std::optional<double> x = ToNumberArgument(argument, NumberRule::Strict);
        if (!x) return InvalidValue;
        if (!(*x >= 0 && *x <= kMaxExact)) return InvalidNumber;
        numbers.push_back(static_cast<std::uint64_t>(ToWholeNumber(*x, WholeRounding::TowardZero)));
    }
    return std::nullopt;
}

Result Gcd(const Call& call) {
    std::vector<std::uint64_t> numbers;
    if (const auto error = ReadWholeNumbers(call, numbers)) return *error;
    std::uint64_t divisor = 0;
    for (const std::uint64_t n : numbers) divisor = std::gcd(divisor, n);
    return static_cast<double>(divisor);
}

Result Lcm(const Call& call) {
    std::vector<std::uint64_t> numbers;
    if (const auto error = ReadWholeNumbers(call, numbers)) return *error;
    std::uint64_t multiple = 1;
    for (const std::uint64_t n : numbers) {
        const std::uint64_t divisor = std::gcd(multiple, n);
        if (divisor == 0) return DivisionByZero;
        if (n != 0 && multiple / divisor > kMaxExact / n) return InvalidNumber;
        multiple = multiple / divisor * n;
    }
    return static_cast<double>(multiple);
}

// After step i of the product, the count of C(others + k, k) is C(others + i, i): whole and
// growing, and it at least doubles in each step. Steps from i on, in doubles:
double CombinInDoubles(double count, double others, double k, double i) {
    for (; i <= k && std::isfinite(count); ++i) {
        const double factor = others + i;
        count = std::isfinite(count * factor) ? count * factor / i : count / i * factor;
    }
    return NearestWhole(count);
}

// C(others + chosen, chosen) for whole numbers: exact in 128 bits while the product before each
// division fits, which it does for every count below 2^53, and in doubles from there. The fewer
// of the two that are chosen, the fewer the steps.
double Choices(std::uint64_t others, std::uint64_t chosen) {
    UInt128 count = 1;
    for (std::uint64_t i = 1; i <= chosen; ++i) {
        const UInt128 factor = UInt128{others} + i;
        if (count > ~UInt128{0} / factor) {
            return CombinInDoubles(static_cast<double>(count), static_cast<double>(others),
                                   static_cast<double>(chosen), static_cast<double>(i));
        }
        count = count * factor / i;
    }
    return static_cast<double>(count);
}

// The same for whole doubles of any size, over the fewer of the two; from 2^64 on in doubles.
double Choices(double others, double chosen) {
    const double fewer = std::min(others, chosen);
    const double more = std::max(others, chosen);
    if (!(more < 0x1p64)) return CombinInDoubles(1, more, fewer, 1);
    return Choices(static_cast<std::uint64_t>(more), static_cast<std::uint64_t>(fewer));
}

// C(n, k) for whole numbers 0 <= k <= n.
double Combinations(double n, double k) {
    if (std::isnan(n) || std::isnan(k)) return std::numeric_limits<double>::quiet_NaN();
    if (!(n < 0x1p64)) {
        const double chosen = std::min(k, n - k);
        return CombinInDoubles(1, n - chosen, chosen, 1);
    }
    const auto all = static_cast<std::uint64_t>(n);
    const std::uint64_t chosen =
        std::min(static_cast<std::uint64_t>(k), all - static_cast<std::uint64_t>(k));
    return Choices(all - chosen, chosen);
}

Result Combin(double items, double chosen) {
    const double n = ToWholeNumber(items, WholeRounding::TowardZero);
    const double k = ToWholeNumber(chosen, WholeRounding::TowardZero);
    if (!(items >= 0 && chosen >= 0 && k <= n)) return InvalidNumber;
    return Combinations(n, k);
}

// The product C(m1 + m2, m2) × C(m1 + m2 + m3, m3) × ...: each count is exact below 2^53, and so is
// their product, and no factor is larger than the result. Each takes the sum so far and the next
// value apart, so that no sum past 2^53 is rounded before it is chosen from; and in ascending
// order the result is the same in any order of the arguments.
Result Multinomial(const Call& call) {
    std::vector<double> values;
    std::optional<double> notFinite;
    for (const Result* value : FlattenArguments(call.arguments)) {
        if (!value->IsNumber()) return InvalidValue;
        if (value->GetNumber() < 0) return InvalidNumber;
        const double m = ToWholeNumber(value->GetNumber(), WholeRounding::TowardZero);
        if (std::isfinite(m)) {
            values.push_back(m);
        } else if (!notFinite) {
            notFinite = m;
        }
    }
    if (notFinite) return *notFinite;
    std::ranges::sort(values);
    double sum = 0;
    double product = 1;
    for (const double m : values) {
        if (!std::isinf(product)) product *= Choices(sum, m);
        sum += m;
    }
    return product;
}

// The coefficients must come from cells.
Result SeriesSum(const Call& call) {
    const Result& coefficients = call.arguments[3];
    if (!std::ranges::all_of(call.arguments.first(3), &Result::IsNumber) ||
        coefficients.reference == nullptr) {
        return InvalidValue;
    }
    const double x = call.arguments[0].GetNumber();
    const double firstPower = call.arguments[1].GetNumber();
    const double step = call.arguments[2].GetNumber();
    double sum = 0;
    double i = 0;
    for (const Result& coefficient : ElementsOf(coefficients)) {
        if (!coefficient.IsNumber() && !coefficient.IsBlank()) return InvalidValue;
        sum += coefficient.GetNumber() * PowerOf(x, firstPower + i++ * step);
    }
    return sum;
}

constexpr FunctionKernel kKernels[] = {
    {u"COMBIN", Numeric<Combin>},
    {u"FACT", Numeric<Fact>},
    {u"FACTDOUBLE", Numeric<FactDouble, NumberRule::Strict>},
    {u"GCD", Gcd},
    {u"LCM", Lcm},
    {u"MOD", Numeric<Mod>},
    {u"MULTINOMIAL", Multinomial},
    {u"QUOTIENT", Numeric<Quotient, NumberRule::Strict>},
    {u"SERIESSUM", SeriesSum},
};

}  // namespace

KernelFamily IntegerKernels() { return kKernels; }

}  // namespace TextFilters::ExcelFormulas::Calculation
