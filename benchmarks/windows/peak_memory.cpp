/*
 * Subtracts the working set before the work from the highest working set that the process has had
 * by its end, both in bytes.
 */
#include "peak_memory.h"

#include <windows.h>

#include <psapi.h>

namespace Testing {
namespace {

PROCESS_MEMORY_COUNTERS Counters() {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

}  // namespace

double MeasurePeakMemory(const std::function<void()>& work) {
    const double before = static_cast<double>(Counters().WorkingSetSize);
    work();
    return static_cast<double>(Counters().PeakWorkingSetSize) - before;
}

}  // namespace Testing
