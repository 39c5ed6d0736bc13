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
