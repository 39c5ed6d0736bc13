#include "formulas/parser/tree_builder.h"

#include <algorithm>
#include <utility>

#include "formulas/tree/cell_reference.h"

namespace TextFilters::ExcelFormulas {
namespace {

using Tokens::Expression;
using NodePointer = std::unique_ptr<Formula>;

// Makes the node for each kind of token, as yet without operators and children.
struct NodeMaker {
    const Expression& token;

    NodePointer operator()(Tokens::ExpressionConcatenation /*segment*/) const {
        return std::make_unique<Formula>();
    }
    NodePointer operator()(Tokens::ParenthesisPair /*pair*/) const {
        return std::make_unique<Formula>();
    }

    NodePointer operator()(Tokens::FunctionExpression call) const {
        return std::make_unique<Function>(call.name, token.endIndex - 1);
    }

    NodePointer operator()(Tokens::CellReference& reference) const {
        std::unique_ptr<CellReference> node;
        if (reference.second) {
            node = std::make_unique<RangeCellRef>(reference.first, *reference.second);
        } else {
            node = std::make_unique<SingleCellRef>(reference.first);
        }
        node->qualifier = std::move(reference.qualifier);
        return node;
    }

    NodePointer operator()(RangeDirection direction) const {
        return std::make_unique<RangeCellRef>(direction);
    }

    NodePointer operator()(Tokens::Constant& constant) const {
        return std::make_unique<Constant>(constant.type, std::move(constant.text));
    }

    NodePointer operator()(Tokens::ArrayConstant array) const {
        auto node = std::make_unique<Constant>(ConstantType::Array, u"");
        node->arrayColumns = array.columns;
        return node;
    }

    NodePointer operator()(Tokens::NameToken name) const {
        return std::make_unique<Name>(name.name, name.workbook);
    }
};

void AddOperator(Formula& group, OperatorId id, std::size_t position) {
    group.children.push_back(std::make_unique<Operator>(id));
    group.children.back()->position = static_cast<std::uint32_t>(position);
}

void ParseUnaryOperators(std::span<const Tokens::PrefixOperator> signs, Formula& node) {
    for (const auto& [id, index] : signs) {
        if (id != OperatorId::Add && id != OperatorId::Subtract) {
            throw SyntaxError("Invalid prefix operator", index);
        }
        node.prefixOperators.push_back(id);
    }
}

// An argument is a segment, or the plain tokens from one comma to the next.
void BuildArguments(std::span<Expression> tokens, Formula& call) {
    for (auto first = tokens.begin(); first != tokens.end();) {
        const auto end = first->IsSegment()
                             ? first + 1
                             : std::find_if(first + 1, tokens.end(), [](const Expression& next) {
                                   return next.IsSegment() || next.followsComma;
                               });
        auto argument = std::make_unique<Formula>();
        BuildParseTree(first->IsSegment() ? std::span(first->children) : std::span(first, end),
                       *argument);
        call.children.push_back(std::move(argument));
        first = end;
    }
}

void BuildParseTreeNode(Expression& token, std::span<const Tokens::PrefixOperator> signs,
                        Formula& parent) {
    NodePointer node = std::visit(NodeMaker{token}, token.value);
    node->position = static_cast<std::uint32_t>(token.firstIndex);
    node->percentCount = token.percentCount;
    ParseUnaryOperators(signs, *node);
    if (node->kind == NodeKind::Function) {
        BuildArguments(token.children, *node);
    } else if (node->kind == NodeKind::Formula) {
        BuildParseTree(token.children, *node);
    } else {
        for (Expression& element : token.children) {
            BuildParseTreeNode(element, element.prefixOperators, *node);
        }
    }
    parent.children.push_back(std::move(node));
}

}  // namespace

void BuildParseTree(std::span<Expression> tokens, Formula& group) {
    group.children.reserve(2 * tokens.size());
    for (Expression& token : tokens) BuildParseTreeNext(token, group);
}

void BuildParseTreeNext(Expression& token, Formula& group) {
    std::span<const Tokens::PrefixOperator> operators = token.prefixOperators;
    if (token.followsComma) {
        // Whatever is written behind a comma is a sign: (1,-(2)) is no subtraction.
        if (token.IsSegment()) AddOperator(group, OperatorId::Union, token.firstIndex);
    } else if (!group.children.empty() && !operators.empty()) {
        AddOperator(group, operators.front().id, token.firstIndex);
        operators = operators.subspan(1);
    }
    BuildParseTreeNode(token, operators, group);
    // What the token held is in the nodes now, and need not wait for the end of the parse.
    std::exchange(token.prefixOperators, {});
    std::exchange(token.children, {});
}

void SimplifyParseTree(Formula& node) {
    for (std::unique_ptr<ParseTreeNode>& child : node.children) {
        if (child->kind != NodeKind::Formula && child->kind != NodeKind::Function) continue;
        auto& inner = static_cast<Formula&>(*child);
        SimplifyParseTree(inner);
        if (inner.kind == NodeKind::Formula && inner.children.size() == 1 &&
            !inner.HasUnaryOperators()) {
            child = std::move(inner.children.front());
        }
    }
}

}  // namespace TextFilters::ExcelFormulas
