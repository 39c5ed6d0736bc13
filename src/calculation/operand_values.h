// The values of the leaves of a parse tree, with their signs and percent signs applied.
#pragma once

#include "calculation/calculation_result.h"
#include "formulas/tree/cell_reference.h"

namespace TextFilters::ExcelFormulas::Calculation {

CalculationResult ToCalculationResult(const Constant& constant);

// The reference has its texts bound.
CalculationResult ToCalculationResult(const CellReference& reference);

}  // namespace TextFilters::ExcelFormulas::Calculation
