/*
 * Makes and destroys the nodes of a parse tree and answers questions about a finished one. Empty
 * arguments and operators are static objects that trees share, while other nodes have memory of
 * their own or room in an arena; the deleter tells these cases apart by address, kind and the
 * inArena flag. The checks and searches go down through formulas and functions by recursion, so
 * the stack they use grows with the nesting of the formula.
 */
#include "formulas/tree/parse_tree.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <utility>

#include "formulas/tree/cell_reference.h"
#include "platform/result_codes.h"

namespace TextFilters::ExcelFormulas {
namespace {

const Formula kEmptyArgument;

// Power has to stay the last id: a later one would index past the end of the table.
constexpr std::size_t kOperatorCount = static_cast<std::size_t>(OperatorId::Power) + 1;

// The entry at index i has the id i, which lets MakeOperator look an operator up by its id.
template <std::size_t... Ids>
std::array<Operator, sizeof...(Ids)> MakeOperators(std::index_sequence<Ids...> /*ids*/) {
    return {Operator(static_cast<OperatorId>(Ids))...};
}

const std::array<Operator, kOperatorCount> kOperators =
    MakeOperators(std::make_index_sequence<kOperatorCount>());

bool HoldsExpressions(const ParseTreeNode& node) {
    return node.kind == NodeKind::Formula || node.kind == NodeKind::Function;
}

// Visits a node before what lies below it, left to right, and leaves out the parent itself.
template <class Visit>
void ForEachDescendant(const Formula& parent, const Visit& visit) {
    for (const auto& child : parent.children) {
        visit(*child);
        if (HoldsExpressions(*child)) ForEachDescendant(AsOperand(*child), visit);
    }
}

// A node of an arena leaves its memory to the arena. Others were made by MakeNode.
template <class Node>
void DestroyNode(ParseTreeNode* node) noexcept {
    // Node must be the type that the node was made as, since the cast picks the destructor.
    if (node->inArena) {
        std::destroy_at(static_cast<Node*>(node));
    } else {
        delete static_cast<Node*>(node);
    }
}

}  // namespace

void NodeDeleter::operator()(ParseTreeNode* node) const noexcept {
    // The shared empty argument is a Formula in static storage, so it must be caught before the
    // switch could delete it.
    if (node == nullptr || node == &kEmptyArgument) return;
    switch (node->kind) {
        case NodeKind::Formula: DestroyNode<Formula>(node); break;
        case NodeKind::Function: DestroyNode<Function>(node); break;
        case NodeKind::Operator: break;
        case NodeKind::Constant:
            if (static_cast<Constant*>(node)->type() == ConstantType::Array) {
                DestroyNode<ArrayConstant>(node);
            } else {
                DestroyNode<Constant>(node);
            }
            break;
        case NodeKind::CellReference:
            if (static_cast<CellReference*>(node)->IsSingle()) {
                DestroyNode<SingleCellRef>(node);
            } else {
                DestroyNode<RangeCellRef>(node);
            }
            break;
        case NodeKind::Name: DestroyNode<Name>(node); break;
        case NodeKind::Written: DestroyNode<WrittenEntries>(node); break;
    }
}

Constant::~Constant() {
    if (HasTextBehind()) std::destroy_at(TextBehind());
}

NodeOwner<Constant> MakeConstantIn(NodeArena& arena, std::u16string_view text, ConstantType type,
                                   bool hasSigns) {
    // Signs need the list whose place the text would take. Without them "123" goes there, while
    // "1234" takes 24 bytes behind the node: 8 for the CompactText and 16 for its length and
    // characters.
    if (!hasSigns && NodeList<NodePointer>::FitsInPlace(text)) {
        NodeOwner<Constant> constant = MakeNodeIn<Constant>(arena, type);
        constant->children.PlaceText(text);
        return constant;
    }
    static_assert(sizeof(Constant) % alignof(CompactText) == 0);
    std::byte* const memory =
        arena.Allocate(sizeof(Constant) + sizeof(CompactText) + CompactText::RoomFor(text));
    ::new (memory + sizeof(Constant))
        CompactText(text, memory + sizeof(Constant) + sizeof(CompactText));
    auto* const constant = ::new (memory) Constant(type);
    // Without this flag the deleter would call delete on room that belongs to the arena.
    constant->inArena = true;
    return NodeOwner<Constant>(constant);
}

// No one changes an empty group or an operator, so they can be shared.
NodePointer MakeEmptyArgument() { return NodePointer(const_cast<Formula*>(&kEmptyArgument)); }

NodePointer MakeOperator(OperatorId id) {
    return NodePointer(const_cast<Operator*>(&kOperators[static_cast<std::size_t>(id)]));
}

bool Formula::HasChildOperator(OperatorId id) const {
    // A leading WrittenEntries keeps its operators as a bit mask, where id 3 is bit 3. The other
    // direct children are still searched if the bit is clear.
    if (const auto* written = !children.empty() ? children.front()->As<WrittenEntries>() : nullptr;
        written != nullptr && (written->operators >> static_cast<unsigned>(id) & 1U) != 0) {
        return true;
    }
    return std::ranges::any_of(children,
                               [id](const auto& child) { return IsOperator(*child, id); });
}

bool Formula::Validate(std::size_t& errorPosition) const {
    for (std::size_t i = 0; i < children.size(); ++i) {
        const ParseTreeNode& child = *children[i];
        // In a formula operands stand at even places and operators at odd ones; a function has
        // operands alone. "1 2" fails at the 2, and "1+" at the plus, which ends the list. An
        // empty list passes, and errorPosition is set only on failure.
        const bool wantsOperator = kind == NodeKind::Formula && i % 2 == 1;
        const bool isOperator = child.kind == NodeKind::Operator;
        if (isOperator != wantsOperator || (isOperator && i + 1 == children.size())) {
            errorPosition = child.position;
            return false;
        }
        if (HoldsExpressions(child) && !AsOperand(child).Validate(errorPosition)) return false;
    }
    return true;
}

// Not const, since its callers change the references.
// NOLINTNEXTLINE(readability-make-member-function-const)
std::vector<CellReference*> Formula::CollectReferences() {
    std::vector<CellReference*> references;
    ForEachDescendant(*this, [&](ParseTreeNode& node) {
        // One name at any depth ends the search, so callers never get a partial list.
        if (node.kind == NodeKind::Name) throw FormulaError(FormulaServiceCode::NotSupported);
        if (node.kind == NodeKind::CellReference) {
            references.push_back(static_cast<CellReference*>(&node));
        }
    });
    return references;
}

std::vector<const Function*> Formula::CollectFunctions() const {
    std::vector<const Function*> functions;
    ForEachDescendant(*this, [&](const ParseTreeNode& node) {
        // An outer function comes before those in its arguments: SUM(MAX(A1)) gives SUM, then MAX.
        if (const auto* function = node.As<Function>()) functions.push_back(function);
    });
    return functions;
}

}  // namespace TextFilters::ExcelFormulas
