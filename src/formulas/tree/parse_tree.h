// A parsed formula. Operators have no precedence here: a group is the flat list of its operands and
// of the binary operators between them, and each operand carries its own signs and percent signs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formulas/function_table.h"
#include "formulas/operator_table.h"
#include "formulas/tree/compact_text.h"
#include "formulas/tree/compact_vector.h"
#include "formulas/tree/node_arena.h"
#include "formulas/tree/node_list.h"
#include "text/chunked_text.h"

namespace TextFilters::ExcelFormulas {

// A Written node stands, in front of a group's or an array's other entries, for those that were
// written while the formula was still read.
enum class NodeKind : std::uint8_t {
    Formula,
    Function,
    Operator,
    Constant,
    CellReference,
    Name,
    Written
};

struct CellReference;
struct Function;
struct ParseTreeNode;

// Every empty argument of a call is one and the same empty group, and every operator of one id one
// and the same node, which no tree owns, so that a long list of them costs a pointer each. The
// deleter passes them over. Nodes have no virtual functions, so that none pays for a table's
// address: the deleter destroys a node as the class that its kind stands for.
struct NodeDeleter {
    void operator()(ParseTreeNode* node) const noexcept;
};

template <class Node>
using NodeOwner = std::unique_ptr<Node, NodeDeleter>;
using NodePointer = NodeOwner<ParseTreeNode>;

template <class Node, class... Arguments>
NodeOwner<Node> MakeNode(Arguments&&... arguments) {
    return NodeOwner<Node>(new Node(std::forward<Arguments>(arguments)...));
}

// A node of a tree whose nodes are all destroyed before its root's list releases `arena`: no node
// pays for an allocation of its own.
template <class Node, class... Arguments>
NodeOwner<Node> MakeNodeIn(NodeArena& arena, Arguments&&... arguments) {
    static_assert(sizeof(Node) % alignof(std::size_t) == 0);
    Node* const node =
        ::new (arena.Allocate(sizeof(Node))) Node(std::forward<Arguments>(arguments)...);
    node->inArena = true;
    return NodeOwner<Node>(node);
}

// The same for a node whose constructor takes its text first, with a long text beside it.
template <class Node, class... Arguments>
NodeOwner<Node> MakeNodeWithTextIn(NodeArena& arena, std::u16string_view text,
                                   Arguments&&... arguments) {
    static_assert(sizeof(Node) % alignof(std::size_t) == 0);
    std::byte* const memory = arena.Allocate(sizeof(Node) + CompactText::RoomFor(text));
    Node* const node = ::new (memory)
        Node(CompactText(text, memory + sizeof(Node)), std::forward<Arguments>(arguments)...);
    node->inArena = true;
    return NodeOwner<Node>(node);
}

struct ParseTreeNode {
    explicit ParseTreeNode(NodeKind nodeKind, std::uint8_t nodeDetail = 0)
        : kind(nodeKind), detail(nodeDetail) {}
    ~ParseTreeNode() = default;
    ParseTreeNode(const ParseTreeNode&) = delete;
    ParseTreeNode& operator=(const ParseTreeNode&) = delete;

    // The node as the class that its kind stands for, or null when it is of another kind.
    template <class Node>
    const Node* As() const {
        return kind == Node::kKind ? static_cast<const Node*>(this) : nullptr;
    }

    // In the text, with the operators in front of it. The services report positions in 32 bits,
    // and a node only serves to report one.
    std::uint32_t position = 0;
    const NodeKind kind;
    // What a kind tells apart: a constant's type, a reference's shape. In the room that the
    // position leaves, so that a term costs no more than its text and its list.
    const std::uint8_t detail;
    bool inArena = false;  // whether its memory is its tree's
    // What may change once the node is made: whether a reference is deleted.
    bool marked = false;
};

// The parser places an operator only between two operands, so nothing asks where one stands: the
// position of every operator is 0.
struct Operator final : ParseTreeNode {
    static constexpr NodeKind kKind = NodeKind::Operator;

    explicit Operator(OperatorId operatorId) : ParseTreeNode(kKind), id(operatorId) {}

    OperatorId id;
};

// The node that stands for each operator of this id.
NodePointer MakeOperator(OperatorId id);

inline bool IsOperator(const ParseTreeNode& node, OperatorId id) {
    const auto* binary = node.As<Operator>();
    return binary != nullptr && binary->id == id;
}

// The whole formula, a part in parentheses or an argument; also the base of every other operand.
struct Formula : ParseTreeNode {
    static constexpr NodeKind kKind = NodeKind::Formula;

    explicit Formula(NodeKind nodeKind = kKind, std::uint8_t nodeDetail = 0)
        : ParseTreeNode(nodeKind, nodeDetail) {}

    std::span<const OperatorId> PrefixOperators() const { return children.Signs(); }  // + and -
    std::uint32_t PercentCount() const { return children.PercentCount(); }
    bool HasUnaryOperators() const { return !PrefixOperators().empty() || PercentCount() != 0; }
    bool HasChildOperator(OperatorId id) const;

    // Whether operands and operators alternate everywhere. The parser lets operands stand side by
    // side, as in "1 2"; `errorPosition` then becomes that of the second one.
    bool Validate(std::size_t& errorPosition) const;

    // In the order of the text. A defined name could stand for any cells, so one anywhere in the
    // formula throws FormulaError (not supported).
    std::vector<CellReference*> CollectReferences();

