#include "formulas/parser/reference_tokenizers.h"

#include "text/a1_reference.h"
#include "text/numbers.h"

namespace TextFilters::ExcelFormulas {

std::optional<Tokens::CellReference> CellReferenceTokenizer::Run(ReferenceNotation notation) {
    Tokens::CellReference reference;
    const std::optional<Shape> shape = ReadEnd(notation, reference.first);
    if (!shape) return std::nullopt;
    if (PeekChar() == u':' && Left() > 1) {
        Advance();
        reference.second = std::make_unique<CellAddress>();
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
    bool absolute = Skip(u'$');
    if (IsUpper(PeekChar())) {
        shape.column = true;
        address.column.SetAbsolute(absolute);
        const std::int32_t column = ParseCellReference(ReadWhile(IsUpper)).column;
        if (column >= 0) address.column.SetNumber(column + 1);
        absolute = Skip(u'$');
    }
    if (AtPlainNumber()) {
        shape.row = true;
        address.row = {TryParseInt(ReadWhile(IsDigit)), absolute};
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
        coordinate = {TryParseInt(ReadWhile(IsDigit)), /*absolute=*/true};
        return true;
    }
    coordinate = {0, /*absolute=*/false, /*isOffset=*/true};
    if (!Skip(u'[')) return true;
    // Several signs are well-formed, but make no number.
    const std::size_t first = position();
    ReadWhile([](char16_t c) { return c == u'+' || c == u'-'; });
    if (ReadWhile(IsDigit).empty()) return false;
    coordinate.SetNumber(TryParseInt(TextFrom(first)));
    return Skip(u']');
}

std::optional<RangeDirection> CellRangeDirectionTokenizer::Run() {
    using enum RangeDirection;
    const std::u16string_view word = ReadWhile(IsLetter);
    if (!EndsAtOperator()) return std::nullopt;
    for (const RangeDirection direction : {Above, Below, Left, Right}) {
        if (std::ranges::equal(word, DirectionToKeyword(direction), {}, ToUpper)) return direction;
    }
    return std::nullopt;
}

}  // namespace TextFilters::ExcelFormulas
