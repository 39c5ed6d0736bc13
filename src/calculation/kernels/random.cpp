// Every call draws afresh from the system's random source; there is no seed and no state.
#include <cmath>
#include <cstdint>
#include <random>

#include "calculation/kernels/function_kernel.h"
#include "calculation/whole_numbers.h"

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

using enum ErrorCode;

// One of 2^32 evenly spaced values in [0, 1).
double UniformDraw() { return static_cast<double>(std::random_device()()) * 0x1p-32; }

Result Rand(const Call& /*call*/) { return UniformDraw(); }

Result RandBetween(double bottom, double top) {
    const double low = ToWholeNumber(bottom, WholeRounding::Up);
    const double high = ToWholeNumber(top, WholeRounding::Down);
    if (!std::isfinite(low) || !std::isfinite(high) || low > high) return InvalidNumber;
    // So wide a span has more whole numbers than there are doubles to tell them apart.
    if (high - low >= 0x1p53) return std::floor(std::lerp(low, high, UniformDraw()));
    std::random_device source;
    std::uniform_int_distribution<std::uint64_t> offset(0, static_cast<std::uint64_t>(high - low));
    return low + static_cast<double>(offset(source));
}

constexpr FunctionKernel kKernels[] = {
    {u"RAND", Rand},
    {u"RANDBETWEEN", Numeric<RandBetween, NumberRule::Strict>},
};

}  // namespace

KernelFamily RandomKernels() { return kKernels; }

}  // namespace TextFilters::ExcelFormulas::Calculation