    // Each call before those in its arguments.
    std::vector<const Function*> CollectFunctions() const;

    // With the signs and percent signs of the node.
    NodeList<NodePointer> children;
};

// Any node but an operator.
inline const Formula& AsOperand(const ParseTreeNode& node) {
    return static_cast<const Formula&>(node);
}

// The group that stands for each empty argument.
NodePointer MakeEmptyArgument();

enum class FormulaResultKind { Number, Text };

// What the printing of a group has written so far, so that a group can be written as it grows.
struct GroupPrinting {
    std::size_t entries = 0;  // its operands and operators written; an array's elements
    // The entry of the operand in front of the group's first comma, once that is known.
    std::size_t beforeComma = SIZE_MAX;
    bool placed = false;  // whether the text written holds what the parser's first pass places
    std::size_t leftStart = 0;  // of the last operand's text
    bool leftIsScanned = false;
    bool leftIsReference = false;
    // The last operand's text with a short book for each long one, where a range may read it.
    std::u16string leftStandIn;
};

// The first entries of a group, or elements of an array, that were written, and released, while
// the formula was still read, with what the printer and the guess of the result's kind need of
// them. It stands for an operand: the entry behind it is an operator.
struct WrittenEntries final : ParseTreeNode {
    static constexpr NodeKind kKind = NodeKind::Written;

    WrittenEntries() : ParseTreeNode(kKind) {}

    // The printer moves the text into the formula's own when it writes the group.
    mutable ChunkedText text;
    GroupPrinting printing;
    std::uint32_t operators = 0;               // a bit for each OperatorId written
    std::optional<FormulaResultKind> ofCall;   // that of the first call that has one
    std::optional<FormulaResultKind> ofGroup;  // that of the first group in parentheses
};

// The arguments of a call that were written, and released, while the call was still read.
struct WrittenArguments {
    ChunkedText text;
    std::size_t count = 0;
};

// Its children are its arguments; an empty argument is an empty group. Those written while it was
// read stand before them.
struct Function final : Formula {
    static constexpr NodeKind kKind = NodeKind::Function;

    Function(CompactText functionName, std::size_t end)
        : Formula(kKind),
          name(std::move(functionName)),
          descriptor(FindFunctionDescriptor(name)),
          endPosition(end) {}

    CompactText name;
    const FunctionDescriptor* descriptor;  // null for an unknown name
    std::size_t endPosition;               // of its last character
    // A printer that writes a call as it is read keeps its text here until it writes the call.
    std::unique_ptr<WrittenArguments> written;
};

// A defined name.
struct Name final : Formula {
    static constexpr NodeKind kKind = NodeKind::Name;

    Name(std::u16string_view definedName, std::u16string_view qualifier)
        : Formula(kKind), name(definedName), workbook(qualifier) {}

    CompactText name;
    CompactText workbook;  // may be empty
};

enum class ConstantType : std::uint8_t { Error, Logical, Numerical, String, Array };

// An array's children are its elements, row by row. A term of a long formula is most often a short
// number, so a constant without signs keeps a short text in the place of its list, which it never
// needs, and costs 16 bytes. Any other text follows the node in the same room: a constant other
// than an array is made by MakeConstantIn alone.
struct Constant : Formula {
    static constexpr NodeKind kKind = NodeKind::Constant;

    explicit Constant(ConstantType constantType)
        : Formula(kKind, static_cast<std::uint8_t>(constantType)) {}
    Constant(const Constant&) = delete;
    Constant& operator=(const Constant&) = delete;
    ~Constant();

    ConstantType type() const { return static_cast<ConstantType>(detail); }

    // As written; a string without its quoting; empty for an array.
    std::u16string_view Text() const;

    // The length of every row of an array.
    std::size_t ArrayColumns() const;

private:
    // The text behind the node, where it is not in place.
    const CompactText* TextBehind() const {
        return std::launder(reinterpret_cast<const CompactText*>(
            reinterpret_cast<const std::byte*>(this) + sizeof(Constant)));
    }
    bool HasTextBehind() const {
        return type() != ConstantType::Array && !children.PlacedText().has_value();
    }

    friend NodeOwner<Constant> MakeConstantIn(NodeArena& arena, std::u16string_view text,
                                              ConstantType type, bool hasSigns);
};

// A constant of `type` that will get signs or percent signs where `hasSigns`.
NodeOwner<Constant> MakeConstantIn(NodeArena& arena, std::u16string_view text, ConstantType type,
                                   bool hasSigns);

// Apart, so that the many constants that are no arrays do not pay for its field.
struct ArrayConstant final : Constant {
    // While the first row is read, SIZE_MAX.
    explicit ArrayConstant(std::size_t rowLength)
        : Constant(ConstantType::Array), columns(rowLength) {}

    std::size_t columns;
};

inline std::u16string_view Constant::Text() const {
    if (const std::optional<std::u16string_view> placed = children.PlacedText()) return *placed;
    return type() != ConstantType::Array ? TextBehind()->view() : std::u16string_view();
}

inline std::size_t Constant::ArrayColumns() const {
    return static_cast<const ArrayConstant&>(*this).columns;
}

static_assert(sizeof(Formula) == 16 && sizeof(Constant) == 16);

inline bool IsConstant(const ParseTreeNode& node, ConstantType type) {
    const auto* constant = node.As<Constant>();
    return constant != nullptr && constant->type() == type;
}

}  // namespace TextFilters::ExcelFormulas
