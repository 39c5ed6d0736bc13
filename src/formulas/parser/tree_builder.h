#pragma once

#include <memory>

#include "formulas/parser/tokens.h"
#include "formulas/tree/parse_tree.h"

namespace TextFilters::ExcelFormulas {

// Uses up the next token of a group to append its node, behind the binary operator that the token
// begins with, if any. The nodes of what the token holds must already be complete. Throws
// SyntaxError for an operator that cannot stand where it is written. The nodes are made in the
// arena of the tree.
void BuildParseTreeNext(Tokens::Expression& token, Formula& group, NodeArena& arena);

// Appends the next element of an array, whose token was made behind those before it.
void AddElement(Tokens::Expression& element, Constant& array, NodeArena& arena);

// Appends the next argument of a call, once all of its tokens are in it. Answers the argument's
// group, empty, where nothing or its one operand took its place, for the next argument to use.
NodeOwner<Formula> AddArgument(NodeOwner<Formula> argument, Function& call);

}  // namespace TextFilters::ExcelFormulas
