// Functions of references and positions. A reference arrives as its value, with a link to its node.
#include <cstdint>

#include "calculation/kernels/function_kernel.h"
#include "calculation/whole_numbers.h"
#include "platform/result_codes.h"
#include "text/a1_reference.h"
#include "text/numbers.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

using enum ErrorCode;

// Positions count from 0 and results from 1: a formula in the fifth row has own row 4, and ROW()
// gives 5.
Result CoordinateOf(const Call& call, Axis axis) {
    if (call.arguments.empty()) return static_cast<double>(call.own[axis] + 1);
    const CellReference* reference = call.arguments[0].reference;
    // The kernel checks the count itself, so surplus arguments end here as InvalidReference, as
    // does a value that did not come from a reference.
    if (call.arguments.size() > 1 || reference == nullptr) return InvalidReference;
    // Resolved against the formula's own cell. Only the first end of a range is used, so the
    // result is one number and not an array.
    const std::optional<CellPosition> cell = reference->FirstEnd().ResolvePosition({call.own});
    if (!cell) return InvalidReference;
    return static_cast<double>((*cell)[axis] + 1);
}

Result Row(const Call& call) { return CoordinateOf(call, Axis::Rows); }
Result Column(const Call& call) { return CoordinateOf(call, Axis::Columns); }

// A lone value is an InvalidValue result, but an array without a reference throws and so ends the
// calculation of this call without a result.
Result ExtentOf(const Result& range, Axis axis) {
    if (!range.IsArray()) return InvalidValue;
    if (range.reference == nullptr) throw FormulaError(FormulaServiceCode::NotSupported);
    const auto& [columns, elements] = range.GetArray();
    // The elements lie in one flat list, so the rows follow from the width: 12 elements in 3
    // columns make 4 rows.
    const std::size_t extent = axis == Axis::Columns ? columns : elements.size() / columns;
    return static_cast<double>(extent);
}

Result Rows(const Call& call) { return ExtentOf(call.arguments[0], Axis::Rows); }
Result Columns(const Call& call) { return ExtentOf(call.arguments[0], Axis::Columns); }

// The whole part of a number, when that is from 1 to `limit`.
std::optional<std::uint32_t> ToOrdinal(const Result& value, std::size_t limit) {
    // Truncation comes before the range test: 2.9 becomes 2, and 0.9 becomes 0 and is refused. The
    // negated test also refuses NaN, which must not reach the cast.
    const double whole = ToWholeNumber(value.GetNumber(), WholeRounding::TowardZero);
    if (!value.IsNumber() || !(whole >= 1 && whole <= static_cast<double>(limit))) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(whole);
}

// A relative part gets brackets around the number as given; it is not turned into an offset. Row 3
// is R3 when absolute and R[3] when relative.
void AppendR1C1Part(std::u16string& out, char16_t letter, std::uint32_t number, bool absolute) {
    out += letter;
    if (!absolute) out += u'[';
    AppendInteger(out, number);
    if (!absolute) out += u']';
}

// ADDRESS(row, column, [kind], [A1 notation], [sheet])
Result Address(const Call& call) {
    // ADDRESS checks its own count, which makes a wrong one InvalidNumber and guards the direct
    // reads of the first two arguments below.
    if (call.arguments.size() < 2 || call.arguments.size() > 5) return InvalidNumber;
    // An argument left out and an empty one both take the fallback. The result is a copy, since
    // the fallback may be a temporary.
    const auto argumentOr = [&](std::size_t i, const Result& fallback) {
        return i < call.arguments.size() && !call.arguments[i].IsNone() ? call.arguments[i]
                                                                        : fallback;
    };
    const auto row = ToOrdinal(call.arguments[0], INT32_MAX);
    const auto column = ToOrdinal(call.arguments[1], INT32_MAX);
    const auto kind = ToOrdinal(argumentOr(2, 1.0), 4);
    const Result a1 = argumentOr(3, true);
    const Result sheet = argumentOr(4, std::u16string());
    if (!row || !column || !kind || !a1.IsBoolean() || !sheet.IsString()) return InvalidNumber;

    // Kind 1 fixes both parts, 2 the row only, 3 the column only and 4 neither. ADDRESS(3, 2, 2)
    // thus gives B$3.
    const bool absoluteRow = *kind <= 2;
    const bool absoluteColumn = *kind % 2 == 1;
    std::u16string text = sheet.GetString();
    if (!text.empty()) text += u'!';
    if (a1.GetBoolean()) {
        if (absoluteColumn) text += u'$';
        // The letters are counted from 0, so column 2 is passed as 1 and becomes B.
        text += ColumnNumberToLetters(*column - 1);
        if (absoluteRow) text += u'$';
        AppendInteger(text, *row);
    } else {
        AppendR1C1Part(text, u'R', *row, absoluteRow);
        AppendR1C1Part(text, u'C', *column, absoluteColumn);
    }
    return text;
}

// TRUE picks the first choice. FALSE is no number, so ToOrdinal refuses it and the result is
// InvalidValue.
Result ChooseOne(const Call& call, const Result& index) {
    if (index.IsBoolean() && index.GetBoolean()) return PickArgument(call, 1);
    // The index is argument 0, so the ordinal is also the position of its choice, and the limit is
    // the number of choices.
    const auto picked = ToOrdinal(index, call.arguments.size() - 1);
    return picked ? PickArgument(call, *picked) : InvalidValue;
}

// An array of indexes gives one row of choices.
Result Choose(const Call& call) {
    const Result& index = call.arguments[0];
    if (!index.IsArray()) return ChooseOne(call, index);
    // The width is the number of indexes, so a column of indexes gives a row as well.
    CalculationResultMatrix row{ElementsOf(index).size(), {}};
    for (const Result& element : ElementsOf(index)) {
        Result choice = ChooseOne(call, element);
        // A matrix element must be a single value, and one failed choice fails the whole array.
        if (choice.IsError() || choice.IsArray()) return InvalidValue;
        row.Add(std::move(choice));
    }
    return row;
}

// Only cells can be counted: an array written in the formula has no reference and gives
// InvalidValue.
Result CountBlank(const Call& call) {
    const Result& cells = call.arguments[0];
    if (cells.reference == nullptr) return InvalidValue;
    return static_cast<double>(std::ranges::count_if(ElementsOf(cells), &Result::IsBlank));
}

// ADDRESS, COLUMN and ROW are marked ByKernel because they answer a wrong count with errors of
// their own.
constexpr FunctionKernel kKernels[] = {
    {u"ADDRESS", Address, CountCheck::ByKernel},
    {u"CHOOSE", Choose},
    {u"COLUMN", Column, CountCheck::ByKernel},
    {u"COLUMNS", Columns},
    {u"COUNTBLANK", CountBlank},
    {u"ROW", Row, CountCheck::ByKernel},
    {u"ROWS", Rows},
};

}  // namespace

KernelFamily ReferenceKernels() { return kKernels; }

}  // namespace TextFilters::ExcelFormulas::Calculation
