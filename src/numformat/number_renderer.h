#pragma once

#include <optional>
#include <span>
#include <string>

#include "numformat/fragments.h"

namespace TextFilters::Import::Parsers {

// At most ten significant digits, as "%.10g" writes them.
std::u16string FormatPlainNumber(double value);

// The digits stand as one number where the placeholders are; exponents and fractions change
// nothing. None when percent signs scale the value beyond the range of a double.
std::optional<std::u16string> FormatNumberSection(double value,
                                                  std::span<const NumberFormatFragment> section);

}  // namespace TextFilters::Import::Parsers
