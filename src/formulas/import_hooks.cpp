#include "formulas/import_hooks.h"

#include <algorithm>
#include <memory>

#include "formulas/formula_printer.h"
#include "formulas/parser/formula_parser.h"
#include "formulas/tree/cell_reference.h"
#include "platform/result_codes.h"
#include "text/numbers.h"

namespace TextFilters::ExcelFormulas {
namespace {

std::optional<FormulaResultKind> ResultKindOfCall(const ParseTreeNode& node) {
    using enum FunctionDescriptor::ResultClass;
    const auto* call = node.As<Function>();
    if (call == nullptr || call->descriptor == nullptr) return std::nullopt;
    switch (call->descriptor->resultClass) {
        case Number: return FormulaResultKind::Number;
        case Text:
        case Logical:
        case Error: return FormulaResultKind::Text;
        default: return std::nullopt;
    }
}

// References that share their names are resolved once: the last names read, and what they became.
// Whatever the order in which they come, each gets the same names.
class BookResolver {
public:
    explicit BookResolver(const BookOfNumber& bookOf) : bookOf_(bookOf) {}

    // The references of a node and of all that it holds, in the order of the text.
    void Resolve(ParseTreeNode& node) {
        switch (node.kind) {
            case NodeKind::Name: throw FormulaError(FormulaServiceCode::NotSupported);
            case NodeKind::CellReference: Resolve(static_cast<CellReference&>(node)); break;
            case NodeKind::Formula:
            case NodeKind::Function: ResolveChildren(static_cast<Formula&>(node)); break;
            default: break;
        }
    }

private:
    // Most children are neither references nor groups, and cost no call.
    void ResolveChildren(Formula& parent) {
        for (auto& child : parent.children) {
            switch (child->kind) {
                case NodeKind::Name: throw FormulaError(FormulaServiceCode::NotSupported);
                case NodeKind::CellReference: Resolve(static_cast<CellReference&>(*child)); break;
                case NodeKind::Formula:
                case NodeKind::Function: ResolveChildren(static_cast<Formula&>(*child)); break;
                default: break;
            }
        }
    }

    void Resolve(CellReference& reference) {
        OptionalQualifier& qualifier = reference.qualifier;
        if (qualifier.SharesNames(read_)) {
            qualifier = resolved_;
            return;
        }
        read_ = qualifier;
        Qualifier* names = qualifier.names();
        if (names == nullptr) return;
        const FoundBook book = bookOf_(TryParseInt(names->workbook).value_or(0));
        if (book.plain != nullptr) {
            names->workbook = *book.plain;
        } else {
            names->longWorkbook = book.longName;
        }
        if (book.plain != nullptr || book.longName != nullptr) ForgetLongBook(*names);
        resolved_ = qualifier;
    }

    // A book that was found stands in the place of the long one that the text names.
    static void ForgetLongBook(Qualifier& names) {
        if (names.longNames == nullptr || names.longNames->workbook.empty()) return;
        auto rest = std::make_shared<LongQualifierNames>(*names.longNames);
        rest->workbook = {};
        names.longNames = std::move(rest);
    }

    const BookOfNumber& bookOf_;
    OptionalQualifier read_;
    OptionalQualifier resolved_;
};

// Writes each group, array and call of a long formula while it is read, in batches: the entries
// of a group in front of its last operand, and the elements and arguments so far, each once its
// books are resolved and what the guess of the result's kind needs of it is taken.
class ImportConversion final : public ParseListener {
public:
    ImportConversion(const SourceText& text, const CellPosition& own, const BookOfNumber& bookOf,
                     std::size_t batch)
        : strings_(text), own_(own), books_(bookOf), batch_(std::max<std::size_t>(batch, 3)) {}

    void LongStringRead(std::size_t position, std::size_t first, std::size_t end) override {
        strings_.Add(position, first, end);
    }

    void LongNumberRead(std::size_t position, std::size_t first, std::size_t end,
                        std::u16string shape) override {
        strings_.AddNumber(position, first, end, std::move(shape));
    }

    void LongCallNameRead(std::size_t position, std::size_t first, std::size_t end) override {
        strings_.Add(position, first, end);
    }

    void GroupGrew(Formula& root, Formula& group) override {
        Complete(root, group.children.back());
        // The last operand stays, and so does the operator in front of it, which decides how the
        // operand before it is written.
        const std::size_t size = group.children.size();
        if (size < batch_) return;
        Write(root, group, size - 2);
    }

    void ElementAdded(Formula& root, Constant& array) override {
        const std::size_t size = array.children.size();
        if (size >= batch_) Write(root, array, size);
    }

    void ArgumentAdded(Formula& root, Function& call) override {
        Complete(root, call.children.back());
        ArgumentsGrew(root, call, batch_);
    }

