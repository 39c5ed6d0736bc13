/*
 * Unpacks the arguments of a call for the kernels, either into one flat list of elements or, for a
 * single value, into a double if the rule allows it.
 */
#include "calculation/kernels/function_kernel.h"

#include "text/numbers.h"

namespace TextFilters::ExcelFormulas::Calculation {

// Elements keep the order of the arguments. The pointers lead to the callers' values, not to
// copies, so the arguments must outlive the list.
std::vector<const Result*> FlattenArguments(std::span<const Result> arguments) {
    std::vector<const Result*> values;
    for (const Result& argument : arguments) {
        for (const Result& element : ElementsOf(argument)) values.push_back(&element);
    }
    return values;
}

std::optional<double> ToNumberArgument(const Result& value, NumberRule rule) {
    if (value.IsString()) return StringToDouble(value.GetString());
    // The rule matters for booleans alone; text was already tried above, under Strict as well.
    if (value.IsNumber() || (value.IsBoolean() && rule == NumberRule::Lenient)) {
        return value.GetNumber();
    }
    return std::nullopt;
}

}  // namespace TextFilters::ExcelFormulas::Calculation
