#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "numformat/fragments.h"
#include "numformat/packed_section.h"
#include "text/syntax_error.h"

namespace TextFilters::Import::Parsers {

// Of a whole code. Unknown has neither a number symbol nor a date or time symbol.
enum class NumberFormatCategory { Unknown, Number, DateTime };

using NumberFormatSection = std::vector<NumberFormatFragment>;

struct ParsedNumberFormat {
    std::vector<NumberFormatSection> sections;
    NumberFormatCategory category = NumberFormatCategory::Unknown;
    // Of a long code, the first section in place of `sections`.
    std::shared_ptr<const PackedSection> packed;

    // The only one that is ever shown. Empty when the code yields no section at all, or when it
    // is packed.
    std::span<const NumberFormatFragment> FirstSection() const {
        if (sections.empty()) return {};
        return sections.front();
    }
};

// Throws SyntaxError, also for an empty code.
ParsedNumberFormat ParseNumberFormat(std::u16string_view code);

// The user's, which takes the place of a "/" behind a year, month or day.
char16_t GetDateSeparator();

}  // namespace TextFilters::Import::Parsers
