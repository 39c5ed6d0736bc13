/*
 * Gathers the kernels of the listed families into one table indexed by function id, which single
 * lookups and the list of supported names share.
 */
#include "calculation/kernel_factory.h"

#include <array>

namespace TextFilters::ExcelFormulas::Calculation {
namespace {

std::array<const FunctionKernel*, kFunctionCount> IndexKernelsById() {
    std::array<const FunctionKernel*, kFunctionCount> kernels{};
    for (const KernelFamily family :
         {AggregateKernels(), ElementaryKernels(), IntegerKernels(), LogicalKernels(),
          RandomKernels(), ReferenceKernels(), RoundingKernels()}) {
        for (const FunctionKernel& kernel : family) {
            // The table keeps addresses, so the kernels must outlive it. An id that no family
            // fills stays null.
            kernels[kernel.id] = &kernel;
        }
    }
    return kernels;
}

}  // namespace

const FunctionKernel* CreateFunctionKernel(const FunctionDescriptor& descriptor) {
    static const auto kernels = IndexKernelsById();
    return kernels[descriptor.id()];
}

std::vector<std::u16string_view> ListSupportedFunctions() {
    std::vector<std::u16string_view> names;
    // Nothing is sorted here: the names come in the order of FunctionTable().
    for (const FunctionDescriptor& descriptor : FunctionTable()) {
        if (CreateFunctionKernel(descriptor) != nullptr) names.push_back(descriptor.name);
    }
    return names;
}

}  // namespace TextFilters::ExcelFormulas::Calculation
