/*
 * Applies the operators of a formula to operands that already have their values.
 * ApplyBinaryOperator chooses by the operator's category and hands over to a helper for
 * arithmetic, power, text or comparison. ApplyUnaryOperators changes one value in place, first the
 * signs and then the percent signs. Faults in the operands come back as error values in the
 * result, not as exceptions thrown here.
 */
#include "calculation/operators.h"

#include <algorithm>
#include <cmath>

#include "calculation/number_order.h"
#include "calculation/whole_numbers.h"
#include "text/numbers.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

// A cell's text counts as 0; a text that is written in the formula does not count at all.
bool CountsAsNumber(const CalculationResult& value) {
    // The reference tells the two kinds of text apart, so it must still be set on an operand that
    // comes from a cell.
    return value.IsNumber() || value.IsBoolean() ||
           (value.IsString() && value.reference != nullptr);
}

// Numbers that compare equal differ by nothing but the noise of their arithmetic: 0.1 + 0.2 - 0.3
// is 0, not 5.551115123E-17.
bool IsDifferenceOfEquals(double a, double b) { return a != b && std::is_eq(CompareNumbers(a, b)); }

CalculationResult ApplyArithmetic(OperatorId id, const CalculationResult& left,
                                  const CalculationResult& right) {
    if (!CountsAsNumber(left) || !CountsAsNumber(right)) return ErrorCode::InvalidValue;
    const double a = left.GetNumber();
    const double b = right.GetNumber();
    // A sum is a difference from -b: for 0.30000000000000004 + -0.3 the numbers compared are
    // 0.30000000000000004 and 0.3, which are equal, so the sum is 0.
    if (id == OperatorId::Add) return IsDifferenceOfEquals(a, -b) ? 0 : a + b;
    if (id == OperatorId::Subtract) return IsDifferenceOfEquals(a, b) ? 0 : a - b;
    if (id == OperatorId::Multiply) return a * b;
    // Tested before dividing, so a zero divisor gives an error value rather than an infinity or
    // NaN.
    if (b == 0) return ErrorCode::DivisionByZero;
    return a / b;
}

// Stricter than the other arithmetic: both sides must be numbers already, and a boolean or a
// cell's text gives the value error.
CalculationResult PowerResults(const CalculationResult& left, const CalculationResult& right) {
    if (!left.IsNumber() || !right.IsNumber()) return ErrorCode::InvalidValue;
    return PowerOf(left.GetNumber(), right.GetNumber());
}

CalculationResult ConcatenateOperation(CalculationResult left, const CalculationResult& right) {
    CalculationResult text;
    text.SetValue(std::move(left));
    text.Append(right.ToString());
    return text;
}

// Values that do not compare satisfy "<=", ">=" and "<>".
bool CompareOperation(OperatorId id, std::partial_ordering order) {
    // The inclusive operators are written as negations because an unordered result is neither less
    // nor greater: !is_gt is then true, where is_lteq would be false.
    switch (id) {
        case OperatorId::Less: return std::is_lt(order);
        case OperatorId::LessEqual: return !std::is_gt(order);
        case OperatorId::Greater: return std::is_gt(order);
        case OperatorId::GreaterEqual: return !std::is_lt(order);
        case OperatorId::Equal: return std::is_eq(order);
        default: return !std::is_eq(order);
    }
}

// An even number of minus signs leaves even a boolean or an array what it is.
void ApplyPrefixOperators(const Formula& node, CalculationResult& value) {
    // Only the parity of the minus signs matters, and a plus sign is not counted: three minus
    // signs negate once. With an odd number a boolean becomes a number.
    if (std::ranges::count(node.PrefixOperators(), OperatorId::Subtract) % 2 != 0) {
        value.SetValue(-value.GetNumber());
    }
}

void ApplyPostfixOperators(const Formula& node, CalculationResult& value) {
    // Each percent sign scales once more: 50 with two of them goes to 0.5 and then to 0.005.
    for (std::size_t i = 0; i < node.PercentCount(); ++i) value.SetValue(value.GetNumber() * 0.01);
}

}  // namespace

CalculationResult ApplyBinaryOperator(OperatorId id, CalculationResult left,
                                      const CalculationResult& right) {
    switch (GetOperatorCategory(id)) {
        case OperatorCategory::Arithmetic:
            if (id == OperatorId::Power) return PowerResults(left, right);
            left.SetValue(ApplyArithmetic(id, left, right));
            return left;
        case OperatorCategory::Text: return ConcatenateOperation(std::move(left), right);
        case OperatorCategory::Comparison: return CompareOperation(id, left <=> right);
        case OperatorCategory::Reference: break;
    }
    return ErrorCode::NotAvailable;
}

void ApplyUnaryOperators(const Formula& node, CalculationResult& value) {
    // Without a sign or percent sign a string stays text, even one that reads as a number. With
    // one, a string that is no number becomes an error.
    if (node.HasUnaryOperators() && value.IsString()) {
        const std::optional<double> number = StringToDouble(value.GetString());
        value.SetValue(number ? CalculationResult(*number) : ErrorCode::InvalidValue);
    }
    // Also catches the error set just above; an error has no number to negate or scale.
    if (value.IsError()) return;
    ApplyPrefixOperators(node, value);
    ApplyPostfixOperators(node, value);
}

}  // namespace TextFilters::ExcelFormulas::Calculation
