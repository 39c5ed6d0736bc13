// The spellings of the logical and the error values.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/sorted_table.h"

namespace TextFilters::ExcelFormulas {

constexpr std::u16string_view LogicalToText(bool value) { return value ? u"TRUE" : u"FALSE"; }

constexpr std::optional<bool> LogicalFromText(std::u16string_view text) {
    // Only the exact upper-case spellings count: "True" or an empty text gives no value, which is
    // not the same as false.
    if (text != LogicalToText(true) && text != LogicalToText(false)) return std::nullopt;
    return text == LogicalToText(true);
}

// The values index kErrorNameTable, so both keep one order: NotAvailable is 2, and entry 2 is
// "#N/A".
enum class ErrorCode : std::uint8_t {
    DivisionByZero,
    GettingData,
    NotAvailable,
    InvalidName,
    NullIntersection,
    InvalidNumber,
    InvalidReference,
    InvalidValue,
};

inline constexpr std::u16string_view kErrorNameTable[] = {
    u"#DIV/0!", u"#GETTING_DATA", u"#N/A", u"#NAME?", u"#NULL!", u"#NUM!", u"#REF!", u"#VALUE!",
};
// A name out of order stops the build; a new one takes its sorted place both here and in
// ErrorCode.
static_assert(IsSortedByName(kErrorNameTable));

constexpr std::u16string_view ErrorToName(ErrorCode code) {
    return kErrorNameTable[static_cast<int>(code)];
}

constexpr std::optional<ErrorCode> ErrorFromName(std::u16string_view name) {
    return FindIdByName<ErrorCode>(kErrorNameTable, name);
}

}  // namespace TextFilters::ExcelFormulas
