/*
 * Turns tokens into parse tree nodes and appends them to a group, an array or a call. The
 * operators in front of an operand are divided first: at most one joins the group as a binary
 * operator, and the rest become signs of the operand. The node then gets its position, percent
 * count and signs, and loses a needless group around it. Nodes are moved out of their tokens, so a
 * token serves once.
 */
#include "formulas/parser/tree_builder.h"

#include <algorithm>
#include <utility>

#include "formulas/tree/cell_reference.h"

namespace TextFilters::ExcelFormulas {
namespace {

using Tokens::Expression;
using OperandPointer = NodeOwner<Formula>;

// Makes the node for each kind of token, as yet without operators. Calls, parentheses, segments and
// arrays bring the nodes that their tokens have become.
struct NodeMaker {
    const Expression& token;
    bool hasSigns;  // or percent signs
    NodeArena& arena;

    OperandPointer operator()(Tokens::ExpressionConcatenation& segment) const {
        return std::move(segment.group);
    }
    OperandPointer operator()(Tokens::ParenthesisPair& pair) const { return std::move(pair.group); }

    OperandPointer operator()(Tokens::FunctionExpression& expression) const {
        // endIndex lies behind any percent signs, so this is the last character of the call
        // together with them.
        expression.call->endPosition = token.endIndex - 1;
        return std::move(expression.call);
    }

    OperandPointer operator()(Tokens::CellReference& reference) const {
        NodeOwner<CellReference> node;
        if (reference.second) {
            node = MakeNodeIn<RangeCellRef>(arena, reference.first, *reference.second);
        } else {
            node = MakeNodeIn<SingleCellRef>(arena, reference.first);
        }
        node->qualifier = std::move(reference.qualifier);
        return node;
    }

    OperandPointer operator()(RangeDirection direction) const {
        return MakeNodeIn<RangeCellRef>(arena, direction);
    }

    OperandPointer operator()(Tokens::Constant& constant) const {
        // The signs are put on the node only after it is made, so the constant is told of them
        // here.
        return MakeConstantIn(arena, constant.text, constant.type, hasSigns);
    }

    OperandPointer operator()(Tokens::ArrayConstant& array) const { return std::move(array.node); }

    OperandPointer operator()(Tokens::NameToken name) const {
        return MakeNodeIn<Name>(arena, name.name, name.workbook);
    }
};

void AddOperator(Formula& group, OperatorId id) { group.children.push_back(MakeOperator(id)); }

// A group that only wraps one operand is that operand. What it holds is complete by now, so its
// own groups have been replaced already.
bool WrapsOneOperand(const Formula& node) {
    return node.kind == NodeKind::Formula && node.children.size() == 1 && !node.HasUnaryOperators();
}

void Append(OperandPointer node, Formula& parent) {
    if (WrapsOneOperand(*node)) {
        parent.children.push_back(std::move(node->children.front()));
    } else {
        parent.children.push_back(std::move(node));
    }
}

void ParseUnaryOperators(std::span<const Tokens::PrefixOperator> signs, Formula& node) {
    // In 1+*2 the + is taken as binary and the * is left as a sign, so this throws with index 2;
    // the + is already in the group by then.
    for (const auto& [id, index] : signs) {
        if (id != OperatorId::Add && id != OperatorId::Subtract) {
            throw SyntaxError("Invalid prefix operator", index);
        }
    }
    if (signs.empty()) return;
    CompactVector<OperatorId>& kept = node.children.SignsToFill();
    kept.reserve(signs.size());
    for (const Tokens::PrefixOperator& sign : signs) kept.push_back(sign.id);
}

void BuildParseTreeNode(Expression& token, std::span<const Tokens::PrefixOperator> signs,
                        Formula& parent, NodeArena& arena) {
    // The visit moves the value out of the token, but not the operators that `signs` looks into.
    OperandPointer node =
        std::visit(NodeMaker{token, !signs.empty() || token.percentCount != 0, arena}, token.value);
    // In 1+A1 the node for A1 gets position 1, where its + stands.
    node->position = static_cast<std::uint32_t>(token.firstIndex);
    node->children.SetPercentCount(static_cast<std::uint32_t>(token.percentCount));
    ParseUnaryOperators(signs, *node);
    Append(std::move(node), parent);
}

}  // namespace

void BuildParseTreeNext(Expression& token, Formula& group, NodeArena& arena) {
    std::span<const Tokens::PrefixOperator> operators = token.prefixOperators;
    if (token.followsComma) {
        // Whatever is written behind a comma is a sign: (1,-(2)) is no subtraction.
        if (token.IsSegment()) AddOperator(group, OperatorId::Union);
    } else if (!group.children.empty() && !operators.empty()) {
        // In 1--A1 the first - goes into the group and the second stays a sign. At the start of a
        // group both would be signs.
        AddOperator(group, operators.front().id);
        operators = operators.subspan(1);
    }
    BuildParseTreeNode(token, operators, group, arena);
}

// Elements have no binary operator between them, so all that stands in front of one must be + or
// -.
void AddElement(Expression& element, Constant& array, NodeArena& arena) {
    BuildParseTreeNode(element, element.prefixOperators, array, arena);
}

NodeOwner<Formula> AddArgument(NodeOwner<Formula> argument, Function& call) {
    if (argument->children.empty()) {
        // An empty argument still takes a place: in F(1,,2) the 2 stays the third child.
        call.children.push_back(MakeEmptyArgument());
    } else if (WrapsOneOperand(*argument)) {
        call.children.push_back(std::move(argument->children.front()));
        // Drops the entry whose operand was moved out, so that the group is empty for its next
        // use.
        argument->children.clear();
    } else {
        call.children.push_back(std::move(argument));
    }
    // After the last branch the group belongs to the call, and the caller needs a new one.
    return argument;
}

}  // namespace TextFilters::ExcelFormulas
