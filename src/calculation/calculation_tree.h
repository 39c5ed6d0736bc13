#pragma once

#include <memory>
#include <span>
#include <vector>

#include "formulas/tree/parse_tree.h"

namespace TextFilters::ExcelFormulas::Calculation {

// An operand, or an operator with its two sides. A side that forms no expression is null.
struct CalculationTreeNode {
    const ParseTreeNode* parseNode;
    const CalculationTreeNode* left = nullptr;
    const CalculationTreeNode* right = nullptr;
};

// The flat children of one group, arranged by precedence. Operators of one level group from the
// left, "^" too.
class CalculationTree {
public:
    explicit CalculationTree(const Formula& group);
    CalculationTree(const CalculationTree&) = delete;
    CalculationTree& operator=(const CalculationTree&) = delete;

    // Null when the children form no expression.
    const CalculationTreeNode* root() const { return root_; }

private:
    using Children = std::span<const NodePointer>;

    const CalculationTreeNode* BuildCalculationTree(Children children);

    std::vector<CalculationTreeNode> nodes_;  // never grows beyond its first capacity
    const CalculationTreeNode* root_;
};

}  // namespace TextFilters::ExcelFormulas::Calculation
