/*
 * Reads one cell, one range or a direction keyword. For a reference, Run reads one end in the
 * given notation and, where a ":" with more text behind it follows, a second end that must have
 * the same parts as the first. A number too large for 32 bits is still well-formed: its digits are
 * consumed, and the coordinate goes without it.
 */
#include "formulas/parser/reference_tokenizers.h"

#include "text/a1_reference.h"
#include "text/numbers.h"

namespace TextFilters::ExcelFormulas {

std::optional<Tokens::CellReference> CellReferenceTokenizer::Run(ReferenceNotation notation) {
    Tokens::CellReference reference;
    const std::optional<Shape> shape = ReadEnd(notation, reference.first);
    if (!shape) return std::nullopt;
    // A ":" that ends the stretch is left unread: in A1 notation, B3: yields B3, whereas A: fails
    // for want of a row.
    if (PeekChar() == u':' && Left() > 1) {
        Advance();
        reference.second = std::make_unique<CellAddress>();
        // A failed end compares unequal as well, so A1:B and A1:? both stop here.
        if (ReadEnd(notation, *reference.second) != shape) return std::nullopt;
    } else if (notation == ReferenceNotation::A1 && !(shape->column && shape->row)) {
        return std::nullopt;
    }
    if (!EndsAtOperator()) return std::nullopt;
    return reference;
}

auto CellReferenceTokenizer::ReadEnd(ReferenceNotation notation, CellAddress& address)
    -> std::optional<Shape> {
    const auto shape =
        notation == ReferenceNotation::A1 ? ReadA1End(address) : ReadR1C1End(address);
    return shape != Shape{} ? shape : std::nullopt;
}

auto CellReferenceTokenizer::ReadA1End(CellAddress& address) -> std::optional<Shape> {
    Shape shape;
    // This "$" belongs to the column only if a letter follows; in $1 it passes on to the row.
    bool absolute = Skip(u'$');
    if (IsUpper(PeekChar())) {
        shape.column = true;
        address.column.SetAbsolute(absolute);
        // As a column of letters is read, which no longer stands for one once it passes 32 bits.
        std::int64_t column = 0;
        for (char16_t c; IsUpper(c = PeekChar()); Advance()) {
            // AB gives 1 * 26 + 2 = 28. Further letters are still consumed once the value is too
            // large.
            if (column <= INT32_MAX) column = column * 26 + (c - u'A' + 1);
        }
        if (column <= INT32_MAX) address.column.SetNumber(static_cast<std::int32_t>(column));
        absolute = Skip(u'$');
    }
    if (AtPlainNumber()) {
        shape.row = true;
        address.row = {ReadNumber(), absolute};
    } else if (absolute) {
        return std::nullopt;
    }
    return shape;
}

auto CellReferenceTokenizer::ReadR1C1End(CellAddress& address) -> std::optional<Shape> {
    Shape shape;
    shape.row = Skip(u'R');
    if (shape.row && !ReadR1C1Number(address.row)) return std::nullopt;
    shape.column = Skip(u'C');
    if (shape.column && !ReadR1C1Number(address.column)) return std::nullopt;
    return shape;
}

bool CellReferenceTokenizer::ReadR1C1Number(Coordinate& coordinate) {
    if (AtPlainNumber()) {
        coordinate = {ReadNumber(), /*absolute=*/true};
        return true;
    }
    // A bare R or C keeps this offset of 0. R0 comes here too, and fails later at its 0, which is
    // no operator.
    coordinate = {0, /*absolute=*/false, /*isOffset=*/true};
    if (!Skip(u'[')) return true;
    // Several signs are well-formed, but make no number.
    const bool negative = PeekChar() == u'-';
    const std::size_t signs = SkipWhile([](char16_t c) { return c == u'+' || c == u'-'; });
    std::int64_t magnitude = 0;
    if (SkipDigits(magnitude) == 0) return false;
    std::optional<std::int32_t> number;
    const std::int64_t value = negative ? -magnitude : magnitude;
    // R[--1] is consumed but gets no number. The magnitude stops growing just past 32 bits, so the
    // negation cannot overflow and this test still sees the excess.
    if (signs <= 1 && value >= INT32_MIN && value <= INT32_MAX) {
        number = static_cast<std::int32_t>(value);
    }
    coordinate.SetNumber(number);
    return Skip(u']');
}

std::optional<std::int32_t> CellReferenceTokenizer::ReadNumber() {
    std::int64_t value = 0;
    SkipDigits(value);
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<RangeDirection> CellRangeDirectionTokenizer::Run() {
    using enum RangeDirection;
    constexpr std::size_t kLongestKeyword = 5;
    // The length is tested before a view is taken, so a long run of letters never asks for one.
    if (SkipWhile(IsLetter) > kLongestKeyword || !EndsAtOperator()) return std::nullopt;
    const std::u16string_view word = TextFrom(start());
    for (const RangeDirection direction : {Above, Below, Left, Right}) {
        // Only the word is put in upper case, so the keywords must already be; lengths are
        // compared too, so LEF matches nothing.
        if (std::ranges::equal(word, DirectionToKeyword(direction), {}, ToUpper)) return direction;
    }
    return std::nullopt;
}

}  // namespace TextFilters::ExcelFormulas
