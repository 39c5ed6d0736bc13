#pragma once

#include <cstdint>

#include "formulas/tree/cell_address.h"
#include "formulas/tree/parse_tree.h"
#include "platform/result_codes.h"

namespace TextFilters::ExcelFormulas {

enum class ReferenceUpdateMode { Insert, Delete };

// Moves the references of a formula so that they name the same cells after whole rows or columns,
// the band, were inserted or deleted. Ranges grow and shrink with the table.
//
// `own` and `band` are places in the table after an insertion, and before a deletion; the formula
// is to be printed for that same `own`. The answer is InvalidReference when a reference has lost
// all of its cells, and InvalidArgument, with nothing changed, for a band that is none or holds the
// own cell. A reference that names no cells to begin with throws FormulaError.
FormulaServiceCode UpdateFormulaReferences(Formula& formula, const CellPosition& own,
                                           const CellRange& band, std::uint32_t columns,
                                           ReferenceUpdateMode mode);

}  // namespace TextFilters::ExcelFormulas
