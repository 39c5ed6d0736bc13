#include "support/formula_trees.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "formulas/tree/cell_reference.h"

namespace Testing {
namespace {

using namespace TextFilters::ExcelFormulas;

// What a coordinate names, as the same in both notations.
struct CoordinateMeaning {
    bool given;
    bool absolute;
    std::int64_t number;  // from 1 when absolute, else counted from 0

    bool operator==(const CoordinateMeaning&) const = default;
};

CoordinateMeaning Meaning(const Coordinate& coordinate, std::int64_t own) {
    if (!coordinate.number()) return {false, coordinate.absolute(), 0};
    const std::int64_t number = *coordinate.number();
    if (coordinate.absolute()) {
        return {true, true, coordinate.isOffset() ? own + number + 1 : number};
    }
    return {true, false, coordinate.isOffset() ? own + number : number - 1};
}

class TreeComparison {
public:
    explicit TreeComparison(const CellPosition& own) : own_(own) {}

    std::string Difference(const ParseTreeNode& first, const ParseTreeNode& second) {
        Compare(first, second);
        return difference_;
    }

private:
    // Records the first difference only.
    bool Differs(bool differs, const std::string& what) {
        if (differs && difference_.empty()) difference_ = what;
        return differs || !difference_.empty();
    }

    void Compare(const ParseTreeNode& first, const ParseTreeNode& second) {
        if (const auto* reference = first.As<CellReference>(); reference && reference->deleted()) {
            return CompareDeleted(AsOperand(first), second);
        }
        if (Differs(first.kind != second.kind, "the kind of a node at " + At(first))) return;
        // An operator has no position of its own; its group compares it. Written entries, which
        // only a tree written while it is read holds, have nothing left to compare.
        if (first.kind == NodeKind::Operator || first.kind == NodeKind::Written) return;
        const Formula& a = AsOperand(first);
        const Formula& b = AsOperand(second);
        if (Differs(!std::ranges::equal(a.PrefixOperators(), b.PrefixOperators()) ||
                        a.PercentCount() != b.PercentCount(),
                    "the signs of an operand at " + At(first))) {
            return;
        }
        switch (first.kind) {
            case NodeKind::Formula: break;
            case NodeKind::Function: {
                const auto& f = *first.As<Function>();
                const auto& g = *second.As<Function>();
                if (Differs(f.name != g.name || f.descriptor != g.descriptor,
                            "a function at " + At(first))) {
                    return;
                }
                break;
            }
            case NodeKind::Name: {
                const auto& m = *first.As<Name>();
                const auto& n = *second.As<Name>();
                if (Differs(m.name != n.name || m.workbook != n.workbook,
                            "a name at " + At(first))) {
                    return;
                }
                break;
            }
            case NodeKind::Constant: {
                const auto& c = *first.As<Constant>();
                const auto& d = *second.As<Constant>();
                if (Differs(c.type() != d.type() || c.Text() != d.Text() ||
                                (c.type() == ConstantType::Array &&
                                 c.ArrayColumns() != d.ArrayColumns()),
                            "a constant at " + At(first))) {
                    return;
                }
                break;
            }
            case NodeKind::CellReference:
                if (Differs(!SameReference(*first.As<CellReference>(), *second.As<CellReference>()),
                            "a reference at " + At(first))) {
                    return;
                }
                break;
            case NodeKind::Operator:
            case NodeKind::Written: break;
        }
        if (Differs(a.children.size() != b.children.size(),
                    "the count of the children of a node at " + At(first))) {
            return;
        }
        for (std::size_t i = 0; i < a.children.size() && difference_.empty(); ++i) {
            Compare(*a.children[i], *b.children[i]);
            // It stands where the operand behind it begins.
            const auto* binary = a.children[i]->As<Operator>();
            if (binary != nullptr && difference_.empty() && i + 1 < a.children.size()) {
                Differs(binary->id != b.children[i]->As<Operator>()->id,
                        "an operator at " + At(*a.children[i + 1]));
            }
        }
    }

    // The printer writes "#REF!" for it, which reads back as a constant with the same signs.
    void CompareDeleted(const Formula& deleted, const ParseTreeNode& second) {
        const auto* error = second.As<Constant>();
        Differs(error == nullptr || error->type() != ConstantType::Error ||
                    error->Text() != u"#REF!" ||
                    !std::ranges::equal(deleted.PrefixOperators(), error->PrefixOperators()) ||
                    deleted.PercentCount() != error->PercentCount() || !error->children.empty(),
                "a deleted reference at " + At(deleted));
    }

    bool SameAddress(const CellAddress& a, const CellAddress& b) const {
        return Meaning(a.column, own_.column) == Meaning(b.column, own_.column) &&
               Meaning(a.row, own_.row) == Meaning(b.row, own_.row);
    }

    bool SameReference(const CellReference& a, const CellReference& b) const {
        const Qualifier& p = a.qualifier;
        const Qualifier& q = b.qualifier;
        if (a.referenceType() != b.referenceType() || a.deleted() != b.deleted() ||
            p.workbook != q.workbook || p.sheet != q.sheet || p.lastSheet != q.lastSheet ||
            a.BoundColumns() != b.BoundColumns() ||
            !std::ranges::equal(a.BoundTexts(), b.BoundTexts()) ||
            !SameAddress(a.FirstEnd(), b.FirstEnd())) {
            return false;
        }
        const RangeCellRef* range = AsRange(a);
        const RangeCellRef* other = AsRange(b);
        return range == nullptr || (range->direction() == other->direction() &&
                                    SameAddress(range->ends[1], other->ends[1]));
    }

    static std::string At(const ParseTreeNode& node) {
        return "index " + std::to_string(node.position);
    }

    CellPosition own_;
    std::string difference_;
};

}  // namespace

std::string TreeDifference(const Formula& first, const Formula& second, const CellPosition& own) {
    return TreeComparison(own).Difference(first, second);
}

}  // namespace Testing
