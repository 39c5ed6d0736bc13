// Numbers to and from text, in the classic "C" notation whatever the locale of the process.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace TextFilters {

struct LeadingNumber {
    std::optional<double> value;  // none when malformed or out of range
    std::size_t length;           // the code units taken, with or without a value
};

enum class Grouping { None, Commas };

// Reads a number off the front of a text as stream extraction does: it takes a sign, digits, a
// point and an exponent for as long as they could belong to a number and never gives any back, so
// "1e" is malformed. With Grouping::Commas the integer digits may stand in threes, as in 1,234,567.
LeadingNumber ReadLeadingNumber(std::u16string_view text, Grouping grouping = Grouping::None);

// The whole text as one decimal number, without any blanks.
std::optional<double> StringToDouble(std::u16string_view text);

// Reads a text piece by piece, for as long as it could still be a number for StringToDouble, and
// keeps a short text that StringToDouble reads as it would the whole: the sign, the first
// significant digits, whether any digit after them is not zero, and the power of ten. That is
// exact, as the value is correctly rounded and no double, nor any midway point between two of
// them, has as many significant digits as are kept.
class NumberCondenser {
public:
    void Add(std::u16string_view piece);

    // Whether what was added could be the start of a number.
    bool Possible() const { return part_ != Part::Invalid; }

    // What stands for the text added, if that is a number in form (its value may lie out of range).
    std::optional<std::u16string> Text() const { return TextIn(part_); }
    // What stands for the number at the front of the text added, as ReadLeadingNumber takes it:
    // up to the first character that cannot belong to it.
    std::optional<std::u16string> LeadingText() const {
        return TextIn(part_ == Part::Invalid ? stoppedIn_ : part_);
    }

private:
    enum class Part : std::uint8_t { Start, Integer, Fraction, Exponent, ExponentDigits, Invalid };

    void AddDigit(char16_t digit);
    void Stop() {
        stoppedIn_ = part_;
        part_ = Part::Invalid;
    }
    std::optional<std::u16string> TextIn(Part part) const;

    static constexpr std::size_t kKeptDigits = 800;
    // A power of ten beyond which any digits that are kept are out of range.
    static constexpr std::int64_t kOutOfRange = 10'000;
    // Where counts stop, far beyond any text that can be read.
    static constexpr std::int64_t kCount = 1'000'000'000'000'000;

    Part part_ = Part::Start;
    Part stoppedIn_ = Part::Start;  // where the first character that cannot belong came
    bool negative_ = false;
    bool anyDigit_ = false;
    bool exponentNegative_ = false;
    bool anyExponentDigit_ = false;
    bool sticky_ = false;    // a digit past those kept is not zero
    std::u16string digits_;  // significant ones, from the first that is not zero
    std::int64_t droppedDigits_ = 0;
    std::int64_t fractionDigits_ = 0;
    std::int64_t exponent_ = 0;
};

// These follow strtol and strtoul on 32 bits: white space in front is skipped, whatever follows the
// digits is ignored, and the unsigned ones take a minus sign modulo 2^32.
std::optional<std::int32_t> TryParseInt(std::u16string_view text);
std::optional<std::uint32_t> TryParseUInt(std::u16string_view text);
std::optional<std::uint32_t> TryParseHex(std::u16string_view text);

// Appends decimal digits, with zeros in front of them up to `width` characters, the sign included.
void AppendInteger(std::u16string& out, std::int64_t value, std::size_t width = 0);

// Truncates towards zero, stopping at the ends of the type's range. NaN gives 0.
template <class Integer>
Integer SaturatingCast(double value) {
    using Limits = std::numeric_limits<Integer>;
    static_assert(Limits::digits <= std::numeric_limits<double>::digits);
    if (std::isnan(value)) return 0;
    return static_cast<Integer>(std::clamp<double>(value, Limits::min(), Limits::max()));
}

}  // namespace TextFilters
