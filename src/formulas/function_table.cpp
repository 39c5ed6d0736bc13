/*
 * Finds functions by their names in one table.
 */
#include "formulas/function_table.h"

namespace TextFilters::ExcelFormulas {

std::size_t FunctionDescriptor::id() const {
    // A pointer difference, so it holds only for an element of the table itself, not for a copy.
    return static_cast<std::size_t>(this - kFunctionTable);
}

std::span<const FunctionDescriptor> FunctionTable() { return kFunctionTable; }

const FunctionDescriptor* FindFunctionDescriptor(std::u16string_view name) {
    return FindByName(kFunctionTable, name);
}

}  // namespace TextFilters::ExcelFormulas
