#pragma once

#include <optional>
#include <span>
#include <string>

#include "numformat/fragments.h"
#include "numformat/packed_section.h"

namespace TextFilters::Import::Parsers {

// Shows a serial date and time with the user's names, and without any time zone. None when the
// section shows nothing, or asks for something that the value does not have: a serial below 1 has
// no date, and one that is negative or beyond the calendar has no hour either.
std::optional<std::u16string> FormatDateTimeSection(double serial,
                                                    std::span<const NumberFormatFragment> section);
// The same of a packed section, which may stop at the limit.
std::optional<std::u16string> FormatDateTimeSection(double serial, const PackedSection& section,
                                                    const RenderingLimit* limit);

}  // namespace TextFilters::Import::Parsers
