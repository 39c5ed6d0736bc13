#include "formulas/parser/tokens.h"

#include <algorithm>

#include "formulas/parser/tokenizer.h"

namespace TextFilters::ExcelFormulas::Tokens {

Expression::Expression(Value operand, std::u16string_view text, std::size_t start, std::size_t stop)
    : value(std::move(operand)), firstIndex(start), endIndex(stop) {
    CollectPrefixOperators(text);
    CollectPostfixOperators(text);
}

void Expression::CollectPrefixOperators(std::u16string_view text) {
    const std::size_t start = firstIndex;
    // Walks back over the operators, handing each to `take`. They are counted first, so that a long
    // run of signs is kept in a list of its own size.
    const auto walk = [&](const auto& take) {
        firstIndex = start;
        followsComma = false;
        while (firstIndex > 0 && !followsComma) {
            const char16_t c = text[firstIndex - 1];
            if (!MayFollowOperand(c) || c == u'%') break;
            --firstIndex;
            followsComma = c == u',';
            if (c == u' ' || followsComma) continue;
            std::optional<OperatorId> id;
            if (firstIndex > 0 && IsOneOf(c, u"=>"))
                id = FindOperator(text.substr(firstIndex - 1, 2));
            if (id) --firstIndex;
            take(id ? *id : *FindOperator({&c, 1}));
        }
    };
    std::size_t count = 0;
    walk([&count](OperatorId /*id*/) { ++count; });
    if (count != 0) {
        prefixOperators.reserve(count);
        walk([this](OperatorId id) {
            prefixOperators.push_back({id, static_cast<std::uint32_t>(firstIndex)});
        });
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

void Expression::CollectPostfixOperators(std::u16string_view text) {
    for (; endIndex < text.size() && text[endIndex] == u'%'; ++endIndex) ++percentCount;
}

Constant MakeStringConstant(std::u16string_view quoted) {
    Constant constant{ConstantType::String, {}};
    for (std::size_t i = 0; i < quoted.size(); i += quoted[i] == u'"' ? 2u : 1u) {
        constant.text += quoted[i];
    }
    return constant;
}

}  // namespace TextFilters::ExcelFormulas::Tokens
