#pragma once

#include <cstddef>
#include <string_view>

#include "formulas/parser/tokens.h"
#include "formulas/tree/parse_tree.h"

namespace TextFilters::ExcelFormulas {

// This also bounds every recursion over a parse tree.
constexpr std::size_t kMaxParenthesisDepth = 256;

// Fills an empty root from a text without a leading "=". Throws SyntaxError.
void ParseFormula(std::u16string_view text, ReferenceNotation notation, Formula& root);

}  // namespace TextFilters::ExcelFormulas
