#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace TextFilters::ExcelFormulas {

// In the order of the operators' texts. Add and Subtract are also the signs.
enum class OperatorId : std::uint8_t {
    Intersection,
    Percent,
    Concatenate,
    Multiply,
    Add,
    Union,
    Subtract,
    Divide,
    Range,
    Less,
    LessEqual,
    NotEqual,
    Equal,
    Greater,
    GreaterEqual,
    Power,
};

enum class OperatorCategory : std::uint8_t { Reference = 1, Arithmetic, Text, Comparison };

std::optional<OperatorId> FindOperator(std::u16string_view text);
std::u16string_view OperatorIdToText(OperatorId id);
OperatorCategory GetOperatorCategory(OperatorId id);

}  // namespace TextFilters::ExcelFormulas
