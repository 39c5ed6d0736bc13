#include "text/decimal_digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "text/nearest_whole.h"

namespace TextFilters {
namespace {

// The exact powers as doubles, for the products and quotients that are correctly rounded at once.
constexpr auto kExactPowers = [] {
    std::array<double, kMostExactPowerOfTen + 1> powers{};
    for (std::size_t i = 0; i < powers.size(); ++i) {
        powers[i] = static_cast<double>(kPowersOfTen[i]);
    }
    return powers;
}();

// value × 10^k for |k| <= 22, in one correctly rounded operation.
double TimesExactPower(double value, std::ptrdiff_t k) {
    const double power = kExactPowers[static_cast<std::size_t>(std::abs(k))];
    return k >= 0 ? value * power : value / power;
}

std::uint64_t UnitsInTheLastPlaceApart(double a, double b) {
    const auto bitsOfA = std::bit_cast<std::uint64_t>(a);
    const auto bitsOfB = std::bit_cast<std::uint64_t>(b);
    return bitsOfA > bitsOfB ? bitsOfA - bitsOfB : bitsOfB - bitsOfA;
}

}  // namespace

// A whole number of at most 53 bits is an exact double, and so is 10^22, so that their product or
// quotient comes far faster than reading the digits.
double NearestDouble(UInt128 whole, std::ptrdiff_t position) {
    if (whole == 0) return 0;
    if (whole <= std::uint64_t{1} << 53 && std::abs(position) <= kMostExactPowerOfTen) {
        return TimesExactPower(static_cast<double>(whole), position);
    }
    return DecimalText().Append(whole).Nearest(position);
}

// In parts of 19 digits, which 64 bits hold: one division of 128 bits for each part, not for each
// digit.
DecimalText& DecimalText::Append(UInt128 whole) {
    constexpr std::uint64_t kPart = 10'000'000'000'000'000'000u;
    if (whole >= kPart) {
        Append(whole / kPart);
        return AppendPadded(whole % kPart, 19);
    }
    end_ = std::to_chars(end_, std::end(text_), static_cast<std::uint64_t>(whole)).ptr;
    return *this;
}

DecimalText& DecimalText::AppendPadded(UInt128 whole, std::ptrdiff_t width) {
    std::ptrdiff_t digits = 1;
    while (digits <= kMostPowerOfTen && whole >= PowerOfTen(digits)) ++digits;
    if (digits < width) AppendRepeated('0', width - digits);
    return Append(whole);
}

DecimalText& DecimalText::AppendRepeated(char digit, std::ptrdiff_t count) {
    end_ = std::fill_n(end_, count, digit);
    return *this;
}

double DecimalText::Nearest(std::ptrdiff_t position) {
    const std::ptrdiff_t length = end_ - std::find_if(text_, end_, [](char c) { return c != '0'; });
    *end_++ = 'e';
    end_ = std::to_chars(end_, std::end(text_), position).ptr;
    double value = 0;
    if (std::from_chars(text_, end_, value).ec == std::errc::result_out_of_range) {
        // The significant digits before the exponent tell the one end of the range from the
        // other.
        return length + position > 0 ? HUGE_VAL : 0;
    }
    return value;
}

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
    if (digits.ReadFifteenOrFewer(magnitude)) return digits;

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

DecimalDigits DecimalDigits::StandsFor(double magnitude) {
    DecimalDigits digits;
    if (digits.ReadFifteenOrFewer(magnitude)) return digits;
    return StandsFor(magnitude, Shortest(magnitude));
}

// Arithmetic on short decimals leaves its result a few units in the last place off the decimal
// that it stands for: 0.1 * 3 is 0.30000000000000004, and a hundred times 0.01 add up to
// 1.0000000000000007. The 15 digits that a cell shows then end in zeros. Where they do not, they
// are only the number cut short, and a few units off them is the number's own: 0.008521729999999995
// is not 0.00852172999999999. From 10^14 up, the 15 digits are all whole, and a fraction is the
// number's own too: 600000000000000.4 is 600000000000000.375, three units above the
// 600000000000000 that its cell shows, and rounding it up must not give that.
DecimalDigits DecimalDigits::StandsFor(double magnitude, const DecimalDigits& shortest) {
    if (shortest.count() <= kShownDigits || shortest.exponent() >= kShownDigits - 1) {
        return shortest;  // of 15 digits or fewer, the digits are their own first 15
    }
    DecimalDigits shown = Shown(magnitude);
    const bool noise =
        shown.count() < kShownDigits && UnitsInTheLastPlaceApart(magnitude, shown.ToDouble()) <= 4;
    return noise ? shown : shortest;
}

std::uint64_t DecimalDigits::Significand() const {
    std::uint64_t whole = 0;
    for (std::ptrdiff_t i = 0; i < count_; ++i) {
        whole = whole * 10 + static_cast<std::uint64_t>(digits_[i] - '0');
    }
    return whole;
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

double DecimalDigits::ToDouble() const { return NearestDouble(Significand(), LastPosition()); }

// The digits of whole / 10^scale.
void DecimalDigits::ReadWhole(std::int64_t whole, std::ptrdiff_t scale) {
    count_ = std::to_chars(digits_, std::end(digits_), whole).ptr - digits_;
    exponent_ = count_ - 1 - scale;
    Trim();
}

// A whole number below 10^15, or a short decimal: digits that are the fewest and the first 15.
bool DecimalDigits::ReadFifteenOrFewer(double magnitude) {
    if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
        ReadWhole(static_cast<std::int64_t>(magnitude), 0);
        return true;
    }
    return ReadShortDecimal(magnitude);
}

// Most values were typed with a few digits, n / 10^k for a whole n below 10^15, and exact
// arithmetic finds those at a fraction of the cost of writing out the double: n and 10^k are exact
// doubles, and their quotient is the double nearest to the decimal, so when that is the magnitude,
// n's digits read back as it and are its first 15.
bool DecimalDigits::ReadShortDecimal(double magnitude) {
    if (magnitude < std::numeric_limits<double>::min()) return false;
    // floor(log10(2) * (floor(log2(magnitude)) + 1)), the decimal exponent or one more
    const int binaryExponent =
        static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52) - 1022;
    std::ptrdiff_t k = kShownDigits - 1 - ((binaryExponent * 78913) >> 18);
    if (k < -kMostExactPowerOfTen || k > kMostExactPowerOfTen) return false;
    double scaled = TimesExactPower(magnitude, k);
    if (scaled < 1e14 && k < kMostExactPowerOfTen) scaled = TimesExactPower(magnitude, ++k);
    const double whole = NearestWhole(scaled);
    if (whole >= 1e15 || TimesExactPower(whole, -k) != magnitude) return false;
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
