// Compares parse trees, for the tests and the fuzz target that read printed formulas back.
#pragma once

#include <string>

#include "formulas/tree/cell_address.h"
#include "formulas/tree/parse_tree.h"

namespace Testing {

// Empty when the trees hold the same, their positions in the text aside; otherwise what differs
// first, in the order of the text. `own` is the formula's cell: a relative coordinate is an offset
// from it in R1C1 and a number in A1, and the two are alike when they name the same row or column.
// A deleted reference is alike to the "#REF!" that stands in its place once it is printed.
std::string TreeDifference(const TextFilters::ExcelFormulas::Formula& first,
                           const TextFilters::ExcelFormulas::Formula& second,
                           const TextFilters::ExcelFormulas::CellPosition& own);

}  // namespace Testing
