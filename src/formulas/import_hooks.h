// What the import asks of a cell's formula between parsing and printing it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "formulas/tree/parse_tree.h"

namespace TextFilters::ExcelFormulas {

// A stored formula names another workbook by the number of its book, as in [1]Sheet1!A1; this puts
// the book's target, which `bookOf` finds by that number (null for none), in its place. Throws
// FormulaError for a formula with a defined name.
void ResolveExternalBookIndexes(Formula& formula,
                                const std::function<const std::u16string*(std::int64_t)>& bookOf);

enum class FormulaResultKind { Number, Text };

// A guess from the operators and calls outside any arguments. Logical and error values are text.
std::optional<FormulaResultKind> GetFormulaResultKind(const Formula& group);

}  // namespace TextFilters::ExcelFormulas
