// Functions over any mix of values, ranges and arrays. They differ in which values they take.
#include <functional>
#include <numeric>

#include "calculation/kernels/function_kernel.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

using enum ErrorCode;

using Take = std::optional<double> (*)(const Result& value);

std::optional<double> NumberOnly(const Result& value) {
    return value.IsNumber() ? std::optional(value.GetNumber()) : std::nullopt;
}

std::optional<double> AnyNumber(const Result& value) { return ToNumberArgument(value); }

// Booleans and numeric texts count, but not as elements of a range or an array.
std::optional<double> Summand(const Result& value) {
    return value.isArrayElement ? NumberOnly(value) : AnyNumber(value);
}

// Outside ranges and arrays, any other text counts too, as 0.
std::optional<double> SummandOrText(const Result& value) {
    if (value.IsString() && !value.isArrayElement) return Summand(value).value_or(0);
    return Summand(value);
}

std::vector<double> Collect(const Call& call, Take take) {
    std::vector<double> numbers;
    for (const Result* value : FlattenArguments(call.arguments)) {
        if (const std::optional<double> number = take(*value)) numbers.push_back(*number);
    }
    return numbers;
}

// From the left, starting with the first number; 0 when there is none.
template <class Combine>
double Fold(const std::vector<double>& numbers, Combine combine) {
    if (numbers.empty()) return 0;
    return std::accumulate(numbers.begin() + 1, numbers.end(), numbers.front(), combine);
}

Result Sum(const Call& call) { return Fold(Collect(call, Summand), std::plus()); }
Result Product(const Call& call) { return Fold(Collect(call, AnyNumber), std::multiplies()); }
Result Min(const Call& call) { return Fold(Collect(call, SummandOrText), std::ranges::min); }
Result Max(const Call& call) { return Fold(Collect(call, SummandOrText), std::ranges::max); }
Result MinA(const Call& call) { return Min(call); }
Result MaxA(const Call& call) { return Max(call); }

Result Count(const Call& call) {
    const Take counted = [](const Result& value) {
        return value.reference != nullptr ? NumberOnly(value) : Summand(value);
    };
    return static_cast<double>(Collect(call, counted).size());
}

std::ptrdiff_t CountValues(const std::vector<const Result*>& values) {
    return std::ranges::count_if(
        values, [](const Result* value) { return !value->IsNone() && !value->IsBlank(); });
}

Result CountA(const Call& call) {
    return static_cast<double>(CountValues(FlattenArguments(call.arguments)));
}

// The sum of weighted values, which can differ in its last bit from the sum divided by the count.
Result Average(const Call& call) {
    const std::vector<double> numbers = Collect(call, [](const Result& value) {
        return value.IsBlank() ? std::nullopt : SummandOrText(value);
    });
    if (numbers.empty()) return DivisionByZero;
    const double weight = 1 / static_cast<double>(numbers.size());
    double sum = 0;
    for (const double x : numbers) sum += x * weight;
    return sum;
}

Result SumSq(const Call& call) {
    for (const Result& argument : call.arguments) {
        if (!argument.IsNumber() && !argument.IsArray()) return InvalidValue;
    }
    double sum = 0;
    for (const double x : Collect(call, NumberOnly)) sum += x * x;
    return sum;
}

// Over two arrays of one size but any shape, and only over their pairs of numbers.
Result SumOfPairs(const Call& call, double (*term)(double x, double y)) {
    if (!std::ranges::all_of(call.arguments, &Result::IsArray)) return InvalidValue;
    const std::span<const Result> xs = ElementsOf(call.arguments[0]);
    const std::span<const Result> ys = ElementsOf(call.arguments[1]);
    if (xs.size() != ys.size()) return NotAvailable;
    std::optional<double> sum;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (xs[i].IsNumber() && ys[i].IsNumber()) {
            sum = sum.value_or(0) + term(xs[i].GetNumber(), ys[i].GetNumber());
        }
    }
    return sum ? Result(*sum) : DivisionByZero;
}

Result Sumx2my2(const Call& call) {
    return SumOfPairs(call, [](double x, double y) { return x * x - y * y; });
}

Result Sumx2py2(const Call& call) {
    return SumOfPairs(call, [](double x, double y) { return x * x + y * y; });
}

Result Sumxmy2(const Call& call) {
    return SumOfPairs(call, [](double x, double y) { return (x - y) * (x - y); });
}

constexpr FunctionKernel kKernels[] = {
    {u"AVERAGE", Average, CountCheck::ByKernel},
    {u"COUNT", Count},
    {u"COUNTA", CountA},
    {u"MAX", Max},
    {u"MAXA", MaxA},
    {u"MIN", Min},
    {u"MINA", MinA},
    {u"PRODUCT", Product},
    {u"SUM", Sum},
    {u"SUMSQ", SumSq},
    {u"SUMX2MY2", Sumx2my2},
    {u"SUMX2PY2", Sumx2py2},
    {u"SUMXMY2", Sumxmy2},
};

}  // namespace

KernelFamily AggregateKernels() { return kKernels; }

}  // namespace TextFilters::ExcelFormulas::Calculation
