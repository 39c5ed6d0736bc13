/*
 * Serves the host's formula requests: input cells, evaluation, conversion between notations,
 * reference updates and validation. A request checks its output pointers, clears the output, then
 * runs its body inside Serve, which turns exceptions into codes so that none reaches the host. The
 * body parses the text into a local tree, works on that tree and writes the output last. Nothing
 * is kept between requests.
 */
#include "filter/formula_service.h"

#include <algorithm>

#include "calculation/evaluation.h"
#include "calculation/kernel_factory.h"
#include "filter/host_results.h"
#include "filter/number_format_service.h"
#include "formulas/formula_printer.h"
#include "formulas/parser/formula_parser.h"
#include "formulas/reference_update.h"
#include "formulas/tree/cell_reference.h"
#include "text/strings.h"

namespace TextFilters {
namespace {

using namespace ExcelFormulas;
using enum FormulaServiceCode;

// Runs one step of a request. Whatever it throws without a code of its own gets this one.
template <class Step>
auto FailingWith(FormulaServiceCode code, Step step) {
    // The order of the handlers matters: a FormulaError passes through with its code, so steps can
    // be nested and the innermost code wins. Other exceptions, std::bad_alloc among them, take the
    // code given here.
    try {
        return step();
    } catch (const FormulaError&) {
        throw;
    } catch (...) {
        throw FormulaError(code);
    }
}

// FailingWith leaves nothing but FormulaError to catch, which is what lets this be noexcept. A
// failed allocation outside a narrower step is thus reported as InvalidArgument.
template <class Request>
FormulaServiceCode Serve(Request request) noexcept {
    try {
        return FailingWith(InvalidArgument, request);
    } catch (const FormulaError& error) {
        return error.code();
    }
}

// Fills a tree that the caller owns, so the caller decides how long it lives.
void Parse(const char16_t* text, ReferenceNotation notation, Formula& root) {
    FailingWith(InvalidFormula, [&] { ParseFormula(text, notation, root); });
}

// The host counts cells from 1, so a cell of 0 is none, as is a table without columns.
CellPosition PositionOf(std::uint32_t cell, std::uint32_t columns) {
    if (cell == 0 || columns == 0) throw FormulaError(InvalidArgument);
    return PositionOfCell(cell, columns);
}

// A FormulaError while the references are collected counts as no such range, so the request goes
// on instead of asking for a row count.
bool HasBelowRange(Formula& formula) {
    try {
        return std::ranges::any_of(formula.CollectReferences(), [](const CellReference* reference) {
            const RangeCellRef* range = AsRange(*reference);
            return range != nullptr && range->direction() == RangeDirection::Below;
        });
    } catch (const FormulaError&) {
        return false;
    }
}

// A null BSTR stands for an empty string by convention, so an empty text costs no allocation.
BSTR MakeFormulaString(std::u16string_view text) {
    return text.empty() ? nullptr : MakeAutomationString(text);
}

// The code that a formula deserves, and where its fault lies.
FormulaServiceCode Check(const char16_t* text, ReferenceNotation notation, std::size_t& position) {
    // Three tests in order, and the first that fails sets the code: syntax, then the tree's own
    // validation, then the argument count of each call. CollectFunctions decides which of several
    // wrong calls is reported.
    Formula root;
    try {
        ParseFormula(text, notation, root);
    } catch (const SyntaxError& error) {
        position = error.position();
        return InvalidFormula;
    } catch (...) {
        // A failure that carries no position leaves `position` as the caller set it.
        return InvalidFormula;
    }
    if (!root.Validate(position)) return InvalidFormula;
    for (const Function* call : root.CollectFunctions()) {
        // A call without a descriptor has no known argument count, so it is passed over here.
        if (call->descriptor != nullptr &&
            !call->descriptor->AcceptsArgumentCount(call->children.size())) {
            position = call->endPosition;
            return WrongArgumentCount;
        }
    }
    return Ok;
}

}  // namespace

FormulaServiceCode GetFormulaInputCellsImpl(std::uint32_t cell, const char16_t* text,
                                            std::uint32_t columns, std::uint32_t rows,
                                            std::uint32_t** out) noexcept {
    // Checked outside Serve, because the next line already writes through `out`. After that a
    // failed request leaves null there.
    if (out == nullptr || text == nullptr) return InvalidArgument;
    *out = nullptr;
    return Serve([&] {
        Formula root;
        Parse(text, ReferenceNotation::R1C1, root);
        // Comes before PositionOf, so a formula that needs the row count is answered with
        // RowCountRequired even if `cell` is 0.
        if (rows == 0 && HasBelowRange(root)) return RowCountRequired;
        *out = MakeCellList(GetInputCells(root, {PositionOf(cell, columns), columns, rows}));
        return Ok;
    });
}

FormulaServiceCode GetFormulaResultImpl(std::uint32_t cell, const char16_t* text,
                                        const char16_t* numberFormat, std::uint32_t columns,
                                        std::uint32_t rows, const char16_t* values,
                                        std::uint32_t valuesLength, BSTR* out) noexcept {
    if (out == nullptr) return InvalidArgument;
    *out = nullptr;
    return Serve([&] {
        // Returns before the cell is looked at, so `cell` and `columns` do not matter without a
        // formula.
        if (text == nullptr) return FormatFirstListValue(numberFormat, values, valuesLength, out);
        Formula root;
        Parse(text, ReferenceNotation::R1C1, root);
        // These are views and not copies, so the host's buffer must stay as it is until the result
        // is made.
        const std::vector<std::u16string_view> texts = SplitNulSeparatedList(values, valuesLength);
        const CellPosition own = PositionOf(cell, columns);
        // Has to come before the evaluation, which reads the bound texts of each reference it
        // meets.
        Calculation::BindInputValues(root, texts, {own, columns, rows});
        *out = MakeAutomationString(FailingWith(CalculationError, [&] {
            // Only the evaluation itself takes CalculationError. Making the string lies outside
            // this step, so a failure there is reported as InvalidArgument.
            return Calculation::EvaluateFormula(root, own, TextOrEmpty(numberFormat));
        }));
        return Ok;
    });
}

FormulaServiceCode ConvertFormulaImpl(const char16_t* text, std::uint32_t cell,
                                      std::uint32_t columns, std::uint16_t direction,
                                      BSTR* out) noexcept {
    if (out == nullptr || text == nullptr) return InvalidArgument;
    *out = nullptr;
    const bool toA1 = direction == SHEETFILTER_R1C1_TO_A1;
    // An unknown direction is refused before the formula is parsed, so it takes precedence over a
    // syntax error.
    if (!toA1 && direction != SHEETFILTER_A1_TO_R1C1) return NotSupported;
    return Serve([&] {
        using enum ReferenceNotation;
        ChunkedText converted;
        {
            // The tree of a long formula goes before its text is joined.
            Formula root;
            Parse(text, toA1 ? R1C1 : A1, root);
            // Relative references in R1C1 are offsets from the formula's own cell, so neither
            // direction can be printed without its position.
            converted = PrintFormula(root, PositionOf(cell, columns), toA1 ? A1 : R1C1);
        }
        *out = MakeFormulaString(std::move(converted).Join());
        return Ok;
    });
}

FormulaServiceCode UpdateCellReferencesImpl(const char16_t* text, std::uint32_t cell,
                                            std::uint32_t columns, std::uint32_t firstCell,
                                            std::uint32_t lastCell, std::uint32_t insert,
                                            BSTR* out) noexcept {
    if (out == nullptr || text == nullptr) return InvalidArgument;
    *out = nullptr;
    return Serve([&] {
        Formula root;
        Parse(text, ReferenceNotation::R1C1, root);
        const CellPosition own = PositionOf(cell, columns);
        // Updating needs a valid tree, and the position of a fault is dropped, as this request has
        // nowhere to report it.
        if (std::size_t position = 0; !root.Validate(position)) return InvalidFormula;
        const CellRange band{PositionOf(firstCell, columns), PositionOf(lastCell, columns)};
        // The band must begin in the first column or the first row, both of which are 0 here: row
        // 2, column 0 passes, while row 2, column 3 is refused.
        if (band.first.column > 0 && band.first.row > 0) return InvalidArgument;

        // Changes the tree in place, so the text must be printed after this call.
        const FormulaServiceCode status = UpdateFormulaReferences(
            root, own, band, columns,
            insert != 0 ? ReferenceUpdateMode::Insert : ReferenceUpdateMode::Delete);
        const std::u16string updated = ToString(root, own, ReferenceNotation::R1C1);
        // Only InvalidArgument holds the text back. With any other status the host gets the
        // updated formula as well as the code, so a code other than Ok does not by itself mean
        // that there is no text.
        if (status != InvalidArgument) *out = MakeFormulaString(updated);
        return status;
    });
}

FormulaServiceCode ValidateFormulaImpl(const char16_t* text, std::uint32_t* errorPosition,
                                       std::uint32_t r1c1) noexcept {
    if (text == nullptr || errorPosition == nullptr) return InvalidArgument;
    // Starts at 0 and is captured by reference, so it is written to the host on success and
    // failure alike.
    std::size_t position = 0;
    const FormulaServiceCode code = Serve([&] {
        // Only the value 1 selects R1C1; any other, not just 0, means A1.
        return Check(text, r1c1 == 1 ? ReferenceNotation::R1C1 : ReferenceNotation::A1, position);
    });
    *errorPosition = static_cast<std::uint32_t>(position);
    return code;
}

char16_t* GetSupportedFormulaFunctionsImpl() noexcept {
    try {
        // This function is noexcept and catches one type, so what it calls must throw nothing but
        // std::bad_alloc.
        return MakeTextList(Calculation::ListSupportedFunctions());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace TextFilters
