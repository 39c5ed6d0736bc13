#include "formulas/parser/tree_builder.h"

#include <algorithm>
#include <utility>

#include "formulas/tree/cell_reference.h"

namespace TextFilters::ExcelFormulas {
namespace {

using Tokens::Expression;
using OperandPointer = NodeOwner<Formula>;

// Makes the node for each kind of token, as yet without operators. Calls, parentheses and segments
// bring the nodes that their tokens have become.
struct NodeMaker {
    const Expression& token;

    OperandPointer operator()(Tokens::ExpressionConcatenation& segment) const {
        return std::move(segment.group);
    }
    OperandPointer operator()(Tokens::ParenthesisPair& pair) const { return std::move(pair.group); }

    OperandPointer operator()(Tokens::FunctionExpression& expression) const {
        expression.call->endPosition = token.endIndex - 1;
        return std::move(expression.call);
    }

    OperandPointer operator()(Tokens::CellReference& reference) const {
        NodeOwner<CellReference> node;
        if (reference.second) {
            node = MakeNode<RangeCellRef>(reference.first, *reference.second);
        } else {
            node = MakeNode<SingleCellRef>(reference.first);
        }
        node->qualifier = std::move(reference.qualifier);
        return node;
    }

    OperandPointer operator()(RangeDirection direction) const {
        return MakeNode<RangeCellRef>(direction);
    }

    OperandPointer operator()(Tokens::Constant& constant) const {
        return MakeNodeWithText<Constant>(constant.text, constant.type);
    }

    OperandPointer operator()(Tokens::ArrayConstant array) const {
        return MakeNode<ArrayConstant>(array.columns);
    }

    OperandPointer operator()(Tokens::NameToken name) const {
        return MakeNode<Name>(name.name, name.workbook);
    }
};

void AddOperator(Formula& group, OperatorId id) { group.children.push_back(MakeOperator(id)); }

// A group that only wraps one operand is that operand. What it holds is complete by now, so its
// own groups have been replaced already.
void Append(OperandPointer node, Formula& parent) {
    if (node->kind == NodeKind::Formula && node->children.size() == 1 &&
        !node->HasUnaryOperators()) {
        parent.children.push_back(std::move(node->children.front()));
    } else {
        parent.children.push_back(std::move(node));
    }
}

void ParseUnaryOperators(std::span<const Tokens::PrefixOperator> signs, Formula& node) {
    node.prefixOperators.reserve(signs.size());
    for (const auto& [id, index] : signs) {
        if (id != OperatorId::Add && id != OperatorId::Subtract) {
            throw SyntaxError("Invalid prefix operator", index);
        }
        node.prefixOperators.push_back(id);
    }
}

void BuildParseTreeNode(Expression& token, std::span<const Tokens::PrefixOperator> signs,
                        Formula& parent) {
    OperandPointer node = std::visit(NodeMaker{token}, token.value);
    node->position = static_cast<std::uint32_t>(token.firstIndex);
    node->percentCount = static_cast<std::uint32_t>(token.percentCount);
    ParseUnaryOperators(signs, *node);
    for (Expression& element : token.children) {
        BuildParseTreeNode(element, element.prefixOperators, *node);
    }
    Append(std::move(node), parent);
}

}  // namespace

void BuildParseTreeNext(Expression& token, Formula& group) {
    std::span<const Tokens::PrefixOperator> operators = token.prefixOperators;
    if (token.followsComma) {
        // Whatever is written behind a comma is a sign: (1,-(2)) is no subtraction.
        if (token.IsSegment()) AddOperator(group, OperatorId::Union);
    } else if (!group.children.empty() && !operators.empty()) {
        AddOperator(group, operators.front().id);
        operators = operators.subspan(1);
    }
    BuildParseTreeNode(token, operators, group);
}

void AddArgument(NodeOwner<Formula> argument, Function& call) {
    if (argument->children.empty()) {
        call.children.push_back(MakeEmptyArgument());
    } else {
        Append(std::move(argument), call);
    }
}

}  // namespace TextFilters::ExcelFormulas
