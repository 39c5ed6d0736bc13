#pragma once

#include <string>

#include "formulas/tree/cell_address.h"
#include "formulas/tree/parse_tree.h"
#include "text/chunked_text.h"

namespace TextFilters::ExcelFormulas {

// The text of a formula that stands in the cell `own`, written so that it reads back as the same
// formula. Throws FormulaError for operands side by side, for a reference that names no cell, and
// for a name that this notation reads as a reference.
std::u16string ToString(const Formula& root, const CellPosition& own, ReferenceNotation notation);

// The same text in pieces, for a caller that releases the tree before it joins them.
ChunkedText PrintFormula(const Formula& root, const CellPosition& own, ReferenceNotation notation);

// The same, taking the tree apart as it is written, so that a long formula's nodes and its text
// do not stand in memory whole at once. The root is left without operands, whether or not it
// throws.
ChunkedText PrintAndRelease(Formula& root, const CellPosition& own, ReferenceNotation notation);

}  // namespace TextFilters::ExcelFormulas
