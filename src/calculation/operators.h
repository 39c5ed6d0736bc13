#pragma once

#include "calculation/calculation_result.h"
#include "formulas/tree/parse_tree.h"

namespace TextFilters::ExcelFormulas::Calculation {

// Neither operand is an error.
CalculationResult ApplyBinaryOperator(OperatorId id, CalculationResult left,
                                      const CalculationResult& right);

// The signs and then the percent signs that `node` carries. A string is first read as a number.
void ApplyUnaryOperators(const Formula& node, CalculationResult& value);

}  // namespace TextFilters::ExcelFormulas::Calculation
