#pragma once

#include <functional>

namespace Testing {

// By how many bytes the resident memory of the process grows, at its highest, while `work` runs.
// Windows keeps no way to lower the mark again, so there the work must be the first that the
// process does to go beyond what it has held before.
double MeasurePeakMemory(const std::function<void()>& work);

}  // namespace Testing
