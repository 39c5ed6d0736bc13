#include "calculation/kernels/decimal_quotient.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

constexpr std::uint64_t kMaxWhole = std::uint64_t{1} << 53;

// The step's at most 17 digits, this many places on, stay below 10^38, and twice a rest below it
// still fits in 128 bits.
constexpr std::ptrdiff_t kMaxShift = 21;

constexpr auto kPowers = [] {
    std::array<UInt128, 39> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
}();

UInt128 PowerOfTen(std::ptrdiff_t k) { return kPowers[static_cast<std::size_t>(k)]; }

}  // namespace

std::optional<DecimalQuotient> DecimalQuotient::Of(double x, double step) {
    if (!std::isfinite(x) || !std::isfinite(step) || step == 0) return std::nullopt;
    const DecimalDigits number = DecimalDigits::StandsFor(std::abs(x));
    const DecimalDigits divisor = DecimalDigits::StandsFor(std::abs(step));
    DecimalQuotient quotient;
    quotient.number_ = number.Whole();
    quotient.numberPosition_ = number.LastPosition();
    quotient.step_ = divisor.Whole();
    quotient.stepPosition_ = divisor.LastPosition();
    quotient.numberNegative_ = std::signbit(x);
    quotient.stepNegative_ = std::signbit(step);

    // Both become whole numbers of the unit of the lower last digit; 0 has a digit at every place.
    const std::ptrdiff_t above =
        quotient.number_ == 0 ? 0 : quotient.numberPosition_ - quotient.stepPosition_;
    UInt128 dividend = quotient.number_;
    quotient.divisor_ = quotient.step_;
    quotient.unit_ = quotient.stepPosition_;
    if (above >= 0) {
        // 10^33 units of the step are more than 2^53 steps.
        if (above > 32 || dividend > ~UInt128{0} / PowerOfTen(above)) return std::nullopt;
        dividend *= PowerOfTen(above);
    } else if (-above <= kMaxShift) {
        quotient.divisor_ *= PowerOfTen(-above);
        quotient.unit_ = quotient.numberPosition_;
    } else {
        quotient.aligned_ = false;
        quotient.fraction_ = Fraction::BelowHalf;
        return quotient;
    }
    const UInt128 whole = dividend / quotient.divisor_;
    if (whole >= kMaxWhole) return std::nullopt;
    quotient.whole_ = static_cast<std::uint64_t>(whole);
    quotient.rest_ = dividend % quotient.divisor_;
    const UInt128 twice = 2 * quotient.rest_;
    quotient.fraction_ = quotient.rest_ == 0          ? Fraction::None
                         : twice < quotient.divisor_  ? Fraction::BelowHalf
                         : twice == quotient.divisor_ ? Fraction::Half
                                                      : Fraction::AboveHalf;
    return quotient;
}

std::uint64_t DecimalQuotient::WholeMagnitude(Rounding rounding) const {
    const bool negative = numberNegative_ != stepNegative_;
    const bool fraction = fraction_ != Fraction::None;
    switch (rounding) {
        case Rounding::Floor: return whole_ + (negative && fraction ? 1 : 0);
        case Rounding::Ceiling: return whole_ + (!negative && fraction ? 1 : 0);
        case Rounding::HalfAwayFromZero: return whole_ + (fraction_ >= Fraction::Half ? 1 : 0);
        case Rounding::TowardZero: break;
    }
    return whole_;
}

double DecimalQuotient::Whole(Rounding rounding) const {
    const auto magnitude = static_cast<double>(WholeMagnitude(rounding));
    return numberNegative_ != stepNegative_ ? -magnitude : magnitude;
}

double DecimalQuotient::Multiple(Rounding rounding) const {
    const double magnitude =
        NearestDouble(UInt128{WholeMagnitude(rounding)} * step_, stepPosition_);
    return numberNegative_ ? -magnitude : magnitude;
}

double DecimalQuotient::Remainder() const {
    if (fraction_ == Fraction::None) return 0;
    double magnitude = 0;
    if (numberNegative_ == stepNegative_) {
        magnitude =
            aligned_ ? NearestDouble(rest_, unit_) : NearestDouble(number_, numberPosition_);
    } else {
        // The floor lies a step beyond x, and the remainder is what |x| lacks of it.
        magnitude = aligned_ ? NearestDouble(divisor_ - rest_, unit_) : StepLessNumber();
    }
    return stepNegative_ ? -magnitude : magnitude;
}

// |step| − |x|, where the step's last digit lies more than 21 places above the number's: written
// out, it is step_ − 1, nines down to the number's 18th place, and the 17 digits of
// 10^17 − number_. The last digit of a double's decimal lies between the places -325 and 308.
double DecimalQuotient::StepLessNumber() const {
    constexpr std::ptrdiff_t kNumberDigits = 17;
    constexpr std::uint64_t kNumberPlaces = 100'000'000'000'000'000;  // 10^17
    char text[720];
    char* end = std::to_chars(text, std::end(text), step_ - 1).ptr;
    end = std::fill_n(end, stepPosition_ - numberPosition_ - kNumberDigits, '9');
    std::uint64_t lacking = kNumberPlaces - number_;
    end += kNumberDigits;
    for (char* digit = end; digit != end - kNumberDigits; lacking /= 10) {
        *--digit = static_cast<char>('0' + lacking % 10);
    }
    *end++ = 'e';
    end = std::to_chars(end, std::end(text), numberPosition_).ptr;
    double value = 0;
    std::from_chars(text, end, value);
    return value;
}

}  // namespace TextFilters::ExcelFormulas::Calculation
