#pragma once

#include <cstddef>
#include <string_view>

#include "formulas/parser/tokens.h"
#include "formulas/tree/parse_tree.h"

namespace TextFilters::ExcelFormulas {

// This also bounds every recursion over a parse tree.
constexpr std::size_t kMaxParenthesisDepth = 256;

// What a caller does with a tree that holds a defined name.
enum class DefinedNames { Keep, Refuse };

// Fills an empty root from a text without a leading "=". Throws SyntaxError. With
// DefinedNames::Refuse, a defined name throws FormulaError (not supported) as soon as it is read,
// for a caller that would refuse the whole tree for it, so that the rest is not built.
void ParseFormula(std::u16string_view text, ReferenceNotation notation, Formula& root,
                  DefinedNames names = DefinedNames::Keep);

}  // namespace TextFilters::ExcelFormulas
