#pragma once

#include <span>

#include "formulas/parser/tokens.h"
#include "formulas/tree/parse_tree.h"

namespace TextFilters::ExcelFormulas {

// Uses up the tokens to make the children of a group. Throws SyntaxError for an operator
// that cannot stand where it is written.
void BuildParseTree(std::span<Tokens::Expression> tokens, Formula& group);

// The same for the next token of a group, so that the tokens need not be kept until the end.
void BuildParseTreeNext(Tokens::Expression& token, Formula& group);

// Replaces each group below `node` that only wraps one operand by that operand.
void SimplifyParseTree(Formula& node);

}  // namespace TextFilters::ExcelFormulas
