// The significant decimal digits of a magnitude, as a cell shows them and as the rounding functions
// round them, and the whole numbers and texts that lead from such digits back to a double.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace TextFilters {

__extension__ using UInt128 = unsigned __int128;  // GCC and Clang, MinGW-w64 included

// 10^k for 0 <= k <= 38, all the powers of ten that 128 bits hold; those up to 10^22 are exact
// doubles too.
inline constexpr std::ptrdiff_t kMostPowerOfTen = 38;
inline constexpr std::ptrdiff_t kMostExactPowerOfTen = 22;
inline constexpr auto kPowersOfTen = [] {
    std::array<UInt128, kMostPowerOfTen + 1> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
}();

constexpr UInt128 PowerOfTen(std::ptrdiff_t k) { return kPowersOfTen[static_cast<std::size_t>(k)]; }

// d1 d2 ... dn with the first digit at `exponent` (0 the units, -1 the tenths): the magnitude
// 0.d1d2...dn × 10^(exponent + 1). Trailing zeros are never kept, so zero has no digits.
class DecimalDigits {
public:
    static constexpr std::ptrdiff_t kShownDigits = 15;
    // No double needs more to read back as itself.
    static constexpr std::ptrdiff_t kMostDigits = std::numeric_limits<double>::max_digits10;
    // Where the last digit of the decimal that a double stands for can lie: 1E308 has it at 308,
    // and 2.2250738585072014E-308 at -324.
    static constexpr std::ptrdiff_t kHighestLastPosition = 308;
    static constexpr std::ptrdiff_t kLowestLastPosition = -325;

    enum class Rounding { HalfAwayFromZero, TowardZero, AwayFromZero };

    // The fewest digits that read back as the magnitude.
    static DecimalDigits Shortest(double magnitude);

    // The first 15 significant digits, correctly rounded (ties to even, as std::to_chars writes
    // them): the digits that a cell shows.
    static DecimalDigits Shown(double magnitude);

    // The decimal that a magnitude stands for, as it was typed or as arithmetic on typed decimals
    // meant it: its fewest digits, or the 15 that a cell shows where they are only noise away.
    static DecimalDigits StandsFor(double magnitude);
    // The same, for a magnitude whose fewest digits are at hand.
    static DecimalDigits StandsFor(double magnitude, const DecimalDigits& shortest);

    std::ptrdiff_t count() const { return count_; }
    std::ptrdiff_t exponent() const { return exponent_; }

    // The digits after the decimal point, 0 for a whole number.
    std::ptrdiff_t Decimals() const {
        return count_ > 0 ? std::max<std::ptrdiff_t>(count_ - 1 - exponent_, 0) : 0;
    }

    // The digits as a whole number, and the position of the last: the magnitude is
    // Significand() × 10^LastPosition().
    std::uint64_t Significand() const;
    std::ptrdiff_t LastPosition() const { return exponent_ + 1 - count_; }

    // Position 0 holds the units, 1 the tens and -1 the tenths.
    char DigitAt(std::ptrdiff_t position) const {
        const std::ptrdiff_t index = exponent_ - position;
        return index >= 0 && index < count_ ? digits_[index] : '0';
    }

    // Keeps the digits before index `kept` (0 is the first digit; it may lie on either side of
    // them). Rounding away from zero past all digits leaves a 1 at the place rounded to.
    void RoundAt(std::ptrdiff_t kept, Rounding rounding);

    // The double nearest to the digits; infinity above the range of doubles.
    double ToDouble() const;

private:
    void ReadWhole(std::int64_t whole, std::ptrdiff_t scale);
    bool ReadFifteenOrFewer(double magnitude);
    bool ReadShortDecimal(double magnitude);
    void ReadScientific(const char* text, const char* end);
    void Trim() {
        while (count_ > 0 && digits_[count_ - 1] == '0') --count_;
    }

    char digits_[kMostDigits] = {};
    std::ptrdiff_t count_ = 0;
    std::ptrdiff_t exponent_ = 0;
};

// The double nearest to whole × 10^position: infinity above the range of doubles, 0 below it.
double NearestDouble(UInt128 whole, std::ptrdiff_t position);

// A decimal written out as std::from_chars reads it, digits first and then the position of the
// last: the way to the correctly rounded double of any decimal that no product of doubles gives.
class DecimalText {
public:
    // As many digits as a double's decimal has, and every place from its highest last digit to
    // its lowest, which is as far as a step of one double can lie below the number of another.
    static constexpr std::ptrdiff_t kMostDigits = DecimalDigits::kMostDigits +
                                                  DecimalDigits::kHighestLastPosition -
                                                  DecimalDigits::kLowestLastPosition;

    DecimalText& Append(UInt128 whole);
    // With zeros in front, up to `width` digits.
    DecimalText& AppendPadded(UInt128 whole, std::ptrdiff_t width);
    DecimalText& AppendRepeated(char digit, std::ptrdiff_t count);

    // The double nearest to the digits × 10^position: infinity above the range of doubles, 0
    // below it. The text ends with it.
    double Nearest(std::ptrdiff_t position);

private:
    char text_[kMostDigits + 8];  // and e-xxx; only what is written is read
    char* end_ = text_;
};

}  // namespace TextFilters
