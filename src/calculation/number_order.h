// The order of two numbers as their cells show them.
#pragma once

#include <compare>

namespace TextFilters::ExcelFormulas::Calculation {

// Orders a and b by the decimals that they stand for (DecimalDigits::StandsFor), so that
// 0.1 + 0.2, which is 0.30000000000000004, equals 0.3, while 0.30000000000001 stays above both:
// its 15 digits are its own. NaN is unordered, as in doubles.
std::partial_ordering CompareNumbers(double a, double b);

}  // namespace TextFilters::ExcelFormulas::Calculation
