#pragma once

#include <optional>
#include <span>
#include <string>

#include "numformat/fragments.h"
#include "numformat/packed_section.h"

namespace TextFilters::Import::Parsers {

// At most ten significant digits, as "%.10g" writes them.
std::u16string FormatPlainNumber(double value);

// The digits stand as one number where the placeholders are; exponents and fractions change
// nothing. None when percent signs scale the value beyond the range of a double.
std::optional<std::u16string> FormatNumberSection(double value,
                                                  std::span<const NumberFormatFragment> section);
// The same of a packed section, which may stop at the limit.
std::optional<std::u16string> FormatNumberSection(double value, const PackedSection& section,
                                                  const RenderingLimit* limit);

}  // namespace TextFilters::Import::Parsers
