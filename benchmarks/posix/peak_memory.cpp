#include "peak_memory.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace Testing {
namespace {

double HighestResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word && word != "VmHWM:") continue;
    double kibibytes = 0;
    status >> kibibytes;
    return kibibytes * 1024;
}

}  // namespace

double MeasurePeakMemory(const std::function<void()>& work) {
    malloc_trim(0);  // Otherwise the work could hide in memory that earlier work has freed.
    std::ofstream("/proc/self/clear_refs") << "5";  // Resets the high-water mark.
    const double before = HighestResidentBytes();
    work();
    return HighestResidentBytes() - before;
}

}  // namespace Testing
