// Evaluating a parsed formula over the cell texts that the host supplies. All of it throws
// FormulaError.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "formulas/tree/cell_address.h"
#include "formulas/tree/parse_tree.h"

namespace TextFilters::ExcelFormulas::Calculation {

// Hands the texts to the references, in the order of the formula's input cells. They are borrowed
// and must outlive the evaluation; those left over are ignored.
void BindInputValues(Formula& formula, std::span<const std::u16string_view> texts,
                     const TableFrame& frame);

// The value as a cell shows it. An error value or an array is a failure.
std::u16string EvaluateFormula(const Formula& formula, const CellPosition& own,
                               std::u16string_view numberFormat);

}  // namespace TextFilters::ExcelFormulas::Calculation
