#include "formulas/import_hooks.h"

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
        resolved_ = qualifier;
    }

    const BookOfNumber& bookOf_;
    OptionalQualifier read_;
    OptionalQualifier resolved_;
};

// GetFormulaResultKind of a root that is given an entry at a time.
class ResultKindGuess {
public:
    void Take(const ParseTreeNode& entry) {
        if (entries_++ == 0) firstIsString_ = IsConstant(entry, ConstantType::String);
        if (IsOperator(entry, OperatorId::Concatenate)) concatenates_ = true;
        if (!ofCall_) ofCall_ = ResultKindOfCall(entry);
        if (!ofGroup_ && entry.kind == NodeKind::Formula) {
            ofGroup_ = GetFormulaResultKind(static_cast<const Formula&>(entry));
        }
    }

    std::optional<FormulaResultKind> Kind() const {
        if ((entries_ == 1 && firstIsString_) || concatenates_) return FormulaResultKind::Text;
        return ofCall_ ? ofCall_ : ofGroup_;
    }

private:
    std::size_t entries_ = 0;
    bool firstIsString_ = false;
    bool concatenates_ = false;
    std::optional<FormulaResultKind> ofCall_;
    std::optional<FormulaResultKind> ofGroup_;
};

// Writes the top level and the arguments of calls in batches, each entry once its books are
// resolved and its kind is taken.
class ImportConversion final : public ParseListener {
public:
    ImportConversion(const SourceText& text, const CellPosition& own, const BookOfNumber& bookOf,
                     bool guessKind)
        : strings_(text),
          writer_(own, ReferenceNotation::R1C1, &strings_),
          books_(bookOf),
          guessKind_(guessKind) {}

    void LongStringRead(std::size_t position, std::size_t first, std::size_t end) override {
        strings_.Add(position, first, end);
    }

    void TopLevelGrew(Formula& root) override {
        // The last operand stays, and so does the operator in front of it, which decides how the
        // operand before it is written.
        const std::size_t size = root.children.size();
        if (size < kBatch) return;
        Take(root, size - 2);
        writer_.WriteTopLevel(root, size - 2);
    }

    void ArgumentAdded(Formula& root, Function& call) override {
        if (call.children.size() < kBatch) return;
        for (auto& argument : call.children) books_.Resolve(*argument);
        writer_.WriteArguments(root, call);
    }

    ChunkedText Finish(Formula& root, std::optional<FormulaResultKind>* kind) && {
        Take(root, root.children.size());
        if (kind != nullptr) *kind = guess_.Kind();
        return std::move(writer_).Finish(root);
    }

    static constexpr std::size_t kBatch = 4096;  // entries

private:
    void Take(Formula& root, std::size_t end) {
        for (std::size_t i = 0; i < end; ++i) {
            ParseTreeNode& entry = *root.children[i];
            if (guessKind_) guess_.Take(entry);
            books_.Resolve(entry);
        }
    }

    LongStrings strings_;
    FormulaWriter writer_;
    BookResolver books_;
    bool guessKind_;
    ResultKindGuess guess_;
};

}  // namespace

void ResolveExternalBookIndexes(Formula& formula, const BookOfNumber& bookOf) {
    BookResolver(bookOf).Resolve(formula);
}

std::optional<FormulaResultKind> GetFormulaResultKind(const Formula& group) {
    const bool isString =
        group.children.size() == 1 && IsConstant(*group.children[0], ConstantType::String);
    if (isString || group.HasChildOperator(OperatorId::Concatenate)) return FormulaResultKind::Text;
    for (const auto& child : group.children) {
        if (const auto kind = ResultKindOfCall(*child)) return kind;
    }
    for (const auto& child : group.children) {
        const auto* inner = child->As<Formula>();
        if (const auto kind = inner != nullptr ? GetFormulaResultKind(*inner) : std::nullopt) {
            return kind;
        }
    }
    return std::nullopt;
}

ChunkedText ConvertForImport(const SourceText& text, const CellPosition& own,
                             const BookOfNumber& bookOf, std::optional<FormulaResultKind>* kind) {
    Formula root;
    // A text of fewer characters than a batch has entries is written whole once it is read.
    if (text.size() < ImportConversion::kBatch) {
        ParseFormula(text, ReferenceNotation::A1, root, DefinedNames::Refuse);
        ResolveExternalBookIndexes(root, bookOf);
        if (kind != nullptr) *kind = GetFormulaResultKind(root);
        return PrintAndRelease(root, own, ReferenceNotation::R1C1);
    }
    ImportConversion conversion(text, own, bookOf, kind != nullptr);
    // A defined name could stand for any cells, so a formula that holds one is dropped.
    ParseFormula(text, ReferenceNotation::A1, root, DefinedNames::Refuse, &conversion);
    return std::move(conversion).Finish(root, kind);
}

}  // namespace TextFilters::ExcelFormulas
