#pragma once

#include <compare>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formulas/literals.h"
#include "formulas/tree/cell_reference.h"
#include "numformat/format_parser.h"

namespace TextFilters::ExcelFormulas::Calculation {

struct CalculationResultMatrix;

// A value of the calculation. Spreadsheet errors such as #DIV/0! are values too; only a formula
// that cannot be evaluated at all throws FormulaError. Copies share their text and their array.
class CalculationResult {
public:
    using ErrorCode = ExcelFormulas::ErrorCode;

    // None is the value of an empty argument.
    enum class Kind { None, String, Number, Boolean, Error, Array };

    // These are implicit, so that a kernel simply returns its value.
    CalculationResult() = default;
    CalculationResult(double number) : value_(number) {}
    CalculationResult(bool logical) : value_(logical) {}
    CalculationResult(ErrorCode error) : value_(error) {}
    CalculationResult(std::u16string text);
    CalculationResult(CalculationResultMatrix array);
    CalculationResult(const char16_t*) = delete;  // It would become a boolean.

    // What a cell's text stands for: TRUE or FALSE, else the number in it, else the text itself.
    static CalculationResult FromText(std::u16string_view text);

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool IsNone() const { return kind() == Kind::None; }
    bool IsString() const { return kind() == Kind::String; }
    bool IsNumber() const { return kind() == Kind::Number; }
    bool IsBoolean() const { return kind() == Kind::Boolean; }
    bool IsError() const { return kind() == Kind::Error; }
    bool IsArray() const { return kind() == Kind::Array; }

    // As an empty cell is.
    bool IsBlank() const { return IsString() && GetString().empty(); }

    // Each of these needs a value of its kind.
    const std::u16string& GetString() const { return *std::get<Text>(value_); }
    bool GetBoolean() const { return std::get<bool>(value_); }
    ErrorCode GetErrorCode() const { return std::get<ErrorCode>(value_); }
    const CalculationResultMatrix& GetArray() const { return *std::get<Array>(value_); }

    // A boolean is 1 or 0, an array its first element, and anything else but a number is 0.
    double GetNumber() const;

    // Throws FormulaError for None and for a number that is not finite.
    std::u16string ToString(const Import::Parsers::ParsedNumberFormat& format = {}) const;

    // Takes over the value of `other`, but not where that came from.
    void SetValue(CalculationResult other) { value_ = std::move(other.value_); }

    // Becomes its own text with `text` behind it; in place unless a copy shares that text.
    void Append(std::u16string_view text);

    // Only strings, numbers and booleans compare, each with their own kind. Strings ignore the case
    // of A to Z.
    std::partial_ordering operator<=>(const CalculationResult& other) const;

    // Where the value came from, which several functions take into account. A value that is
    // computed from a cell keeps the reference.
    const CellReference* reference = nullptr;
    bool isArrayElement = false;

private:
    using Text = std::shared_ptr<std::u16string>;
    using Array = std::shared_ptr<const CalculationResultMatrix>;

    std::variant<std::monostate, Text, double, bool, ErrorCode, Array> value_;
};

// Never empty, and no element is itself an array.
struct CalculationResultMatrix {
    std::size_t columns;
    std::vector<CalculationResult> elements;  // row by row

    void Add(CalculationResult element) {
        elements.push_back(std::move(element));
        elements.back().isArrayElement = true;
    }
};

// The elements of an array; any other value is its own only element.
inline std::span<const CalculationResult> ElementsOf(const CalculationResult& value) {
    if (value.IsArray()) return value.GetArray().elements;
    return {&value, 1};
}

}  // namespace TextFilters::ExcelFormulas::Calculation
