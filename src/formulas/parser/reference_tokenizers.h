#pragma once

#include <optional>

#include "formulas/parser/tokenizer.h"
#include "formulas/parser/tokens.h"

namespace TextFilters::ExcelFormulas {

// One cell or one range, without a qualifier. In A1 notation: B3, $A$1:B2, A:C, 1:3. In R1C1
// notation: R5C2, R[-1]C:RC[2], R, C2:C4.
class CellReferenceTokenizer : public Tokenizer {
public:
    using Tokenizer::Tokenizer;

    std::optional<Tokens::CellReference> Run(ReferenceNotation notation);

private:
    // Which parts one end of a reference has.
    struct Shape {
        bool column = false;
        bool row = false;

        bool operator==(const Shape&) const = default;
    };

    // None for a malformed or empty end.
    std::optional<Shape> ReadEnd(ReferenceNotation notation, CellAddress& address);
    std::optional<Shape> ReadA1End(CellAddress& address);
    std::optional<Shape> ReadR1C1End(CellAddress& address);
    bool ReadR1C1Number(Coordinate& coordinate);
    // Of digits that begin with another than 0; none past 32 bits.
    std::optional<std::int32_t> ReadNumber();

    bool AtPlainNumber() const { return IsDigit(PeekChar()) && PeekChar() != u'0'; }
};

// LEFT, ABOVE, RIGHT or BELOW, in any case.
class CellRangeDirectionTokenizer : public Tokenizer {
public:
    using Tokenizer::Tokenizer;

    std::optional<RangeDirection> Run();
};

}  // namespace TextFilters::ExcelFormulas
