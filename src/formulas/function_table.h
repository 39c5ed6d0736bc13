// Every function name that the formula language knows; only some of them can be evaluated.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace TextFilters::ExcelFormulas {

constexpr std::size_t kFunctionCount = 482;

struct FunctionDescriptor {
    enum class ResultClass { Number, Text, Logical, Array, Error, Reference, Variant, Mixed };

    std::u16string_view name;
    ResultClass resultClass;
    int minArguments = -1;  // -1 where the count is not known
    int maxArguments = -1;

    // The position in the table.
    std::size_t id() const;

    bool AcceptsArgumentCount(std::size_t count) const {
        return minArguments < 0 || (count >= static_cast<std::size_t>(minArguments) &&
                                    count <= static_cast<std::size_t>(maxArguments));
    }
};

// Sorted by name.
std::span<const FunctionDescriptor> FunctionTable();

// Names are upper case, and found only so. Null for an unknown one.
const FunctionDescriptor* FindFunctionDescriptor(std::u16string_view name);

}  // namespace TextFilters::ExcelFormulas
