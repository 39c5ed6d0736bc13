// Logical functions, and those that tell what a value is.
#include <cmath>

#include "calculation/kernels/function_kernel.h"
#include "calculation/whole_numbers.h"
#include "text/numbers.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

using enum ErrorCode;

// Of a range or an array, its first element.
const Result& FirstValue(const Call& call) { return ElementsOf(call.arguments[0]).front(); }

// A blank value can be a string too, so IsString alone does not prove that there is text.
bool HasText(const Result& value) { return value.IsString() && !value.IsBlank(); }

bool HasTruthValue(const Result& value) { return value.IsBoolean() || value.IsNumber(); }

// Whether a number was picked out of a cell's text, such as 5%, that is not wholly one.
bool IsNumberInText(const Result& value) {
    // A number without a reference, or with one to more than a single cell, gives false before any
    // text is read.
    return value.IsNumber() && value.reference != nullptr && value.reference->IsSingle() &&
           !StringToDouble(value.reference->BoundTexts().front());
}

Result True(const Call& /*call*/) { return true; }
Result False(const Call& /*call*/) { return false; }
Result Na(const Call& /*call*/) { return NotAvailable; }

// The condition must be a boolean: a number, even 1 or 0, gives InvalidValue.
Result If(const Call& call) {
    if (!call.arguments[0].IsBoolean()) return InvalidValue;
    const std::size_t picked = call.arguments[0].GetBoolean() ? 1 : 2;
    // A branch that is left out differs from an empty one: IF(FALSE, 1) gives false, while
    // IF(FALSE, 1, ) gives 0 through PickArgument.
    return picked < call.arguments.size() ? PickArgument(call, picked) : false;
}

// OR stops at a true value, AND at a false one, which an empty cell or a text in an array is too.
Result Connect(const Call& call, bool stopAt) {
    // Two passes are needed. The first refuses misplaced text anywhere, so OR(TRUE, "x") is
    // InvalidValue although the second pass would have stopped at TRUE.
    const std::vector<const Result*> values = FlattenArguments(call.arguments);
    for (const Result* value : values) {
        const bool emptyCell = value->IsBlank() && value->reference != nullptr;
        if (value->IsString() && !value->isArrayElement && !emptyCell) return InvalidValue;
    }
    bool anyTruthValue = false;
    for (const Result* value : values) {
        // Strings that reach this point are array elements or empty cells. They can stop the loop
        // but do not count as truth values: AND({"a"}) is false, while OR({"a"}) finds no truth
        // value and gives InvalidValue.
        if (!HasTruthValue(*value) && !value->IsString()) continue;
        if ((value->GetNumber() != 0) == stopAt) return stopAt;
        anyTruthValue = anyTruthValue || HasTruthValue(*value);
    }
    // Nothing stopped the loop, so the answer is the opposite of stopAt, provided that at least
    // one boolean or number was seen.
    return anyTruthValue ? Result(!stopAt) : InvalidValue;
}

Result And(const Call& call) { return Connect(call, /*stopAt=*/false); }
Result Or(const Call& call) { return Connect(call, /*stopAt=*/true); }

Result Not(const Call& call) {
    if (!HasTruthValue(call.arguments[0])) return InvalidValue;
    return call.arguments[0].GetNumber() == 0;
}

Result IsBlank(const Call& call) { return FirstValue(call).IsBlank(); }
Result IsLogical(const Call& call) { return FirstValue(call).IsBoolean(); }
Result IsNumber(const Call& call) { return FirstValue(call).IsNumber(); }
Result IsText(const Call& call) { return HasText(FirstValue(call)); }
Result IsNonText(const Call& call) { return !HasText(FirstValue(call)); }
// Looks at the argument itself and not at its first element, as the question is whether the
// argument came from a reference.
Result IsRef(const Call& call) { return call.arguments[0].reference != nullptr; }

// The fraction is dropped first, so 2.9 counts as 2 and is even. fmod keeps the sign, -1 for -3,
// hence the comparison with 0 and not with 1.
Result HasParity(const Result& value, bool odd) {
    if (!value.IsNumber()) return InvalidValue;
    // fmod of an infinity is NaN, which differs from 0 and would pass for odd.
    if (!std::isfinite(value.GetNumber())) return InvalidNumber;
    return (std::fmod(ToWholeNumber(value.GetNumber(), WholeRounding::TowardZero), 2) != 0) == odd;
}

Result IsEven(const Call& call) { return HasParity(FirstValue(call), /*odd=*/false); }
Result IsOdd(const Call& call) { return HasParity(FirstValue(call), /*odd=*/true); }

Result Type(const Call& call) {
    const Result& value = call.arguments[0];
    // Must come before the number test: a cell with the text 5% holds a number but is reported as
    // text, 2.
    if (value.IsString() || IsNumberInText(value)) return 2.0;
    if (value.IsNumber()) return 1.0;
    return value.IsBoolean() ? 4.0 : 64.0;
}

// Agrees with Type: a number picked out of a cell's text counts as text and gives 0. An array
// gives 0 before its number is asked for.
Result N(const Call& call) {
    const Result& value = call.arguments[0];
    return value.IsArray() || IsNumberInText(value) ? 0.0 : value.GetNumber();
}

// NA checks its own count and ignores its arguments, so it gives NotAvailable however many there
// are.
constexpr FunctionKernel kKernels[] = {
    {u"AND", And},
    {u"FALSE", False},
    {u"IF", If},
    {u"ISBLANK", IsBlank},
    {u"ISEVEN", IsEven},
    {u"ISLOGICAL", IsLogical},
    {u"ISNONTEXT", IsNonText},
    {u"ISNUMBER", IsNumber},
    {u"ISODD", IsOdd},
    {u"ISREF", IsRef},
    {u"ISTEXT", IsText},
    {u"N", N},
    {u"NA", Na, CountCheck::ByKernel},
    {u"NOT", Not},
    {u"OR", Or},
    {u"TRUE", True},
    {u"TYPE", Type},
};

}  // namespace

KernelFamily LogicalKernels() { return kKernels; }

}  // namespace TextFilters::ExcelFormulas::Calculation
