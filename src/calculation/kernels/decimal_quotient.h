// A number divided by a step, exactly, for the multiples and remainders of the step functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "text/decimal_digits.h"

namespace TextFilters::ExcelFormulas::Calculation {

// x / step for the decimals that x and step stand for (DecimalDigits::StandsFor), so that 0.3
// holds 0.1 three times, though the double 0.3 / 0.1 is 2.9999999999999996, and 10^17 leaves 1
// over from threes, though no double lies between 10^17 - 2 and 10^17 + 2. The results are the
// doubles nearest to the exact decimals.
class DecimalQuotient {
public:
    enum class Rounding { Floor, Ceiling, HalfAwayFromZero };

    // Nothing where x or step is not finite, or step is 0.
    static std::optional<DecimalQuotient> Of(double x, double step);

    // The quotient truncated toward zero, with the quotient's sign even when 0, as in doubles.
    double Truncated() const;

    // The quotient rounded to a whole number, times the step, which has the sign of x.
    double Multiple(Rounding rounding) const;

    // x − step × floor(x / step), which has the sign of the step, or is 0.
    double Remainder() const;

private:
    // How the last digits of number and step lie to each other.
    enum class Regime {
        // Within kMostAlignedShift places: both are whole numbers of the lower unit in 128 bits.
        Aligned,
        // The number's last digit lies farther above: the quotient is 10^5 or more, and only the
        // remainder is a whole number of the step's unit in 128 bits.
        NumberFarAbove,
        // The step's last digit lies farther above: the quotient lies below 10^-5.
        StepFarAbove,
    };
    // Where the fraction of the quotient lies.
    enum class Fraction { None, BelowHalf, Half, AboveHalf };

    DecimalQuotient() = default;

    // Whether rounding takes the magnitude of the quotient above its whole part.
    bool RoundsUp(Rounding rounding) const;
    double StepMinusNumber() const;

    std::uint64_t number_ = 0;  // |x| = number_ × 10^numberPosition_
    std::ptrdiff_t numberPosition_ = 0;
    std::uint64_t step_ = 0;  // |step| = step_ × 10^stepPosition_
    std::ptrdiff_t stepPosition_ = 0;
    bool numberNegative_ = false;
    bool stepNegative_ = false;
    Regime regime_ = Regime::Aligned;

    // |x| = whole_ × |step| + rest_ × 10^unit_, with |step| = divisor_ × 10^unit_. Far from each
    // other, whole_ is not kept; with the step far above, rest_ and divisor_ are not set either.
    UInt128 whole_ = 0;
    Fraction fraction_ = Fraction::None;
    UInt128 rest_ = 0;
    UInt128 divisor_ = 0;
    std::ptrdiff_t unit_ = 0;
};

}  // namespace TextFilters::ExcelFormulas::Calculation
