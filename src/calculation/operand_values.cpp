/*
 * Turns the leaves of a parse tree, constants and bound cell references, into the results that
 * operators work on. The two ToCalculationResult overloads are the entry points: each picks a
 * single value or a matrix, and signs and percent signs are then left to ApplyUnaryOperators.
 * Array elements go back through the constant overload, so each brings its own sign. Values from
 * cells carry a pointer to their reference, which must outlive them.
 */
#include "calculation/operand_values.h"

#include <algorithm>

#include "calculation/operators.h"
#include "platform/result_codes.h"
#include "text/numbers.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

CalculationResult ArrayValue(const Constant& array) {
    CalculationResultMatrix matrix{array.ArrayColumns(), {}};
    for (const auto& element : array.children) {
        matrix.Add(ToCalculationResult(*element->As<Constant>()));
    }
    return matrix;
}

// The text is read only here. A string needs no reading, so it leaves the switch and is returned
// as it stands.
CalculationResult LiteralValue(const Constant& constant) {
    switch (constant.type()) {
        case ConstantType::Numerical:
            if (const auto number = StringToDouble(constant.Text())) return *number;
            throw FormulaError(FormulaServiceCode::CalculationError);
        case ConstantType::Logical: return LogicalFromText(constant.Text()).value();
        case ConstantType::Error: return ErrorFromName(constant.Text()).value();
        case ConstantType::Array:  // Under a sign, an array is its first element.
            return ToCalculationResult(*constant.children.front()->As<Constant>());
        case ConstantType::String: break;
    }
    return std::u16string(constant.Text());
}

// Signs, those in the cell's text included, and percent signs touch only a number.
CalculationResult SingleCellValue(const CellReference& reference) {
    const std::u16string_view text = reference.BoundTexts().front();
    // The minus signs are counted by hand: "--5" gives 2 and stays 5, "-5" gives 1 and is negated.
    // For an empty text or one of signs alone the search finds nothing, and min turns that into
    // the size, so that substr gets a valid start.
    const std::size_t minusSigns = std::min(text.find_first_not_of(u'-'), text.size());
    CalculationResult value = CalculationResult::FromText(text.substr(minusSigns));
    if (!value.IsNumber()) return minusSigns == 0 ? value : std::u16string(text);
    if (minusSigns % 2 != 0) value = -value.GetNumber();
    ApplyUnaryOperators(reference, value);
    return value;
}

CalculationResult RangeValue(const CellReference& reference) {
    if (!reference.PrefixOperators().empty()) return ErrorCode::InvalidValue;
    CalculationResultMatrix matrix{reference.BoundColumns(), {}};
    matrix.elements.reserve(reference.BoundTexts().size());
    for (const std::u16string_view text : reference.BoundTexts()) {
        matrix.Add(CalculationResult::FromText(text));
        // Each element needs its own mark: arithmetic counts a string as a number only if its
        // reference is set.
        matrix.elements.back().reference = &reference;
    }
    return matrix;
}

}  // namespace

CalculationResult ToCalculationResult(const Constant& constant) {
    // Only an array without a sign stays a matrix; a signed one goes on to LiteralValue.
    if (constant.type() == ConstantType::Array && constant.PrefixOperators().empty()) {
        return ArrayValue(constant);
    }
    CalculationResult value = LiteralValue(constant);
    ApplyUnaryOperators(constant, value);
    return value;
}

CalculationResult ToCalculationResult(const CellReference& reference) {
    if (!reference.IsCalculable()) throw FormulaError(FormulaServiceCode::NotSupported);
    CalculationResult value =
        reference.IsSingle() ? SingleCellValue(reference) : RangeValue(reference);
    value.reference = &reference;
    return value;
}

}  // namespace TextFilters::ExcelFormulas::Calculation