    ChunkedText Finish(Formula& root, std::optional<FormulaResultKind>* kind) && {
        books_.Resolve(root);
        if (kind != nullptr) *kind = GetFormulaResultKind(root);
        return PrintAndRelease(root, own_, ReferenceNotation::R1C1, &strings_);
    }

private:
    // A part that is complete, and was long enough to be written in part, is written whole and
    // leaves the arena, so that nothing of it keeps the arena's chunks until its group is written,
    // however many such parts the group holds. What was written of it rests packed.
    void Complete(Formula& root, NodePointer& owner) {
        ParseTreeNode& part = *owner;
        if (part.kind == NodeKind::Function) {
            auto& call = static_cast<Function&>(part);
            if (call.written == nullptr) return;
            ArgumentsGrew(root, call, 1);
            call.written->text.Rest(call.written->text.size());
        } else if (part.kind == NodeKind::Formula || part.kind == NodeKind::Constant) {
            auto& group = static_cast<Formula&>(part);
            if (group.children.empty() || group.children.front()->kind != NodeKind::Written) {
                return;
            }
            if (group.children.size() > 1) Write(root, group, group.children.size());
            const auto& written = static_cast<WrittenEntries&>(*group.children.front());
            written.text.Rest(written.text.size());
        } else {
            return;
        }
        // Only the room for its own items is kept.
        static_cast<Formula&>(part).children.ShrinkToFit();
        if (part.inArena) MoveOutOfArena(root, owner);
    }

    static void MoveOutOfArena(Formula& root, NodePointer& owner) {
        auto& part = static_cast<Formula&>(*owner);
        NodeOwner<Formula> moved;
        if (auto* call =
                part.kind == NodeKind::Function ? &static_cast<Function&>(part) : nullptr) {
            auto copy = MakeNode<Function>(CompactText(call->name.view()), call->endPosition);
            copy->written = std::move(call->written);
            moved = std::move(copy);
        } else if (IsConstant(part, ConstantType::Array)) {
            moved = MakeNode<ArrayConstant>(part.As<Constant>()->ArrayColumns());
        } else {
            moved = MakeNode<Formula>();
        }
        moved->position = part.position;
        moved->children.swap(part.children);
        const ParseTreeNode* const old = owner.get();
        owner = std::move(moved);
        root.children.TreeArena().GiveBack(reinterpret_cast<const std::byte*>(old));
    }

    void ArgumentsGrew(Formula& root, Function& call, std::size_t batch) {
        if (call.children.size() < batch) return;
        for (auto& argument : call.children) books_.Resolve(*argument);
        WriteArguments(call, root.children.TreeArena(), own_, ReferenceNotation::R1C1, &strings_);
    }

    void Write(Formula& root, Formula& group, std::size_t end) {
        const std::size_t first = group.children.front()->kind == NodeKind::Written ? 1 : 0;
        std::uint32_t operators = 0;
        std::optional<FormulaResultKind> ofCall;
        std::optional<FormulaResultKind> ofGroup;
        for (std::size_t i = first; i < end; ++i) {
            ParseTreeNode& entry = *group.children[i];
            if (const auto* binary = entry.As<Operator>()) {
                operators |= 1U << static_cast<unsigned>(binary->id);
                continue;
            }
            if (!ofCall) ofCall = ResultKindOfCall(entry);
            if (!ofGroup && entry.kind == NodeKind::Formula) {
                ofGroup = GetFormulaResultKind(static_cast<const Formula&>(entry));
            }
            books_.Resolve(entry);
        }
        WrittenEntries& written = WriteFront(group, end, root.children.TreeArena(), own_,
                                             ReferenceNotation::R1C1, &strings_);
        written.operators |= operators;
        if (!written.ofCall) written.ofCall = ofCall;
        if (!written.ofGroup) written.ofGroup = ofGroup;
    }

    LongStrings strings_;
    CellPosition own_;
    BookResolver books_;
    std::size_t batch_;  // entries
};

}  // namespace

void ResolveExternalBookIndexes(Formula& formula, const BookOfNumber& bookOf) {
    BookResolver(bookOf).Resolve(formula);
}

std::optional<FormulaResultKind> GetFormulaResultKind(const Formula& group) {
    const bool isString =
        group.children.size() == 1 && IsConstant(*group.children[0], ConstantType::String);
    if (isString || group.HasChildOperator(OperatorId::Concatenate)) return FormulaResultKind::Text;
    // Entries written while the formula was read come first, and tell what they held.
    const auto* written =
        !group.children.empty() ? group.children.front()->As<WrittenEntries>() : nullptr;
    if (written != nullptr && written->ofCall) return written->ofCall;
    for (const auto& child : group.children) {
        if (const auto kind = ResultKindOfCall(*child)) return kind;
    }
    if (written != nullptr && written->ofGroup) return written->ofGroup;
    for (const auto& child : group.children) {
        const auto* inner = child->As<Formula>();
        if (const auto kind = inner != nullptr ? GetFormulaResultKind(*inner) : std::nullopt) {
            return kind;
        }
    }
    return std::nullopt;
}

ChunkedText ConvertForImport(const SourceText& text, const CellPosition& own,
                             const BookOfNumber& bookOf, std::optional<FormulaResultKind>* kind,
                             std::size_t batch) {
    Formula root;
    ImportConversion conversion(text, own, bookOf, batch);
    // A text of fewer characters than a batch has entries is written whole once it is read. A
    // defined name could stand for any cells, so a formula that holds one is dropped.
    ParseFormula(text, ReferenceNotation::A1, root, DefinedNames::Refuse,
                 text.size() < batch ? nullptr : &conversion);
    return std::move(conversion).Finish(root, kind);
}

}  // namespace TextFilters::ExcelFormulas
