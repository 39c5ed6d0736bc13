#include "formulas/parser/tokens.h"

#include <algorithm>

#include "formulas/parser/tokenizer.h"

namespace TextFilters::ExcelFormulas::Tokens {
namespace {

constexpr std::size_t kFewOperators = 4;

}  // namespace

Expression::Expression(Value operand, const SourceText& text, std::size_t start, std::size_t stop)
    : value(std::move(operand)), firstIndex(start), endIndex(stop) {
    CollectPrefixOperators(text);
    CollectPostfixOperators(text);
}

void Expression::CollectPrefixOperators(const SourceText& text) {
    const std::size_t start = firstIndex;
    while (firstIndex > 0 && !followsComma) {
        const char16_t c = text[firstIndex - 1];
        if (!MayFollowOperand(c) || c == u'%') break;
        --firstIndex;
        followsComma = c == u',';
        if (c == u' ' || followsComma) continue;
        std::optional<OperatorId> id;
        if (firstIndex > 0 && IsOneOf(c, u"=>")) id = FindOperator(text.substr(firstIndex - 1, 2));
        if (id) --firstIndex;
        // No more operators than characters other than blanks stand in front of these, so that
        // a long run of signs is kept in a list of about its own size.
        if (prefixOperators.size() == kFewOperators) {
            std::size_t most = prefixOperators.size() + 1;
            for (std::size_t i = firstIndex; i > 0; --i) {
                const char16_t before = text[i - 1];
                if (!MayFollowOperand(before) || before == u'%' || before == u',') break;
                most += before != u' ' ? 1u : 0u;
            }
            prefixOperators.reserve(most);
        }
        prefixOperators.push_back(
            {id ? *id : *FindOperator({&c, 1}), static_cast<std::uint32_t>(firstIndex)});
    }
    std::ranges::reverse(prefixOperators);

    // Spaces alone are the intersection operator, but only in front of what may name cells.
    const bool onlySpaces = firstIndex < start && prefixOperators.empty() && !followsComma;
    const bool blankCounts = std::holds_alternative<CellReference>(value) ||
                             std::holds_alternative<RangeDirection>(value) ||
                             std::holds_alternative<ParenthesisPair>(value);
    if (onlySpaces && blankCounts && firstIndex > 0) {
        prefixOperators.push_back(
            {OperatorId::Intersection, static_cast<std::uint32_t>(firstIndex - 1)});
    }
}

void Expression::CollectPostfixOperators(const SourceText& text) {
    for (; endIndex < text.size() && text[endIndex] == u'%'; ++endIndex) ++percentCount;
}

Constant MakeStringConstant(std::u16string_view quoted) {
    Constant constant{ConstantType::String, {}};
    // Each quote inside is doubled. A long string takes its room once, not again as it grows.
    constant.text.reserve(quoted.size() -
                          static_cast<std::size_t>(std::ranges::count(quoted, u'"')) / 2);
    for (std::size_t i = 0; i < quoted.size(); i += quoted[i] == u'"' ? 2u : 1u) {
        constant.text += quoted[i];
    }
    return constant;
}

}  // namespace TextFilters::ExcelFormulas::Tokens
