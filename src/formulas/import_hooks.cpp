#include "formulas/import_hooks.h"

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

// In the order of the text, as CollectReferences gives them, without holding a list of them.
template <class Visit>
void ForEachReference(Formula& parent, const Visit& visit) {
    for (auto& child : parent.children) {
        switch (child->kind) {
            case NodeKind::Name: throw FormulaError(FormulaServiceCode::NotSupported);
            case NodeKind::CellReference: visit(static_cast<CellReference&>(*child)); break;
            case NodeKind::Formula:
            case NodeKind::Function: ForEachReference(static_cast<Formula&>(*child), visit); break;
            default: break;
        }
    }
}

}  // namespace

void ResolveExternalBookIndexes(Formula& formula,
                                const std::function<const std::u16string*(std::int64_t)>& bookOf) {
    // References that share their names are resolved once: the last names read, and what they
    // became.
    OptionalQualifier read;
    OptionalQualifier resolved;
    ForEachReference(formula, [&](CellReference& reference) {
        OptionalQualifier& qualifier = reference.qualifier;
        if (qualifier.SharesNames(read)) {
            qualifier = resolved;
            return;
        }
        read = qualifier;
        Qualifier* names = qualifier.names();
        if (names == nullptr) return;
        std::u16string& workbook = names->workbook;
        if (const std::u16string* book = bookOf(TryParseInt(workbook).value_or(0))) {
            workbook = *book;
        }
        resolved = qualifier;
    });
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

}  // namespace TextFilters::ExcelFormulas
