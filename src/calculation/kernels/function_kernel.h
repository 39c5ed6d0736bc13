// What the kernels of the spreadsheet functions share. To add one, write its function in the file
// of its family, list it at the end of that file, and give it its arity in the function table.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "calculation/calculation_result.h"
#include "formulas/function_table.h"

namespace TextFilters::ExcelFormulas::Calculation {

using Result = CalculationResult;

// No argument is an error, though an array may hold one. An empty argument is None.
struct Call {
    std::span<const Result> arguments;
    CellPosition own;
};

enum class CountCheck {
    ByTable,  // The kernel sees only the argument counts that the function table allows.
    ByKernel,
};

struct FunctionKernel {
    // Made while compiling, so that a name that the function table lacks does not compile.
    consteval FunctionKernel(std::u16string_view name, Result (*function)(const Call& call),
                             CountCheck check = CountCheck::ByTable)
        : id(FunctionId(name)), calculate(function), countCheck(check) {}

    std::size_t id;  // in the function table
    Result (*calculate)(const Call& call);
    CountCheck countCheck;
};

using KernelFamily = std::span<const FunctionKernel>;

KernelFamily AggregateKernels();
KernelFamily ElementaryKernels();
KernelFamily IntegerKernels();
KernelFamily LogicalKernels();
KernelFamily RandomKernels();
KernelFamily ReferenceKernels();
KernelFamily RoundingKernels();

// The arguments, with each array spread out into its elements.
std::vector<const Result*> FlattenArguments(std::span<const Result> arguments);

// A copy of an argument, which keeps where it came from; 0 for an empty one.
inline Result PickArgument(const Call& call, std::size_t index) {
    return call.arguments[index].IsNone() ? 0.0 : call.arguments[index];
}

enum class NumberRule {
    Lenient,
    Strict,  // refuses booleans
};

// A number, a boolean as 1 or 0, or a text that is wholly a number.
std::optional<double> ToNumberArgument(const Result& value, NumberRule rule = NumberRule::Lenient);

template <class Parameter>
Parameter ToParameter(std::optional<double> number) {
    if constexpr (std::is_same_v<Parameter, double>) {
        return number.value();
    } else {
        return number;
    }
}

template <class... Parameters>
Result CallWithNumbers(Result (*function)(Parameters...), NumberRule rule, const Call& call) {
    std::array<std::optional<double>, sizeof...(Parameters)> numbers;
    for (std::size_t i = 0; i < std::min(numbers.size(), call.arguments.size()); ++i) {
        numbers[i] = ToNumberArgument(call.arguments[i], rule);
        if (!numbers[i]) return ErrorCode::InvalidValue;
    }
    return std::apply([&](auto... x) { return function(ToParameter<Parameters>(x)...); }, numbers);
}

// Makes a kernel of a function whose parameters are double, or std::optional<double> for an
// argument that may be left out. An argument that is no number gives #VALUE!.
template <auto Function, NumberRule Rule = NumberRule::Lenient>
Result Numeric(const Call& call) {
    return CallWithNumbers(Function, Rule, call);
}

}  // namespace TextFilters::ExcelFormulas::Calculation
