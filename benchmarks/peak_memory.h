#pragma once

#include <functional>

namespace Testing {

// By how many bytes the resident memory of the process grows, at its highest, while `work` runs.
double MeasurePeakMemory(const std::function<void()>& work);

}  // namespace Testing
