#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "numformat/fragments.h"

namespace TextFilters::Import::Parsers {

// Of a whole code. Unknown has neither a number symbol nor a date or time symbol.
enum class NumberFormatCategory { Unknown, Number, DateTime };

using NumberFormatSection = std::vector<NumberFormatFragment>;

struct ParsedNumberFormat {
    std::vector<NumberFormatSection> sections;
    NumberFormatCategory category = NumberFormatCategory::Unknown;

    // The only one that is ever shown. Empty when the code yields no section at all.
    std::span<const NumberFormatFragment> FirstSection() const {
        if (sections.empty()) return {};
        return sections.front();
    }
};

class NumberFormatError : public std::runtime_error {
public:
    NumberFormatError(const char* message, std::size_t position)
        : std::runtime_error(message), position_(position) {}

    std::size_t position() const { return position_; }

private:
    std::size_t position_;
};

// Throws NumberFormatError, also for an empty code.
ParsedNumberFormat ParseNumberFormat(std::u16string_view code);

// The user's, which takes the place of a "/" behind a year, month or day.
char16_t GetDateSeparator();

}  // namespace TextFilters::Import::Parsers
