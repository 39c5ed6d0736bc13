#include "text/decimal_digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace TextFilters {

DecimalDigits DecimalDigits::Shortest(double magnitude) {
    char text[32];  // d.ddde±x
    const char* const end =
        std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific).ptr;
    DecimalDigits digits;
    digits.ReadScientific(text, end);
    return digits;
}

// The fewest digits that read back as the magnitude come several times as fast as a given number
// of them, and rounded to 15 they are its first 15. A decimal of 15 digits or fewer survives the
// trip to a double and back; and a 15-digit rounding boundary (a 16-digit decimal ending in 5)
// between them and the magnitude would read back as it too, and be nearer to it, so they would be
// that boundary. Only then, and below the normal range, where a double holds fewer than 15
// digits, are the 15 digits written out as such.
DecimalDigits DecimalDigits::Shown(double magnitude) {
    DecimalDigits digits;
    if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
        digits.ReadWhole(static_cast<std::int64_t>(magnitude), 0);
        return digits;
    }
    if (digits.ReadShortDecimal(magnitude)) return digits;

    char text[32];
    std::to_chars_result written =
        std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific);
    const char* const e = std::find(text, written.ptr, 'e');
    const bool subnormal = magnitude < std::numeric_limits<double>::min();
    if (subnormal || (e - text == 2 + kShownDigits && e[-1] == '5')) {
        written = std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific,
                                kShownDigits - 1);
    }
    digits.ReadScientific(text, written.ptr);
    digits.RoundAt(kShownDigits, Rounding::HalfAwayFromZero);
    return digits;
}

void DecimalDigits::RoundAt(std::ptrdiff_t kept, Rounding rounding) {
    if (kept >= count_ || count_ == 0) return;  // zero stays zero
    const bool up = rounding == Rounding::AwayFromZero ||
                    (rounding == Rounding::HalfAwayFromZero && kept >= 0 && digits_[kept] >= '5');
    if (kept <= 0) {
        count_ = 0;
        if (up) {
            digits_[count_++] = '1';
            exponent_ += 1 - kept;  // 0.6 becomes 1, and 15685.6 at the billions 1000000000
        }
        return;
    }
    count_ = kept;
    if (up) {
        while (count_ > 0 && digits_[count_ - 1] == '9') --count_;
        if (count_ == 0) {
            digits_[count_++] = '1';
            ++exponent_;  // 9.995 becomes 10.00
        } else {
            ++digits_[count_ - 1];
        }
    }
    Trim();
}

double DecimalDigits::ToDouble() const {
    if (count_ == 0) return 0;
    char text[32];  // ddd...e±x
    char* end = std::copy(digits_, digits_ + count_, text);
    *end++ = 'e';
    end = std::to_chars(end, std::end(text), exponent_ + 1 - count_).ptr;
    double value = 0;
    if (std::from_chars(text, end, value).ec == std::errc::result_out_of_range) {
        return exponent_ > 0 ? HUGE_VAL : 0;
    }
    return value;
}

// The digits of whole / 10^scale.
void DecimalDigits::ReadWhole(std::int64_t whole, std::ptrdiff_t scale) {
    count_ = std::to_chars(digits_, std::end(digits_), whole).ptr - digits_;
    exponent_ = count_ - 1 - scale;
    Trim();
}

// Most values were typed with a few digits, n / 10^k for a whole n below 10^15, and exact
// arithmetic finds those at a fraction of the cost of writing out the double: n and 10^k are exact
// doubles, and their quotient is the double nearest to the decimal, so when that is the magnitude,
// n's digits read back as it and are its first 15.
bool DecimalDigits::ReadShortDecimal(double magnitude) {
    constexpr std::ptrdiff_t kMaxScale = 22;  // 10^22 is the largest exact power of ten
    constexpr auto kPowers = [] {
        std::array<double, kMaxScale + 1> powers{1};
        for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
        return powers;
    }();
    const auto power = [&](std::ptrdiff_t k) {
        return kPowers[static_cast<std::size_t>(std::abs(k))];
    };
    const auto scale = [&](double value, std::ptrdiff_t k) {
        return k >= 0 ? value * power(k) : value / power(k);
    };
    const auto unscale = [&](double value, std::ptrdiff_t k) {
        return k >= 0 ? value / power(k) : value * power(k);
    };
    if (magnitude < std::numeric_limits<double>::min()) return false;
    // floor(log10(2) * (floor(log2(magnitude)) + 1)), the decimal exponent or one more
    const int binaryExponent =
        static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52) - 1022;
    std::ptrdiff_t k = kShownDigits - 1 - ((binaryExponent * 78913) >> 18);
    if (k < -kMaxScale || k > kMaxScale) return false;
    double scaled = scale(magnitude, k);
    if (scaled < 1e14 && k < kMaxScale) scaled = scale(magnitude, ++k);
    const double whole = std::round(scaled);
    if (whole >= 1e15 || unscale(whole, k) != magnitude) return false;
    ReadWhole(static_cast<std::int64_t>(whole), k);
    return true;
}

void DecimalDigits::ReadScientific(const char* text, const char* end) {
    const char* const e = std::find(text, end, 'e');
    digits_[0] = text[0];
    count_ = (e - text > 1 ? std::copy(text + 2, e, digits_ + 1) : digits_ + 1) - digits_;
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    exponent_ = exponent;
    Trim();
}

}  // namespace TextFilters
