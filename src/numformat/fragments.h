// The pieces that a number-format code (ECMA-376-1, 18.8.31) is made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "formulas/operator_table.h"

namespace TextFilters::Import::Parsers {

struct TextFragment {
    std::u16string text;
    bool quoted = false;
    bool dateSeparator = false;  // the code had "/", and the text is the user's separator
    // A long quoted text without escapes is not copied: it is this part of the code, which then
    // outlives the format.
    std::u16string_view inCode = {};

    std::u16string_view Text() const { return inCode.empty() ? std::u16string_view(text) : inCode; }
};

struct ExponentFragment {  // E+00
    bool minusOnly;
    std::size_t digitCount;

    bool IsValid() const { return digitCount > 0; }
};

struct ColorFragment {    // [Red]
    std::uint32_t color;  // 0x00BBGGRR
};

struct LocaleCodeFragment {  // [$-407]
    std::u16string code;
};

struct CurrencyFormatFragment {  // [$€-407]
    std::u16string symbol;
    std::u16string code;
};

struct ConditionFragment {  // [>=100]
    ExcelFormulas::OperatorId operatorId;
    std::u16string value;
};

struct TimeFormatFragment {  // yyyy, [h], b1
    enum class Unit {
        Year,
        Month,
        Day,
        Hour,
        Minute,
        Second,
        R,
        Era,
        EraYear,
        CalendarB1,
        CalendarB2,
    };

    Unit unit;
    std::size_t count = 1;
    bool elapsed = false;

    bool IsValid() const;
    bool IsPartOfDate() const { return unit <= Unit::Day; }
};

struct DigitPlaceholderFragment {  // 000
    enum class Placeholder : char16_t { Zero = u'0', Hash = u'#', Question = u'?' };

    Placeholder placeholder;
    std::size_t count;

    bool IsZeros() const { return placeholder == Placeholder::Zero; }
};

struct DecimalPointFragment {};
struct ThousandsSeparatorFragment {};
struct TextPlaceholderFragment {};  // @
struct PercentFragment {};

struct RepeatNextCharFragment {  // *x
    char16_t character;
};

struct AMPMFragment {
    bool shortForm;  // A/P
};

struct NextCharWidthFragment {  // _x
    char16_t character;
};

using NumberFormatFragment =
    std::variant<TextFragment, ExponentFragment, ColorFragment, LocaleCodeFragment,
                 CurrencyFormatFragment, ConditionFragment, TimeFormatFragment,
                 DigitPlaceholderFragment, DecimalPointFragment, ThousandsSeparatorFragment,
                 TextPlaceholderFragment, PercentFragment, RepeatNextCharFragment, AMPMFragment,
                 NextCharWidthFragment>;

template <class Kind>
bool Is(const NumberFormatFragment& fragment) {
    return std::holds_alternative<Kind>(fragment);
}

// In the syntax of a format code.
std::u16string ToString(const NumberFormatFragment& fragment);

// In the host's notation; empty for what the host has no way to write.
std::u16string ToHostString(const NumberFormatFragment& fragment);

std::optional<std::uint32_t> LookupColorName(std::u16string_view name);

// Whether a code may show the character without quotes or a backslash.
bool IsLiteralFormatChar(char16_t c);

}  // namespace TextFilters::Import::Parsers
