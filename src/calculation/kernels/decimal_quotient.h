// A number divided by a step, exactly, for the multiples and remainders of the step functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "text/decimal_digits.h"

namespace TextFilters::ExcelFormulas::Calculation {

// x / step for the decimals that x and step stand for (DecimalDigits::StandsFor), so that 0.3
// holds 0.1 three times, though the double 0.3 / 0.1 is 2.9999999999999996. The results are the
// doubles nearest to the exact decimals.
class DecimalQuotient {
public:
    enum class Rounding { Floor, Ceiling, HalfAwayFromZero, TowardZero };

    // Nothing where x or step is not finite, step is 0, or |x / step| reaches 2^53: there the step
    // lies below the last digit of x, and doubles serve as well.
    static std::optional<DecimalQuotient> Of(double x, double step);

    // The quotient rounded to a whole number, with the quotient's sign even when 0, as in doubles.
    double Whole(Rounding rounding) const;

    // Whole(rounding) × step, which has the sign of x.
    double Multiple(Rounding rounding) const;

    // x − step × floor(x / step), which has the sign of the step, or is 0.
    double Remainder() const;

private:
    // Where the fraction of the quotient lies.
    enum class Fraction { None, BelowHalf, Half, AboveHalf };

    DecimalQuotient() = default;

    std::uint64_t WholeMagnitude(Rounding rounding) const;
    double StepLessNumber() const;

    std::uint64_t number_ = 0;  // |x| = number_ × 10^numberPosition_
    std::ptrdiff_t numberPosition_ = 0;
    std::uint64_t step_ = 0;  // |step| = step_ × 10^stepPosition_
    std::ptrdiff_t stepPosition_ = 0;
    bool numberNegative_ = false;
    bool stepNegative_ = false;

    // |x| = whole_ × |step| + rest_ × 10^unit_, with |step| = divisor_ × 10^unit_. Where the step's
    // last digit lies too far above the number's to share a unit, the quotient is below 10^-5 and
    // whole_ is 0; aligned_ is then false and rest_ and divisor_ are not set.
    std::uint64_t whole_ = 0;
    Fraction fraction_ = Fraction::None;
    bool aligned_ = true;
    UInt128 rest_ = 0;
    UInt128 divisor_ = 0;
    std::ptrdiff_t unit_ = 0;
};

}  // namespace TextFilters::ExcelFormulas::Calculation
