// The last resort against machine faults, such as a bad pointer from the host.
#pragma once

#include <functional>

#include "platform/result_codes.h"

namespace TextFilters::Platform {

// Runs `work`, and answers false if a machine fault on this thread cut it short. The thread's own
// fault handling is back in place afterwards. Calls may nest; exceptions pass through. Without
// the memory for a guard, the work still runs.
bool RunUntilFault(const std::function<void()>& work);

// Runs `work` and turns a machine fault into a FilterError. The frames of `work` are abandoned
// without their destructors, so what must be released in any case has its owner outside.
template <class Work>
void GuardAgainstFaults(Work work) {
#ifdef SHEETFILTER_NO_FAULT_GUARD
    work();  // Sanitizers and fuzzers are there to see faults.
#else
    if (!RunUntilFault(std::ref(work))) throw FilterError(FilterResultCode::GeneralFailure);
#endif
}

}  // namespace TextFilters::Platform
