#pragma once

#include <string_view>
#include <vector>

#include "calculation/kernels/function_kernel.h"
#include "formulas/function_table.h"

namespace TextFilters::ExcelFormulas::Calculation {

// Null for a function that cannot be evaluated. Kernels have no state, so all calls share one.
const FunctionKernel* CreateFunctionKernel(const FunctionDescriptor& descriptor);

// The names of those that can, sorted.
std::vector<std::u16string_view> ListSupportedFunctions();

}  // namespace TextFilters::ExcelFormulas::Calculation
