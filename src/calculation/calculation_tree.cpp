#include "calculation/calculation_tree.h"

#include <algorithm>

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

// Weakest first. The range operator cannot be evaluated, and has no level, like an operand.
enum class Level { Comparison, Text, Sum, Product, Power, Union, Intersection, None };

Level LevelOf(const NodePointer& node) {
    const auto* binary = node->As<Operator>();
    if (binary == nullptr) return Level::None;
    switch (binary->id) {
        case OperatorId::Concatenate: return Level::Text;
        case OperatorId::Add:
        case OperatorId::Subtract: return Level::Sum;
        case OperatorId::Multiply:
        case OperatorId::Divide: return Level::Product;
        case OperatorId::Power: return Level::Power;
        case OperatorId::Union: return Level::Union;
        case OperatorId::Intersection: return Level::Intersection;
        case OperatorId::Range:
        case OperatorId::Percent: return Level::None;
        default: return Level::Comparison;
    }
}

}  // namespace

CalculationTree::CalculationTree(const Formula& group) {
    nodes_.reserve(group.children.size());
    root_ = BuildCalculationTree(group.children);
}

// Splits at all the operators of the weakest level at once, so that it recurses once for each level
// and not once for each operator.
const CalculationTreeNode* CalculationTree::BuildCalculationTree(Children children) {
    if (children.empty()) return nullptr;
    const Level weakest = LevelOf(*std::ranges::min_element(children, {}, LevelOf));
    if (weakest == Level::None) {
        if (children.size() > 1 || children[0]->kind == NodeKind::Operator) return nullptr;
        return &nodes_.emplace_back(CalculationTreeNode{children[0].get()});
    }

    auto split = std::ranges::find(children, weakest, LevelOf);
    const CalculationTreeNode* tree = BuildCalculationTree({children.begin(), split});
    while (split != children.end()) {
        const auto next = std::ranges::find(split + 1, children.end(), weakest, LevelOf);
        const CalculationTreeNode* right = BuildCalculationTree({split + 1, next});
        // An even number of children cannot alternate between operands and operators.
        const bool alternates = (next - children.begin()) % 2 == 1;
        tree = alternates ? &nodes_.emplace_back(CalculationTreeNode{split->get(), tree, right})
                          : nullptr;
        split = next;
    }
    return tree;
}

}  // namespace TextFilters::ExcelFormulas::Calculation
