#include "calculation/kernels/decimal_quotient.h"

#include <algorithm>
#include <cmath>

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

constexpr std::ptrdiff_t kMostDigits = DecimalDigits::kMostDigits;

// The farthest that the last digits of number and step lie apart while both are whole numbers of
// the lower one's unit in 128 bits: 17 digits and 21 places more stay below 10^38, and so does a
// quotient of them with a step of one unit. Twice a rest, or a multiple a step beyond the number,
// still fits.
constexpr std::ptrdiff_t kMostAlignedShift = 21;

// number × 10^shift = quotient × divisor + rest, for a divisor below 10^17: long division, as
// many places at a time as 128 bits hold. The digits of the quotient go to `digits` where given.
UInt128 DivideShifted(std::uint64_t number, std::ptrdiff_t shift, std::uint64_t divisor,
                      DecimalText* digits) {
    UInt128 rest = number % divisor;
    if (digits != nullptr) digits->Append(number / divisor);
    while (shift > 0) {
        const std::ptrdiff_t places = std::min(shift, kMostAlignedShift);
        const UInt128 shifted = rest * PowerOfTen(places);
        if (digits != nullptr) digits->AppendPadded(shifted / divisor, places);
        rest = shifted % divisor;
        shift -= places;
    }
    return rest;
}

}  // namespace

std::optional<DecimalQuotient> DecimalQuotient::Of(double x, double step) {
    if (!std::isfinite(x) || !std::isfinite(step) || step == 0) return std::nullopt;
    const DecimalDigits number = DecimalDigits::StandsFor(std::abs(x));
    const DecimalDigits divisor = DecimalDigits::StandsFor(std::abs(step));
    DecimalQuotient quotient;
    quotient.number_ = number.Significand();
    quotient.numberPosition_ = number.LastPosition();
    quotient.step_ = divisor.Significand();
    quotient.stepPosition_ = divisor.LastPosition();
    quotient.numberNegative_ = std::signbit(x);
    quotient.stepNegative_ = std::signbit(step);

    // Both become whole numbers of the unit of the lower last digit; 0 has a digit at every place.
    const std::ptrdiff_t above =
        quotient.number_ == 0 ? 0 : quotient.numberPosition_ - quotient.stepPosition_;
    UInt128 dividend = quotient.number_;
    quotient.divisor_ = quotient.step_;
    quotient.unit_ = quotient.stepPosition_;
    if (above > kMostAlignedShift) {
        quotient.regime_ = Regime::NumberFarAbove;
        quotient.rest_ = DivideShifted(quotient.number_, above, quotient.step_, nullptr);
    } else if (above < -kMostAlignedShift) {
        quotient.regime_ = Regime::StepFarAbove;
        quotient.fraction_ = Fraction::BelowHalf;
        return quotient;
    } else {
        if (above >= 0) {
            dividend *= PowerOfTen(above);
        } else {
            quotient.divisor_ *= PowerOfTen(-above);
            quotient.unit_ = quotient.numberPosition_;
        }
        quotient.whole_ = dividend / quotient.divisor_;
        quotient.rest_ = dividend % quotient.divisor_;
    }
    const UInt128 twice = 2 * quotient.rest_;
    quotient.fraction_ = quotient.rest_ == 0          ? Fraction::None
                         : twice < quotient.divisor_  ? Fraction::BelowHalf
                         : twice == quotient.divisor_ ? Fraction::Half
                                                      : Fraction::AboveHalf;
    return quotient;
}

bool DecimalQuotient::RoundsUp(Rounding rounding) const {
    const bool negative = numberNegative_ != stepNegative_;
    const bool fraction = fraction_ != Fraction::None;
    switch (rounding) {
        case Rounding::Floor: return negative && fraction;
        case Rounding::Ceiling: return !negative && fraction;
        case Rounding::HalfAwayFromZero: break;
    }
    return fraction_ >= Fraction::Half;
}

double DecimalQuotient::Truncated() const {
    double magnitude = 0;
    if (regime_ == Regime::NumberFarAbove) {
        DecimalText digits;
        DivideShifted(number_, numberPosition_ - stepPosition_, step_, &digits);
        magnitude = digits.Nearest(0);
    } else {
        magnitude = NearestDouble(whole_, 0);
    }
    return numberNegative_ != stepNegative_ ? -magnitude : magnitude;
}

double DecimalQuotient::Multiple(Rounding rounding) const {
    const bool up = RoundsUp(rounding);
    double magnitude = 0;
    if (regime_ != Regime::NumberFarAbove) {
        magnitude = NearestDouble((whole_ + (up ? 1 : 0)) * step_, stepPosition_);
    } else if (fraction_ == Fraction::None) {
        magnitude = NearestDouble(number_, numberPosition_);
    } else {
        // |x| less the rest, or that and a step more. The rest ends at the step's last digit, far
        // below the number's: written out, its 17 places follow zeros (or nines where it is taken
        // away) up to the number's digits.
        const std::ptrdiff_t between = numberPosition_ - stepPosition_ - kMostDigits;
        DecimalText text;
        if (up) {
            text.Append(number_).AppendRepeated('0', between);
            text.AppendPadded(divisor_ - rest_, kMostDigits);
        } else {
            text.Append(number_ - 1).AppendRepeated('9', between);
            text.AppendPadded(PowerOfTen(kMostDigits) - rest_, kMostDigits);
        }
        magnitude = text.Nearest(stepPosition_);
    }
    return numberNegative_ ? -magnitude : magnitude;
}

double DecimalQuotient::Remainder() const {
    if (fraction_ == Fraction::None) return 0;
    const bool stepFarAbove = regime_ == Regime::StepFarAbove;
    double magnitude = 0;
    if (numberNegative_ == stepNegative_) {
        magnitude =
            stepFarAbove ? NearestDouble(number_, numberPosition_) : NearestDouble(rest_, unit_);
    } else {
        // The floor lies a step beyond x, and the remainder is what |x| lacks of it.
        magnitude = stepFarAbove ? StepMinusNumber() : NearestDouble(divisor_ - rest_, unit_);
    }
    return stepNegative_ ? -magnitude : magnitude;
}

// |step| − |x|, where the step's last digit lies far above the number's: written out, it is
// step_ − 1, nines down to the number's 18th place, and the 17 digits of 10^17 − number_.
double DecimalQuotient::StepMinusNumber() const {
    DecimalText text;
    text.Append(step_ - 1).AppendRepeated('9', stepPosition_ - numberPosition_ - kMostDigits);
    text.AppendPadded(PowerOfTen(kMostDigits) - number_, kMostDigits);
    return text.Nearest(numberPosition_);
}

}  // namespace TextFilters::ExcelFormulas::Calculation
