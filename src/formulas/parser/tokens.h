// The tokens of a formula form a tree, in which a pair of parentheses holds the tokens inside it.
// Operators are no tokens of their own: each operand records those written in front of it, and the
// tree builder takes the first for the binary operator and the others for signs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formulas/parser/source_text.h"
#include "formulas/tree/cell_address.h"
#include "formulas/tree/compact_vector.h"
#include "formulas/tree/parse_tree.h"
#include "text/syntax_error.h"

namespace TextFilters::ExcelFormulas::Tokens {

// Plain text between two commas, or between a comma and a parenthesis. An argument that holds a
// string, an array or parentheses is no such segment; its tokens stand directly in the call.
// These three hold the nodes that their tokens have already become.
struct ExpressionConcatenation {
    NodeOwner<Formula> group;
};

struct ParenthesisPair {
    NodeOwner<Formula> group;
};

struct FunctionExpression {
    NodeOwner<Function> call;
};

// A range's second end is held apart, so that a single cell does not pay for it.
struct CellReference {
    OptionalQualifier qualifier;
    CellAddress first;
    std::unique_ptr<CellAddress> second;
};

struct Constant {
    ConstantType type;
    std::u16string text;
    // Of a long number in a text given in pieces, which is written from there: where it stands.
    // Its text is then a short number that the scanner reads as it reads the long one.
    std::size_t longFirst = 0;
    std::size_t longEnd = 0;

    bool IsLong() const { return longEnd != 0; }
};

// The node that its elements have already become.
struct ArrayConstant {
    NodeOwner<ExcelFormulas::ArrayConstant> node;
};

// A long name in a text given in pieces has no view of its text, but where it stands.
struct NameToken {
    std::u16string_view name;
    std::u16string_view workbook;
    std::size_t longFirst = 0;
    std::size_t longLength = 0;
};

struct PrefixOperator {
    OperatorId id;
    std::uint32_t index;  // as positions in the tree are
};

struct Expression {
    using Value = std::variant<ExpressionConcatenation, ParenthesisPair, FunctionExpression,
                               CellReference, RangeDirection, Constant, ArrayConstant, NameToken>;

    // The operand that is written from `start` up to `stop`, with the operators around it.
    Expression(Value operand, const SourceText& text, std::size_t start, std::size_t stop);

    bool IsSegment() const { return std::holds_alternative<ExpressionConcatenation>(value); }

    Value value;
    std::size_t firstIndex;  // of its operators, or of the comma in front of them
    std::size_t endIndex;    // behind its percent signs
    bool followsComma = false;
    CompactVector<PrefixOperator> prefixOperators;
    std::size_t percentCount = 0;

private:
    void CollectPrefixOperators(const SourceText& text);
    void CollectPostfixOperators(const SourceText& text);
};

using TokenList = CompactVector<Expression>;

// The content of a string, from the text between its quotes.
Constant MakeStringConstant(std::u16string_view quoted);

}  // namespace TextFilters::ExcelFormulas::Tokens
