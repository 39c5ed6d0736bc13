#include "formulas/import_hooks.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "formulas/tree/cell_reference.h"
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

}  // namespace

std::size_t ExternalBooks::AddPart(std::vector<std::u16string> books) {
    parts_.push_back(std::move(books));
    return parts_.size() - 1;
}

void ExternalBooks::AddLink(std::size_t part) {
    const std::size_t count = parts_[part].size();
    if (count == 0) return;
    links_.push_back({size_, part});
    size_ += count;
}

const std::u16string* ExternalBooks::Find(std::int64_t number) const {
    if (number < 1 || std::cmp_greater(number, size_)) return nullptr;
    const auto index = static_cast<std::uint64_t>(number - 1);
    // The last link that begins at or before the index holds it, as the links leave no gaps.
    const Link& link = *std::prev(std::ranges::upper_bound(links_, index, {}, &Link::firstIndex));
    return &parts_[link.part][index - link.firstIndex];
}

void ResolveExternalBookIndexes(Formula& formula, const ExternalBooks& externalBooks) {
    for (CellReference* reference : formula.CollectReferences()) {
        Qualifier* names = reference->qualifier.names();
        if (names == nullptr) continue;
        std::u16string& workbook = names->workbook;
        if (const std::u16string* book = externalBooks.Find(TryParseInt(workbook).value_or(0))) {
            workbook = *book;
        }
    }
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
