/*
 * Creates, converts, extends and compares the values that a formula yields: text, numbers,
 * booleans, errors and arrays. Texts and arrays sit behind shared pointers, so a text may have
 * several owners and is copied before it changes.
 */
#include "calculation/calculation_result.h"

#include <algorithm>
#include <cmath>

#include "calculation/number_order.h"
#include "numformat/number_format.h"
#include "platform/result_codes.h"
#include "text/strings.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

// Elements lie row by row, so an index divisible by the column count starts a new row: six
// elements in three columns give {1,2,3;4,5,6}.
std::u16string ArrayToString(const CalculationResultMatrix& array) {
    std::u16string text;
    for (std::size_t i = 0; i < array.elements.size(); ++i) {
        text += i == 0 ? u'{' : i % array.columns == 0 ? u';' : u',';
        text += array.elements[i].ToString();
    }
    return text + u'}';
}

std::strong_ordering CompareIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char16_t x, char16_t y) { return ToLower(x) <=> ToLower(y); });
}

}  // namespace

CalculationResult::CalculationResult(std::u16string text)
    : value_(std::make_shared<std::u16string>(std::move(text))) {}

CalculationResult::CalculationResult(CalculationResultMatrix array)
    : value_(std::make_shared<const CalculationResultMatrix>(std::move(array))) {}

// Text is the last resort, kept unchanged when it reads neither as a logical value nor as a
// number.
CalculationResult CalculationResult::FromText(std::u16string_view text) {
    if (const auto logical = LogicalFromText(text)) return *logical;
    if (const auto number = Import::Parsers::TryParseNumberText(text)) return *number;
    return std::u16string(text);
}

double CalculationResult::GetNumber() const {
    if (IsNumber()) return std::get<double>(value_);
    if (IsBoolean()) return GetBoolean() ? 1 : 0;
    // An array counts as its first element, so it must not be empty. Texts, errors and empty
    // results give 0 instead of failing.
    return IsArray() ? GetArray().elements.front().GetNumber() : 0;
}

std::u16string CalculationResult::ToString(
    const Import::Parsers::ParsedNumberFormat& format) const {
    switch (kind()) {
        case Kind::String: return GetString();
        case Kind::Number:
            // An overflow such as 1e308 + 1e308 surfaces here as an error rather than as text.
            if (!std::isfinite(GetNumber())) {
                throw FormulaError(FormulaServiceCode::CalculationError);
            }
            return Import::Parsers::FormatNumberValue(GetNumber(), format);
        case Kind::Boolean: return std::u16string(LogicalToText(GetBoolean()));
        case Kind::Error: return std::u16string(ErrorToName(GetErrorCode()));
        case Kind::Array: return ArrayToString(GetArray());
        case Kind::None: break;
    }
    throw FormulaError(FormulaServiceCode::InvalidArgument);
}

void CalculationResult::Append(std::u16string_view text) {
    // Writes in place only if this result is the text's sole owner. Otherwise it first takes a
    // text of its own, so other holders keep theirs.
    if (!IsString() || std::get<Text>(value_).use_count() > 1) SetValue(ToString());
    *std::get<Text>(value_) += text;
}

std::partial_ordering CalculationResult::operator<=>(const CalculationResult& other) const {
    // Values of different kinds have no order: the number 1 is neither less nor greater than TRUE.
    if (kind() != other.kind()) return std::partial_ordering::unordered;
    if (IsString()) return CompareIgnoringCase(GetString(), other.GetString());
    if (IsNumber()) return CompareNumbers(GetNumber(), other.GetNumber());
    if (IsBoolean()) return GetBoolean() <=> other.GetBoolean();
    return std::partial_ordering::unordered;
}

}  // namespace TextFilters::ExcelFormulas::Calculation
